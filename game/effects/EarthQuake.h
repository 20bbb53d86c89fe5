#pragma once

#include "framework/util/CountedPointer.h"
#include "game/board/IBoardEffects.h"

namespace Pine {

class Graphics;
class LevelBoard;
class PineImage;

// Shakes the level board for a moment before a building breaks: a still picture of the board,
// taken at the start, is drawn half-transparent at a jittering offset while the board shifts its
// items by half that offset. Event 58 tells the breakdowns when it is over.
class EarthQuake : public IBoardEarthQuake {
  public:
    static constexpr int kDurationMs = 1500;
    static constexpr int kSnapshotWidth = 1024;
    static constexpr int kSnapshotHeight = 718;

    EarthQuake() = default;
    EarthQuake(const EarthQuake&) = delete;
    EarthQuake& operator=(const EarthQuake&) = delete;
    ~EarthQuake() override;

    // Takes a new picture of the board and starts over, also while running.
    void Start(LevelBoard* levelBoard, float strength) override;
    // Back to rest without the end event (a new level).
    void Reset() override;
    // A level that may shake gets its picture of the board now; one that cannot holds none.
    void PrepareForLevel(bool mayShake) override;
    void Update(int elapsedMs) override;
    bool IsActive() const override { return active; }
    void Draw(Graphics* g) override;
    // Half the picture's offset while the shake's time runs.
    void GetItemsShift(int& shiftX, int& shiftY) const override {
        shiftX = 0;
        shiftY = 0;
        if (elapsed < duration) {
            shiftX = int(offsetX) / 2;
            shiftY = int(offsetY) / 2;
        }
    }

    int duration = 0;
    int elapsed = 0;
    float amplitude = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    LevelBoard* board = nullptr;
    bool active = false;
    ptr::CountedPointer<PineImage> snapshot;
    ptr::CountedPointer<Graphics> snapshotContext;

  private:
    void RenderSnapshot();
};

} // namespace Pine
