/*
 * Supplies the neutral behaviour that the kinds of part override: time has no effect, frame 0
 * shows at full opacity and the part does not finish. It also holds the shared settings and
 * playback counters, and the sound check that subclasses run after moving currentFrame.
 */
#include "game/anim/AbstractAnimPart.h"

#include "game/anim/FrameStepping.h"

namespace Pine {

AbstractAnimPart::AbstractAnimPart() {
    AbstractAnimPart::InitDefaults();
}

AbstractAnimPart::~AbstractAnimPart() = default;

void AbstractAnimPart::InitDefaults() {
    kind = KIND_ONE_FRAME;
    image = nullptr;
    row = 0;
    soundName.clear();
    soundFrame1 = -1;
    soundFrame2 = -1;
    currentFrame = 0;
    previousFrame = -1;
    frameCount = 0;
    elapsed = 0;
    duration = -1;
}

// InitDefaults is virtual, so a subclass's own settings and kind return to their defaults too.
// Playback counters are not copied; frameCount stays 0 until a subclass's Reset works it out.
void AbstractAnimPart::CopyFrom(const AbstractAnimPart& part) {
    InitDefaults();
    image = part.image;
    row = part.row;
    soundName = part.soundName;
    soundFrame1 = part.soundFrame1;
    soundFrame2 = part.soundFrame2;
}

void AbstractAnimPart::Update(int32_t) {}

int32_t AbstractAnimPart::GetDuration() {
    return duration;
}

int32_t AbstractAnimPart::GetFrame() {
    return 0;
}

bool AbstractAnimPart::IsFinished() {
    return false;
}

void AbstractAnimPart::Reset() {
    currentFrame = 0;
    previousFrame = 0;
    frameCount = 0;
    elapsed = 0;
    duration = -1;
}

int32_t AbstractAnimPart::GetAlpha() {
    return 255;
}

// Needs previousFrame to hold the frame before the step. A step that reaches both sound frames
// still plays the sound once.
void AbstractAnimPart::CheckFrameSound() {
    if (currentFrame == previousFrame || soundName.empty())
        return;
    if (FrameStepping::ReachesSoundFrame(soundFrame1, previousFrame, currentFrame) ||
        FrameStepping::ReachesSoundFrame(soundFrame2, previousFrame, currentFrame))
        FrameStepping::PlayFrameSound(soundName);
}

int32_t AbstractAnimPart::ChooseDuration() {
    return -1;
}

void AbstractAnimPart::SetSound(const std::string& newName, int32_t frame1, int32_t frame2) {
    soundName = newName;
    soundFrame1 = frame1;
    soundFrame2 = frame2;
}

} // namespace Pine
