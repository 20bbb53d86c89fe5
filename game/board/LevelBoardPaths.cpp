#include "game/board/LevelBoard.h"
#include "game/level/BaseElement.h"
#include "game/level/KindCodes.h"
#include "game/items/ItemCast.h"
#include "game/buildings/Building.h"
#include "game/items/LevelItem.h"

#include <cstdint>
#include <cstring>

namespace Pine {

namespace {

struct Step {
    int column;
    int row;
    float cost;
};
// The fixed order in which a cell's neighbours are listed; rows grow downwards.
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

constexpr Step kSteps[8] = {{1, 0, 1.0f},  {1, 1, 1.41f},   {0, 1, 1.0f},  {-1, 1, 1.41f},
                            {-1, 0, 1.0f}, {-1, -1, 1.41f}, {0, -1, 1.0f}, {1, -1, 1.41f}};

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
    const int row = int(state) / columnCount;
    const int column = int(state) % columnCount;
    auto listAround = [&](int fromRow, int fromColumn, float factor) {
        for (const Step& step : kSteps) {
            const int newRow = fromRow + step.row;
            const int newColumn = fromColumn + step.column;
            const bool enter = CanEnter(fromRow, fromColumn, step.column, step.row, newRow, newColumn);
            neighbours.push_back({platform::PathState(newRow * columnCount + newColumn),
                                  enter ? step.cost * factor : platform::PathGraph::kImpassable});
        }
    };
    listAround(row, column, 1.0f);
    // From an open transfer end the steps off the far end are offered too, at twice the cost;
    // the far end itself is not.
    const LevelCell& cell = CellByIndex(int(state));
    if (IsActiveTransferEnd(cell) && !cell.transferBusy)
        listAround(cell.linkedCell->row, cell.linkedCell->column, 2.0f);
}

bool LevelBoard::IsPathFree(int index) const {
    const LevelCell& cell = CellByIndex(index);
    if (cell.kind == LevelCell::KIND_FREE || cell.kind == LevelCell::KIND_STATION ||
        cell.kind == LevelCell::KIND_TRANSFER)
        return true;
    return pathTargetItem && cell.item.get() == pathTargetItem.get();
}

bool LevelBoard::IsModePassable(int index) const {
    const LevelCell& cell = CellByIndex(index);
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
