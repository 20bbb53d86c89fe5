/*
 * Turns the pointer's position into tooltips, highlights and orders. Moves and clicks resolve in
 * the same sequence: fog first, then the topmost item, then the road, and the first that applies
 * ends the search. A click may also send a worker, build a road section or kick an animal. The
 * last position and the tooltip shown are remembered, so that board events can refresh the hover
 * and an unchanged tooltip is not shown again. A board has to be set before OnClick is called.
 */
#include "game/managers/InteractionManager.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"
#include "game/resources/Resources.h"
#include "game/workers/UnitsManager.h"
#include "game/items/ItemCast.h"
#include "game/tutorials/TutorialsManager.h"
#include "game/level/KindCodes.h"
#include "game/level/LevelCell.h"
#include "game/creatures/Animal.h"
#include "game/buildings/Building.h"
#include "game/items/LevelItem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Pine {

namespace {

// Side of a fog cell in board units: a point with x 35 and y 20 is in column 2, row 1.
constexpr int kInteractionCellSize = 16;
constexpr float kFogTooltipMove = 200.0f;

// The square root by halving the float's exponent: coarse, and what the fog tooltip's distance
// has always been measured with.
float FastSqrt(float value) {
    // Exact for even powers of two and a little high between them: 4 gives 2, while 2 gives 1.5
    // instead of 1.41.
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
    float result = 0.0f;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

} // namespace

// The kinds a worker can be sent to. BUILDING_BROKEN is made up by ClickKind, and the animal is
// left out because a click on it needs no worker.
const std::vector<std::string>& InteractionManager::ClickableKinds() {
    static const std::vector<std::string> kinds = {
        "KEY",      "TELEPORT", "GUARD",           "ROPE",   "LADDER",   "BONUS",    "RES_GENERATOR",
        "ARTEFAKT", "BUILDING", "BUILDING_BROKEN", "BRIDGE", "RESOURCE", "OBSTACLE", "TREE"};
    return kinds;
}

// Listening starts before a board is set, which is why OnMouseMove checks for one.
InteractionManager::InteractionManager() {
    EventsManager::GetInstance()->AddListener(this);
}

std::string InteractionManager::ClickKind(const LevelItem& item) {
    const auto* building = dynamic_cast<const Building*>(&item);
    if (building && building->IsBroken())
        return "BUILDING_BROKEN";
    return item.kindCode;
}

void InteractionManager::OnEvent(Event& event) {
    switch (event.id) {
    case ToInt(GameEventId::resource_food):
    case ToInt(GameEventId::resource_gold):
    case ToInt(GameEventId::resource_wood):
    case ToInt(GameEventId::resource_stones):
    case ToInt(GameEventId::board_items_changed):
        // The mouse has not moved, but what the tooltip says about costs may have changed, so the
        // last position is evaluated again.
        OnMouseMove(mouseX, mouseY);
        break;
    case ToInt(GameEventId::building_complete):
    case ToInt(GameEventId::building_work_started):
        if (hoveredItem && event.sender == static_cast<void*>(hoveredItem.get())) {
            // Forgetting the item first makes OnMouseMove show its tooltip afresh, since a click
            // tooltip with the same item and text would otherwise be kept.
            ForgetHover();
            OnMouseMove(mouseX, mouseY);
        }
        break;
    default:
        break;
    }
}

void InteractionManager::ForgetHover() {
    tooltipText.clear();
    clickTooltip = false;
    hoveredItem.reset();
}

InteractionManager::ItemPtr InteractionManager::FindItemAt(int x, int y) {
    // In the order the board draws its items, topmost first: the items drawn over the others,
    // then the rest from the lowest row up.
    const LevelBoard::ItemList& items = board->GetItems();
    for (bool over : {true, false})
        for (auto entry = items.rbegin(); entry != items.rend(); ++entry)
            if ((*entry)->IsOverItem() == over && (*entry)->IsVisible() && (*entry)->HitTest(x, y))
                return *entry;
    return ItemPtr();
}

// Records what is shown before handing it to the board. OnClick and OnMouseMove compare against
// these fields to decide whether a tooltip is already up, so tooltips for items, fog and road all
// have to go through here.
void InteractionManager::ShowTooltip(int x, int y, int style, const std::wstring& text, bool isClick,
                                     const ItemPtr& item) {
    tooltipText = text;
    tooltipStyle = style;
    clickTooltip = isClick;
    hoveredItem = item;
    tooltipX = float(x);
    tooltipY = float(y);
    board->ShowTooltipAt(x, y, style, text);
}

bool InteractionManager::IsItemClickable(LevelItem* item) {
    // The board turns the bare pointer into a counted handle; without a board the handle is empty
    // and the answer is false.
    return IsClickable(board ? board->FindItem(item) : ItemPtr());
}

// Tells whether a click on the item would be accepted now. While an animal is on the map only the
// animal qualifies; otherwise the item needs an idle worker, a way to reach it and enough stock.
bool InteractionManager::IsClickable(const ItemPtr& item) {
    if (!item || item->IsBusy())
        return false;
    const std::string kind = ClickKind(*item);
    const std::vector<std::string>& clickable = ClickableKinds();
    if (std::find(clickable.begin(), clickable.end(), kind) != clickable.end()) {
        if (board->IsAnimalOnMap())
            return false;
        ptr::CountedPointer<UnitsManager> units = board->GetUnitsManager();
        const Resources& stock = *Resources::GetInstance();
        const ResourceAmounts needs = item->GetNeeds();
        // Food is compared on its own because HasEnough takes only gold, wood and stones. An item
        // needing 5 food with 4 in stock is refused even if a worker is idle.
        bool open = units && units->CountIdleWorkers() > 0 && item->IsChecked() && item->IsAccessible() &&
                    needs.food <= stock.GetFood() && stock.HasEnough(needs.gold, needs.wood, needs.stones);
        // A building also has to have an upgrade to offer, or there is nothing to send the worker
        // for.
        if (item->IsKind(KindCode::kBuilding)) {
            const Building* building = ItemCast<Building>(item);
            open = open && building && building->HasUpgrade();
        }
        return open;
    }
    if (kind == KindCode::kAnimal)
        return board->IsAnimalOnMap();
    return false;
}

void InteractionManager::OnClick(int x, int y) {
    if (!board->IsRunning())
        return;
    mouseX = x;
    mouseY = y;
    const int row = y / kInteractionCellSize;
    const int column = x / kInteractionCellSize;
    // Fog swallows the click, so items and road beneath it cannot be used. The tooltip is shown
    // again only if it differs from the one up or came from a mere hover.
    if (board->IsCellFogged(row, column)) {
        std::wstring text;
        int style = 0;
        board->GetFogTooltip(text, style);
        if (hoveredItem || text != tooltipText || !clickTooltip)
            ShowTooltip(x, y, style, text, true, ItemPtr());
        return;
    }

    ItemPtr item = FindItemAt(x, y);
    if (!item) {
        Road& road = board->GetRoad();
        const int index = road.SectionAtPoint(float(x), float(y));
        // An animal blocks road work: the click gets a cross, and one on a road section also
        // points the player at the animal.
        if (board->IsAnimalOnMap()) {
            ShowRoadTooltip(x, y, true);
            board->AddCrossEffect(x, y);
            if (index >= 0)
                PointAtAnimal();
            return;
        }
        ptr::CountedPointer<RoadSection> section = index >= 0 ? road.GetSection(index) : nullptr;
        // Sections that are not buildable, already being worked on or without a free work cell get
        // just the cross.
        if (!section || section->state != RoadSection::STATE_BUILDABLE || section->busy ||
            !board->IsCellKind(section->workRow, section->workColumn, LevelCell::KIND_FREE)) {
            board->AddCrossEffect(x, y);
            return;
        }
        // BuildNextSection takes no index, so a click on a later section must stop here or a
        // different section would be built.
        if (index != road.FirstBuildableIndex()) {
            ShowRoadTooltip(x, y, true);
            roadSectionShown = index;
            board->AddCrossEffect(x, y);
            return;
        }
        if (board->BuildNextSection()) {
            EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::action_accepted), this, 0, 0);
            NPlayer::GetInstance()->PlaySound("SND_CHECK");
        } else {
            board->AddCrossEffect(x, y);
        }
        // Called after the build attempt, so the tooltip and highlight follow the road's new
        // state.
        ShowRoadTooltip(x, y, true);
        return;
    }

    // Decides only between the accepted event and the cross; the order to the workers further down
    // is given in either case.
    if (IsClickable(item)) {
        EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::action_accepted), this, 0, 0);
    } else {
        if (item->IsKind(KindCode::kTeleport) && item->IsVisible() && !item->hidden)
            EventsManager::GetInstance()->PostCompleteEvent(ToInt(GameEventId::first_click), this,
                                                            item->GetTag(), 0);
        board->AddCrossEffect(x, y);
    }
    // Read before a worker is sent, so the text describes the item as it was when clicked.
    const ItemTooltip tip = item->GetTooltip(true);
    if (!(hoveredItem.get() == item.get() && tip.text == tooltipText && clickTooltip))
        ShowTooltip(item->GetImageCenterX(), item->GetImageCenterY(), tip.blocked ? 1 : 0, tip.text, true,
                    item);
    const std::string kind = ClickKind(*item);
    const std::vector<std::string>& clickable = ClickableKinds();
    if (std::find(clickable.begin(), clickable.end(), kind) != clickable.end()) {
        // With an animal about, the player is pointed to it and no worker is sent.
        if (board->IsAnimalOnMap())
            PointAtAnimal();
        else if (ptr::CountedPointer<UnitsManager> units = board->GetUnitsManager())
            units->SendWorkerToItem(item);
    } else if (kind == KindCode::kAnimal) {
        if (ptr::CountedPointer<Animal> animal = item.dynamicCast<Animal>())
            animal->Kick();
    }
}

