/*
 * Takes a worker from order to delivery. A click on an item enters SendWorkerToItem, which picks a
 * worker from the nearest occupied home, checks the price and lets StartWorker plan the walk,
 * charge the stock and uncheck the item; BuildNextRoadSection is the parallel way for the road.
 * After that the unit acts by itself and reports through events: OnEvent credits the load, frees
 * the road slot and refreshes the list of homes. The homes' resident lists decide who can be
 * picked, and roadWorker limits road building to one section at a time. Init has to run first,
 * because it sets the board and the start cell.
 */
#include "game/workers/UnitsManager.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/util/FatalError.h"
#include "game/board/GameLookups.h"
#include "game/managers/BuildingsManager.h"
#include "game/board/GameEventId.h"
#include "game/board/ItemEvent.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelGoal.h"
#include "game/managers/LevelManager.h"
#include "game/board/NPlayer.h"
#include "game/resources/Resources.h"
#include "game/workers/UserUnit.h"
#include "game/items/ItemCast.h"
#include "game/level/KindCodes.h"
#include "game/buildings/Building.h"
#include "game/items/LevelItem.h"

#include <algorithm>

namespace Pine {

namespace {

// The worker's state table: image, sound and the two sound frames. The actions set the sounds
// marked empty here when they start.
struct StateBinding {
    int state;
    const char* image;
    const char* sound;
    // Both frames are -1 in a row without a sound frame; the chop, hack and dig rows get their
    // frames together with the sound, through SetStateSound.
    int firstFrame;
    int secondFrame;
};

// CreateWorker applies these rows to every new worker. The road row already names frame 6 but no
// sound, because StartRoadWork chooses between wood and stone by the level number.
const StateBinding kStateBindings[] = {
    {BaseUnit::STATE_WALK_ENDED, "IMG_SH_PERS_PORTER_RUN", "", -1, -1},
    {BaseUnit::STATE_WALK, "IMG_SH_PERS_PORTER_RUN", "", -1, -1},
    {BaseUnit::STATE_WALK_CARRYING, "IMG_SH_PERS_PORTER_RUN_BAG", "", -1, -1},
    {BaseUnit::STATE_BUILD, "IMG_SH_PERS_PORTER_REPAIR", "SND_BUILD_REPAIR", 4, -1},
    {BaseUnit::STATE_BUILD_ROAD, "IMG_SH_PERS_WORKER_BUILD", "", 6, -1},
    {BaseUnit::STATE_CHOP, "IMG_SH_PERS_PORTER_CHOP", "", -1, -1},
    {BaseUnit::STATE_BUILD_BRIDGE, "IMG_SH_PERS_WORKER_BUILD", "SND_BUILD_BRIDGE", 4, -1},
    {BaseUnit::STATE_GATHER_GENERATOR, "IMG_SH_PERS_PORTER_GATHER", "SND_GATHER_BERRY", 1, 9},
    {BaseUnit::STATE_GATHER_FLOWER, "IMG_SH_PERS_PORTER_GATHER", "SND_GATHER", 1, 9},
    {BaseUnit::STATE_GATHER_FLOATING, "IMG_SH_PERS_PORTER_GATHER", "SND_GATHER", 1, 9},
    {BaseUnit::STATE_DIG, "IMG_SH_PERS_PORTER_DIG", "", -1, -1},
    {BaseUnit::STATE_HACK, "IMG_SH_PERS_PORTER_HACK", "", -1, -1},
    {BaseUnit::STATE_ACTION, "IMG_SH_PERS_ACTION", "", -1, -1},
    {BaseUnit::STATE_WALK_HOME, "IMG_SH_PERS_PORTER_RUN", "", -1, -1},
    {BaseUnit::STATE_WALK_HOME_CARRYING, "IMG_SH_PERS_PORTER_RUN_BAG", "", -1, -1},
    {17, "IMG_SH_PERS_ON_BOAT", "", -1, -1},
    {18, "IMG_SH_PERS_ON_BOAT_BAG", "", -1, -1},
    {19, "IMG_SH_PERS_ON_BALLOON", "", -1, -1},
    {20, "IMG_SH_PERS_ON_BALLOON_BAG", "", -1, -1},
    {21, "IMG_SH_PERS_RUN_ROPE", "", -1, -1},
    {22, "IMG_SH_PERS_RUN_ROPE_BAG", "", -1, -1},
    {BaseUnit::STATE_THROW_ROPE, "IMG_SH_PERS_THROW_ROPE", "SND_ROPE", 8, -1},
    {24, "IMG_SH_PERS_ON_LADDER", "", -1, -1},
    {25, "IMG_SH_PERS_ON_LADDER_BAG", "", -1, -1},
    {BaseUnit::STATE_GIVE_GUARD, "IMG_SH_PERS_ACTION", "", -1, -1},
    {BaseUnit::STATE_TELEPORT, "IMG_SH_PERS_ACTION", "", -1, -1},
    {BaseUnit::STATE_TAKE_RESOURCE, "IMG_SH_PERS_PORTER_RUN", "", -1, -1},
    {BaseUnit::STATE_TAKE_BONUS, "IMG_SH_PERS_PORTER_RUN", "", -1, -1},
    {BaseUnit::STATE_TAKE_KEY, "IMG_SH_PERS_PORTER_RUN", "", -1, -1},
    {BaseUnit::STATE_HAPPY, "IMG_SH_PERS_PORTER_HAPPY", "", -1, -1},
};

// 10,000,000 ms is about 2 hours 46 minutes, so the celebration outlasts any ordinary stay on the
// finished level. If it does run out, OnStateFinished sends the worker home.
constexpr int kHappyMs = 10000000;

// Without an application the result is 0, so a delivery on a bare board still adds its resources
// but no score.
int GlobalInt(const char* name) {
    return gApp ? gApp->GetGlobalInt(name) : 0;
}

void PlayUnitsSound(const char* name) {
    NPlayer::GetInstance()->PlaySound(name);
}

} // namespace

UnitsManager::UnitsManager() = default;

UnitsManager::~UnitsManager() {
    // The workers drop their links to the manager and the board before they go.
    for (const WorkerPtr& worker : workers) {
        // The board's container holds counted pointers to the same workers, so a worker can
        // outlive this manager. UserUnit tests both links for null before it uses them.
        worker->unitsManager = nullptr;
        worker->board = nullptr;
    }
}

// The order matters: RefreshHomes reads the board, the start cell is derived from the castle, and
// CreateWorker places the workers on that start cell. Without a main castle the method stops
// before it creates workers or registers as a listener.
void UnitsManager::Init(LevelBoard* levelBoard) {
    board = levelBoard;
    workers.clear();
    roadWorker.reset();
    RefreshHomes();
    mainCastle = board->GetMainCastle();
    if (!mainCastle) {
        ShowFatalErrorAndStop("No main CASTLE on level!");
        return;
    }
    // The setting is an offset from the castle's own cell. A castle at row 10, column 4 with a
    // start_cell of (3, 2) puts the door at row 13, column 6.
    const auto [rowOffset, columnOffset] = mainCastle->GetGameValueCell("start_cell");
    startRow = mainCastle->cellRow + rowOffset;
    startColumn = mainCastle->cellColumn + columnOffset;
    // Places for the final celebration as (row, column) offsets from a home's own cell.
    // CelebrateAll fills them from the middle, so the third entry is the one a lone worker gets.
    exitOffsets = {{5, -1}, {6, 1}, {6, 3}, {6, 5}, {5, 7}};
    // An ordinary level starts with one worker; further ones come with the workers_granted event.
    const int count = board->IsValley() ? kValleyWorkers : 1;
    for (int i = 0; i < count; ++i)
        CreateWorker();
    board->GetRoad().Refresh();
    EventsManager::GetInstance()->AddListener(this);
}

// Replaces the whole list, which ends up empty when there is no board or no buildings manager. The
// main castle is kept apart in mainCastle, and FindNearestHome adds it to the candidates itself.
void UnitsManager::RefreshHomes() {
    homes.clear();
    if (!board)
        return;
    if (const ptr::CountedPointer<BaseManager>& buildings = board->GetManager(MANAGER_BUILDINGS))
        homes = buildings.staticCast<BuildingsManager>()->GetHomes(false);
}

// Serves both Init and later grants, so it must leave the worker complete: linked to board and
// manager, placed on a cell, idle, and registered as a resident. Without the last step PickWorker
// could not find it.
void UnitsManager::CreateWorker() {
    WorkerPtr worker(new UserUnit());
    worker->board = board;
    worker->unitsManager = this;
    if (mainCastle)
        worker->home = mainCastle;
    for (const StateBinding& binding : kStateBindings)
        worker->SetStateAnimation(binding.state, GetImageByName(binding.image, true), binding.sound,
                                  binding.firstFrame, binding.secondFrame);
    // In at the castle's door: a worker granted later must not stand at the board's corner,
    // where it would count as a unit on that cell.
    worker->SetCell(startColumn, startRow);
    // A duration of -1 sets no time limit, so the worker stays idle inside until an order changes
    // its state.
    worker->SetState(BaseUnit::STATE_AT_HOME, -1);
    worker->minimumStayMs = board->GetSettingInt("min_time_worker_in_building");
    workers.push_back(worker);
    AddResident(mainCastle, worker.get());
    board->AddToItemsContainer(worker.staticCast<BaseElement>());
}

// The castle's door is the start cell worked out once in Init; for another building it is computed
// on each call. A building at row 8, column 12 with a start_cell of (2, -1) has its door at (10,
// 11).
std::pair<int, int> UnitsManager::GetDoorCell(const ItemPtr& building) const {
    if (!building || building.get() == mainCastle.get())
        return {startRow, startColumn};
    const auto [rowOffset, columnOffset] = building->GetGameValueCell("start_cell");
    return {building->cellRow + rowOffset, building->cellColumn + columnOffset};
}

// With an empty building the worker is registered at the home it already has. A home that is not a
// Building is still remembered in worker->home, but there is no resident list to enter.
void UnitsManager::AddResident(const ItemPtr& building, UserUnit* worker) {
    if (!worker)
        return;
    if (building)
        worker->home = building;
    if (Building* home = worker->home ? ItemCast<Building>(worker->home) : nullptr)
        home->AddUnit(worker);
}

// Only the home's list changes. The worker keeps its home pointer, which StartWorker and
// BuildNextRoadSection read to find the door it leaves by. Units of another class and workers
// without a home are ignored.
void UnitsManager::RemoveResident(const BaseUnit* worker) {
    const auto* leaving = dynamic_cast<const UserUnit*>(worker);
    if (!leaving || !leaving->home)
        return;
    if (Building* home = ItemCast<Building>(leaving->home))
        home->RemoveUnit(leaving);
}

// Gives null when there is no building, when the item is not a Building, and when none of its
// residents is free; callers treat these cases alike.
UserUnit* UnitsManager::FindFreeResident(const ItemPtr& building) const {
    Building* home = building ? ItemCast<Building>(building) : nullptr;
    return home ? home->FindFreeUnit() : nullptr;
}

// Asks whether somebody is registered here, not whether somebody is free, so FindFreeResident can
// still return null for a home that passes this test.
bool UnitsManager::HasResidents(const ItemPtr& building) const {
    Building* home = building ? ItemCast<Building>(building) : nullptr;
    return home && !home->GetUnits().empty();
}

void UnitsManager::Draw(Graphics* graphics) {
    for (const WorkerPtr& worker : workers)
        worker->Draw(*graphics);
}

// A worker added during the loop gets its first update on the next call. The copied pointers also
// keep the workers alive until the loop is through.
void UnitsManager::Update(int elapsedMs) {
    // A copy: event 55 may add workers while they walk.
    for (WorkerPtr worker : std::vector<WorkerPtr>(workers))
        worker->Update(elapsedMs);
}

// Measures the path from each candidate's door to the cell and takes the shortest. On equal
// lengths the earlier candidate stays: lengths 7, 4 and 4 give the second. The castle is appended
// last, so it loses a tie. The building in the result is empty when there was no candidate at all.
UnitsManager::Home UnitsManager::FindNearestHome(bool pathFlag, bool onlyWithResidents, int row, int column,
                                                 const ItemPtr& item) {
    std::vector<Home> candidates;
    for (const ItemPtr& building : homes) {
        // Picking a worker needs a home that has somebody in it, while a worker on its way back
        // may enter an empty one; the flag tells the two uses apart.
        if (onlyWithResidents && !HasResidents(building))
            continue;
        const auto [doorRow, doorColumn] = GetDoorCell(building);
        candidates.push_back({doorRow, doorColumn, building});
    }
    if (mainCastle && (!onlyWithResidents || HasResidents(mainCastle)))
        candidates.push_back({startRow, startColumn, mainCastle});

    Home best;
    // The starting 0 is not a real length. It is not compared until haveBest says that a candidate
    // has been stored.
    size_t bestLength = 0;
    bool haveBest = false;
    // A door with no way to the cell is no home to go to while another one can be reached; it is
    // named only when none can, so that the caller still learns the cell is cut off.
    Home cutOff;
    for (const Home& candidate : candidates) {
        // An empty path has two readings: the cell is the door itself, or there is no way to it.
        // This comparison separates them, so a worker standing at a door is not taken for cut off.
        const bool atDoor = candidate.doorRow == row && candidate.doorColumn == column;
        const size_t length =
            board->FindPath(pathFlag, row, column, candidate.doorRow, candidate.doorColumn, item).size();
        if (length == 0 && !atDoor) {
            if (!cutOff.building)
                cutOff = candidate;
            continue;
        }
        if (!haveBest || length < bestLength) {
            best = candidate;
            bestLength = length;
            haveBest = true;
            // Nothing can be shorter than a path of no length, so the remaining candidates need no
            // look.
            if (length == 0)
                break;
        }
    }
    // A cut-off home still carries a real door cell. Callers search their own path from it, find
    // it empty, and refuse the order or report the blockage.
    return haveBest ? best : cutOff;
}

// Asks just the nearest home that has residents. If none of them is free the result is empty, and
// homes farther away are not tried.
UnitsManager::WorkerPtr UnitsManager::PickWorker(int row, int column, const ItemPtr& item) {
    const Home home = FindNearestHome(false, true, row, column, item);
    if (!home.building)
        return WorkerPtr();
    UserUnit* free = FindFreeResident(home.building);
    if (!free)
        return WorkerPtr();
    // The building hands out a plain pointer. The loop finds the counted pointer that belongs to
    // it, and a unit this manager does not own yields an empty result.
    for (const WorkerPtr& worker : workers)
        if (worker.get() == free)
            return worker;
    return WorkerPtr();
}

// The result tells whether the click was taken, not whether a worker left: a teleport without its
// key and a kind not handled here both return true. The worker is looked for first, so the
// shortage hint does not appear when nobody could go.
bool UnitsManager::SendWorkerToItem(const ItemPtr& item) {
    const auto [centreRow, centreColumn] = item->GetCellsCenter();
    WorkerPtr worker = PickWorker(centreRow, centreColumn, item);
    if (!worker)
        return false;
    // StartWorker clears the checked flag once a worker is on its way, so a second click on the
    // same item ends here.
    if (!item->IsChecked() || item->IsBusy())
        return false;
    if (!board->IsValley()) {
        const Resources& stock = *Resources::GetInstance();
        const ResourceAmounts needs = item->GetNeeds();
        // A stock equal to the price is enough: a need of 5 wood passes with 5 in stock and fails
        // with 4. One short resource refuses the order, and the hint then points to sources for
        // what is missing.
        if (needs.food > stock.GetFood() || needs.wood > stock.GetWood() || needs.gold > stock.GetGold() ||
            needs.stones > stock.GetStones()) {
            int shortFood = 0, shortWood = 0, shortGold = 0, shortStones = 0;
            stock.GetShortfall(needs.food, needs.wood, needs.gold, needs.stones, shortFood, shortWood,
                               shortGold, shortStones);
            board->HintResourceSources(shortFood, shortWood, shortGold, shortStones);
            return false;
        }
    }
    const std::string& kind = item->kindCode;
    if (kind == KindCode::kTeleport) {
        ptr::CountedPointer<LevelManager> level = board->GetLevelManager();
        // Without the key the click is taken and nobody goes.
        if (!level || !level->IsKeyDelivered())
            return true;
        return StartWorker(worker, item);
    }
    if (kind == KindCode::kBuilding) {
        const Building* building = ItemCast<Building>(item);
        // A building with nothing left to upgrade refuses the click, so neither a worker nor
        // resources are spent on it.
        if (!building || !building->HasUpgrade())
            return false;
        const bool started = StartWorker(worker, item);
        if (started)
            PlayUnitsSound("SND_B_BUILD_BTN");
        return started;
    }
    // The kinds that need no further test before the walk. The list is static, so it is built
    // once, on the first call that gets this far.
    static const std::vector<std::string> kSent = {
        KindCode::kTree,     KindCode::kResource, KindCode::kBonus,       KindCode::kKey,
        KindCode::kObstacle, KindCode::kBridge,   KindCode::kLadder,      KindCode::kRope,
        KindCode::kArtefakt, KindCode::kGuard,    KindCode::kResGenerator};
    if (std::find(kSent.begin(), kSent.end(), kind) != kSent.end())
        return StartWorker(worker, item);
    return true;
}

// Does not check whether the stock covers the price; SendWorkerToItem does that beforehand, and
// another caller has to do the same. A false result leaves the stock and the item's checked flag
// as they were.
bool UnitsManager::StartWorker(const WorkerPtr& worker, const ItemPtr& item) {
    if (board->IsWon() || board->levelWon)
        return false;
    const auto [doorRow, doorColumn] = GetDoorCell(worker->home);
    // The worker is put at its door first because the path search starts from its cell. SetCell
    // takes the column before the row, the reverse of the pair GetDoorCell returns.
    worker->SetCell(doorColumn, doorRow);
    const LevelBoard::Path path = board->FindPathToItem(false, worker.staticCast<BaseElement>(), item);
    if (path.empty())
        return false;
    // The walk is checked before anything is paid: a refused walk costs nothing and leaves the
    // item open to orders.
    if (!worker->GoTo(item, path))
        return false;
    if (!board->IsValley()) {
        const ResourceAmounts needs = item->GetNeeds();
        Resources::GetInstance()->Add(-needs.food, -needs.wood, -needs.gold, -needs.stones);
    }
    EventsManager::GetInstance()->PostCompleteEvent(ToInt(GameEventId::first_click), this, item->GetTag(), 0);
    item->SetChecked(false);
    return true;
}

// The road's counterpart to SendWorkerToItem and StartWorker. Tests for price, worker, section and
// path come first; the section is marked busy and the price taken after the walk has been
// accepted.
bool UnitsManager::BuildNextRoadSection() {
    if (!board->IsRunning())
        return false;
    const int roadStones = board->GetSettingInt("road_stones");
    const int roadGold = board->GetSettingInt("road_gold");
    const int roadFood = board->GetSettingInt("road_food");
    const int roadWood = board->GetSettingInt("road_wood");
    const int buildMs = board->GetSettingInt("road_build_ms");
    const Resources& stock = *Resources::GetInstance();
    if (roadFood > stock.GetFood() || roadWood > stock.GetWood() || roadGold > stock.GetGold() ||
        roadStones > stock.GetStones()) {
        int shortFood = 0, shortWood = 0, shortGold = 0, shortStones = 0;
        stock.GetShortfall(roadFood, roadWood, roadGold, roadStones, shortFood, shortWood, shortGold,
                           shortStones);
        board->HintResourceSources(shortFood, shortWood, shortGold, shortStones);
        return false;
    }
    if (!CanSendWorker())
        return false;
    Road& road = board->GetRoad();
    ptr::CountedPointer<RoadSection> section = road.FindNextSection();
    if (!section)
        return false;
    WorkerPtr worker = PickWorker(section->workRow, section->workColumn, ItemPtr());
    if (!worker)
        return false;
    const auto [doorRow, doorColumn] = GetDoorCell(worker->home);
    worker->SetCell(doorColumn, doorRow);
    // The destination is the first pair of cells and the start the second, so the path runs from
    // the worker to the section's work cell, which is its last element.
    LevelBoard::Path path = board->FindPath(false, section->workRow, section->workColumn, worker->cellRow,
                                            worker->cellColumn, ItemPtr());
    const int index = road.FirstBuildableIndex();
    // Of the refusals here, this one posts an event, so that listeners can learn which section
    // cannot be reached.
    if (path.empty()) {
        EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::road_section_unreachable), this, index, 0);
        return false;
    }
    const auto [lastRow, lastColumn] = path.back();
    if (!board->IsCellKind(lastRow, lastColumn, LevelCell::KIND_FREE))
        return false;
    // Without its last cell the path ends one step short, and the worker builds the section in
    // front of it. CanChangeState turns it towards the work cell on arrival.
    path.pop_back();
    // Both values must be in place before the walk, because StartRoadWork reads them when it ends.
    // The empty item passed to GoTo stands for road work: StartAction takes a missing target that
    // way.
    worker->actionTimeMs = buildMs;
    worker->roadSectionIndex = index;
    if (!worker->GoTo(ItemPtr(), path))
        return false;
    // From here CanSendWorker refuses further road orders, until OnRoadSectionComplete clears the
    // pointer.
    roadWorker = worker;
    EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::road_worker_sent), this, index, 0);
    // The section is marked before the refresh, so that the refresh already sees it as taken.
    section->busy = true;
    road.Refresh();
    Resources::GetInstance()->Add(-roadFood, -roadWood, -roadGold, -roadStones);
    return true;
}

