/*
 * Runs a building through its life as a site, a working house that makes resource piles, or a
 * ruin. ReadGameValues turns template values into fields each time the template or the cell
 * changes. Update drives the state machine, whose callbacks finish builds and put piles on the
 * start cell, while a repair ends through a separate call to FinishRepair. Both kinds of work meet
 * in ApplyNextLevel, which swaps in the next template and keeps the same object. UpdateButtons has
 * to run after a change of state, access or checked flag, because drawing uses the button mode it
 * leaves behind.
 */
#include "game/buildings/Building.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/FatalError.h"
#include "framework/util/Utils.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"
#include "game/resources/Resources.h"
#include "game/workers/UnitsManager.h"
#include "game/workers/UserUnit.h"
#include "game/level/LevelCell.h"
#include "game/resources/ResourceItem.h"

#include <algorithm>

namespace Pine {

namespace {

void PlaySound(const char* name) {
    NPlayer::GetInstance()->PlaySound(name);
}

// Without a stock (a screen that keeps none) everything counts as affordable.
bool Affordable(const ResourceAmounts& amounts) {
    if (!Resources::HasInstance())
        return true;
    return Resources::GetInstance()->CanAfford(amounts.food, amounts.wood, amounts.stones, amounts.gold);
}

// Tells whether a cost or a yield is worth a line in the tooltip; one positive amount is enough.
bool AnyAbove0(const ResourceAmounts& amounts) {
    return amounts.food > 0 || amounts.wood > 0 || amounts.stones > 0 || amounts.gold > 0;
}

// The string table's text with its first "%d" replaced by the number: the text is data, so it
// never becomes a format of its own.
std::wstring WithNumber(std::wstring text, int number) {
    const size_t at = text.find(L"%d");
    if (at != std::wstring::npos)
        text.replace(at, 2, std::to_wstring(number));
    return text;
}

// Rewinds the clock only when it was off, so reading the game values again does not make a running
// animation jump back to its start.
void TurnClockOn(LevelItem& item) {
    if (!item.clockOn) {
        item.clockOn = true;
        item.animationClock = 0;
    }
}

} // namespace

Building::Building() : stateMachine(std::make_unique<NStateMachine>()) {
    kindCode = KindCode::kBuilding;
    // The machine reports entered and finished states to this object through OnStateEnter and
    // OnStateFinished.
    stateMachine->SetReceiver(this);
    brokenFlash = std::make_unique<NPyroEffect>();
    brokenSmoke = std::make_unique<NPyroEffect>();
    buildProgress = std::make_unique<NPyroEffect>();
    // Placed at the origin for now, because UpdateVisuals moves it to the effect point on each
    // pass. The two ruin effects wait for Init, where the image centre is known.
    buildProgress->Init("BuildProgress", 0.0f, 0.0f);
}

Building::~Building() {
    // Detached before the members go, so the state machine cannot call back into a building that
    // is being destroyed. The workers in the list are plain pointers and are dropped here, not
    // deleted.
    stateMachine->SetReceiver(nullptr);
    units.clear();
    floatingGains->Clear();
}

void Building::SetCell(int column, int row) {
    // The start cell is worked out relative to the building's own cell, so a move has to read the
    // values again.
    LevelItem::SetCell(column, row);
    ReadGameValues();
}

// Also resets the start latency and hides the button bar. Callers that need the old latency must
// save it, and UpdateButtons has to pick the bar's mode afterwards.
void Building::ReadGameValues() {
    TurnClockOn(*this);
    level = GetGameValueInt("level");
    buildTime = GetGameValueInt("build_time_ms");
    actionTime = buildTime;
    // A word other than these three leaves the status as it was, so a template without a status
    // entry keeps the current one.
    const std::string statusWord = GetGameValue("status");
    if (statusWord == "broken")
        status = BUILDING_STATUS_BROKEN;
    else if (statusWord == "place")
        status = BUILDING_STATUS_PLACE;
    else if (statusWord == "normal")
        status = BUILDING_STATUS_NORMAL;
    if (IsSubtypeIn({"fortress_wood", "fortress"})) {
        isFortress = true;
    } else if (IsSubtype("storehouse")) {
        isStoreHouse = true;
        workerFace = GetImageByName("IMG_II_WORKER_FACE", true);
    }
    if (IsSubtype("castle")) {
        isCastle = true;
        workerFace = GetImageByName("IMG_II_WORKER_FACE", true);
    }
    spotImage = GetImageByName("IMG_SH_SPOT", true);
    const std::string doors = GetAttribute("doors_image");
    if (!doors.empty())
        doorsImage = GetImageByName(doors, true);
    barPoint = GetAttributePoint("bar_pnt");
    genBarPoint = GetAttributePoint("gbar_pnt");
    effectPoint = GetAttributePoint("effect_pnt");
    buttonBar.buttonImage = GetImageByName("IMG_II_BUILDING_BUTTONS", true);
    buttonBar.barBackground = GetImageByName("IMG_II_BUILDING_HOR_BAR", true);
    buttonBar.barBackgroundCel = 0;
    buttonBar.barFill = buttonBar.barBackground;
    // Background and fill share one picture: cel 0 is the empty bar and row 1 holds the fill.
    buttonBar.barFillRow = 1;
    buttonBar.mode = ProgressButtonBar::MODE_HIDDEN;
    nextLevel = GetGameValue("next_level");
    resources = GetGameValue("resources");
    startLatency = GetGameValueInt("start_latency");
    generationTime = GetGameValueInt("gen_time");
    // The pair is held as (row, column), while SetCell takes the column first; mixing them up
    // would put the pile on the mirrored cell.
    const auto [rowOffset, columnOffset] = GetGameValueCell("start_cell");
    startCell = CellAtOffset(rowOffset, columnOffset);
    noProgressBar = true;
}

void Building::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    templateTable = &templateMap;
    ReadGameValues();
    // A castle brings its workers as soon as it is set up; other buildings grant theirs when
    // ApplyNextLevel completes a level.
    if (isCastle)
        if (ptr::CountedPointer<EventsManager> bus = EventsManager::GetInstance())
            bus->PostEvent(ToInt(GameEventId::workers_granted), this, GetGameValueInt("units"), 0);
    // Read here and not in ReadGameValues, so the limit from the first template holds through
    // later upgrades.
    maxLevel = GetGameValueInt("max_level");
    buttonBar.StartPulse();
    const float centreX = float(GetImageCenterX());
    const float centreY = float(GetImageCenterY());
    brokenFlash->Init("BrockenFlash", centreX, centreY);
    brokenSmoke->Init("BrockenSmoke", centreX, centreY);
    UpdateButtons();
}

