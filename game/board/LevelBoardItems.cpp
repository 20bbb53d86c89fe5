/*
 * Keeps the level's list of items: fills it from the level data, adds and removes entries,
 * searches it, and answers questions about resources, costs and road sections. Additions and
 * removals can be queued and are then applied as a batch, which ends with a sort by depth and a
 * flood that works out afresh what can be reached. Many answers read each item's accessible flag,
 * so they are as fresh as the last ResetWave. While a level loads, placingItems holds that flood
 * back. Near the end, small methods pass requests for visual effects on to their layers.
 */
#include "game/board/LevelBoard.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/util/FatalError.h"
#include "game/creatures/AnimalsManager.h"
#include "game/board/GameEventId.h"
#include "game/managers/InteractionManager.h"
#include "game/resources/Resources.h"
#include "game/workers/UnitsManager.h"
#include "game/items/HelpSituation.h"
#include "game/resources/ResGenerator.h"
#include "game/level/LevelData.h"
#include "game/items/ItemCast.h"
#include "game/buildings/Building.h"
#include "game/items/LevelItem.h"

#include <algorithm>

namespace Pine {

namespace {

const char kInvalidItem[] = "LevelBoard::CreateLevelItem Invalid LevelItem in XML";
// Starting value for the shortest length in FindNearestSource; it must stay above the length of a
// real path, or that path would be passed over.
constexpr int kNoPathLength = 1000000;

// Decides which of two lists AddItem uses. Ambient items stay out of items, so the searches, the
// depth sort and the accessibility reset do not see them.
bool IsAmbient(const LevelItem& item) {
    return item.IsTypeAndSubtype("animation", "fishes");
}

void Accumulate(ResourceAmounts& sum, const ResourceAmounts& amounts) {
    sum.food += amounts.food;
    sum.wood += amounts.wood;
    sum.stones += amounts.stones;
    sum.gold += amounts.gold;
}

} // namespace

void LevelBoard::LoadItems(const ptr::CountedPointer<LevelData>& record) {
    levelData = record;
    items.clear();
    remains.clear();
    ambientItems.clear();
    // Every placement would flood the whole grid from a start cell that does not exist yet; the
    // level start floods once when the managers are there.
    placingItems = true;
    for (const auto& placement : record->GetItems()) {
        ItemPtr item = record->CreateItem(this, !valley, placement);
        if (!item) {
            placingItems = false;
            ShowFatalErrorAndStop(kInvalidItem);
            return;
        }
        // The board is set before AddItem, because AddItem already calls methods of the item that
        // may need it.
        item->SetBoard(this);
        AddItem(item);
    }
    // Linking waits until every item is placed, so the order of the level data does not limit what
    // an item can look up. The loop walks a copy, which stays valid even if a call changes items.
    for (ItemPtr item : ItemList(items))
        item->LinkTransferCells();
    SortItems();
    // The fog grid is 64 x 44 whatever the level's size: a fogged tile hides the item on the cell
    // of the same row and column.
    for (size_t index = 0; index < fogGrid.size(); ++index) {
        if (fogGrid[index] <= 0)
            continue;
        // The flat index is split by the fog grid's own width, not the level's. With 64 columns,
        // index 130 is row 2, column 2.
        int row = int(index) / kFogColumns;
        int column = int(index) % kFogColumns;
        // Fog tiles beyond a smaller level have no cell to look up.
        if (row >= rowCount || column >= columnCount)
            continue;
        CellPtr cell = GetCell(column, row);
        if (cell && cell->item)
            cell->item->hidden = true;
    }
    // From here on ResetWave floods again. The early return above clears the flag too, so a failed
    // load does not leave the flood switched off.
    placingItems = false;
}

void LevelBoard::AddItem(const ItemPtr& item) {
    LevelItem& added = *item;
    bool ambient = IsAmbient(added);
    (ambient ? ambientItems : items).push_back(item);
    added.SetVisible(true);
    if (!ambient) {
        // Asked again right after SetVisible(true), since an item can still report itself as not
        // visible; the destpoint branch below handles such items.
        if (added.IsVisible()) {
            added.SetAccessible(false);
            itemsContainer.Add(item);
            added.OccupyCells(item);
            // Hidden only after it has joined the container and occupied its cells, so an item
            // marked this way still takes up its place on the board.
            if (added.GetGameValue("visible") == "false")
                added.SetVisible(false);
        } else if (added.IsType("destpoint")) {
            added.SetAccessible(false);
            itemsContainer.Add(item);
            // A landing: the workers step onto it.
            std::vector<std::pair<int, int>> covered{{added.cellRow, added.cellColumn}};
            // Offsets come as column then row, while covered holds row then column. An item at row
            // 5, column 7 with offset (1, -1) also covers row 4, column 8. The offset (0, 0) is
            // skipped because the item's own cell is already in the list.
            for (const auto& [columnOffset, rowOffset] : added.GetCellOffsets())
                if (columnOffset != 0 || rowOffset != 0)
                    covered.emplace_back(added.cellRow + rowOffset, added.cellColumn + columnOffset);
            for (const auto& [row, column] : covered) {
                CellPtr cell = GetCell(column, row);
                cell->item = item;
                // The free kind is what lets IsPathFree accept the cell although an item stands on
                // it.
                cell->kind = LevelCell::KIND_FREE;
            }
        }
    }
    added.OnAddedToBoard();
}

// Takes an item off the board at once. The pointer passed in must not be an element of items or
// ambientItems, because it is still read after the erase; ProcessRemoveQueue passes entries of its
// own list.
void LevelBoard::RemoveItem(const ItemPtr& item) {
    LevelItem& removed = *item;
    switch (removed.removeMethod) {
    // The remove method decides what stays on screen: REMOVE_BOTTOM moves the item from the
    // container to remains, REMOVE_VISIBLE leaves it in the container as it is, and the default
    // hides it and takes it out.
    case LevelItem::REMOVE_BOTTOM:
        itemsContainer.Remove(item);
        remains.push_back(item);
        break;
    case LevelItem::REMOVE_VISIBLE:
        break;
    default:
        removed.SetVisible(false);
        itemsContainer.Remove(item);
        break;
    }
    // In a valley a bridge stays in items, so searches still find it, though its cells are
    // released below like those of other items.
    if (!(valley && removed.IsKind(KindCode::kBridge))) {
        auto same = [&](const ItemPtr& entry) { return entry.get() == item.get(); };
        items.erase(std::remove_if(items.begin(), items.end(), same), items.end());
        ambientItems.erase(std::remove_if(ambientItems.begin(), ambientItems.end(), same),
                           ambientItems.end());
    }
    if (hoveredItem.get() == item.get())
        hoveredItem.reset();
    ReleaseItemCells(item);
    EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::board_items_changed), this, 0, 0);
    ResetWave();
}