bool UnitsManager::CanSendWorker() const {
    if (roadWorker)
        return false;
    return CountIdleWorkers() > 0;
}

// Goes by the busy flag, not by the resident lists. UserUnit::EndStay clears the flag before it
// posts worker_home, so the count made on that event includes the returned worker.
int UnitsManager::CountIdleWorkers() const {
    return int(
        std::count_if(workers.begin(), workers.end(), [](const WorkerPtr& worker) { return !worker->busy; }));
}

// Workers inside count too, since they keep the cell of their door.
bool UnitsManager::IsCellFreeOfUnits(int row, int column) const {
    for (const WorkerPtr& worker : workers)
        if (worker->cellRow == row && worker->cellColumn == column)
            return false;
    return true;
}

void UnitsManager::CelebrateAll() {
    const int count = int(workers.size());
    const int kOffsets = int(exitOffsets.size());
    // The exit places hold five; more workers than that wait at the door.
    const int first = std::max(0, (kOffsets - count) / 2);
    // One worker gives first = (5 - 1) / 2 = 2, the middle place; two give 1 and take places 1 and
    // 2. With seven, (5 - 7) / 2 is negative and is raised to 0, so five take the places and two
    // stay at the door.
    for (int i = 0; i < count; ++i) {
        UserUnit& worker = *workers[size_t(i)];
        const auto [homeRow, homeColumn] = GetDoorCell(worker.home);
        int row = homeRow;
        int column = homeColumn;
        const int offset = first + i;
        if (offset < kOffsets && worker.home) {
            row = worker.home->cellRow + exitOffsets[size_t(offset)].first;
            column = worker.home->cellColumn + exitOffsets[size_t(offset)].second;
        }
        // Whatever the worker was on its way to is off.
        worker.ReleaseReservedTransfers();
        worker.SetCell(column, row);
        // A worker that was out is entered in its home's list again. One that was idle inside is
        // still registered, and adding it here would list it twice.
        if (worker.busy) {
            worker.busy = false;
            AddResident(worker.home, &worker);
        }
        worker.SetState(BaseUnit::STATE_AT_HOME, -1);
        worker.SetState(BaseUnit::STATE_HAPPY, kHappyMs);
    }
    PlayUnitsSound("SND_HAPPY");
}

