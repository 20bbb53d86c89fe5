/*
 * Converts elapsed milliseconds into ticks, ticks into a frame of the image, and that frame into
 * the cel to draw. SetImage comes first, because it clears the sound, pause and playing flag;
 * Update then does nothing until SetPlaying turns it on. Each Update compares the old and new
 * frame to decide on holding, sound and the listener call.
 */
#include "game/anim/AnimObject.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/Transform.h"
#include "game/anim/FrameStepping.h"
#include "game/anim/IAnimObjectListener.h"

namespace Pine {

AnimObject::AnimObject() {
    Reset();
}

AnimObject::~AnimObject() = default;

void AnimObject::Reset() {
    image = nullptr;
    playing = false;
    ticks = 0;
    tickRemainder = 0;
    totalElapsed = 0;
    row = 0;
    currentFrame = 0;
    previousFrame = 0;
    frameCount = 0;
    pauseFrame = 0;
    pauseTime = 0;
    pauseElapsed = 0;
    cycleLength = 1;
    frameDelay = 1;
    framesPerSequence = 1;
    soundName.clear();
    soundFrame1 = -1;
    soundFrame2 = -1;
}

void AnimObject::SetImage(PineImage* newImage, int32_t newRow) {
    Reset();
    image = newImage;
    row = newRow;
    if (!image)
        return;
    AnimInfo info = image->GetAnimInfo();
    cycleLength = info.totalDuration;
    frameDelay = info.frameDelay;
    framesPerSequence = info.framesPerSequence;
    // The whole grid counts as one animation unless the image names a sequence length: 8 columns
    // by 4 rows give 32 frames, but a sequence of 8 gives 8, and row then picks the line.
    frameCount = image->GetNumCols() * image->GetNumRows();
    if (framesPerSequence != 0)
        frameCount = framesPerSequence;
}

void AnimObject::SetSound(const std::string& name, int32_t frame1, int32_t frame2) {
    soundName = name;
    soundFrame1 = frame1;
    soundFrame2 = frame2;
}

void AnimObject::SetPosition(float newX, float newY) {
    x = newX;
    y = newY;
}

void AnimObject::SetPause(int32_t frame, int32_t pauseMs, int32_t pauseElapsedMs) {
    pauseFrame = frame;
    pauseTime = pauseMs;
    pauseElapsed = pauseElapsedMs;
}

void AnimObject::Update(int32_t ms) {
    if (!playing)
        return;
    // Time past the end of a hold is dropped: with a pause of 100 and 90 elapsed, an update of 30
    // ends the hold, and the frame moves only on the next update.
    if (pauseTime > 0 && pauseElapsed < pauseTime) {
        pauseElapsed += ms;
        return;
    }
    FrameStepping::AdvanceTicks(ticks, tickRemainder, ms);
    totalElapsed += ms;
    previousFrame = currentFrame;
    currentFrame = FrameStepping::FrameAtTick(ticks, cycleLength, frameDelay, frameCount);
    // Testing previousFrame lets the animation leave the pause frame without being caught again.
    // The ticks are not wound back, so play resumes from where they stand. Making both frames
    // equal ends this update at the next test, before sound or listener.
    if (previousFrame != pauseFrame && pauseTime > 0 &&
        FrameStepping::ReachesPauseFrame(pauseFrame, previousFrame, currentFrame)) {
        previousFrame = currentFrame = pauseFrame;
        pauseElapsed = 0;
    }
    if (currentFrame == previousFrame)
        return;
    if (!soundName.empty() && (FrameStepping::ReachesSoundFrame(soundFrame1, previousFrame, currentFrame) ||
                               FrameStepping::ReachesSoundFrame(soundFrame2, previousFrame, currentFrame)))
        FrameStepping::PlayFrameSound(soundName);
    // The listener may reset or re-aim this object, so nothing here may follow the call.
    if (listener && (currentFrame + 1 == frameCount || currentFrame < previousFrame))
        listener->OnAnimEnd(image);
}

void AnimObject::Draw(Graphics* g) {
    if (!image || !g)
        return;
    // Earlier lines are skipped by whole sequences: frame 3 of row 2 with 8 frames is cel 19.
    int32_t celRow = 0, celColumn = 0;
    FrameStepping::CelRowColumn(image, currentFrame + frameCount * row, celRow, celColumn);
    Transform identity;
    g->DrawImageCelTransformRowCol(image, identity, celRow, celColumn, x, y);
}

} // namespace Pine
