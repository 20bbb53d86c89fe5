/*
 * Builds a framework image from a particle bitmap and deletes it together with the texture.
 */
#include "framework/effects/CTexture_Pine.h"

#include "framework/graphics/PineImage.h"

#include <cstring>
#include <vector>

namespace PyroParticles {

CTexture_Pine::CTexture_Pine(CGraphics_Pine* owner, const PyroGraphics::CBitmap& bitmap)
    : image(new Pine::PineImage(false)), device(owner) {
    (void)device;
    const int width = int(bitmap.width), height = int(bitmap.height);
    // Created before the check below, so GetImage gives an image object even for a bitmap without
    // pixels.
    image->Create(width, height);
    if (!bitmap.pixels || width <= 0 || height <= 0)
        return;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    auto* bytes = reinterpret_cast<uint8_t*>(pixels.data());
    std::memcpy(bytes, bitmap.pixels, pixels.size() * 4);
    // Bytes 10, 20, 30, 40 become 30, 20, 10, 40, which a little-endian machine reads as
    // 0x280A141E.
    for (size_t i = 0; i < pixels.size() * 4; i += 4)
        std::swap(bytes[i], bytes[i + 2]);
    image->SetBits(pixels.data(), width, height);
    image->BitsChanged();
}

CTexture_Pine::~CTexture_Pine() {
    delete image;
}

} // namespace PyroParticles
