/*
 * Shows one still frame and works out its end and its fade from the elapsed time. The constructor
 * only stores the limits; Reset draws the duration and clears the elapsed time, so it has to run
 * before each showing, and a repeated part may last a different time.
 */
#include "game/anim/OneFramePart.h"

#include "framework/util/RandomGenerator.h"

#include <algorithm>
#include <limits>

namespace Pine {

OneFramePart::OneFramePart(PineImage* newImage, int32_t minimum, int32_t maximum) {
    OneFramePart::InitDefaults();
    image = newImage;
    minimumMs = minimum;
    maximumMs = maximum;
}

void OneFramePart::InitDefaults() {
    AbstractAnimPart::InitDefaults();
    kind = KIND_ONE_FRAME;
    frameIndex = 0;
    minimumMs = 0;
    maximumMs = 0;
    fadeTime = 0;
    fadeOut = false;
}

void OneFramePart::CopyFrom(const AbstractAnimPart& part) {
    AbstractAnimPart::CopyFrom(part);
    // A part of another type hands over only the base fields.
    if (auto* other = dynamic_cast<const OneFramePart*>(&part)) {
        frameIndex = other->frameIndex;
        minimumMs = other->minimumMs;
        maximumMs = other->maximumMs;
        fadeTime = other->fadeTime;
        fadeOut = other->fadeOut;
    }
}

void OneFramePart::Update(int32_t ms) {
    if (elapsed < duration || duration < 0) {
        // A part shown forever keeps counting; it must not wrap round into the fade.
        int64_t sum = int64_t(elapsed) + ms;
        elapsed = int32_t(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    }
}

int32_t OneFramePart::GetFrame() {
    return image ? frameIndex : -1;
}

bool OneFramePart::IsFinished() {
    // A negative duration never finishes, while a duration of 0 is finished at once.
    return duration >= 0 && elapsed >= duration;
}

void OneFramePart::Reset() {
    currentFrame = 0;
    previousFrame = 0;
    frameCount = 0;
    elapsed = 0;
    duration = ChooseDuration();
}

int32_t OneFramePart::GetAlpha() {
    if (fadeTime <= 0 || elapsed > fadeTime)
        return 255;
    // At 300 of 1000 ms the level is 76, or 179 when fading out. The product is taken in 64 bits
    // because a long fade would overflow 32.
    int32_t level = int32_t(int64_t(elapsed) * 255 / fadeTime);
    return fadeOut ? 255 - level : level;
}

int32_t OneFramePart::ChooseDuration() {
    if (minimumMs < 0)
        return -1;
    if (minimumMs < maximumMs)
        return RandomInt(minimumMs, maximumMs);
    // Equal or reversed limits use the minimum: 500 and 200 give 500.
    return minimumMs;
}

void OneFramePart::SetFade(int32_t fadeMs, bool out) {
    fadeTime = fadeMs;
    fadeOut = out;
}

} // namespace Pine
