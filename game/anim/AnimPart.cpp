/*
 * Runs in one of two modes after an initial delay: stepping through the image's frames, or holding
 * a single frame for a chosen time. Reset prepares either mode by reading the image's timing,
 * drawing the duration and clearing the counters, so it must follow changes to the image or
 * settings. Update then sets the finished flag, which stays set until the next Reset.
 */
#include "game/anim/AnimPart.h"

#include "framework/graphics/PineImage.h"
#include "framework/util/RandomGenerator.h"
#include "game/anim/FrameStepping.h"

namespace Pine {

AnimPart::AnimPart() {
    AnimPart::InitDefaults();
}

AnimPart::AnimPart(PineImage* newImage, const std::string& sound, int32_t frame1, int32_t frame2) {
    AnimPart::InitDefaults();
    image = newImage;
    SetSound(sound, frame1, frame2);
}

void AnimPart::InitDefaults() {
    AbstractAnimPart::InitDefaults();
    kind = KIND_ANIM_PART;
    minimumMs = 100;
    maximumMs = 150;
    startFrame = 0;
    randomStart = false;
    pauseFrame = -1;
    pauseTime = 0;
    oneFrameMode = false;
    cycleLength = 1;
    frameDelay = 1;
    framesPerSequence = 1;
    chosenDuration = -1;
    pauseElapsed = 0;
    oneFrameElapsed = 0;
    finished = false;
    tickRemainder = 0;
    ticks = 0;
}

void AnimPart::CopyFrom(const AbstractAnimPart& part) {
    // The base call has already put this class's settings back to defaults, so a part of another
    // kind leaves them there.
    AbstractAnimPart::CopyFrom(part);
    if (auto* other = dynamic_cast<const AnimPart*>(&part)) {
        minimumMs = other->minimumMs;
        maximumMs = other->maximumMs;
        startFrame = other->startFrame;
        randomStart = other->randomStart;
        pauseFrame = other->pauseFrame;
        pauseTime = other->pauseTime;
        oneFrameMode = other->oneFrameMode;
    }
}

void AnimPart::Update(int32_t ms) {
    // Reset leaves pauseElapsed at 0, so this same test serves both as the start delay and as the
    // hold on the pause frame.
    if (pauseElapsed < pauseTime) {
        pauseElapsed += ms;
        return;
    }
    if (oneFrameMode) {
        // A negative duration never finishes. Otherwise the end is noticed one update late: for
        // 100 ms in updates of 40, the third reaches 120 and the fourth sets finished.
        if (oneFrameElapsed < chosenDuration || chosenDuration < 0)
            oneFrameElapsed += ms;
        else
            finished = true;
        return;
    }
    FrameStepping::AdvanceTicks(ticks, tickRemainder, ms);
    previousFrame = currentFrame;
    currentFrame = FrameStepping::FrameAtTick(ticks, cycleLength, frameDelay, frameCount);
    if (previousFrame != pauseFrame && pauseTime > 0 &&
        FrameStepping::ReachesPauseFrame(pauseFrame, previousFrame, currentFrame)) {
        // Equal frames skip the sound and end checks below for this update.
        previousFrame = currentFrame = pauseFrame;
        pauseElapsed = 0;
    }
    if (currentFrame != previousFrame) {
        CheckFrameSound();
        if (currentFrame + 1 == frameCount || currentFrame < previousFrame)
            finished = true;
    }
}

int32_t AnimPart::GetFrame() {
    return currentFrame;
}

bool AnimPart::IsFinished() {
    return finished;
}

void AnimPart::Reset() {
    currentFrame = 0;
    previousFrame = 0;
    frameCount = 0;
    duration = -1;
    if (image) {
        AnimInfo info = image->GetAnimInfo();
        frameCount = image->GetNumCels();
        cycleLength = info.totalDuration;
        frameDelay = info.frameDelay;
        framesPerSequence = info.framesPerSequence;
        if (framesPerSequence != 0)
            frameCount = framesPerSequence;
        // Needs the final frameCount, so it comes after the sequence length is applied. The draw
        // replaces any frame given to SetStartFrame.
        if (randomStart)
            startFrame = RandomInt(0, frameCount - 1);
    }
    chosenDuration = ChooseDuration();
    pauseElapsed = 0;
    oneFrameElapsed = 0;
    finished = false;
    tickRemainder = 0;
    ticks = 0;
    // One-frame mode leaves this at -1 during Update, so it differs from any start frame of 0 or
    // more.
    previousFrame = -1;
    if (oneFrameMode)
        currentFrame = startFrame;
}

// A negative minimum means no time limit. The range 100 to 150 is drawn from at random, while 200
// to 150 simply gives 200.
int32_t AnimPart::ChooseDuration() {
    if (minimumMs < 0)
        return -1;
    if (minimumMs < maximumMs)
        return RandomInt(minimumMs, maximumMs);
    return minimumMs;
}

void AnimPart::SetDurationRange(int32_t minimum, int32_t maximum) {
    minimumMs = minimum;
    maximumMs = maximum;
}

void AnimPart::SetPause(int32_t frame, int32_t pauseMs) {
    pauseFrame = frame;
    pauseTime = pauseMs;
}

} // namespace Pine