void UnitsManager::OnEvent(Event& event) {
    switch (event.id) {
    case ToInt(GameEventId::item_delivered):
        // The sender is a bare pointer, and IsOwnWorker merely compares its address, so the worker
        // is not read before it is known to be one of this manager's.
        if (UserUnit* worker = static_cast<UserUnit*>(event.sender))
            if (IsOwnWorker(worker))
                OnDelivery(*worker);
        PlayUnitsSound("SND_WORKER_IN");
        break;
    case ToInt(GameEventId::worker_home_empty): {
        PlayUnitsSound("SND_WORKER_IN");
        UserUnit* worker = static_cast<UserUnit*>(event.sender);
        // A worker that comes back with empty hands has nothing to credit, so its target is told
        // about the progress here; loaded ones go through OnDelivery.
        if (IsOwnWorker(worker) && worker->target)
            worker->target->NotifyTaskProgress();
        break;
    }
    case ToInt(GameEventId::worker_home):
    case ToInt(GameEventId::action_accepted):
        // The player sees at a glance that nobody is left to send. Boards without the cursor
        // pictures loaded (tools, tests of the board alone) keep theirs.
        if (gApp && gApp->IsCustomCursorsEnabled() && GetImageByName("IMAGE_CURSOR_BUSY", false))
            SetBusyCursor(CountIdleWorkers() == 0);
        break;
    case ToInt(GameEventId::obstacle_hacked):
    case ToInt(GameEventId::obstacle_wood_cleared):
    case ToInt(GameEventId::bridge_built):
    case ToInt(GameEventId::gather_complete):
        board->GetRoad().Refresh();
        PlayUnitsSound("SND_UNIT_ACTION_COMPLETE");
        break;
    case ToInt(GameEventId::artefact_found):
    case ToInt(GameEventId::obstacle_dug):
        PlayUnitsSound("SND_UNIT_ACTION_COMPLETE");
        break;
    case ToInt(GameEventId::road_segment_complete):
        OnRoadSectionComplete();
        break;
    case ToInt(GameEventId::workers_granted):
        // The parameter is the total wanted, not an addition: with 2 workers a value of 4 creates
        // two more. A value at or below the present count changes nothing.
        while (int(workers.size()) < event.param1)
            CreateWorker();
        break;
    // A finished or repaired building may have become a home, so the cached list is taken again.
    case ToInt(GameEventId::building_repaired):
    case ToInt(GameEventId::building_built):
    case ToInt(GameEventId::site_building_finished):
    case ToInt(GameEventId::building_complete):
        RefreshHomes();
        break;
    default:
        break;
    }
}

