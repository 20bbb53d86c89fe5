#pragma once

#include "game/anim/AbstractAnimPart.h"

namespace Pine {

// One pass over a line of the image's cels at the image's animation speed; finished on the last
// frame, or when the frames wrap round. It may hold a pause frame for a while.
class AnimOncePart : public AbstractAnimPart {
  public:
    AnimOncePart(PineImage* image, int32_t row);
    AnimOncePart(PineImage* image, const std::string& soundName, int32_t soundFrame1, int32_t soundFrame2);

    void InitDefaults() override;
    void CopyFrom(const AbstractAnimPart& part) override;
    void Update(int32_t ms) override;
    int32_t GetFrame() override;
    bool IsFinished() override;
    void Reset() override;
    virtual void CheckPauseFrame();

    // Holds pauseFrame for pauseMs each time the pass reaches it (pauseMs 0 = never).
    void SetPause(int32_t frame, int32_t pauseMs);
    int32_t GetPauseFrame() const { return pauseFrame; }
    int32_t GetPauseTime() const { return pauseTime; }
    int32_t GetPauseElapsed() const { return pauseElapsed; }
    int32_t GetTicks() const { return ticks; }
    int32_t GetTickRemainder() const { return tickRemainder; }

  protected:
    // The frame the image's animation shows at the current tick, counted forwards.
    int32_t ForwardFrame() const;

    int32_t pauseFrame = -1;
    int32_t pauseTime = 0;
    int32_t pauseElapsed = -1;
    int32_t tickRemainder = 0;
    int32_t ticks = 0;
};

} // namespace Pine