// The cells are occupied now, while the item joins the list only in ProcessAddQueue. Until then
// FindItem and the other searches do not return it.
void LevelBoard::QueueItemAdd(const ItemPtr& item) {
    pendingAdditions.push_back(item);
    item->OccupyCells(item);
}

// Looks up the counted pointer for a raw one. An item that is not in items is ignored, and a
// second request for the same item changes nothing, so it is removed once.
void LevelBoard::QueueItemRemove(LevelItem* item) {
    ItemPtr found = FindItem(item);
    if (!found)
        return;
    for (const ItemPtr& pending : pendingRemovals)
        if (pending.get() == found.get())
            return;
    pendingRemovals.push_back(found);
}

void LevelBoard::ProcessRemoveQueue() {
    // An empty queue changes nothing: no sort, and no flood that would announce every tagged
    // item as reachable again on every frame.
    if (pendingRemovals.empty())
        return;
    ItemList removals;
    // The swap empties the queue before the loop, so a request made while items are being removed
    // waits for the next call instead of changing the list being walked.
    removals.swap(pendingRemovals);
    for (const ItemPtr& item : removals)
        RemoveItem(item);
    SortItems();
    ResetWave();
}

void LevelBoard::ProcessAddQueue() {
    if (pendingAdditions.empty())
        return;
    ItemList additions;
    additions.swap(pendingAdditions);
    for (const ItemPtr& item : additions)
        AddItem(item);
    SortItems();
    ResetWave();
}