bool UnitsManager::IsOwnWorker(const UserUnit* worker) const {
    return std::any_of(workers.begin(), workers.end(),
                       [worker](const WorkerPtr& own) { return own.get() == worker; });
}

// Relies on worker.target still naming the item that was worked on, which the walk home leaves in
// place. An artefact just posts its event; valley boards and kinds outside the list, such as keys,
// credit nothing.
void UnitsManager::OnDelivery(UserUnit& worker) {
    if (!worker.target)
        return;
    const LevelItem& item = *worker.target;
    if (item.IsKind(KindCode::kArtefakt)) {
        PostItemEvent(ToInt(GameEventId::artefact_delivered), this, 0, worker.target);
        return;
    }
    if (!item.IsKindIn(
            {KindCode::kResource, KindCode::kResGenerator, KindCode::kObstacle, KindCode::kTree}) ||
        board->IsValley())
        return;
    int food = item.gives.food;
    int wood = item.gives.wood;
    int gold = item.gives.gold;
    int stones = item.gives.stones;
    Resources& stock = *Resources::GetInstance();
    // The score is a fixed amount for each sort of resource delivered, whatever the quantity. Food
    // from a bush and wood from a tree have values of their own.
    if (food != 0)
        stock.score += GlobalInt(item.IsSubtype("bush") ? "S_food_bush" : "S_food");
    if (wood != 0)
        stock.score += GlobalInt(item.IsKind(KindCode::kTree) ? "S_wood_tree" : "S_wood");
    if (gold != 0)
        stock.score += GlobalInt("S_gold");
    if (stones != 0)
        stock.score += GlobalInt("S_stones");
    // The bonus raises the sorts that were brought and does not create others: food 3 and wood 0
    // with a bonus of 2 become food 5 and wood 0.
    const int bonus = board->GetDeliveryBonus();
    if (food != 0)
        food += bonus;
    if (wood != 0)
        wood += bonus;
    if (gold != 0)
        gold += bonus;
    if (stones != 0)
        stones += bonus;
    stock.AddFood(food);
    stock.AddWood(wood);
    stock.AddGold(gold);
    stock.AddStones(stones);
    if (Building* home = worker.home ? ItemCast<Building>(worker.home) : nullptr) {
        // The position is the kind number passed to ShowResourceGain: 0 food, 1 wood, 2 gold, 3
        // stones. Reordering the array would show gains under the wrong resource.
        const int amounts[] = {food, wood, gold, stones};
        for (int kind = 0; kind < 4; ++kind)
            if (amounts[kind] != 0)
                home->ShowResourceGain(kind, amounts[kind]);
    }
    board->ResetWave();
}