void InteractionManager::PointAtAnimal() {
    // The cast relies on this slot holding a TutorialsManager; a level without one does nothing.
    if (const ptr::CountedPointer<BaseManager>& tutorials = board->GetManager(MANAGER_TUTORIALS))
        tutorials.staticCast<TutorialsManager>()->PointAtAnimal();
}

void InteractionManager::OnMouseMove(int x, int y) {
    if (!board || !board->IsRunning())
        return;
    mouseX = x;
    mouseY = y;
    const int row = y / kInteractionCellSize;
    const int column = x / kInteractionCellSize;
    if (board->IsCellFogged(row, column)) {
        std::wstring text;
        int style = 0;
        board->GetFogTooltip(text, style);
        const float dx = tooltipX - float(x);
        const float dy = tooltipY - float(y);
        // The fog tooltip stays put until the pointer is more than 200 away, so it does not trail
        // every move. From a tooltip at x 100, x 250 on the same row measures about 152 and keeps
        // it, while x 400 measures about 304 and moves it.
        if (hoveredItem || text != tooltipText || FastSqrt(dx * dx + dy * dy) > kFogTooltipMove)
            ShowTooltip(x, y, style, text, false, ItemPtr());
        return;
    }
    tooltipX = float(x);
    tooltipY = float(y);
    ItemPtr item = FindItemAt(x, y);
    if (!item) {
        board->SetHoveredItem(ItemPtr());
        ShowRoadTooltip(x, y, false);
        return;
    }
    roadSectionShown = -1;
    board->SetHighlight(false, nullptr);
    // An unchecked item is not passed to the board as hovered, though its tooltip is still shown.
    board->SetHoveredItem(item->IsChecked() ? item : ItemPtr());
    ItemTooltip tip = item->GetTooltip(false);
    int style = tip.blocked ? 1 : 0;
    // While an animal is on the map everything else is shown in the blocked style, whatever the
    // item itself reports.
    if (board->IsAnimalOnMap() && !item->IsKind(KindCode::kAnimal))
        style = 1;
    // A click tooltip survives small movements over its item; a hover tooltip replaces it once the
    // text or the item changes.
    if (hoveredItem.get() == item.get() && tip.text == tooltipText && clickTooltip)
        return;
    ShowTooltip(item->GetImageCenterX(), item->GetImageCenterY(), style, tip.text, false, item);
}

