/*
 * Sorts the board's buildings into lists once, at Init, and answers questions about boosts,
 * delivery extras and homes from them. The lists are fixed but the answers are not: status, level
 * and residents are read from the buildings at each call, so a building that breaks or is upgraded
 * counts at once. Events are passed on to the listed buildings to refresh buttons or show the
 * happy worker.
 */
#include "game/managers/BuildingsManager.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/Event.h"
#include "framework/events/EventsManager.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/buildings/Building.h"

namespace Pine {

namespace {

bool IsBuildingStanding(const Building& building) {
    return building.status == BUILDING_STATUS_NORMAL;
}

} // namespace

// Without an application the boost is 0, and so are both boost answers.
BuildingsManager::BuildingsManager()
    : boostPerBuildingLevel(gApp ? gApp->GetGlobalFloat("BOOST_PER_BUILDING_LEVEL") : 0.0f) {}

BuildingsManager::~BuildingsManager() = default;

void BuildingsManager::Init(LevelBoard* levelBoard) {
    board = levelBoard;
    buildings.clear();
    storehouses.clear();
    blacksmith = BuildingPtr();
    workshop = BuildingPtr();
    for (const ptr::CountedPointer<LevelItem>& item : board->GetItems()) {
        BuildingPtr building = item.dynamicCast<Building>();
        if (!building)
            continue;
        // The type decides on the main list and the subtype on the others, so one building can be
        // in several. Of several blacksmiths or workshops the last on the board is kept.
        if (item->IsType("building"))
            buildings.push_back(building);
        if (item->IsSubtype("storehouse"))
            storehouses.push_back(building);
        if (item->IsSubtype("blacksmith"))
            blacksmith = building;
        if (item->IsSubtype("workshop"))
            workshop = building;
    }
    EventsManager::GetInstance()->AddListener(this);
}

int BuildingsManager::SumAddValue() const {
    int sum = 0;
    // Standing storehouses with add_value 1 and 2 beside a broken one with 4 give 3.
    for (const BuildingPtr& storehouse : storehouses)
        if (storehouse->isStoreHouse && IsBuildingStanding(*storehouse))
            sum += storehouse->GetGameValueInt("add_value");
    return sum;
}

// A level without such a building passes an empty handle and gets 0. With 0.1 per level, a
// standing building of level 3 gives 0.3.
float BuildingsManager::LevelBoost(const BuildingPtr& building) const {
    if (!building || !IsBuildingStanding(*building))
        return 0.0f;
    return boostPerBuildingLevel * float(building->level);
}

float BuildingsManager::GetWorkshopBoost() const {
    return LevelBoost(workshop);
}

float BuildingsManager::GetBlacksmithBoost() const {
    return LevelBoost(blacksmith);
}

std::vector<ptr::CountedPointer<LevelItem>> BuildingsManager::GetHomes(bool onlyWithWorkers) const {
    std::vector<ptr::CountedPointer<LevelItem>> homes;
    for (const BuildingPtr& storehouse : storehouses) {
        // A storehouse with units is a home even when it is broken or cut off, so its workers do
        // not lose it. An empty one has to be standing and accessible.
        const bool housesWorkers = !storehouse->GetUnits().empty();
        if (housesWorkers || (!onlyWithWorkers && IsBuildingStanding(*storehouse) && storehouse->IsAccessible()))
            homes.push_back(storehouse);
    }
    return homes;
}

void BuildingsManager::DrawStationImages(Graphics* graphics) {
    for (const BuildingPtr& building : buildings)
        building->DrawStationImage(graphics);
}

void BuildingsManager::OnEvent(Event& event) {
    switch (event.id) {
    case ToInt(GameEventId::resource_food):
    case ToInt(GameEventId::resource_gold):
    case ToInt(GameEventId::resource_wood):
    case ToInt(GameEventId::resource_stones):
    case ToInt(GameEventId::board_items_changed):
    case ToInt(GameEventId::on_animal):
    case ToInt(GameEventId::animal):
    case ToInt(GameEventId::animal_gone):
        // Stock, board items and animals can all change which actions are open, so every listed
        // building refreshes its buttons.
        for (const BuildingPtr& building : buildings)
            building->UpdateButtons();
        break;
    case ToInt(GameEventId::level_won):
        for (const BuildingPtr& building : buildings)
            building->ShowHappyWorker();
        break;
    default:
        break;
    }
}

} // namespace Pine
