#pragma once

#include "platform/particles/PyroGraphics.h"

namespace Pine {
class PineImage;
}

namespace PyroParticles {

class CGraphics_Pine;

// A particle texture kept as a framework image.
class CTexture_Pine : public PyroGraphics::ITexture {
  public:
    // Copies the bitmap's pixels (bytes red, green, blue, alpha) into a new image, red and blue
    // swapped into the image's 0xAARRGGBB words.
    CTexture_Pine(CGraphics_Pine* device, const PyroGraphics::CBitmap& bitmap);
    ~CTexture_Pine() override;
    CTexture_Pine(const CTexture_Pine&) = delete;
    CTexture_Pine& operator=(const CTexture_Pine&) = delete;

    Pine::PineImage* GetImage() const { return image; }

  private:
    Pine::PineImage* image; // owned
    CGraphics_Pine* device;
};

} // namespace PyroParticles