// Shows the tooltip and highlight of the road section under the point, or clears both when there
// is none. OnClick and OnMouseMove share it, with isClick choosing the wording.
void InteractionManager::ShowRoadTooltip(int x, int y, bool isClick) {
    board->SetHoveredItem(ItemPtr());
    Road& road = board->GetRoad();
    const int index = road.SectionAtPoint(float(x), float(y));
    if (index < 0) {
        roadSectionShown = -1;
        tooltipText.clear();
        board->HideTooltip();
        board->SetHighlight(false, nullptr);
        return;
    }
    ptr::CountedPointer<RoadSection> section = road.GetSection(index);
    ptr::CountedPointer<RoadSection> before = index > 0 ? road.GetSection(index - 1) : nullptr;
    // A section qualifies if it is next in line and its work cell is free, or if the section
    // before it is a bridge that is next in line. Section 0 has none before it, so only the first
    // case can apply.
    const bool shown = (road.IsNextInLine(section) &&
                        board->IsCellKind(section->workRow, section->workColumn, LevelCell::KIND_FREE)) ||
                       (before && before->state == RoadSection::STATE_BRIDGE && road.IsNextInLine(before));
    board->HideTooltip();
    board->SetHighlight(shown, shown ? section : nullptr);
    if (!shown)
        return;
    int style = 0;
    const std::wstring text = BuildCellTooltip(index, isClick, style);
    // The tooltip sits at the middle of the section, not at the pointer, so it stays still as the
    // mouse moves along it.
    const SplinePoint middle = road.GetSectionMiddle(index);
    ShowTooltip(int(middle.x), int(middle.y), style, text, isClick, ItemPtr());
    roadSectionShown = index;
}

