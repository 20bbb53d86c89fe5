#pragma once

#include "game/anim/AbstractAnimPart.h"

namespace Pine {

// One still frame shown for a time drawn from [minimum, maximum] ms (forever when the minimum is
// negative), optionally fading in or out over its first milliseconds.
class OneFramePart : public AbstractAnimPart {
  public:
    OneFramePart(PineImage* image, int32_t minimumMs, int32_t maximumMs);

    void InitDefaults() override;
    void CopyFrom(const AbstractAnimPart& part) override;
    void Update(int32_t ms) override;
    int32_t GetFrame() override;
    bool IsFinished() override;
    void Reset() override;
    int32_t GetAlpha() override;
    int32_t ChooseDuration() override;

    int32_t GetFrameIndex() const { return frameIndex; }
    void SetFrameIndex(int32_t frame) { frameIndex = frame; }
    // A fade over the first fadeMs of the part: in from transparent, or out when fadeOut is set.
    void SetFade(int32_t fadeMs, bool fadeOut);
    int32_t GetFadeTime() const { return fadeTime; }
    bool GetFadeOut() const { return fadeOut; }
    int32_t GetMinimumMs() const { return minimumMs; }
    int32_t GetMaximumMs() const { return maximumMs; }

  protected:
    int32_t frameIndex = 0;
    int32_t minimumMs = 0;
    int32_t maximumMs = 0;
    int32_t fadeTime = 0;
    bool fadeOut = false;
};

} // namespace Pine
