/*
 * Derives opacity from how far the single pass has got.
 */
#include "game/anim/AnimOnceToFadePart.h"

namespace Pine {

AnimOnceToFadePart::AnimOnceToFadePart(PineImage* newImage, int32_t newRow) : AnimOncePart(newImage, newRow) {
    // The base constructor runs its own InitDefaults, which leaves KIND_ONCE, so the kind is set
    // again here.
    kind = KIND_ONCE_TO_FADE;
}

AnimOnceToFadePart::AnimOnceToFadePart(PineImage* newImage, const std::string& sound, int32_t frame1,
                                       int32_t frame2)
    : AnimOncePart(newImage, sound, frame1, frame2) {
    kind = KIND_ONCE_TO_FADE;
}

void AnimOnceToFadePart::InitDefaults() {
    AnimOncePart::InitDefaults();
    kind = KIND_ONCE_TO_FADE;
}

int32_t AnimOnceToFadePart::GetAlpha() {
    if (frameCount <= 0)
        return 255;
    // Integer steps: with 5 frames, frame 3 gives 255 - 153 = 102, and the last frame still shows
    // at 51.
    return 255 - currentFrame * 255 / frameCount;
}

} // namespace Pine
