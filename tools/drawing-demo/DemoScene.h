#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "framework/resources/ResourceManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace drawdemo {

// A picture made from a function of (x, y) giving 0xAARRGGBB.
std::unique_ptr<Pine::PineImage> MakeImage(int width, int height,
                                           const std::function<uint32_t(int, int)>& pixel);

// Knows the one image that texts embed, "icon".
class IconResources : public Pine::ResourceManager {
  public:
    explicit IconResources(Pine::PineImage* icon) : icon(icon) {}
    Pine::SharedItemRef<Pine::PineImage> GetImageThrow(const std::wstring& id) override;

  private:
    Pine::PineImage* icon;
};

// The pictures and font the demo frame draws; made once a renderer exists.
struct DemoAssets {
    DemoAssets();
    std::unique_ptr<Pine::PineImage> ramp;        // opaque colour ramp, 64x64
    std::unique_ptr<Pine::PineImage> translucent; // white fading from opaque to clear, 64x64
    std::unique_ptr<Pine::PineImage> halves;      // red left half, green right half, 40x20
    std::unique_ptr<Pine::PineImage> cels;        // four 16x16 cels: red, green, blue, yellow
    std::unique_ptr<Pine::PineImage> frame;       // nine-part box source, 30x30
    std::unique_ptr<Pine::PineImage> icon;        // magenta diamond, 12x12
    std::unique_ptr<Pine::PineFont> font;         // DejaVu Sans at 20 pixels
    // The demo bitmap font; its glyph page comes through the application's image cache, which
    // must outlive these assets.
    std::unique_ptr<Pine::PineFont> bitmapFont;
    IconResources resources;
};

// Draws every kind of draw of the drawing context into one 1024x768 frame.
void DrawScene(Pine::Graphics& g, DemoAssets& assets);

// Pixels in the engine's order (red in the low byte), rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The mean of each block x block square: a small picture that still tells the layout apart.
Picture Shrink(const Picture& picture, int block);
bool ReadPng(const std::string& path, Picture* picture);
bool WritePng(const std::string& path, const Picture& picture);

} // namespace drawdemo