bool Building::HasUpgrade() const {
    // A limit of 0 or less means no limit, and a ruin may be repaired even at the top level. With
    // a limit of 3, a normal house at level 3 has no upgrade, but a broken one at level 3 does,
    // provided its template names a next level.
    return !nextLevel.empty() && (maxLevel <= 0 || status == BUILDING_STATUS_BROKEN || level < maxLevel);
}

bool Building::IsLevelWon() const {
    // Without a board the level counts as won, which keeps GenerateResource from reaching for a
    // board that is not there.
    return !board || board->levelWon;
}

bool Building::IsStartCellOnBoard() const {
    // The board pointer is tested first and the range next, so the callers can use the cell
    // without checks of their own.
    return board && startCell.first >= 0 && startCell.second >= 0 && startCell.first < board->GetRowCount() &&
           startCell.second < board->GetColumnCount() && !board->GetCells().empty();
}

bool Building::IsStartCellFree() const {
    return IsStartCellOnBoard() && board->IsCellKind(startCell.first, startCell.second, LevelCell::KIND_FREE);
}

// Update and the state machine.

void Building::Update(int elapsedMs) {
    LevelItem::Update(elapsedMs);
    stateMachine->Update(elapsedMs);
    floatingGains->Update(elapsedMs);
    buttonBar.Update(elapsedMs);
    // With a latency of 500 and steps of 200 the value goes 300, 100, -100, and generation is
    // first tried in the third update. From then on it is tried in each update, which is how one
    // cycle follows another.
    if (startLatency > 0)
        startLatency -= elapsedMs;
    if (startLatency <= 0)
        StartGeneration();
}

void Building::StartGeneration() {
    // A pile still lying on the start cell makes the cell not free, so the next cycle waits until
    // it has been taken away. A building with an order pending is unchecked and does not start
    // either.
    if (GetState() != BUILDING_STATE_IDLE || !checked || status != BUILDING_STATUS_NORMAL ||
        resources.empty() || !IsStartCellFree())
        return;
    stateMachine->SetState(BUILDING_STATE_GENERATE, generationTime);
    actionBar.state = RoundBar::STATE_RUNNING;
    UpdateButtons();
    doorsOpen = false;
}