// Orders items by the first value of their depth cell. The sort is stable, so equal items keep
// their order and do not swap places between calls. Searches that return the first match depend on
// this order.
void LevelBoard::SortItems() {
    std::stable_sort(items.begin(), items.end(), [](const ItemPtr& a, const ItemPtr& b) {
        return a->GetDepthCell().first < b->GetDepthCell().first;
    });
}

void LevelBoard::ResetWave() {
    if (placingItems || cells.empty())
        return;
    // Flags are cleared before the flood, or an item that can no longer be reached would keep its
    // old true value.
    for (ItemPtr item : ItemList(items))
        item->SetAccessible(false);
    waveChecker.Run();
}

// Creates an item but does not place it; that takes AddItem or QueueItemAdd. An unknown template
// is a fatal error and gives back a null pointer.
LevelBoard::ItemPtr LevelBoard::CreateLevelItem(const std::string& templateName) {
    ItemPtr item = levelData->CreateItemByTemplateName(this, !valley, templateName);
    if (!item) {
        ShowFatalErrorAndStop(kInvalidItem);
        return item;
    }
    item->SetBoard(this);
    return item;
}

void LevelBoard::AddToItemsContainer(const ptr::CountedPointer<BaseElement>& element) {
    itemsContainer.Add(element);
}

LevelBoard::ItemPtr LevelBoard::FindItem(const LevelItem* item) const {
    for (const ItemPtr& entry : items)
        if (entry.get() == item)
            return entry;
    return ItemPtr();
}

LevelBoard::ItemPtr LevelBoard::FindItemByTag(const std::string& tag) const {
    for (const ItemPtr& entry : items)
        if (entry->GetTag() == tag)
            return entry;
    return ItemPtr();
}

LevelBoard::ItemPtr LevelBoard::FindItemByName(const std::string& name) const {
    for (const ItemPtr& entry : items)
        if (entry->templateName == name)
            return entry;
    return ItemPtr();
}

// The first match in list order wins, and an empty subtype accepts every subtype of the type.
LevelBoard::ItemPtr LevelBoard::FindItemByType(const std::string& type, const std::string& subtype) const {
    for (const ItemPtr& entry : items)
        if (entry->IsType(type) && (subtype.empty() || entry->IsSubtype(subtype)))
            return entry;
    return ItemPtr();
}

LevelBoard::ItemPtr LevelBoard::FindAccessibleItem(const std::string& type,
                                                   const std::string& subtype) const {
    for (const ItemPtr& entry : items)
        if (entry->IsAccessible() && entry->IsType(type) && (subtype.empty() || entry->IsSubtype(subtype)))
            return entry;
    return ItemPtr();
}

LevelBoard::ItemPtr LevelBoard::FindItemAtPoint(const ItemList& list, int pointX, int pointY,
                                                const std::string& type) const {
    for (const ItemPtr& entry : list) {
        if (!type.empty() && !entry->IsType(type))
            continue;
        // Widened to 64 bits before subtracting, so distant points do not overflow int. The hit
        // area is a rectangle without its edge: with a squared half width of 400, a dx of 19 hits
        // (361) and 20 misses.
        int64_t dx = int64_t(pointX) - entry->hitCenterX;
        int64_t dy = int64_t(pointY) - entry->hitCenterY;
        if (dx * dx < entry->hitHalfWidthSquared && dy * dy < entry->hitHalfHeightSquared)
            return entry;
    }
    return ItemPtr();
}

// Once found, the castle is kept and returned without another search. While there is none, each
// call searches again and returns null.
LevelBoard::ItemPtr LevelBoard::GetMainCastle() {
    if (!mainCastle)
        for (const ItemPtr& entry : items)
            if (entry->IsSubtype("castle")) {
                mainCastle = entry;
                break;
            }
    return mainCastle;
}

