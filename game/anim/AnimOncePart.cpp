/*
 * Plays an image's frames forward from the tick count and judges the end by comparing the last two
 * frames. Reset must run after the image is set and before the first Update, because it fills in
 * frameCount. The pause and sound checks both work on the step that Update has just made.
 */
#include "game/anim/AnimOncePart.h"

#include "framework/graphics/PineImage.h"
#include "game/anim/FrameStepping.h"

namespace Pine {

AnimOncePart::AnimOncePart(PineImage* newImage, int32_t newRow) {
    AnimOncePart::InitDefaults();
    image = newImage;
    row = newRow;
}

AnimOncePart::AnimOncePart(PineImage* newImage, const std::string& sound, int32_t frame1, int32_t frame2) {
    AnimOncePart::InitDefaults();
    image = newImage;
    SetSound(sound, frame1, frame2);
}

void AnimOncePart::InitDefaults() {
    AbstractAnimPart::InitDefaults();
    kind = KIND_ONCE;
    pauseFrame = -1;
    pauseTime = 0;
    // A negative value means no hold is running, so a pause time does not delay the start;
    // CheckPauseFrame sets 0 to begin a hold.
    pauseElapsed = -1;
    tickRemainder = 0;
    ticks = 0;
}

void AnimOncePart::CopyFrom(const AbstractAnimPart& part) {
    AbstractAnimPart::CopyFrom(part);
    if (auto* other = dynamic_cast<const AnimOncePart*>(&part)) {
        pauseFrame = other->pauseFrame;
        pauseTime = other->pauseTime;
    }
}

void AnimOncePart::Update(int32_t ms) {
    if (pauseElapsed >= 0 && pauseElapsed < pauseTime) {
        pauseElapsed += ms;
        return;
    }
    FrameStepping::AdvanceTicks(ticks, tickRemainder, ms);
    previousFrame = currentFrame;
    currentFrame = ForwardFrame();
    // The pause check goes before the sound check because it may replace both frames. They are
    // then equal, and CheckFrameSound stays silent for that update.
    CheckPauseFrame();
    CheckFrameSound();
}

int32_t AnimOncePart::ForwardFrame() const {
    if (!image)
        return 0;
    AnimInfo info = image->GetAnimInfo();
    return FrameStepping::FrameAtTick(ticks, info.totalDuration, info.frameDelay, frameCount);
}

void AnimOncePart::CheckPauseFrame() {
    if (pauseFrame == previousFrame || pauseTime <= 0)
        return;
    if (FrameStepping::ReachesPauseFrame(pauseFrame, previousFrame, currentFrame)) {
        previousFrame = currentFrame = pauseFrame;
        pauseElapsed = 0;
    }
}

int32_t AnimOncePart::GetFrame() {
    return image ? currentFrame : -1;
}

// With 8 frames this is true on frame 7 or after a step from 7 to 0. The answer is not stored:
// once a later update moves on from 0 to 1, it is false again.
bool AnimOncePart::IsFinished() {
    return currentFrame + 1 == frameCount || currentFrame < previousFrame;
}

void AnimOncePart::Reset() {
    duration = -1;
    pauseElapsed = -1;
    currentFrame = 0;
    previousFrame = 0;
    elapsed = 0;
    tickRemainder = 0;
    ticks = 0;
    frameCount = image ? FrameStepping::FrameCountOf(image, image->GetNumCels()) : 0;
}

void AnimOncePart::SetPause(int32_t frame, int32_t pauseMs) {
    pauseFrame = frame;
    pauseTime = pauseMs;
}

} // namespace Pine
