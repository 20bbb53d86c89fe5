#pragma once

#include "game/anim/AnimOncePart.h"

namespace Pine {

// A single pass that fades out as it plays.
class AnimOnceToFadePart : public AnimOncePart {
  public:
    AnimOnceToFadePart(PineImage* image, int32_t row);
    AnimOnceToFadePart(PineImage* image, const std::string& soundName, int32_t soundFrame1,
                       int32_t soundFrame2);

    void InitDefaults() override;
    int32_t GetAlpha() override;
};

} // namespace Pine
