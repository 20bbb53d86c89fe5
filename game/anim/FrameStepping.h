#pragma once

#include <cstdint>
#include <string>

namespace Pine {

class PineImage;

// The frame arithmetic shared by the animation parts and the animation players: time runs in
// ticks of 10 ms, and an image's animation delay and cycle length are read as tick counts.
namespace FrameStepping {

constexpr int32_t kTickMs = 10;

// Adds ms to the tick count, carrying what is left below a whole tick. Time never runs backwards
// here: a negative remainder would turn into negative frame numbers.
void AdvanceTicks(int32_t& ticks, int32_t& remainder, int32_t ms);

// (ticks mod cycle length) / frame delay mod frame count; 0 when the image has no animation.
int32_t FrameAtTick(int32_t ticks, int32_t cycleLength, int32_t frameDelay, int32_t frameCount);

// Whether a step from previous to current reached the pause frame, jumped over it, or wrapped
// past pause frame 0 onto a later frame.
bool ReachesPauseFrame(int32_t pauseFrame, int32_t previous, int32_t current);

// Whether a forward step landed on or jumped over the sound frame (-1 = none).
bool ReachesSoundFrame(int32_t soundFrame, int32_t previous, int32_t current);

// The frames of one line of the image: its cels, or its frames per sequence when that is set.
int32_t FrameCountOf(const PineImage* image, int32_t cels);

// The cel (row, column) of a cel index in the image's cel order.
void CelRowColumn(const PineImage* image, int32_t cel, int32_t& row, int32_t& column);

// One shot of a named sound through the game's sound front.
void PlayFrameSound(const std::string& name);
void StopFrameSound(const std::string& name);

} // namespace FrameStepping

} // namespace Pine