void Building::OnStateEnter(NState& state) {
    if (state.id == BUILDING_STATE_IDLE) {
        UpdateButtons();
    } else if (state.id == BUILDING_STATE_BUILD || state.id == BUILDING_STATE_REPAIR) {
        // The flames and smoke of a ruin end when work begins, not when it is done.
        brokenFlash->Stop();
        brokenSmoke->Stop();
    }
}

void Building::OnStateFinished(NState& state) {
    if (state.id == BUILDING_STATE_BUILD) {
        buildProgress->spawning = false;
        // Posted before ApplyNextLevel, because that call reads the new status and the building
        // would no longer count as a site.
        if (status == BUILDING_STATUS_PLACE)
            EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::site_building_finished), this, 0, 0);
        ApplyNextLevel();
        SetChecked(true);
        // Comes after the new template is in place, so the finishing effect uses the new level's
        // effect point.
        OnBuildComplete();
    } else if (state.id == BUILDING_STATE_GENERATE && status == BUILDING_STATUS_NORMAL) {
        actionBar.state = RoundBar::STATE_NONE;
        GenerateResource();
    }
}

int Building::GetScaledBuildTime() const {
    const float factor = board ? board->GetActionSpeedFactor() : 1.0f;
    // A higher factor shortens the work: 6000 ms at a factor of 1.5 becomes 4000 ms. The stored
    // build time stays unscaled, so a later change of speed applies to the next job.
    return int(float(buildTime) / factor);
}

bool Building::StartBuild() {
    LevelItem::StartAction();
    if (!isCastle)
        PlaySound("SND_UPGRADE_BEGIN");
    // Unchecked for the length of the work; OnStateFinished checks the building again once the
    // next level is in place.
    SetChecked(false);
    stateMachine->SetState(BUILDING_STATE_BUILD, GetScaledBuildTime());
    EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::building_work_started), this, 0, 0);
    // Picks the picture for work in progress. An ordinary site at level 0 moves on one frame and a
    // house at level 1 moves on two, while fences and gates move one less. The castle keeps its
    // frame.
    if (!isCastle) {
        if (!IsSubtypeIn({"fence_r", "fence_l", "gate_r", "gate_l"}))
            ++frame;
        if (level > 0)
            ++frame;
    }
    buildProgress->Start();
    UpdateButtons();
    return true;
}

void Building::StartRepair() {
    if (!isCastle)
        PlaySound("SND_UPGRADE_BEGIN");
    EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::building_work_started), this, 0, 0);
    SetChecked(false);
    stateMachine->SetState(BUILDING_STATE_REPAIR, GetScaledBuildTime());
    LevelItem::StartAction();
    buildProgress->Start();
    UpdateButtons();
}

void Building::FinishRepair() {
    // The state must be idle before the level changes, or UpdateButtons inside ApplyNextLevel
    // would still show the progress bar of the repair.
    stateMachine->SetState(BUILDING_STATE_IDLE, -1);
    ApplyNextLevel();
    SetChecked(true);
    LevelItem::FinishAction();
    buildProgress->spawning = false;
    // Needed once more: the call inside ApplyNextLevel ran while the building was still unchecked
    // and left a remaining upgrade's button disabled.
    UpdateButtons();
}

ptr::CountedPointer<ItemTemplate> Building::GetNextLevelTemplate() const {
    // Gives an empty pointer when there is no upgrade, no template table or no entry under that
    // name, so callers must test the result.
    if (!HasUpgrade() || !templateTable)
        return ptr::CountedPointer<ItemTemplate>();
    const auto found = templateTable->find(nextLevel);
    return found == templateTable->end() ? ptr::CountedPointer<ItemTemplate>() : found->second;
}