// The board must have a castle. With position 100, offset -10 and an image 60 wide the centre is
// 100 - 10 + 30 = 120; without an image it is the offset position itself.
void LevelBoard::GetMainCastleCentre(float& centreX, float& centreY) {
    const LevelItem& castle = *GetMainCastle();
    centreX = float(castle.positionX + castle.imageOffset.x) +
              (castle.image ? castle.image->GetCelWidth() / 2.0f : 0.0f);
    centreY = float(castle.positionY + castle.imageOffset.y) +
              (castle.image ? castle.image->GetCelHeight() / 2.0f : 0.0f);
}

// Returns a code for the first check that applies, so the order matters: 5 the work cell is not
// free, 3 it is not reached, or an animal or a bridge stands in the way, 0 busy or ready to build,
// 4 not its turn, 1 too expensive, 2 no worker can be sent.
int LevelBoard::GetSectionState(const ptr::CountedPointer<RoadSection>& section) {
    const RoadSection& piece = *section;
    if (!IsCellKind(piece.workRow, piece.workColumn, LevelCell::KIND_FREE))
        return 5;
    if (!waveChecker.IsReached(piece.workRow, piece.workColumn))
        return 3;
    ptr::CountedPointer<UnitsManager> units = GetUnitsManager();
    const Resources& stock = *Resources::GetInstance();
    bool affordable =
        GetSettingInt("road_food") <= stock.GetFood() &&
        stock.HasEnough(GetSettingInt("road_gold"), GetSettingInt("road_wood"), GetSettingInt("road_stones"));
    if (piece.busy || (piece.state == RoadSection::STATE_BUILDABLE && affordable && units->CanSendWorker()))
        return 0;
    if ((piece.state != RoadSection::STATE_BUILDABLE && piece.state != RoadSection::STATE_BRIDGE) ||
        !piece.frontier || units->IsBuildingRoad())
        return 4;
    if (IsAnimalOnMap() || piece.state == RoadSection::STATE_BRIDGE)
        return 3;
    if (!affordable)
        return 1;
    // Here the section is buildable, affordable and on the frontier, so the earlier test for 0 can
    // have failed only on CanSendWorker.
    return 2;
}

bool LevelBoard::IsAnimalOnMap() const {
    ptr::CountedPointer<AnimalsManager> animals = GetAnimalsManager();
    return animals && animals->currentAnimal && animals->currentAnimal->IsChecked();
}

bool LevelBoard::IsItemClickable(LevelItem* item) {
    const ptr::CountedPointer<BaseManager>& interaction = managers.Get(MANAGER_INTERACTION);
    return interaction && interaction.staticCast<InteractionManager>()->IsItemClickable(item);
}

bool LevelBoard::BuildNextSection() {
    return GetUnitsManager()->BuildNextSection();
}

void LevelBoard::SumClearableResources(ResourceAmounts& givesSum, ResourceAmounts& needsSum) const {
    givesSum = ResourceAmounts();
    needsSum = ResourceAmounts();
    // Items that give nothing are left out altogether, so their needs do not count in needsSum
    // either.
    for (const ItemPtr& entry : items)
        if (entry->IsAccessible() && (entry->IsType("tree") || entry->IsType("obstacle")) &&
            !entry->gives.IsZero()) {
            Accumulate(givesSum, entry->gives);
            Accumulate(needsSum, entry->needs);
        }
}

ResourceAmounts LevelBoard::SumFreeResourcePiles() const {
    ResourceAmounts sum;
    // Only piles that cost nothing to collect are counted; caves are left out.
    for (const ItemPtr& entry : items)
        if (entry->IsAccessible() && entry->IsType("resource") && !entry->IsSubtype("cave") &&
            entry->needs.IsZero())
            Accumulate(sum, entry->gives);
    return sum;
}

