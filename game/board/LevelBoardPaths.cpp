#include "game/board/LevelBoard.h"
#include "game/level/BaseElement.h"
#include "game/level/KindCodes.h"
#include "game/items/ItemCast.h"
#include "game/buildings/Building.h"
#include "game/items/LevelItem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Pine {

namespace {

struct Step {
    int column;
    int row;
    float cost;
};
// Runs its action when the scope ends, whatever way it ends.
template <class Action> class AtScopeEnd {
  public:
    explicit AtScopeEnd(Action action) : action(action) {}
    ~AtScopeEnd() { action(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

  private:
    Action action;
};

// Sets a query's mode for as long as the query runs, whatever way it ends.
class QueryMode {
  public:
    QueryMode(bool& flag, bool on) : flag(flag) { flag = on; }
    ~QueryMode() { flag = false; }
    QueryMode(const QueryMode&) = delete;
    QueryMode& operator=(const QueryMode&) = delete;

  private:
    bool& flag;
};

// The fixed order in which a cell's neighbours are listed; rows grow downwards. Each diagonal
// step lies between the two straight steps beside it in this order, whose cells decide whether
// its corner may be cut.
constexpr Step kSteps[8] = {{1, 0, 1.0f},  {1, 1, 1.41f},   {0, 1, 1.0f},  {-1, 1, 1.41f},
                            {-1, 0, 1.0f}, {-1, -1, 1.41f}, {0, -1, 1.0f}, {1, -1, 1.41f}};

// What a query makes of a cell: free ground, and free or passable in the query's mode.
constexpr unsigned kFree = 1;
constexpr unsigned kEnterable = 2;

} // namespace

float LevelBoard::LeastCostEstimate(platform::PathState from, platform::PathState to) {
    const int rowsApart = int(from) / columnCount - int(to) / columnCount;
    const int columnsApart = int(from) % columnCount - int(to) % columnCount;
    const float squared = float(rowsApart * rowsApart + columnsApart * columnsApart);
    // Halving the exponent bits gives the square root closely enough (exact at 1, 4, 16, ...).
    std::int32_t bits;
    std::memcpy(&bits, &squared, sizeof bits);
    bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
    float root;
    std::memcpy(&root, &bits, sizeof root);
    return root;
}

void LevelBoard::AdjacentCost(platform::PathState state, std::vector<platform::PathStep>& neighbours) {
    const LevelCell& cell = CellByIndex(int(state));
    ListSteps(int(state) / columnCount, int(state) % columnCount, 1.0f, neighbours);
    // From an open transfer end the steps off the far end are offered too, at twice the cost;
    // the far end itself is not.
    if (cell.kind == LevelCell::KIND_TRANSFER && IsActiveTransferEnd(cell) && !cell.transferBusy)
        ListSteps(cell.linkedCell->row, cell.linkedCell->column, 2.0f, neighbours);
}

namespace {
bool IsFreeKind(int kind) {
    constexpr unsigned kFreeKinds =
        1u << LevelCell::KIND_FREE | 1u << LevelCell::KIND_STATION | 1u << LevelCell::KIND_TRANSFER;
    return unsigned(kind) < 32 && (kFreeKinds >> kind & 1u) != 0;
}
} // namespace

bool LevelBoard::IsPathFree(const LevelCell& cell) const {
    return IsFreeKind(cell.kind) || (pathTargetItem && cell.item.get() == pathTargetItem.get());
}

unsigned LevelBoard::Passage(const LevelCell& cell) const {
    if (IsPathFree(cell))
        return kFree | kEnterable;
    return IsModePassable(cell) ? kEnterable : 0;
}

unsigned LevelBoard::PassageAt(std::size_t index) const {
    // Most cells are free ground by their kind alone; the others ask the whole rule.
    const auto workOut = [this](const LevelCell& cell) {
        return IsFreeKind(cell.kind) ? kFree | kEnterable : Passage(cell);
    };
    if (memoMark == 0)
        return workOut(*cells[index]);
    std::uint32_t& memo = passageMemo[index];
    if ((memo >> 2) == memoMark)
        return memo & 3u;
    const unsigned passage = workOut(*cells[index]);
    memo = memoMark << 2 | passage;
    return passage;
}

void LevelBoard::BeginPassageMemo() {
    if (passageMemo.size() != cells.size()) {
        passageMemo.assign(cells.size(), 0);
        lastMemoMark = 0;
    }
    // Marks take 30 bits; when they run out the memo starts again from nothing.
    if (++lastMemoMark >= 1u << 30) {
        std::fill(passageMemo.begin(), passageMemo.end(), 0u);
        lastMemoMark = 1;
    }
    memoMark = lastMemoMark;
}

// The rule of CanEnter for all eight steps at once: the solver asks for the neighbours of every
// cell it expands, so each cell around is read once rather than once per step that looks at it.
void LevelBoard::ListSteps(int row, int column, float factor,
                           std::vector<platform::PathStep>& neighbours) const {
    const int centre = row * columnCount + column;
    const int offsets[8] = {1,  columnCount + 1,  columnCount,  columnCount - 1,
                            -1, -columnCount - 1, -columnCount, 1 - columnCount};
    // Bit i of each mask stands for step i: the cells that are free ground, and those that may be
    // entered.
    unsigned free = 0;
    unsigned enterable = 0;
    const std::uint32_t mark = memoMark;
    const std::uint32_t* memo = passageMemo.data();
    // Inlined: left to itself the compiler kept it a call of its own, eight calls for each cell the
    // search expands.
    auto look = [&](int i) __attribute__((always_inline)) {
        const std::size_t at = std::size_t(centre + offsets[i]);
        const unsigned passage = mark != 0 && (memo[at] >> 2) == mark ? memo[at] & 3u : PassageAt(at);
        free |= (passage & kFree) << i;
        enterable |= ((passage & kEnterable) >> 1) << i;
    };
    if (row > 0 && row < rowCount - 1 && column > 0 && column < columnCount - 1) {
        // Away from the grid's edge no neighbour needs its bounds checked.
        look(0), look(1), look(2), look(3), look(4), look(5), look(6), look(7);
    } else {
        // Off the grid nothing is entered; no step on the grid looks past a corner off it.
        for (int i = 0; i < 8; ++i) {
            const int newRow = row + kSteps[i].row;
            const int newColumn = column + kSteps[i].column;
            if (newRow >= 0 && newRow < rowCount && newColumn >= 0 && newColumn < columnCount)
                look(i);
        }
    }
    // A diagonal step (the odd ones) cuts no corner between two blocked cells: one of the straight
    // steps beside it, i - 1 or i + 1 round the eight, must be free.
    const unsigned corners = ((free << 1) | (free >> 1) | (free << 7)) & 0xAAu;
    const unsigned taken = enterable & (0x55u | corners);
    const float straight = kSteps[0].cost * factor;
    const float diagonal = kSteps[1].cost * factor;
    platform::PathStep listed[8];
    for (int i = 0; i < 8; ++i)
        listed[i] = {platform::PathState(centre + offsets[i]), (taken >> i & 1u) == 0
                                                                   ? platform::PathGraph::kImpassable
                                                               : (i & 1) != 0 ? diagonal
                                                                              : straight};
    neighbours.insert(neighbours.end(), listed, listed + 8);
}

bool LevelBoard::IsPathFree(int index) const {
    return IsPathFree(CellByIndex(index));
}

bool LevelBoard::IsModePassable(int index) const {
    return IsModePassable(CellByIndex(index));
}

bool LevelBoard::IsModePassable(const LevelCell& cell) const {
    if (passUnblockedMode && cell.kind != LevelCell::KIND_BLOCKED)
        return true;
    if (passResourcesMode && cell.item)
        return cell.item->IsKind(KindCode::kResource) || cell.item->IsSpecialKind(SpecialKind::kTransport);
    return false;
}

bool LevelBoard::CanEnter(int row, int column, int columnStep, int rowStep, int newRow, int newColumn) const {
    if (newColumn < 0 || newColumn >= columnCount || newRow < 0 || newRow >= rowCount)
        return false;
    // No corner is cut between two blocked cells; one open side is enough.
    if (columnStep != 0 && rowStep != 0 && IsPathBlocked(CellToIndex(row + rowStep, column)) &&
        IsPathBlocked(CellToIndex(row, column + columnStep)))
        return false;
    const int index = CellToIndex(newRow, newColumn);
    return IsPathFree(index) || IsModePassable(index);
}

const LevelBoard::Path& LevelBoard::FindPath(bool passResources, int toRow, int toColumn, int fromRow,
                                             int fromColumn, const ItemPtr& target) {
    pathTargetItem = target;
    const QueryMode mode(passResourcesMode, passResources);
    BeginPassageMemo();
    const AtScopeEnd memoEnds([this] { memoMark = 0; });
    pathResult.clear();
    rawPath.clear();
    float cost = 0.0f;
    if (solver.Solve(CellToIndex(fromRow, fromColumn), CellToIndex(toRow, toColumn), &rawPath, &cost) ==
        platform::PathSolver::Found)
        for (platform::PathState state : rawPath)
            pathResult.emplace_back(int(state) / columnCount, int(state) % columnCount);
    return pathResult;
}

const LevelBoard::Path& LevelBoard::FindPathToItem(bool passResources,
                                                   const ptr::CountedPointer<BaseElement>& unit,
                                                   const ItemPtr& item) {
    pathTargetItem = item;
    const QueryMode mode(passResourcesMode, passResources);
    BeginPassageMemo();
    const AtScopeEnd memoEnds([this] { memoMark = 0; });
    pathResult.clear();
    rawPath.clear();
    const auto [targetRow, targetColumn] = item->GetCellsCenter();
    float cost = 0.0f;
    if (solver.Solve(CellToIndex(unit->cellRow, unit->cellColumn), CellToIndex(targetRow, targetColumn),
                     &rawPath, &cost) == platform::PathSolver::Found) {
        // A worker stops at the item's edge, but climbs a rope all the way.
        const bool wholePath = !passResources && item->IsKind(KindCode::kRope);
        for (platform::PathState state : rawPath) {
            pathResult.emplace_back(int(state) / columnCount, int(state) % columnCount);
            if (!wholePath && CellByIndex(int(state)).item.get() == item.get())
                break;
        }
    }
    return pathResult;
}

ResourceAmounts LevelBoard::GetPathBuildCost(const ItemPtr& item) {
    pathTargetItem = item;
    pathResult.clear();
    rawPath.clear();
    {
        const QueryMode mode(passUnblockedMode, true);
        BeginPassageMemo();
        const AtScopeEnd memoEnds([this] { memoMark = 0; });
        const auto [startRow, startColumn] = GetUnitsStartCell();
        const auto [targetRow, targetColumn] = item->GetCellsCenter();
        float cost = 0.0f;
        if (solver.Solve(CellToIndex(startRow, startColumn), CellToIndex(targetRow, targetColumn), &rawPath,
                         &cost) == platform::PathSolver::Found) {
            for (platform::PathState state : rawPath) {
                const LevelItem* standing = CellByIndex(int(state)).item.get();
                if (!standing)
                    continue;
                if (standing == item.get())
                    break;
                pathResult.emplace_back(int(state) / columnCount, int(state) % columnCount);
            }
        }
    }

    ResourceAmounts total;
    const LevelItem* previous = nullptr;
    for (const auto& [row, column] : pathResult) {
        const ItemPtr onTheWay = GetItemAtCell(row, column);
        // An item covering several cells of the way counts once.
        if (onTheWay.get() == previous)
            continue;
        previous = onTheWay.get();
        if (onTheWay->IsType("building")) {
            if (IsUnbuiltIdleStation(onTheWay))
                total += onTheWay->GetNeeds();
        } else if (onTheWay->IsFree()) {
            total += onTheWay->GetNeeds();
        }
    }
    return total;
}

bool LevelBoard::IsUnbuiltIdleStation(const ItemPtr& item) {
    if (!item->IsSubtype("boatstation") && !item->IsSubtype("balloonstation"))
        return false;
    // A boat or balloon station counts while it is not built and nobody works on it.
    const Building* station = ItemCast<Building>(item);
    return station && station->status == BUILDING_STATUS_PLACE && station->GetState() == BUILDING_STATE_IDLE;
}

bool LevelBoard::IsResourceAmountsZero(const ResourceAmounts& amounts) {
    return amounts.food == 0 && amounts.wood == 0 && amounts.stones == 0 && amounts.gold == 0;
}

} // namespace Pine