void Building::ApplyNextLevel() {
    // Tag and latency belong to this building on the map, not to its level, so they are saved
    // before the new template overwrites them.
    const std::string keptTag = tag;
    const int keptLatency = startLatency;
    // Looked up before nextLevel is cleared below, since the lookup goes by that name.
    ptr::CountedPointer<ItemTemplate> next = GetNextLevelTemplate();
    if (!next) {
        ShowFatalErrorAndStop(FormatString("Template '%s' does not exist!", nextLevel.c_str()));
        return;
    }
    NotifyTaskProgress();
    nextLevel.clear();
    // Erased before the new template is read, so a last level that lacks these entries cannot go
    // on offering the upgrade just made.
    EraseGameValue("next_level");
    EraseAttribute("extra_text");
    // The cells are released under the old template and occupied again under the new one, because
    // the two levels may cover different cells. A building the board does not hold skips both
    // steps.
    ItemPtr self = board ? board->FindItem(this) : ItemPtr();
    if (self)
        board->ReleaseItemCells(self);
    ReadTemplateValues(next, false);
    if (!keptTag.empty())
        tag = keptTag;
    ReadGameValues();
    startLatency = keptLatency;
    if (self)
        board->OccupyItemCells(false, -1, self);
    brokenFlash->Stop();
    brokenSmoke->Stop();
    EventsManager& bus = *EventsManager::GetInstance();
    bus.PostEvent(ToInt(GameEventId::workers_granted), this, GetGameValueInt("units"), 0);
    // Sent after the tag is restored, so listeners get the tag the building has on the map.
    bus.PostCompleteEvent(ToInt(GameEventId::building_complete), this, tag, 0);
    busy = false;
    UpdateButtons();
}

void Building::OnBuildComplete() {
    if (board)
        board->AddPyroEffect("BuildingEnd", float(positionX + effectPoint.x),
                             float(positionY + effectPoint.y));
    PlaySound("SND_UPGRADE_COMPLETE");
}

void Building::GenerateResource() {
    // Checked again because the cell may have been taken or the level won while the pile was being
    // made. The cycle then ends without a pile and the doors stay shut.
    if (!IsStartCellFree() || resources.empty() || IsLevelWon())
        return;
    PlaySound("SND_B_RES_GENERATED");
    ItemPtr pile = CreateResourceItem();
    if (!pile)
        return;
    pile->SetCell(startCell.second, startCell.first);
    // The pile carries the building's current yield, which replaces the amounts from the pile's
    // own template.
    pile->gives = workingGives;
    pile->workingGives = workingGives;
    board->QueueItemAdd(pile);
    pile->StartItemParticle();
    pile->PlayAppearEffect();
    doorsOpen = true;
}

Building::ItemPtr Building::CreateResourceItem() {
    if (!templateTable)
        return ItemPtr();
    const auto found = templateTable->find(resources);
    // A pile without its template could not even be set up: the level's data is wrong.
    if (found == templateTable->end() || !found->second) {
        ShowFatalErrorAndStop(FormatString("Template '%s' was not found", resources.c_str()));
        return ItemPtr();
    }
    ItemPtr pile(new ResourceItem());
    // The board is set before Init so that it is already there while the pile reads its template.
    pile->SetBoard(board);
    pile->Init(*templateTable, found->second);
    return pile;
}

void Building::Break() {
    // A building under construction, or one waiting for its check mark, is left alone.
    if (GetState() == BUILDING_STATE_BUILD || NeedsCheckMark() || !templateTable)
        return;
    ptr::CountedPointer<ItemTemplate> ruin;
    // The ruin is the first template of the same type, subtype and level whose status is "broken".
    // A level 2 house therefore needs a broken level 2 template, and without one it simply does
    // not break.
    for (const auto& [name, candidate] : *templateTable) {
        if (candidate && candidate->GetType() == type && candidate->GetSubtype() == subtype &&
            ParseItemInt(candidate->GetGameValue("level")) == level &&
            candidate->GetGameValue("status") == "broken") {
            ruin = candidate;
            break;
        }
    }
    if (!ruin)
        return;
    // Going idle cuts off a running generation, so no pile comes out of a ruin.
    stateMachine->SetState(BUILDING_STATE_IDLE, -1);
    ReadTemplateValues(ruin, false);
    ReadGameValues();
    UpdateButtons();
    if (!tag.empty())
        PostTagEvent(ToInt(GameEventId::on_break));
    for (NPyroEffect* effect : {brokenFlash.get(), brokenSmoke.get()}) {
        // Stopped first so that the effects begin anew even if they were still running.
        effect->Stop();
        effect->Start();
    }
    PlaySound("SND_B_BREAK");
}

bool Building::CanBreak() const {
    return GetState() != BUILDING_STATE_BUILD && !NeedsCheckMark();
}

bool Building::IsUnderWorks() const {
    const int state = GetState();
    // Counts the first build on a site and the repair of a ruin. Upgrading a house in normal
    // status does not count, although it uses the same build state.
    return (status == BUILDING_STATUS_PLACE && state == BUILDING_STATE_BUILD) ||
           (status == BUILDING_STATUS_BROKEN && state == BUILDING_STATE_REPAIR);
}