namespace {

// Built, or under works.
bool IsProducing(const LevelBoard::ItemPtr& item) {
    // A null item counts as not producing, so the result of a search can be passed in directly.
    const Building* building = item ? ItemCast<Building>(item) : nullptr;
    return building && (building->status == BUILDING_STATUS_NORMAL || building->IsUnderWorks());
}

} // namespace

bool LevelBoard::HasFoodBuilding() const {
    for (const ItemPtr& entry : items)
        if (entry->IsAccessible() && entry->IsType("building") &&
            (entry->IsSubtype("farm") || entry->IsSubtype("fisher")))
            return IsProducing(entry);
    // The first accessible farm or fisher decides, and later ones are not looked at. The three
    // methods below behave the same way through FindAccessibleItem.
    return false;
}

bool LevelBoard::HasSawmill() const {
    return IsProducing(FindAccessibleItem("building", "sawmill"));
}

bool LevelBoard::HasStonepit() const {
    return IsProducing(FindAccessibleItem("building", "stonepit"));
}

bool LevelBoard::HasGoldmine() const {
    return IsProducing(FindAccessibleItem("building", "goldmine"));
}

int LevelBoard::SumPendingBushYield() const {
    int food = 0;
    for (const ItemPtr& entry : items) {
        auto* bush = dynamic_cast<const ResGenerator*>(entry.get());
        if (!bush || !bush->IsBush() || !entry->IsAccessible())
            continue;
        // Counts a bush that holds its produce now, or one already started that will be ready
        // within kBushDueMs, the limit included.
        if (bush->IsHolding() || (bush->IsStarted() && bush->GetTimeToProduce() <= HelpSituation::kBushDueMs))
            food += entry->gives.food;
    }
    return food;
}

// Each resource has its own maximum, so the result may match no single item: costs of 5 wood and
// of 2 wood with 3 gold give 5 wood and 3 gold.
ResourceAmounts LevelBoard::GetMaxPendingCost() const {
    ResourceAmounts most;
    for (const ItemPtr& entry : items) {
        if (!entry->IsAccessible() || !entry->IsFree())
            continue;
        const ResourceAmounts& need = entry->needs;
        most.food = std::max(most.food, need.food);
        most.wood = std::max(most.wood, need.wood);
        most.stones = std::max(most.stones, need.stones);
        most.gold = std::max(most.gold, need.gold);
    }
    return most;
}

LevelBoard::ItemPtr LevelBoard::FindNearestSource(const std::string& type, const std::string& subtype,
                                                  const ResourceAmounts& minimum) {
    int startRow = 0;
    int startColumn = 0;
    GetUnitsManager()->GetStartCell(startRow, startColumn);
    int best = kNoPathLength;
    ItemPtr result;
    for (ItemPtr entry : ItemList(items)) {
        if (!entry->IsVisible() || !entry->IsType(type) || !entry->IsSubtype(subtype))
            continue;
        // A zero minimum means no demand on what the item gives.
        if (!minimum.IsZero() && !entry->gives.Covers(minimum))
            continue;
        // A bush counts once its produce is ready.
        if (subtype == "bush") {
            auto* bush = dynamic_cast<const ResGenerator*>(entry.get());
            if (!bush || !bush->IsHolding())
                continue;
        }
        // The search runs from the item to the units' start cell, and the item is passed as target
        // so that its own cells count as free. Only the size is kept, because FindPath reuses one
        // result buffer.
        int length =
            int(FindPath(false, startRow, startColumn, entry->cellRow, entry->cellColumn, entry).size());
        // An empty path means unreachable. Lengths of 7, 4 and 4 pick the second item, since a tie
        // keeps the earlier one.
        if (length > 0 && length < best) {
            best = length;
            result = entry;
        }
    }
    return result;
}

