#pragma once

#include <vector>

class LevelCell;

namespace Pine {
class BaseUnit;
class Graphics;
class ITransfererListener;
} // namespace Pine

// One worker being carried by a mover.
struct TransferStep {
    Pine::BaseUnit* unit = nullptr;
    // What the worker showed when the step began; kept for the record only.
    int savedDisplayState = 0;
    // The display state given to the worker (rope 21, ladder 24, the ride's own).
    int kind = -1;
    int direction = 0;
    LevelCell* from = nullptr;
    LevelCell* to = nullptr;
    // Pixels.
    float remaining = 0.0f;
    float total = 0.0f;
    bool vertical = false;
    // Waits instead of moving (teleport).
    bool timed = false;
    // Moves in pixels between cell centres (boat, balloon).
    bool ride = false;
    int durationMs = 0;
    int elapsedMs = 0;
    // The first leg ends at a via point; the leg to the target cell is still to come.
    bool viaPending = false;
    int startX = 0;
    int startY = 0;
    int targetX = 0;
    int targetY = 0;
    int frameFrom = 0;
    int frameTo = 0;
};

// Moves the workers an item carries, step by step, and tells the item of each arrival. Embedded
// in ladders, ropes, teleports and the boat and balloon stations; the workers are not owned.
class Transferer {
  public:
    static constexpr int kCellSize = 16;
    static constexpr int kRopeState = 21;
    static constexpr int kLadderState = 24;
    // A climber heading north-west is drawn this far up and left of its cell.
    static constexpr int kNorthWestShift = 9;

    explicit Transferer(Pine::ITransfererListener* owner = nullptr) : listener(owner) {}
    Transferer(const Transferer&) = delete;
    Transferer& operator=(const Transferer&) = delete;

    void AddRopeStep(Pine::BaseUnit* unit, LevelCell* from, LevelCell* to, int direction);
    // The worker is drawn by the owner (DrawUnits) while it climbs.
    void AddLadderStep(Pine::BaseUnit* unit, LevelCell* from, LevelCell* to, int direction, int frameFrom,
                       int frameTo);
    // Between the two cell centres, through the pixel point (viaX, viaY) when via is set.
    void AddRideStep(Pine::BaseUnit* unit, LevelCell* from, LevelCell* to, int displayState, bool via,
                     int viaX, int viaY);
    // The worker stands on the target at once and stays hidden for the level's teleport time.
    void AddTeleportStep(Pine::BaseUnit* unit, LevelCell* from, LevelCell* to);
    // Steps a listener adds during the pass first move on the next update.
    void Update(int elapsedMs);
    void DrawUnits(Pine::Graphics& g);

    const std::vector<TransferStep>& GetSteps() const { return steps; }

    // One value for every step, read from the level's globals before each step is added.
    float coefficient = 0.5f;
    Pine::ITransfererListener* listener = nullptr;

  private:
    static int SavedDisplayState(Pine::BaseUnit& unit);
    void AddStraightStep(Pine::BaseUnit* unit, LevelCell* from, LevelCell* to, int direction, int kind,
                         bool vertical, int frameFrom, int frameTo);
    void Arrive(TransferStep& step);
    static bool IsFinished(const TransferStep& step);

    std::vector<TransferStep> steps;
};