bool Building::IsGenerating() const {
    return GetState() == BUILDING_STATE_GENERATE;
}

bool Building::NeedsCheckMark() const {
    return HasUpgrade() && LevelItem::NeedsCheckMark();
}

bool Building::IsChecked() const {
    const int state = GetState();
    // Stricter than the raw flag: the answer is false without an upgrade and while work is going
    // on, whatever the flag says.
    if ((state == BUILDING_STATE_IDLE || state == BUILDING_STATE_GENERATE) && HasUpgrade())
        return checked;
    return false;
}

void Building::SetAccessible(bool accessibleFlag) {
    LevelItem::SetAccessible(accessibleFlag);
    UpdateButtons();
}

void Building::ReadEffectPoint() {
    if (baseTemplate)
        effectPoint = ParseItemPoint(baseTemplate->GetAttribute("effect_pnt"));
}

// Workers living here.

void Building::AddUnit(UserUnit* worker) {
    if (!worker)
        return;
    // The list holds the worker without owning it, so RemoveUnit has to be called before the
    // worker is deleted. The home link is set only if the board already knows this building.
    units.push_back(worker);
    if (board)
        if (ItemPtr self = board->FindItem(this))
            worker->home = self;
}

void Building::RemoveUnit(const UserUnit* worker) {
    units.erase(std::remove(units.begin(), units.end(), worker), units.end());
}

UserUnit* Building::FindFreeUnit() const {
    // Takes the first idle worker in the order they were added, or null when all are busy or none
    // live here.
    for (UserUnit* worker : units)
        if (!worker->busy)
            return worker;
    return nullptr;
}

// Buttons.

void Building::UpdateButtons() {
    if (!interactive)
        return;
    if (!HasUpgrade()) {
        buttonBar.mode = ProgressButtonBar::MODE_HIDDEN;
        return;
    }
    const int state = GetState();
    if (state == BUILDING_STATE_BUILD || state == BUILDING_STATE_REPAIR) {
        buttonBar.mode = ProgressButtonBar::MODE_PROGRESS;
        return;
    }
    if (state != BUILDING_STATE_IDLE && state != BUILDING_STATE_GENERATE)
        return;
    buttonBar.mode = ProgressButtonBar::MODE_BUTTON;
    // The picture rows are 0 for a site, 1 for an upgrade and 2 for a repair.
    const int frameRow = status == BUILDING_STATUS_BROKEN ? 2 : status == BUILDING_STATUS_NORMAL ? 1 : 0;
    // 1 enabled, 0 disabled, -1 left to the tests below.
    int enabled = 0;
    if (!Resources::HasInstance()) {
        // A ruin needs access as well as stock here; for the others access is tested further down.
        enabled = 1;
    } else if (Affordable(workingNeeds) && (status != BUILDING_STATUS_BROKEN || accessible)) {
        enabled = 1;
    } else if (!checked && status == BUILDING_STATUS_BROKEN && accessible) {
        // An ordered repair the stock no longer covers: an empty bar until the worker comes.
        buttonBar.mode = ProgressButtonBar::MODE_PROGRESS;
        buttonBar.fillValue = 0.0f;
        enabled = -1;
    }
    // Read as one condition: only a ruin waits for the animal to go.
    const bool animalBlocks =
        board && !board->IsValley() && board->IsAnimalOnMap() && status == BUILDING_STATUS_BROKEN;
    // These tests outrank the stock: an affordable upgrade that cannot be reached, or is already
    // ordered, still gets a disabled button.
    if (animalBlocks || !accessible || !checked)
        enabled = 0;
    if (enabled < 0)
        return;
    // 0 is normal and 2 disabled; the hover value 1 is chosen at draw time in DrawProgressBar.
    buttonMode = enabled ? 0 : 2;
    buttonBar.buttonState = buttonMode;
    buttonBar.buttonRow = frameRow;
}

// Hit tests.

bool Building::HitTest(int x, int y) const {
    if (!accessible && hidden)
        return false;
    if (BaseElement::HitTest(x, y))
        return true;
    const PineImage* button = buttonBar.buttonImage;
    // The round button counts as part of the building, with half its longer side as radius. A 40
    // by 36 button gives 20, so a point 12 across and 16 down lies exactly on the rim (144 + 256 =
    // 400) and misses. Without a picture the radius is 0 and nothing hits.
    const int radius = button ? std::max(button->GetCelWidth(), button->GetCelHeight()) / 2 : 0;
    const int dx = x - (positionX + barPoint.x);
    const int dy = y - (positionY + barPoint.y);
    return dx * dx + dy * dy < radius * radius;
}

