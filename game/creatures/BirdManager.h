/*
 * Holds the settings, the state and the per-frame interface of the bird that crosses the screen.
 * One flag splits the time into waiting, measured by pause and waited, and flying, described by
 * the direction, the velocity and the animation's position. Update moves between the two through
 * StartFlight and ResetWait.
 */
#pragma once

#include "framework/util/AvArray.h"
#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"
#include "game/anim/MultiAnimObject.h"

#include <cstdint>
#include <deque>

class ItemTemplate;
class LevelData;

namespace Pine {

class PineImage;

// Sends a bird with its shadow across the screen now and then.
class BirdManager : public BaseManager {
  public:
    struct BirdData {
        PineImage* bird = nullptr;
        int32_t unused = -1;
        PineImage* shadow = nullptr;
    };
    static constexpr int kScreenWidth = 1024;
    // Start rows: the upper half for birds flying down, the lower half for birds flying up.
    static constexpr int kMiddleRow = 359;
    // Also the lower limit: a bird flying down is gone once it is more than a cel height below
    // this row.
    static constexpr int kBottomRow = 718;
    static constexpr int kShadowOffsetX = -53;
    static constexpr int kShadowOffsetY = 153;
    // Pixels a second, since Update multiplies it by frame times in seconds: 48 across, and 32 up
    // or down.
    static constexpr float kSpeedX = 3.0f * 16.0f;
    static constexpr float kSpeedY = 2.0f * 16.0f;
    static constexpr size_t kMaxFrameTimes = 40;

    BirdManager() = default;

    std::string GetName() const override { return "BirdManager"; }
    void Init(LevelBoard* levelBoard) override;
    // The episode map's set-up: the record's template "bird", whatever the episode.
    void InitFromLevelData(const ptr::CountedPointer<LevelData>& levelData);
    void Update(int elapsedMs) override;
    void Draw(Graphics* graphics) override;

    void ResetWait();
    // Direction 0 flies right and down, 1 left and down, 2 right and up, 3 left and up.
    void StartFlight(int newDirection);

    bool HasBird() const { return birdImage != nullptr; }
    bool IsFlying() const { return flying; }
    int GetDirection() const { return direction; }
    int GetPause() const { return pause; }
    int GetWaited() const { return waited; }
    float GetX() const { return animation.GetX(); }
    float GetY() const { return animation.GetY(); }
    float GetVelocityX() const { return velocityX; }
    float GetVelocityY() const { return velocityY; }
    const std::deque<float>& GetFrameTimes() const { return frameTimes; }

  private:
    void Setup(const ptr::CountedPointer<ItemTemplate>& birdTemplate);

    int minPause = 0;
    int maxPause = 0;
    int pause = 0;
    int waited = 0;
    int startLatency = 0;
    int animCount = 0;
    // Empty without a bird, otherwise one entry, the one that is flown.
    AvArray<BirdData> pictures;
    PineImage* birdImage = nullptr;
    PineImage* shadowImage = nullptr;
    bool flying = false;
    int direction = 0;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    MultiAnimObject animation;
    std::deque<float> frameTimes;
};

} // namespace Pine