// Builds the text for a road section and sets style to 1 if it is to look blocked. A hover lists
// the price and what is missing; a click gives just the reasons against building.
std::wstring InteractionManager::BuildCellTooltip(int sectionIndex, bool isClick, int& style) {
    const std::wstring head = GetStringByName("HEAD_COLOR");
    const std::wstring lines = GetStringByName("LINES_COLOR");
    std::wstring text = head + GetStringByName("GAME_ROAD_EMPTY_SEGMENT");
    style = 0;
    ptr::CountedPointer<RoadSection> section = board->GetRoad().GetSection(sectionIndex);
    if (!section)
        return text;
    const int food = board->GetSettingInt("road_food");
    const int wood = board->GetSettingInt("road_wood");
    const int gold = board->GetSettingInt("road_gold");
    const int stones = board->GetSettingInt("road_stones");
    const Resources& stock = *Resources::GetInstance();
    const bool reached = board->GetWaveChecker().IsReached(section->workRow, section->workColumn);
    const bool affordable = food <= stock.GetFood() && wood <= stock.GetWood() && gold <= stock.GetGold() &&
                            stones <= stock.GetStones();
    // A lack of stock changes the style only on a click. With road_wood 2 and 1 wood in stock, a
    // reached section hovers in style 0 with the shortage in the text, and a click gives style 1.
    style = (reached && (affordable || !isClick)) ? 0 : 1;
    if (!isClick) {
        if (!reached)
            return text + L"\n" + lines + GetStringByName("GAME_PATH_BLOCKED");
        text += board->GetResourcesText(food, wood, gold, stones, GetStringByName("GAME_TIP_NEED"));
        if (!affordable)
            text += board->FormatMissingResources(food, wood, gold, stones,
                                                  GetStringByName("GAME_NOT_ENOUGH_RESOURCES"));
        return text;
    }
    if (!reached)
        return text + L"\n" + lines + GetStringByName("GAME_PATH_BLOCKED");
    if (!affordable)
        text += board->FormatMissingResources(food, wood, gold, stones,
                                              GetStringByName("GAME_NOT_ENOUGH_RESOURCES"));
    // State 4 ends the text here, so neither the workers nor the animal is mentioned after it.
    if (board->GetSectionState(section) == 4)
        return text + L"\n" + lines + GetStringByName("GAME_ROAD_BLOCKED");
    ptr::CountedPointer<UnitsManager> units = board->GetUnitsManager();
    // Missing workers are named only when the stock would suffice, so a player short of both reads
    // about the resources first.
    if (affordable && units && !units->CanSendWorker())
        text += L"\n" + lines + GetStringByName("GAME_NOT_ENOUGH_UNITS");
    if (board->IsAnimalOnMap())
        text += L"\n" + lines + GetStringByName("GAME_ANIMAL_ON_MAP");
    return text;
}

} // namespace Pine
