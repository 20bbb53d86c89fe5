#pragma once

#include "framework/util/CountedPointer.h"

namespace Pine {

class Graphics;
class LevelBoard;
class PineImage;

// Shakes the level board for a moment before a building breaks: a still picture of the board,
// taken at the start, is drawn half-transparent at a jittering offset while the board shifts its
// items by half that offset. Event 58 tells the breakdowns when it is over.
class EarthQuake {
  public:
    static constexpr int kDurationMs = 1500;
    static constexpr int kSnapshotWidth = 1024;
    static constexpr int kSnapshotHeight = 718;

    EarthQuake() = default;
    EarthQuake(const EarthQuake&) = delete;
    EarthQuake& operator=(const EarthQuake&) = delete;
    virtual ~EarthQuake();

    // Takes a new picture of the board and starts over, also while running.
    virtual void Start(LevelBoard* levelBoard, float strength);
    // Back to rest without the end event (a new level).
    virtual void Reset();
    virtual void Update(int elapsedMs);
    virtual bool IsActive() const { return active; }
    virtual void Draw(Graphics* g);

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
