/*
 * Sets up a cairo context for painting and turns the finished surface into plain 32-bit pixels.
 * The constructor makes the surface and a context with rounded strokes, painters draw through that
 * context, and Pixels reads the memory back, undoes the premultiplied alpha and swaps red and
 * blue. BleedColour runs last, on the converted copy, so the surface itself keeps its transparent
 * pixels as they were.
 */
#include "tools/resgen/kit/Canvas.h"

#include <algorithm>

namespace art {

namespace {

// Gives fully transparent pixels the colour of their visible neighbours, so that a picture drawn
// scaled or turned (filtered between texels) shows no dark fringe at its edges.
void BleedColour(std::vector<uint32_t>& pixels, int width, int height) {
    if (std::none_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0; }))
        return;
    // Results wait here until the scan is over, so a pixel filled in this pass cannot feed its
    // neighbours in the same pass. Colour therefore spreads one pixel per pass, two in all,
    // whatever the scan order.
    std::vector<std::pair<size_t, uint32_t>> filled;
    for (int pass = 0; pass < 2; pass++) {
        filled.clear();
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const size_t at = size_t(y) * size_t(width) + size_t(x);
                if (pixels[at] != 0)
                    continue;
                uint32_t sum[3] = {0, 0, 0}, count = 0;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                            continue;
                        const uint32_t neighbour = pixels[size_t(ny) * size_t(width) + size_t(nx)];
                        if (neighbour == 0)
                            continue;
                        for (int c = 0; c < 3; c++)
                            sum[c] += (neighbour >> (8 * c)) & 255;
                        count++;
                    }
                // The alpha bits stay 0, so the pixel remains invisible. Two neighbours with red
                // 200 and 101 give 301 / 2 = 150.
                if (count)
                    filled.emplace_back(at,
                                        (sum[0] / count) | (sum[1] / count) << 8 | (sum[2] / count) << 16);
            }
        // A bled colour of pure black would read as still transparent next pass; that only
        // stops the bleed there, which is harmless.
        for (const auto& [at, colour] : filled)
            pixels[at] = colour;
    }
}

} // namespace

Canvas::Canvas(int width, int height)
    : width(width), height(height), surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      context(cairo_create(surface)) {
    cairo_set_antialias(context, CAIRO_ANTIALIAS_GOOD);
    cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    // The context holds its own reference to the surface, so the surface memory goes only once
    // both are released.
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

std::vector<uint32_t> Canvas::Pixels(bool bleed) const {
    // Drawing still pending in cairo must reach the memory before it is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; y++) {
        // The stride is in bytes and may exceed width * 4, so rows cannot be read as one run.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; x++) {
            // Cairo keeps 0xAARRGGBB with the colour premultiplied by alpha.
            const uint32_t argb = row[x];
            const uint32_t alpha = argb >> 24;
            uint32_t red = (argb >> 16) & 255, green = (argb >> 8) & 255, blue = argb & 255;
            if (alpha == 0) {
                red = green = blue = 0;
            } else if (alpha < 255) {
                // Adding alpha / 2 rounds to nearest: red 64 at alpha 128 gives (16320 + 64) / 128
                // = 128.
                red = (red * 255 + alpha / 2) / alpha;
                green = (green * 255 + alpha / 2) / alpha;
                blue = (blue * 255 + alpha / 2) / alpha;
            }
            pixels[size_t(y) * size_t(width) + size_t(x)] = (red > 255 ? 255 : red) |
                                                            (green > 255 ? 255 : green) << 8 |
                                                            (blue > 255 ? 255 : blue) << 16 | alpha << 24;
        }
    }
    if (bleed)
        BleedColour(pixels, width, height);
    return pixels;
}

} // namespace art