Building::ItemPtr Building::GetItemAtStartCell() const {
    if (isCastle || !IsStartCellOnBoard())
        return ItemPtr();
    // A pile blocks its cell, so an open path means there is nothing to look up.
    if (!board->IsPathBlocked(board->CellToIndex(startCell.first, startCell.second)))
        return ItemPtr();
    return board->GetItemAtCell(startCell.first, startCell.second);
}

bool Building::HasWaitingPile() const {
    const ItemPtr pile = GetItemAtStartCell();
    return pile && pile->IsChecked() && pile->IsAccessible();
}

bool Building::HitTestGenBar(int x, int y) {
    // The generation bar's spot takes clicks only while a checked and reachable pile lies on the
    // start cell.
    if (!HasWaitingPile())
        return false;
    const int dx = x - (positionX + genBarPoint.x);
    const int dy = y - (positionY + genBarPoint.y);
    return dx * dx + dy * dy < kGenBarHitRadius * kGenBarHitRadius;
}

// Tooltip.

ItemTooltip Building::GetTooltip(bool checkState) {
    ItemTooltip tooltip;
    if (hasCustomTooltip) {
        tooltip.text = customTooltip;
        return tooltip;
    }
    const std::wstring head = GetStringByName("HEAD_COLOR");
    const std::wstring lines = GetStringByName("LINES_COLOR");
    const int state = GetState();
    const ptr::CountedPointer<ItemTemplate> next = GetNextLevelTemplate();
    if (state == BUILDING_STATE_BUILD || state == BUILDING_STATE_REPAIR) {
        std::wstring name = GetText();
        // During work the tooltip names the level being built, falling back to the present name
        // when no next template is found.
        if (next)
            name = GetStringByName(next->GetAttribute("text"));
        tooltip.text = head + name + L"\n" + lines + GetStringByName("GAME_IS_BUILDING");
        return tooltip;
    }
    const bool upgrade = HasUpgrade();
    // The obstacles are tried in a fixed order: path, stock, idle workers, animal. The first that
    // applies becomes the whole text and leaves blocked at 1; if none does, the flag goes back to
    // 0 and the full description follows.
    if (checkState && checked && upgrade) {
        tooltip.blocked = 1;
        if (!accessible) {
            tooltip.text = lines + GetStringByName("GAME_PATH_BLOCKED");
            return tooltip;
        }
        if (!Affordable(workingNeeds) && IsChecked()) {
            tooltip.text = GetMissingResourcesText();
            return tooltip;
        }
        if (board && board->GetUnitsManager() && board->GetUnitsManager()->CountIdleWorkers() < 1) {
            tooltip.text = lines + GetStringByName("GAME_NOT_ENOUGH_UNITS");
            return tooltip;
        }
        if (board && board->IsAnimalOnMap()) {
            tooltip.text = lines + GetStringByName("GAME_ANIMAL_ON_MAP");
            return tooltip;
        }
        tooltip.blocked = 0;
    }
    std::wstring text = (interactive ? head : std::wstring()) + GetText();
    const wchar_t* separator = status == BUILDING_STATUS_PLACE ? L"\n" : L" ";
    if (GetGameValue("is_township") == "true")
        text += separator + GetStringByName("GAME_PART_OF_TOWNSHIP");
    else if (GetGameValue("is_fencing") == "true")
        text += separator + GetStringByName("GAME_PART_OF_FENCING");
    GetExtraTooltip(text, lines);
    if (upgrade) {
        if (AnyAbove0(workingNeeds) && interactive && board) {
            const char* heading = status == BUILDING_STATUS_BROKEN  ? "GAME_TIP_BUILD_NEED_FOR_REPAIR"
                                  : status == BUILDING_STATUS_PLACE ? "GAME_TIP_BUILD_NEED"
                                                                    : "GAME_TIP_BUILD_NEED_FOR_UPGRADE";
            text += board->FormatResourcesText(workingNeeds.food, workingNeeds.wood, workingNeeds.gold,
                                               workingNeeds.stones, GetStringByName(heading));
        }
        if (interactive && status != BUILDING_STATUS_BROKEN && next &&
            (next->givesFood > 0 || next->givesWood > 0 || next->givesGold > 0 || next->givesStones > 0)) {
            text += L"\n" + lines + GetStringByName("GAME_TIP_BUILD_GIVES");
            // Amounts of 0 are skipped and the comma goes in front of each later entry, so 5 food,
            // 0 wood and 3 gold list only food and gold with one comma between them.
            const std::pair<int, const wchar_t*> amounts[] = {{next->givesFood, L"  %d|IMG_II_FOOD|"},
                                                              {next->givesWood, L"  %d|IMG_II_WOOD|"},
                                                              {next->givesGold, L"  %d|IMG_II_GOLD|"},
                                                              {next->givesStones, L"  %d|IMG_II_STONES|"}};
            bool first = true;
            for (const auto& [amount, format] : amounts) {
                if (amount <= 0)
                    continue;
                if (!first)
                    text += L", ";
                text += FormatWideString(format, amount);
                first = false;
            }
        }
    }
    if (AnyAbove0(workingGives) && status == BUILDING_STATUS_NORMAL && interactive && board)
        text += board->GetResourcesText(workingGives.food, workingGives.wood, workingGives.gold,
                                        workingGives.stones, GetStringByName("GAME_TIP_GIVES"));
    if (upgrade && interactive && isCastle) {
        // The units shown are those of the next castle level, or 0 when its template cannot be
        // found.
        ptr::CountedPointer<ItemTemplate> castleNext = board ? board->GetTemplate(nextLevel) : next;
        const int nextUnits = castleNext ? ParseItemInt(castleNext->GetGameValue("units")) : 0;
        text += L"\n" + lines + WithNumber(GetStringByName("GAME_CASTLE_EXTRA"), nextUnits);
    }
    if (upgrade && interactive) {
        const std::string extra = GetAttribute("extra_text");
        if (!extra.empty())
            text += L"\n" + lines + GetStringByName(extra);
    }
    if (upgrade && interactive && checked && board) {
        text +=
            board->FormatMissingResources(workingNeeds.food, workingNeeds.wood, workingNeeds.gold,
                                          workingNeeds.stones, GetStringByName("GAME_NOT_ENOUGH_RESOURCES"));
        // The full text is shown either way, but the flag still tells the caller that the stock
        // falls short.
        tooltip.blocked = Affordable(workingNeeds) ? 0 : 1;
    }
    tooltip.text = text;
    return tooltip;
}