void UnitsManager::OnRoadSectionComplete() {
    PlayUnitsSound("SND_UNIT_ACTION_COMPLETE");
    // Frees the road slot first, so that the next section can be ordered, then refreshes the road
    // before asking it what comes next.
    roadWorker.reset();
    Road& road = board->GetRoad();
    road.Refresh();
    ptr::CountedPointer<RoadSection> next = road.FindNextSection();
    // No section is left to build. If the road belongs to a task, its progress is reported, and a
    // comet flies from the last built point towards the goal when that is still open.
    if (!next) {
        if (!road.GetTaskTag().empty()) {
            EventsManager::GetInstance()->PostCompleteEvent(ToInt(GameEventId::task_progress), this,
                                                            road.GetTaskTag(), 0);
            ptr::CountedPointer<LevelManager> level = board->GetLevelManager();
            if (level)
                if (ptr::CountedPointer<LevelGoal> goal = level->FindOpenGoal(road.GetTaskTag())) {
                    const SplinePoint from = road.LastBuiltPoint();
                    board->LaunchTaskComet(road.GetTaskTag(), from.x, from.y, float(goal->hudX), 10.0f);
                }
        }
        return;
    }
    const Home home = FindNearestHome(true, false, next->workRow, next->workColumn, ItemPtr());
    // A way from the home to the next section means there is nothing to report. Otherwise the
    // events below name what lies on the work cells.
    if (!board->FindPath(false, home.doorRow, home.doorColumn, next->workRow, next->workColumn, ItemPtr())
             .empty())
        return;
    // An empty cell gives an empty tag, and the event is posted all the same.
    auto tagAt = [this](int row, int column) {
        LevelBoard::ItemPtr lying = board->GetItemAtCell(row, column);
        return lying ? lying->GetTag() : std::string();
    };
    if (ptr::CountedPointer<RoadSection> free = road.FirstFreeBuildableSection())
        EventsManager::GetInstance()->PostTagEvent(ToInt(GameEventId::road_segment_busy), this,
                                                   tagAt(free->workRow, free->workColumn), 0);
    EventsManager::GetInstance()->PostTagEvent(ToInt(GameEventId::road_segment_busy), this,
                                               tagAt(next->workRow, next->workColumn), 0);
}

} // namespace Pine
