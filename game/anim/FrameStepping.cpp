/*
 * Turns elapsed milliseconds into ticks, ticks into a frame number and a cel index into a row and
 * column, and tests whether a step crossed a given frame. Nothing is stored here: callers own the
 * tick count, the remainder and the previous frame and pass them in.
 */
#include "game/anim/FrameStepping.h"

#include "framework/graphics/PineImage.h"
#include "game/board/NPlayer.h"

namespace Pine {

namespace FrameStepping {

void AdvanceTicks(int32_t& ticks, int32_t& remainder, int32_t ms) {
    if (ms < 0)
        ms = 0;
    // With 7 ms left over, adding 25 gives 32: three ticks, and 2 ms kept for the next call.
    remainder += ms;
    ticks += remainder / kTickMs;
    remainder %= kTickMs;
}

int32_t FrameAtTick(int32_t ticks, int32_t cycleLength, int32_t frameDelay, int32_t frameCount) {
    if (cycleLength <= 0 || frameCount <= 0)
        return 0;
    if (frameDelay <= 0)
        frameDelay = 1;
    // With cycle length 100, delay 10 and 4 frames, tick 157 is 57 into the cycle, step 5, frame
    // 1.
    return (ticks % cycleLength) / frameDelay % frameCount;
}

bool ReachesPauseFrame(int32_t pauseFrame, int32_t previous, int32_t current) {
    return current == pauseFrame || (previous < pauseFrame && pauseFrame < current) ||
           (pauseFrame == 0 && 0 < current && current < previous);
}

bool ReachesSoundFrame(int32_t soundFrame, int32_t previous, int32_t current) {
    return soundFrame >= 0 && (current == soundFrame || (previous < soundFrame && soundFrame < current));
}

int32_t FrameCountOf(const PineImage* image, int32_t cels) {
    if (!image)
        return 0;
    int32_t perSequence = image->GetAnimInfo().framesPerSequence;
    return perSequence != 0 ? perSequence : cels;
}

void CelRowColumn(const PineImage* image, int32_t cel, int32_t& row, int32_t& column) {
    if (image->GetRowMajor()) {
        // A count of zero becomes one, which avoids dividing by zero.
        int32_t columns = image->GetNumCols() > 0 ? image->GetNumCols() : 1;
        row = cel / columns;
        column = cel % columns;
    } else {
        int32_t rows = image->GetNumRows() > 0 ? image->GetNumRows() : 1;
        row = cel % rows;
        column = cel / rows;
    }
}

void PlayFrameSound(const std::string& name) {
    NPlayer::GetInstance()->PlaySound(name, false, 0);
}

void StopFrameSound(const std::string& name) {
    NPlayer::GetInstance()->StopSound(name);
}

} // namespace FrameStepping

} // namespace Pine