// Resources are numbered 0 food, 1 wood, 2 gold, 3 stones, while the amounts list stones before
// gold. Searches are tried in order, so a match of an earlier kind wins even when a later kind is
// nearer.
LevelBoard::ItemPtr LevelBoard::FindSourceOf(int resource) {
    struct Search {
        const char* type;
        const char* subtype;
        ResourceAmounts minimum;
    };
    std::vector<Search> searches;
    switch (resource) {
    case 0:
        searches = {{"resource", "food", {}}, {"res_generator", "bush", {}}};
        break;
    case 1:
        searches = {{"resource", "wood", {}}, {"resource", "floating", {}}, {"tree", "", {}}};
        break;
    case 2:
        // The minimum tells the res_stones obstacles apart: here they must give at least 1 gold,
        // in the stones case at least 1 stone.
        searches = {{"resource", "gold", {}}, {"obstacle", "res_stones", {0, 0, 0, 1}}};
        break;
    case 3:
        searches = {{"resource", "stones", {}}, {"obstacle", "res_stones", {0, 0, 1, 0}}};
        break;
    default:
        return ItemPtr();
    }
    for (const Search& search : searches)
        if (ItemPtr found = FindNearestSource(search.type, search.subtype, search.minimum))
            return found;
    return ItemPtr();
}

void LevelBoard::HintResourceSources(int food, int wood, int gold, int stones) {
    // This order must match the numbers FindSourceOf takes. With 5 wood and 2 stones asked for,
    // indexes 1 and 3 are searched and their sources blink.
    const int amounts[] = {food, wood, gold, stones};
    for (int resource = 0; resource < 4; ++resource) {
        if (amounts[resource] <= 0)
            continue;
        if (ItemPtr source = FindSourceOf(resource))
            source->RestartBlink();
    }
}

void LevelBoard::GetFogTooltip(std::wstring& text, int& style) const {
    const char* title = "GAME_FOG_TIP";
    const char* body = "GAME_FOG_TIP_TEXT";
    // Episodes other than these two keep the fog texts chosen above.
    if (episode == "EP02") {
        title = "GAME_WATER_TIP";
        body = "GAME_WATER_TIP_TEXT";
    } else if (episode == "EP04") {
        title = "GAME_FIRE_TIP";
        body = "GAME_FIRE_TIP_TEXT";
    }
    text = GetStringByName("HEAD_COLOR") + GetStringByName(title) + L"\n" + GetStringByName("LINES_COLOR") +
           GetStringByName(body);
    style = 1;
}

ptr::CountedPointer<ItemTemplate> LevelBoard::GetTemplate(const std::string& name) const {
    return levelData->GetTemplate(name);
}

void LevelBoard::AddCrossEffect(int pointX, int pointY) {
    crossEffects->AddAt(pointX, pointY);
}

void LevelBoard::LaunchTaskComet(const std::string& tag, float startX, float startY, float endX, float endY) {
    if (hudLayer)
        hudLayer->LaunchTaskComet(tag, startX, startY, endX, endY);
}

void LevelBoard::LaunchTransferComet(const std::string& tag, int fromRow, int fromColumn, int toRow,
                                     int toColumn) {
    // Columns become x and rows become y, so each pair is swapped on its way to the layer.
    if (hudLayer)
        hudLayer->LaunchTeleportComet(tag, float(fromColumn * kCellSize + 8), float(fromRow * kCellSize + 8),
                                      float(toColumn * kCellSize + 8), float(toRow * kCellSize + 8));
}

void LevelBoard::HideOverImage(const std::string& tag) {
    overImages.Hide(tag);
}

// Needs effectsLayer to be set, unlike the two methods below, which answer false or do nothing
// without it.
NPyroEffect* LevelBoard::AddPyroEffect(const std::string& effectName, float effectX, float effectY) {
    return effectsLayer->AddPyroEffect(effectName, effectX, effectY);
}

bool LevelBoard::HoldsPyroEffect(const NPyroEffect* effect) const {
    return effectsLayer && effectsLayer->HoldsPyroEffect(effect);
}

void LevelBoard::LaunchBonusComet(int bonusKind, float startX, float startY) {
    if (effectsLayer)
        effectsLayer->LaunchBonusComet(bonusKind, startX, startY);
}

} // namespace Pine
