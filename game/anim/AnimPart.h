#pragma once

#include "game/anim/AbstractAnimPart.h"

namespace Pine {

// The general part: after a start delay it either plays the image's frames (holding a pause frame
// when set) until the last frame or a wrap, or, in one-frame mode, shows its start frame (chosen
// at random when asked) for a time drawn from [minimum, maximum] ms.
class AnimPart : public AbstractAnimPart {
  public:
    AnimPart();
    AnimPart(PineImage* image, const std::string& soundName, int32_t soundFrame1, int32_t soundFrame2);

    void InitDefaults() override;
    void CopyFrom(const AbstractAnimPart& part) override;
    void Update(int32_t ms) override;
    int32_t GetFrame() override;
    bool IsFinished() override;
    void Reset() override;
    int32_t ChooseDuration() override;

    void SetDurationRange(int32_t minimum, int32_t maximum);
    int32_t GetMinimumMs() const { return minimumMs; }
    int32_t GetMaximumMs() const { return maximumMs; }
    void SetStartFrame(int32_t frame) { startFrame = frame; }
    int32_t GetStartFrame() const { return startFrame; }
    void SetRandomStart(bool on) { randomStart = on; }
    bool GetRandomStart() const { return randomStart; }
    // Holds pauseFrame for pauseMs when the frames reach it; pauseMs also delays the start.
    void SetPause(int32_t frame, int32_t pauseMs);
    int32_t GetPauseFrame() const { return pauseFrame; }
    int32_t GetPauseTime() const { return pauseTime; }
    void SetOneFrameMode(bool on) { oneFrameMode = on; }
    bool GetOneFrameMode() const { return oneFrameMode; }
    int32_t GetChosenDuration() const { return chosenDuration; }

  protected:
    int32_t minimumMs = 100;
    int32_t maximumMs = 150;
    int32_t startFrame = 0;
    bool randomStart = false;
    int32_t pauseFrame = -1;
    int32_t pauseTime = 0;
    bool oneFrameMode = false;
    int32_t cycleLength = 1;
    int32_t frameDelay = 1;
    int32_t framesPerSequence = 1;
    int32_t chosenDuration = -1;
    int32_t pauseElapsed = 0;
    int32_t oneFrameElapsed = 0;
    bool finished = false;
    int32_t tickRemainder = 0;
    int32_t ticks = 0;
};

} // namespace Pine