void Building::GetExtraTooltip(std::wstring&, const std::wstring&) {}

// Drawing.

void Building::Draw(Graphics& g) {
    // Worked out once, so that PushState and PopState stay paired through the whole draw.
    const bool tinted = board && board->IsEpisode2() && shaded;
    if (tinted) {
        g.PushState();
        g.SetColor(board->GetShadeColor());
        g.SetColorizeImages(true);
    }
    LevelItem::Draw(g);
    if (visible)
        for (NPyroEffect* effect : {buildProgress.get(), brokenFlash.get(), brokenSmoke.get()})
            if (effect->loaded && effect->IsRunning())
                effect->Draw(&g);
    if (tinted)
        g.PopState();
}

void Building::DrawImageTransformed(Graphics& g, int cel) {
    LevelItem::DrawImageTransformed(g, cel);
    if (!visible || status != BUILDING_STATUS_NORMAL || isCastle || isFortress || resources.empty() ||
        !spotImage)
        return;
    // The spot is centred on the far corner of the start cell: row 2, column 4 gives x = 5 and y =
    // 3 cell sizes, less half the picture.
    g.DrawImage(spotImage, (startCell.second + 1) * kCellSize - spotImage->GetCelWidth() / 2,
                (startCell.first + 1) * kCellSize - spotImage->GetCelHeight() / 2);
}

void Building::DrawDoors(Graphics& g) {
    if (!visible || !doorsImage || status == BUILDING_STATUS_PLACE)
        return;
    // Cels 0 and 1 are the closed and open doors, 2 and 3 the same for a ruin.
    const int cel = (doorsOpen ? 1 : 0) + (status == BUILDING_STATUS_BROKEN ? 2 : 0);
    g.DrawImageCel(doorsImage, positionX + imageOffset.x, positionY + imageOffset.y, cel);
}

void Building::DrawSpot(Graphics& g) {
    if (!unitAnimation)
        return;
    g.DrawImageAnim(unitAnimation, positionX + unitAnimationOffset.x - unitAnimation->GetCelWidth() / 2,
                    positionY + unitAnimationOffset.y - unitAnimation->GetCelHeight() / 2, animationTime);
}

