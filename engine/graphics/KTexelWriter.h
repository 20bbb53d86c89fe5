#pragma once

#include "platform/direct3d/D3dTypes.h"

#include <cstddef>
#include <cstdint>

// The texels of a picture's area, written into a locked texture level of a Direct3D-shaped
// device. Pixels hold red in the low byte, then green, blue and alpha. With bleed, a fully
// transparent pixel takes the colour of a neighbour with alpha (straight above, above-left,
// above-right; straight below overrides; then below-left, below-right when nothing was found;
// then left, right), so that filtering shows no dark fringe; its alpha stays zero.
namespace ktexels {

struct Area {
    int32_t x1, y1, x2, y2; // the picture's pixels [x1, x2) x [y1, y2), inside the picture
};

struct Target {
    platform::D3dFormat format; // the format written: one of the 16- and 32-bit colour formats
    uint8_t* bits;              // the texel of the area's first pixel
    size_t pitch;               // bytes from one row of texels to the next
};

struct Rules {
    bool bleed;        // transparent pixels borrow their neighbours' colour
    bool keyed;        // pixels of the colour key are made transparent
    uint32_t colorKey; // red, green and blue as in a pixel
};

// Colour and alpha from the pixels.
void writeTexels(const uint32_t* pixels, int32_t imageWidth, int32_t imageHeight, Area area, Target target,
                 Rules rules);

// Colour from the pixels, alpha from the mask's green byte.
void writeTexelsWithMask(const uint32_t* pixels, const uint32_t* mask, int32_t imageWidth,
                         int32_t imageHeight, Area area, Target target, Rules rules);

} // namespace ktexels
