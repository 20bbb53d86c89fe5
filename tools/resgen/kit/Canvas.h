#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// One picture of the manifest: its file stem and its grid of cels.
struct Picture {
    std::string stem;
    int rows = 1;
    int cols = 1;
    int celWidth = 64;
    int celHeight = 64;

    int Cels() const { return rows * cols; }
    int Width() const { return cols * celWidth; }
    int Height() const { return rows * celHeight; }
};

// A picture being painted: a cairo surface (premultiplied alpha), handed out at the end as the
// engine's 32-bit pixels (red in bits 0-7, alpha in bits 24-31, straight alpha).
class Canvas {
  public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Context() const { return context; }
    cairo_surface_t* Surface() const { return surface; }
    int Width() const { return width; }
    int Height() const { return height; }

    // With bleed, fully transparent pixels take their visible neighbours' colour (for pictures
    // that may be drawn filtered); without, they stay transparent black (masks read as they are).
    std::vector<uint32_t> Pixels(bool bleed = true) const;

  private:
    int width;
    int height;
    cairo_surface_t* surface;
    cairo_t* context;
};

// Runs the painter once per cel, with the context moved to the cel's top-left corner and clipped
// to it; cels count row by row from the top-left one.
template <typename Function> void ForEachCel(Canvas& canvas, const Picture& picture, Function paint) {
    cairo_t* cr = canvas.Context();
    for (int row = 0; row < picture.rows; row++)
        for (int col = 0; col < picture.cols; col++) {
            cairo_save(cr);
            cairo_translate(cr, col * picture.celWidth, row * picture.celHeight);
            cairo_rectangle(cr, 0, 0, picture.celWidth, picture.celHeight);
            cairo_clip(cr);
            paint(cr, row * picture.cols + col, row, col);
            cairo_restore(cr);
        }
}

} // namespace art
