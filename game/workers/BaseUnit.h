#pragma once

#include "framework/events/NStateMachine.h"
#include "framework/util/CountedPointer.h"
#include "game/level/BaseElement.h"

#include <string>
#include <utility>
#include <vector>

namespace Pine {

class Graphics;
class LevelBoard;
class LevelItem;
class PineImage;
class UnitsManager;

// A board element that walks: it follows a path of cells, may be carried by transports, and
// shows one animation with its sounds per state of a timed state machine.
class BaseUnit : public IStatesReceiver, public BaseElement {
  public:
    using ItemPtr = ptr::CountedPointer<LevelItem>;
    using Cell = std::pair<int, int>;
    // (row, column) cells; the unit's own cell first.
    using Path = std::vector<Cell>;

    static constexpr int kStateCount = 35;
    static constexpr int kCellSize = 16;
    static constexpr int kNoCell = -10000;
    static constexpr float kStraightStep = 16.0f;
    // Not 16 x sqrt(2): the walk's own figure.
    static constexpr float kDiagonalStep = 22.56f;
    static constexpr float kBoardedSlowdown = 0.4f;
    // Frame sounds stop this many milliseconds before a state ends.
    static constexpr int kSoundQuietMs = 100;

    enum State : int {
        STATE_NONE = 0,
        STATE_AT_HOME = 1,
        STATE_WALK_ENDED = 2,
        STATE_WALK = 3,
        STATE_WALK_CARRYING = 4,
        STATE_BUILD = 5,
        STATE_BUILD_ROAD = 6,
        STATE_CHOP = 7,
        STATE_BUILD_BRIDGE = 8,
        STATE_GATHER_GENERATOR = 9,
        STATE_GATHER_FLOWER = 10,
        STATE_GATHER_FLOATING = 11,
        STATE_DIG = 12,
        STATE_HACK = 13,
        STATE_ACTION = 14,
        STATE_WALK_HOME = 15,
        STATE_WALK_HOME_CARRYING = 16,
        STATE_BOAT = 17,
        STATE_BALLOON = 19,
        STATE_ROPE = 21,
        STATE_THROW_ROPE = 23,
        STATE_LADDER = 24,
        STATE_GIVE_GUARD = 26,
        STATE_TELEPORT = 27,
        STATE_TAKE_RESOURCE = 28,
        STATE_TAKE_BONUS = 29,
        STATE_TAKE_KEY = 30,
        STATE_HAPPY = 31,
        STATE_ENTER_CAVE = 32,
        STATE_STAY_HOME = 33,
    };

    BaseUnit();
    ~BaseUnit() override;
    BaseUnit(const BaseUnit&) = delete;
    BaseUnit& operator=(const BaseUnit&) = delete;

    // The state machine's receiver.
    void OnStateEnter(NState& state) override;
    void OnStateFinished(NState& state) override { (void)state; }
    bool CanChangeState(NState& current, NState& pending) override;
    virtual void DrawFrame(Graphics& g, int frame);
    virtual void Update(int elapsedMs);

    // The element.
    std::string GetName() const override { return "Unit"; }
    std::pair<int, int> GetDepthCell() const override { return {cellRow, cellColumn}; }
    // Puts the unit on the cell, its pixel position at the cell's corner.
    void SetCell(int column, int row) override;
    void Draw(Graphics& g) override;
    void DrawTransport(Graphics& g) override;
    bool IsUnit() const override { return true; }

    // The direction code (0 south, 2 east, 4 north, 6 west, odd codes between) from one cell
    // toward another; a cell toward itself is 0.
    static int GetDirection(int row1, int column1, int row2, int column2);
    static int GetDirectionXY(int x1, int y1, int x2, int y2);

    // The state's image (none leaves the unit undrawn and still in that state) centred on the
    // unit's cell, and its sound.
    void SetStateAnimation(int state, PineImage* picture, const std::string& sound, int firstFrame,
                           int secondFrame);
    void SetStateSound(int state, const std::string& sound, int firstFrame, int secondFrame);
    // A duration of -1 holds the state until another is set.
    void SetState(int state, int durationMs) { machine.SetState(state, durationMs); }
    int GetState() { return machine.GetState().id; }
    NState& GetMachineState() { return machine.GetState(); }

    // Starts a walk along the path toward the target (none for road work). False, with nothing
    // changed but the target and the load, when the unit is busy or the path never leaves its
    // cell.
    bool GoTo(const ItemPtr& walkTarget, const Path& walkPath);
    // Heads for the path cell at the index; past the path's end the walk is over (state 2).
    void StepToNextCell(int index);
    void MoveAlongStep(int elapsedMs);
    // A transport takes the unit over at this cell.
    bool TryEnterTransfer(int row, int column);
    // A transport lets the unit off here; the walk goes on with the next path cell.
    void PlaceAtCell(int row, int column);
    // Gives back the transfers this unit's plan reserved and has not taken: the plan changed, or
    // the walk ended before it got there.
    void ReleaseReservedTransfers();

    bool IsHeadingHome();
    bool HasNoTarget() const { return !target; }
    // Pixels per millisecond on the board now.
    float GetSpeed();

    LevelBoard* board = nullptr;
    UnitsManager* unitsManager = nullptr;
    ItemPtr target;
    // The building the unit lives in.
    ItemPtr home;
    bool busy = false;
    // -1, or the animation shown instead of the machine state while a transport carries the unit.
    int rideState = -1;
    bool boarded = false;
    bool silent = false;
    bool handedOver = false;
    bool carrying = false;
    // Pixel position of the cell corner the unit stands at (or passes).
    int x = 0;
    int y = 0;
    int offsetX = -67;
    int offsetY = -56;
    Path path;
    int pathIndex = 0;
    float remainingStep = 0.0f;
    float stepLength = 0.0f;
    int nextRow = 0;
    int nextColumn = 0;
    int direction = 0;
    int facing = 0;
    Cell transferEnds[2] = {{kNoCell, kNoCell}, {kNoCell, kNoCell}};
    // Transfer cells this unit's plan made busy and has not crossed yet.
    std::vector<Cell> reservedTransfers;
    int roadSectionIndex = -1;
    int actionTimeMs = 0;
    int minimumStayMs = 0;
    bool visible = true;
    // Drawn in the board's transport pass, above the items (a balloon's rider).
    bool transportPass = false;

    // Animation.
    int ticks = 0;
    int tickRemainder = 0;
    int previousFrame = -1;
    int currentFrame = 0;
    int frameTime = 1;
    int loopLength = 0;
    int framesPerRow = 1;
    int currentState = 0;
    PineImage* stateImages[kStateCount] = {};
    int firstSoundFrames[kStateCount];
    int secondSoundFrames[kStateCount];
    std::string stateSounds[kStateCount];

  protected:
    // The state whose animation shows: the ride's while riding, else the machine's.
    int GetAnimationState();
    float GetAnimationSpeedFactor(int state);
    void PlayFrameSounds(int state);
    void ResetTransferEnds();
    void LeaveHome();
    void DrawBody(Graphics& g);
    // The carried walk: a vehicle of special kind "TRANSPORT" takes the unit on, a landing point
    // that no station serves lets it off and keeps the vehicle for the next one passing.
    void BoardOrLandAt(LevelItem& item);
    void TakeVehicle();
    void LeaveVehicle();

    NStateMachine machine;
};

} // namespace Pine
