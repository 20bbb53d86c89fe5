/*
 * Plays the frames backwards by mirroring the forward frame number, so every crossing test here
 * expects falling numbers. Update serves a running pause first, then moves the frame; the pause
 * check comes before the sound check because it can pull the frame back to the pause frame.
 */
#include "game/anim/ReverseAnimOncePart.h"

#include "game/anim/FrameStepping.h"

namespace Pine {

ReverseAnimOncePart::ReverseAnimOncePart(PineImage* newImage, const std::string& sound, int32_t frame1,
                                         int32_t frame2)
    : AnimOncePart(newImage, sound, frame1, frame2) {}

void ReverseAnimOncePart::Update(int32_t ms) {
    if (pauseElapsed >= 0 && pauseElapsed < pauseTime) {
        pauseElapsed += ms;
        return;
    }
    FrameStepping::AdvanceTicks(ticks, tickRemainder, ms);
    previousFrame = currentFrame;
    // With 8 frames, forward frame 2 becomes 5.
    currentFrame = frameCount - 1 - ForwardFrame();
    CheckPauseFrame();
    CheckFrameSound();
}

bool ReverseAnimOncePart::IsFinished() {
    // A rising number means the pass wrapped from the start to the end. Without frames, Reset
    // leaves -1, which also counts as finished.
    return currentFrame < 0 || previousFrame < currentFrame;
}

void ReverseAnimOncePart::Reset() {
    AnimOncePart::Reset();
    // Starting on the last frame is no wrap: the pass is not over before it began.
    currentFrame = previousFrame = frameCount - 1;
}

void ReverseAnimOncePart::CheckFrameSound() {
    if (currentFrame == previousFrame || soundName.empty())
        return;
    auto reaches = [this](int32_t frame) {
        return frame >= 0 && (currentFrame == frame || (currentFrame < frame && frame < previousFrame));
    };
    if (reaches(soundFrame1) || reaches(soundFrame2))
        FrameStepping::PlayFrameSound(soundName);
}

void ReverseAnimOncePart::CheckPauseFrame() {
    // Leaving the pause frame must not trigger the same pause again.
    if (pauseFrame == previousFrame || pauseTime <= 0)
        return;
    int32_t last = frameCount - 1;
    // The last case catches a wrap: of 8 frames, a step from 0 to 5 passed 7.
    if (currentFrame == pauseFrame || (currentFrame < pauseFrame && pauseFrame < previousFrame) ||
        (pauseFrame == last && previousFrame < currentFrame && currentFrame < last)) {
        previousFrame = currentFrame = pauseFrame;
        pauseElapsed = 0;
    }
}

} // namespace Pine
