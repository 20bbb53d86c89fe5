#pragma once

#include "game/anim/AnimOncePart.h"

namespace Pine {

// A single pass from the last frame back to frame 0.
class ReverseAnimOncePart : public AnimOncePart {
  public:
    ReverseAnimOncePart(PineImage* image, const std::string& soundName, int32_t soundFrame1,
                        int32_t soundFrame2);

    void Update(int32_t ms) override;
    bool IsFinished() override;
    void Reset() override;
    void CheckFrameSound() override;
    void CheckPauseFrame() override;
};

} // namespace Pine