void Building::DrawOverlayImages(Graphics& g) {
    // Draws the animation at time 0, which serves as the still picture when nothing is being made.
    auto firstFrame = [&] {
        if (animation)
            g.DrawImageAnim(animation, positionX + animationOffset.x - animation->GetCelWidth() / 2,
                            positionY + animationOffset.y - animation->GetCelHeight() / 2, 0);
    };
    // The happy worker comes before the status test and replaces the usual overlay.
    if (happyWorker) {
        DrawSpot(g);
        firstFrame();
        return;
    }
    if (status != BUILDING_STATUS_NORMAL)
        return;
    if (GetState() == BUILDING_STATE_GENERATE)
        LevelItem::DrawOverlayImages(g);
    else
        firstFrame();
}

void Building::DrawTopLayer(Graphics& g) {
    LevelItem::DrawTopLayer(g);
    if (!visible || (hidden && !accessible))
        return;
    DrawProgressBar(g, -1.0f);
    DrawWorkerFaces(g, positionX + selectionPoint.x, positionY + selectionPoint.y + facesOffset);
    floatingGains->Draw(g, float(positionX + selectionPoint.x), float(positionY + selectionPoint.y));
}

void Building::DrawWorkerFaces(Graphics& g, int faceX, int faceY) {
    if (!workerFace || !(isCastle || (isStoreHouse && status == BUILDING_STATUS_NORMAL)))
        return;
    const int width = workerFace->GetCelWidth();
    // Faces line up to the left and overlap by 10 pixels. With a width of 40 the first sits at
    // faceX + 5, the next at faceX - 25 and then faceX - 55.
    for (int i = 0; i < int(units.size()); ++i)
        g.DrawImage(workerFace, faceX + ((3 * width - 30) >> 1) - width - i * (width - 10), faceY);
}

void Building::DrawProgressBar(Graphics& g, float) {
    const int barX = positionX + barPoint.x;
    const int barY = positionY + barPoint.y;
    const int state = GetState();
    if (state == BUILDING_STATE_BUILD || state == BUILDING_STATE_REPAIR)
        buttonBar.fillValue = stateMachine->GetProgress();
    // The hover state goes into a local copy, so buttonMode still holds what UpdateButtons decided
    // once the pointer leaves. A disabled button does not react to hovering.
    int mode = buttonMode;
    if (mode != 2 && board && board->IsHoveredItem(this))
        mode = 1;
    buttonBar.buttonState = mode;
    if (!hidden || accessible)
        buttonBar.Draw(&g, barX, barY);
    // The round bar appears only while a pile is being made and shows the same state machine's
    // progress as the build bar.
    if (!resources.empty() && state == BUILDING_STATE_GENERATE) {
        actionBar.progress = stateMachine->GetProgress();
        actionBar.Draw(&g, positionX + genBarPoint.x, positionY + genBarPoint.y);
    }
}

void Building::DrawStationImage(Graphics*) {}

void Building::UpdateVisuals(int elapsedMs) {
    LevelItem::UpdateVisuals(elapsedMs);
    // The build effect follows the building on each pass, while the ruin effects keep the image
    // centre they were given in Init.
    buildProgress->x = float(positionX + effectPoint.x);
    buildProgress->y = float(positionY + effectPoint.y);
    buildProgress->Advance(float(elapsedMs));
    brokenFlash->Advance(float(elapsedMs));
    brokenSmoke->Advance(float(elapsedMs));
}

void Building::ShowHappyWorker() {
    const int state = GetState();
    // Needs an existing unit animation to replace, and a building in normal status with no work
    // going on.
    if (!unitAnimation || status != BUILDING_STATUS_NORMAL ||
        (state != BUILDING_STATE_IDLE && state != BUILDING_STATE_GENERATE))
        return;
    happyWorker = true;
    unitAnimation = GetImageByName("EP01_WORKER_HAPPY", true);
    TurnClockOn(*this);
}

void Building::SwitchAnimationClock(bool on) {
    // Asking for the state it already has changes nothing, so repeated calls do not restart the
    // animation.
    if (clockOn == on)
        return;
    clockOn = on;
    animationClock = 0;
}

void Building::ShowResourceGain(int resourceKind, int amount) {
    floatingGains->Add(resourceKind, amount);
}

} // namespace Pine
