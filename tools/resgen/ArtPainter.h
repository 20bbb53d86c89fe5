#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Paints the demo data's programmer art into a picture of 32-bit pixels in the engine's order
// (red in bits 0-7, alpha in bits 24-31): flat colours, outlines, simple shapes and text labels.
class ArtPainter {
  public:
    ArtPainter(int width, int height);
    ~ArtPainter();
    ArtPainter(const ArtPainter&) = delete;
    ArtPainter& operator=(const ArtPainter&) = delete;

    // The font labels are drawn with; without one, labels are left out.
    static bool LoadFont(const std::string& path);

    static uint32_t Rgba(int red, int green, int blue, int alpha = 255);
    void Fill(int x, int y, int width, int height, uint32_t color);
    void Outline(int x, int y, int width, int height, int thickness, uint32_t color);
    void Ellipse(int x, int y, int width, int height, uint32_t color);
    void Triangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t color);
    // Centred in the box, shrunk until it fits the box's width; false when it cannot fit.
    bool Label(const std::string& text, int x, int y, int width, int height, uint32_t color);

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    std::vector<uint32_t>& Pixels() { return pixels; }

  private:
    void Blend(int x, int y, uint32_t color, int coverage);
    int MeasureText(const std::string& text, int pixelSize);

    int width;
    int height;
    std::vector<uint32_t> pixels;
};
