/*
 * Runs the valley board, which shows what the player's progress has earned and, in scene mode,
 * plays the latest gains as a timed sequence. The constructor does the setup in a fixed order: the
 * record is loaded, the base items are indexed, sculpture stages and replacement lists are
 * applied, and the scene's signals are queued. After that UpdateF drives everything, and OnSignal
 * turns each signal name into one step, such as growing a sculpture or putting pending items on
 * the board. Those steps share the sculpture stages, the current sculpture, the standing items and
 * the pending lists. A click during the scene stops the signals and applies the pending items at
 * once.
 */
#include "game/map/NValleyField.h"

#include "framework/app/PineAppBase.h"
#include "framework/effects/NPyroEffect.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/GraphicsStateGuard.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/managers/BaseManager.h"
#include "game/managers/BuildingsManager.h"
#include "game/effects/EffectsLayer.h"
#include "game/board/GameEventId.h"
#include "game/board/NPlayer.h"
#include "game/workers/UnitsManager.h"
#include "game/scenery/WaterBG.h"
#include "game/level/KindCodes.h"
#include "game/level/LevelData.h"
#include "game/buildings/Building.h"
#include "game/items/Animation.h"
#include "game/items/LevelItem.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "game/map/ValleysDlg.h"

#include <algorithm>

namespace Pine {

namespace {

// Rows of the two point tables, read at stage - 1. Stage 0 has no row, so the lookups below refuse
// it.
constexpr int kStages = 11;
constexpr int kEffectPointX = 193;
// Offsets from the sculpture's own position: stage 3 reads entry 2, which is 63.
constexpr int kEffectPointsY[kStages] = {43, 49, 63, 86, 103, 124, 139, 156, 169, 195, 195};
constexpr int kWorkerPointX = 201;
constexpr int kWorkerPointsY[NValleyField::kSculptures][kStages] = {
    {29, 45, 66, 84, 104, 122, 143, 159, 174, 193, 226},
    {29, 45, 68, 86, 106, 124, 144, 161, 177, 195, 226},
    {28, 50, 71, 92, 111, 129, 151, 167, 184, 201, 226},
    {29, 50, 71, 90, 110, 128, 149, 165, 180, 201, 226},
};
// Where the expert ribbon stands beside the sculpture's new part.
constexpr int kRibbonShift[NValleyField::kSculptures] = {100, 0, 156, 0};
// Together 100 steps of 100 ms, so an effect starts as if it had already run for ten seconds.
constexpr int kPreRunSteps = 100;
constexpr float kPreRunStepMs = 100.0f;
constexpr int kSculptureEffectX = 200;
constexpr int kSculptureEffectY = 43 + 27;
constexpr int kRibbonLift = 30;

// Kinds of building that grow in place instead of being replaced.
const std::vector<std::string> kUpgradedInPlace = {SpecialKind::kHouse, SpecialKind::kUnderWater,
                                                   SpecialKind::kBoatStation, SpecialKind::kBalloonStation};

const char kInvalidValleyItem[] = "NValleyField::CreateValleyItem Invalid LevelItem in XML";
const char kWorkerBuild[] = "IMG_SH_PERS_WORKER_BUILD";
const char kPorterHappy[] = "IMG_SH_PERS_PORTER_HAPPY";
const char kHackStones[] = "SND_VALLEY_HACK_STONES";

// Both tests are needed: the special kind counts only on an item that is a building.
bool IsUpgradedInPlace(const LevelItem& item) {
    return item.IsKind(KindCode::kBuilding) && item.IsSpecialKindIn(kUpgradedInPlace);
}

void PlayValleySound(const std::string& name) {
    NPlayer::GetInstance()->PlaySound(name);
}

// A sculpture shows its stage as the cel of that number of its picture. The valley's sculptures
// are animation items, which draw their own animation rather than the item's frame: that stands
// still on the stage's cel.
void ShowStage(LevelItem& sculpture, int stage) {
    sculpture.SetFrame(stage);
    if (auto* animation = dynamic_cast<Animation*>(&sculpture))
        animation->HoldCel(stage);
}

} // namespace

// The order of the steps matters. Init needs the loaded record, IndexItems needs the items from
// Init, BuildContent looks up what IndexItems stored, and ScheduleScene reads what BuildContent
// left pending.
NValleyField::NValleyField(ValleysDlg* owner, bool sceneFlag, bool newSculptureFlag,
                           const std::string& controlId)
    : NControl(nullptr, owner), ownerDialog(owner), application(dynamic_cast<IGameApp*>(gApp)),
      scene(sceneFlag), newSculpture(newSculptureFlag) {
    name = controlId;

    // 1. A valley board, the one in use from now on.
    valley = true;
    gCurrentBoard = this;

    // 2. A level still held by the game screen ends here.
    if (application && application->IsInLevel())
        application->EndGame(true);

    // 3. The valley's record and pictures.
    EventsManager::GetInstance()->Clear();
    // Kept as a member because CreateValleyItem goes on taking templates from it after
    // construction.
    levelRecord = ptr::CountedPointer<LevelData>(new LevelData());
    levelRecord->LoadLevelFile(kLevelName);
    ribbons.clear();
    if (ResourceManager* resources = gApp ? gApp->GetResourceManager() : nullptr) {
        resources->LoadGroup(L"EP01");
        // The record itself names this second group, so it has to be loaded before the pictures
        // are.
        if (!levelRecord->GetResSection().empty())
            resources->LoadGroup(WidenString(levelRecord->GetResSection()));
    }

    // 4. The board on the record; the valley's items take no orders.
    Resize(0, kTopOffset, 1024, 768 - kTopOffset);
    Init(-1, levelRecord);
    for (const ItemPtr& item : items)
        item->SetInteractive(false);
    for (const ItemPtr& item : ambientItems)
        item->SetInteractive(false);

    // 5. The workers' rhythm.
    taskSignals.Init(kTasksGenerator, 0, 0);
    taskSignals.listener = this;
    taskSignals.AddSignal("bush", kTaskIntervalMs);
    taskSignals.Start();

    // 6 and 7.
    IndexItems();

    // 8. The sculptures glitter at full strength from the start.
    for (int i = 0; i < kSculptures; ++i) {
        // Each slot gets an effect even when its sculpture is not on the board. Such an effect is
        // never started, which is why UpdateF and Draw test its flags.
        sculptureEffects[size_t(i)].reset(new NPyroEffect());
        ItemPtr sculpture = FindSculpture(i);
        if (!sculpture)
            continue;
        NPyroEffect& effect = *sculptureEffects[size_t(i)];
        effect.Init("ValleySculptures", float(sculpture->positionX + kSculptureEffectX),
                    float(sculpture->positionY + kSculptureEffectY));
        if (!effect.loaded)
            effect.Load();
        effect.Start();
        for (int step = 0; step < kPreRunSteps; ++step)
            effect.Advance(kPreRunStepMs);
    }

    // 9. What the player has reached; the birds look at the items again.
    ProfileManager* profiles = application ? application->GetProfileManager() : nullptr;
    // Without a profile manager the valley is built as for a player who has won nothing.
    BuildContent(profiles ? profiles->CountWonLevels() : 0);
    if (const ptr::CountedPointer<BaseManager>& birds = managers.Get(MANAGER_BIRD))
        birds->Init(this);

    // 10. The tooltip.
    Tip().screenWidth = width;
    Tip().screenHeight = height;
    Tip().font = GetFontByName("FONT_INGAME_TASK_10");
    Tip().backgrounds[0] = GetImageByName("IMG_II_TIPS_BG", false);
    Tip().backgrounds[1] = GetImageByName("IMG_II_TIPS_RED_BG", false);
    Tip().minTop = 70;

    // 11. The scene.
    signals.ClearSignals();
    // Has to follow BuildContent: the current sculpture, its stage and the two maps of news decide
    // which signals are added.
    ScheduleScene();
    signals.Start();
    // Exists only in scene mode, so each use tests the pointer first.
    if (scene)
        statueBorn.reset(new NPyroEffect());
}

NValleyField::~NValleyField() {
    // Both generators let go of the board before its members are destroyed, so no late signal can
    // reach OnSignal.
    taskSignals.listener = nullptr;
    signals.listener = nullptr;
}

// The index counts from 0 and the item names from 1: index 0 finds "sculpture_1".
ptr::CountedPointer<LevelItem> NValleyField::FindSculpture(int index) const {
    return FindItemByName(FormatString("sculpture_%d", index + 1));
}

// Finds what stands in a base item's place now. A replacement has its own template name, so the
// standing map is asked first under the base name, and the search by name serves only bases that
// were never indexed.
ptr::CountedPointer<LevelItem> NValleyField::FindBaseItem(const std::string& baseName) const {
    auto found = standing.find(baseName);
    return found != standing.end() ? found->second : FindItemByName(baseName);
}

// The offset from the sculpture's position for a stage from 1 to kStages; other stages give (0,
// 0).
NValleyField::Point NValleyField::GetEffectPoint(int stage) {
    if (stage < 1 || stage > kStages)
        return {0, 0};
    return {kEffectPointX, kEffectPointsY[stage - 1]};
}

// Same rule as GetEffectPoint, with a row per sculpture: index 2 at stage 3 gives (201, 71).
NValleyField::Point NValleyField::GetWorkerPoint(int sculpture, int stage) {
    if (sculpture < 0 || sculpture >= kSculptures || stage < 1 || stage > kStages)
        return {0, 0};
    return {kWorkerPointX, kWorkerPointsY[sculpture][stage - 1]};
}

// Stores cell and item under the base template name, which is the key the achievement lists use.
// It must run before any replacement is placed, while the base items still stand in their cells.
void NValleyField::IndexItems() {
    placements.clear();
    standing.clear();
    ProfileManager* profiles = application ? application->GetProfileManager() : nullptr;
    for (const ItemPtr& entry : items) {
        LevelItem& item = *entry;
        if (!item.IsTypeIn({"bridge", "artefakt", "animation"}) && !item.IsSubtype("sculpture"))
            item.SetAttribute("text", "GAME_ROAD_BLOCKED");
        if (item.IsSubtype("legate")) {
            // Two lines, each opened by its colour string: the item's own text, then the score
            // label with the total score, or 0 without a profile manager.
            std::wstring tip = GetStringByName("HEAD_COLOR") + item.GetText() + L"\n" +
                               GetStringByName("LINES_COLOR") + GetStringByName("VALLEY_SCORE") +
                               WidenString(FormatString("%d", profiles ? profiles->GetTotalScore() : 0));
            item.SetTooltip(tip);
        }
        if (item.IsTypeIn({"building", "bridge", "artefakt"})) {
            // When several items share a template name, the last one in the list is the one
            // remembered.
            placements[item.templateName] = {item.cellColumn, item.cellRow};
            standing[item.templateName] = entry;
        }
        // Artefacts stand on the board from the start but stay hidden until an achievement list
        // names them; then the same item is made visible.
        if (item.IsType("artefakt"))
            item.SetVisible(false);
    }
}

// Derives each sculpture's stage from the best counts stored earlier, and compares them with the
// present counts to find the sculpture that is about to grow. That one becomes the current
// sculpture, where the worker stands.
void NValleyField::BuildSculptures() {
    ProfileManager* profiles = application ? application->GetProfileManager() : nullptr;
    std::array<int, LevelTable::kEpisodes> stored{};
    std::array<int, LevelTable::kEpisodes> current{};
    if (profiles) {
        stored = profiles->GetStoredBestCounts();
        current = profiles->CountBestByEpisode();
    }
    currentSculpture = -1;
    for (int i = 0; i < kSculptures; ++i) {
        const size_t at = size_t(i);
        // Built from the stored count, so a gain is not shown yet. With 3 stored and 4 now, the
        // sculpture stands at stage 4 and the "sculpture" signal takes it to 5. Only an episode
        // with both counts at 0 gives stage 0.
        stages[at] = stored[at] == 0 && current[at] == 0 ? 0 : std::clamp(stored[at] + 1, 0, kCompleteStage);
        // If several episodes changed, the last one wins.
        if (current[at] != stored[at])
            currentSculpture = i;
        if (ItemPtr sculpture = FindSculpture(i))
            ShowStage(*sculpture, stages[at]);
    }
    bool changed = currentSculpture >= 0;
    // Nothing changed, so the number of won levels picks the sculpture, ten levels to each: 10
    // wins give index 0, 11 give index 1, and high counts are held at the last one.
    if (!changed) {
        const int won = profiles ? profiles->CountWonLevels() : 0;
        currentSculpture = std::clamp((won - 1) / 10, 0, kSculptures - 1);
        // With no wins, (0 - 1) / 10 truncates to 0 and would pick the first sculpture, so the
        // choice is withdrawn here.
        if (won <= 0)
            currentSculpture = -1;
    }
    if (currentSculpture < 0)
        return;
    const int count = current[size_t(currentSculpture)];
    // An unchanged sculpture has a worker only while its count is neither 0 nor 10, that is,
    // started but not full.
    if (changed || (count != 0 && count != 10))
        SetWorkerAnimation(kWorkerBuild, kHackStones, stages[size_t(currentSculpture)]);
}

// Places the figure beside the current sculpture. Without a sculpture, or with a stage outside the
// table, the figure is cleared, so callers need not check first.
void NValleyField::SetWorkerAnimation(const char* imageId, const char* soundId, int stage) {
    ItemPtr sculpture = currentSculpture >= 0 ? FindSculpture(currentSculpture) : ItemPtr();
    if (!sculpture || stage < 1 || stage > kStages) {
        workerFigure.Reset();
        return;
    }
    workerFigure.Reset();
    workerFigure.SetImage(GetImageByName(imageId, false), 0);
    workerFigure.SetSound(soundId, std::string(soundId) == kHackStones ? 4 : -1, -1);
    const Point point = GetWorkerPoint(currentSculpture, stage);
    // The table point is relative, so the figure follows wherever the record puts the sculpture.
    workerFigure.SetPosition(float(sculpture->positionX + point.first),
                             float(sculpture->positionY + point.second));
    workerFigure.SetPlaying(true);
}

// Brings the board to what has been reached. Replacements counted as old go in at once, while
// those of the newest list are only created and paired, to wait for the "new" and "update"
// signals.
void NValleyField::BuildContent(int wonCount) {
    BuildSculptures();

    appliedReplacements.clear();
    newReplacements.clear();
    updatedReplacements.clear();
    ProfileManager* profiles = application ? application->GetProfileManager() : nullptr;
    // The scene plays the newest list reached as its news, so the lists before it are in place
    // already; without a scene everything reached is simply there. The count never passes the
    // last list.
    int count = std::clamp(wonCount, 0, ProfileManager::kAchievementLists - 1);
    // With 5 wins and a scene, lists 0 to 4 are applied and list 5 is news; without a scene, 0 to
    // 5 are applied. With 0 wins the count becomes -1, so nothing is applied and list 0 is news.
    if (scene)
        --count;
    // Gives an empty list for an index out of range or a missing profile manager, so the loops
    // need no checks of their own.
    auto lists = [&](int index) -> AchievementList {
        return profiles && index >= 0 && index < ProfileManager::kAchievementLists
                   ? profiles->GetAchievements(index)
                   : AchievementList();
    };
    // Runs from oldest to newest, so a later list overwrites an earlier one and each base is
    // replaced once, by its latest template.
    for (int index = 0; index <= count; ++index)
        for (const auto& [base, replacement] : lists(index))
            appliedReplacements[base] = replacement;
    if (scene)
        for (const auto& [base, replacement] : lists(count + 1)) {
            // A base already replaced by an earlier list counts as updated; one with no
            // replacement so far, or an empty one, counts as new.
            auto found = appliedReplacements.find(base);
            (found == appliedReplacements.end() || found->second.empty() ? newReplacements
                                                                         : updatedReplacements)[base] =
                replacement;
        }

    for (const auto& [base, replacement] : appliedReplacements) {
        ItemPtr replaced;
        // The replaced item is set only when the old one has to leave the board. It stays empty
        // for a building that grew in place and for an artefact that was merely revealed.
        ItemPtr item = PrepareReplacement(base, replacement, replaced);
        if (replaced)
            QueueItemRemove(replaced.get());
        // Only a building comes in as a new item. For a bridge the old item is queued for removal
        // and the created one is not added.
        if (item && replaced && item.get() != replaced.get() && item->IsType("building")) {
            TakeOver(item, replaced);
            QueueItemAdd(item);
            standing[base] = item;
        }
    }
    // Flushed here, removals first, so the news below is paired with a settled board.
    ProcessRemoveQueue();
    ProcessAddQueue();

    // The news waits, each new item beside the one it replaces (none for a new place).
    auto pend = [&](const ReplacementMap& map, std::vector<ItemPtr>& pending,
                    std::vector<ItemPtr>& replaced) {
        for (const auto& [base, replacement] : map) {
            ItemPtr item = CreateValleyItem(replacement, base);
            if (!item)
                continue;
            // Both vectors grow together, since ApplyPending pairs them by index. An item that
            // could not be created is skipped in both, and a base that is not found leaves an
            // empty pointer in its slot.
            pending.push_back(item);
            replaced.push_back(FindBaseItem(base));
        }
    };
    pend(newReplacements, newItems, newReplacedItems);
    pend(updatedReplacements, updatedItems, updatedReplacedItems);
}

// Applies one replacement by the type of the item standing there. It returns the standing building
// if that grew in place, otherwise the newly created item, and sets the replaced item when the
// caller must remove it.
NValleyField::ItemPtr NValleyField::PrepareReplacement(const std::string& baseName,
                                                       const std::string& templateName, ItemPtr& replaced) {
    ItemPtr item = CreateValleyItem(templateName, baseName);
    ItemPtr base = FindBaseItem(baseName);
    // With no base on the board the replaced item stays empty, and BuildContent then neither
    // removes nor adds anything.
    if (!item || !base)
        return item;
    if (base->IsType("building")) {
        if (IsUpgradedInPlace(*base)) {
            // The template only tells the building what to become; the new item made above is
            // dropped on return.
            UpgradeInPlace(base, templateName);
            return base;
        }
        replaced = base;
    } else if (base->IsType("bridge")) {
        base->FinishAction();
        replaced = base;
    } else if (base->IsType("artefakt")) {
        base->SetVisible(true);
    }
    return item;
}

// Does nothing for an item that is not a Building, or for an empty pointer, as the cast then
// yields null.
void NValleyField::UpgradeInPlace(const ItemPtr& building, const std::string& templateName) {
    auto* grown = dynamic_cast<Building*>(building.get());
    if (!grown)
        return;
    // The achievement names the level the building reaches, whatever its own chain says next.
    grown->nextLevel = templateName;
    grown->ApplyNextLevel();
}

// Carries the old building's level over to its successor. The old item may be empty, as for a new
// place in ApplyPending; the cast then gives null and the newcomer keeps its own level.
void NValleyField::TakeOver(const ItemPtr& building, const ItemPtr& replaced) {
    auto* newcomer = dynamic_cast<Building*>(building.get());
    const auto* old = dynamic_cast<const Building*>(replaced.get());
    if (newcomer && old && newcomer != old)
        newcomer->level = old->level;
}

// Creates an item from a template and puts it in the cell where the base stood when the valley was
// indexed. The result can be empty, and callers test for that.
NValleyField::ItemPtr NValleyField::CreateValleyItem(const std::string& templateName,
                                                     const std::string& baseName) {
    ItemPtr item;
    if (levelRecord->GetTemplate(templateName))
        item = levelRecord->CreateItemByTemplateName(this, false, templateName);
    if (!item) {
        // A name in the achievement lists without a usable template in the valley's record ends
        // here.
        ShowFatalErrorAndStop(kInvalidValleyItem);
        return item;
    }
    item->SetBoard(this);
    auto placed = placements.find(baseName);
    // A base that was never indexed has no cell on record, so the item keeps the one it was
    // created with.
    if (placed != placements.end())
        item->SetCell(placed->second.first, placed->second.second);
    // The constructor's pass covers only the items present at that time; items made later get the
    // same setting here.
    item->SetInteractive(false);
    return item;
}

// Puts the waiting items on the board and raises a ribbon for each. The item announced is the old
// one if it grew in place, is a bridge or is an artefact; otherwise it is the new one, which takes
// the old one's place.
void NValleyField::ApplyPending(std::vector<ItemPtr>& pending, std::vector<ItemPtr>& replaced, bool isNew) {
    for (size_t i = 0; i < pending.size(); ++i) {
        ItemPtr item = pending[i];
        ItemPtr old = i < replaced.size() ? replaced[i] : ItemPtr();
        ItemPtr shown = item;
        if (old && IsUpgradedInPlace(*old)) {
            // The standing building grows into the new template.
            UpgradeInPlace(old, item->templateName);
            shown = old;
        } else if (old && old->IsType("bridge")) {
            old->FinishAction();
            QueueItemRemove(old.get());
            shown = old;
        } else if (old && old->IsType("artefakt")) {
            old->SetVisible(true);
            shown = old;
        } else {
            if (old)
                QueueItemRemove(old.get());
            // Before the item is queued, so it joins the board with the level it inherits.
            TakeOver(item, old);
            QueueItemAdd(item);
            // Points the base name at the newcomer, so a later FindBaseItem does not return the
            // item now queued for removal.
            for (auto& [base, current] : standing)
                if (old && current.get() == old.get())
                    current = item;
        }
        shown->ReadEffectPoint();
        shown->OnBuildComplete();

        const bool building = shown->IsType("building");
        // Leaves out only the ribbon; the item has already been placed and completed above.
        if (building && shown->GetAttribute("valley_skip_ribbon") == "true")
            continue;
        const std::wstring text = shown->GetText();
        // An updated building shows its text alone. Everything else gets the "new" wording in
        // front, including an updated bridge or artefact.
        const std::wstring ribbonText =
            building && !isNew ? text : GetStringByName("VALLEY_NEW_RIBBON") + L" " + text;
        const bool underwater = shown->IsSpecialKind(SpecialKind::kUnderWater);
        // Screen y grows downwards: at y 200 the ribbon is anchored at 170, but at 230 for an
        // underwater building.
        ShowRibbon(shown->GetImageCenterX(),
                   shown->positionY + (building && underwater ? kRibbonLift : -kRibbonLift), ribbonText);
    }
    // Emptied so that a second call does nothing. SkipScene relies on this when the "new" or
    // "update" signal has already run.
    pending.clear();
    replaced.clear();
}

void NValleyField::ApplyNewItems() {
    ApplyPending(newItems, newReplacedItems, true);
    newReplacements.clear();
}

void NValleyField::ApplyUpdatedItems() {
    ApplyPending(updatedItems, updatedReplacedItems, false);
    updatedReplacements.clear();
}

// Adds a ribbon without disturbing those already showing; UpdateF erases each one when it is no
// longer active.
void NValleyField::ShowRibbon(int pointX, int pointY, const std::wstring& text) {
    std::unique_ptr<RibbonTip> ribbon(new RibbonTip());
    ribbon->font = GetFontByName("FONT_MENU_BROWN_14");
    ribbon->minTop = -34;
    ribbon->boundsWidth = width;
    ribbon->boundsHeight = height;
    ribbon->Show(RibbonTip::MODE_DELAYED, pointX, pointY, text);
    ribbons.push_back(std::move(ribbon));
}

// Chooses the scene's steps and hands them to the signal generator in list order. Without a scene
// only "show_dlg" remains, so the tutorial can still open.
void NValleyField::ScheduleScene() {
    sceneSchedule.clear();
    if (scene) {
        // Decides both whether "hide_btn" hides the next button and whether "complete" brings it
        // back, so the two steps come as a pair.
        const bool anything =
            currentSculpture >= 0 || !newReplacements.empty() || !updatedReplacements.empty();
        if (anything)
            sceneSchedule.emplace_back("hide_btn", 1);
        sceneSchedule.emplace_back("show_dlg", 1);
        int delay = 300;
        if (newSculpture && currentSculpture >= 0) {
            sceneSchedule.emplace_back("pre_sculpture", 1500);
            sceneSchedule.emplace_back("sculpture", 200);
            // Tested before the growth: a sculpture at stage 10 reaches 11 with the "sculpture"
            // signal and so earns the final sound.
            const bool final = stages[size_t(currentSculpture)] == 10;
            if (final)
                sceneSchedule.emplace_back("sculpture_final", 100);
            // The wait before the first item step: 2500 after a finished sculpture, 500 after an
            // ordinary growth, 300 without one. If "new" uses it up, "update" gets 500.
            delay = final ? 2500 : 500;
        }
        if (!newReplacements.empty()) {
            sceneSchedule.emplace_back("new", delay);
            delay = 500;
        }
        if (!updatedReplacements.empty())
            sceneSchedule.emplace_back("update", delay);
        if (anything) {
            sceneSchedule.emplace_back("complete", 100);
            if (currentSculpture >= 0)
                sceneSchedule.emplace_back("back_to_work", 3000);
        }
    } else {
        sceneSchedule.emplace_back("show_dlg", 1);
    }
    for (const auto& [signal, delay] : sceneSchedule)
        signals.AddSignal(signal, delay);
}

void NValleyField::ShowNextButton(bool show) {
    if (ownerDialog)
        ownerDialog->ShowNext(show);
}

// Serves two generators. Task signals are handled first and return early, so their names never
// reach the scene's steps below.
void NValleyField::OnSignal(std::string generatorName, std::string signalName) {
    if (generatorName == kTasksGenerator) {
        // One worker is sent per tick, in the order the items were queued. The entry is removed
        // even when there is no units manager.
        if (!taskQueue.empty()) {
            ItemPtr item = taskQueue.front();
            taskQueue.pop_front();
            if (ptr::CountedPointer<UnitsManager> units = GetUnitsManager())
                units->SendWorkerToItem(item);
        }
        // Added again each time it fires, which is what keeps the rhythm going.
        taskSignals.AddSignal("bush", kTaskIntervalMs);
        return;
    }
    ItemPtr sculpture = currentSculpture >= 0 ? FindSculpture(currentSculpture) : ItemPtr();
    // Read afresh on each signal, because the "sculpture" step changes the stage that
    // "back_to_work" uses later.
    const int stage = currentSculpture >= 0 ? stages[size_t(currentSculpture)] : 0;
    if (signalName == "pre_sculpture") {
        if (!sculpture || stage < 1 || stage > 10)
            return;
        // Still the stage before the growth, since "pre_sculpture" is scheduled ahead of
        // "sculpture".
        const Point point = GetEffectPoint(stage);
        if (statueBorn) {
            statueBorn->Init("StatueBorn", float(sculpture->positionX + point.first),
                             float(sculpture->positionY + point.second));
            if (!statueBorn->loaded)
                statueBorn->Load();
            statueBorn->Start();
        }
        ProfileManager* profiles = application ? application->GetProfileManager() : nullptr;
        if (!profiles || profiles->IsNormalMode())
            ShowRibbon(sculpture->positionX + point.first + kRibbonShift[size_t(currentSculpture)],
                       sculpture->positionY - 6, GetStringByName("VALLEY_EXPERT_RIBBON"));
    } else if (signalName == "sculpture") {
        // A complete sculpture stays as it is, so the stage never passes kCompleteStage.
        if (currentSculpture < 0 || stage >= kCompleteStage)
            return;
        const int grown = stage + 1;
        stages[size_t(currentSculpture)] = grown;
        if (sculpture)
            ShowStage(*sculpture, grown);
        PlayValleySound("SND_VALLEY_S_PART");
        // Growing from 4 to 5 puts the happy porter at the point for stage 5. Growing from 10 to
        // 11 removes the figure, as no work is left.
        if (grown >= 1 && grown <= 10) {
            SetWorkerAnimation(kPorterHappy, "SND_HAPPY", grown);
            PlayValleySound("SND_HAPPY");
        } else {
            workerFigure.Reset();
        }
    } else if (signalName == "sculpture_final") {
        PlayValleySound("SND_VALLEY_S_FINAL");
    } else if (signalName == "new") {
        PlayValleySound("SND_VALLEY_ITEM_NEW");
        ApplyNewItems();
    } else if (signalName == "update") {
        PlayValleySound("SND_VALLEY_ITEM_NEW");
        ApplyUpdatedItems();
    } else if (signalName == "complete") {
        ShowNextButton(true);
    } else if (signalName == "back_to_work") {
        // A sculpture that has just reached stage 11 gets no worker back.
        if (stage >= 1 && stage <= 10)
            SetWorkerAnimation(kWorkerBuild, kHackStones, stage);
    } else if (signalName == "hide_btn") {
        ShowNextButton(false);
    } else if (signalName == "show_dlg") {
        ProfileManager* profiles = application ? application->GetProfileManager() : nullptr;
        // The profile manager comes from the application, so passing this test also means the
        // application pointer used below is not null.
        if (!profiles || profiles->GetLevelTable().valleyTutorialShown)
            return;
        if (ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer())
            dialogs->OpenValleyTutorial();
        // Saved with the profile at once, so the tutorial is not opened again on the next visit.
        profiles->GetLevelTable().valleyTutorialShown = 1;
        profiles->SaveProfile();
    }
}

// Only queues the item that produced something; the worker is sent later by the task signal.
// FindItem turns the raw sender into a counted pointer, so the queue shares ownership of the item.
void NValleyField::OnEvent(Event& event) {
    if (event.id != ToInt(GameEventId::res_generator_produced) &&
        event.id != ToInt(GameEventId::resource_item_appeared))
        return;
    if (ItemPtr item = FindItem(static_cast<const LevelItem*>(event.sender)))
        taskQueue.push_back(item);
}

void NValleyField::Update() {
    // The frame step does the work.
    Widget::Update();
}

// Turns frame fractions into whole milliseconds, ten to a unit, and carries the rest over. A
// fraction of 1.67 gives 16.7, so 16 are used and 0.7 is kept; the next such frame makes 17.4 and
// uses 17.
void NValleyField::UpdateF(float frameFraction) {
    Widget::UpdateF(frameFraction);
    float total = frameFraction * 10.0f + remainder;
    const int elapsed = int(total);
    remainder = total - float(elapsed);
    ptr::CountedPointer<DialogManager> dialogs =
        application ? application->GetDialogManagerPointer() : nullptr;
    // While the valley is hidden or the tutorial flag is set, everything below stands still. The
    // whole milliseconds of such a frame are dropped, so the scene resumes where it stopped
    // instead of jumping ahead.
    if (!visible || (dialogs && dialogs->valleyTutorialFlag) || elapsed <= 0)
        return;

    EventsManager::GetInstance()->DispatchEvents();
    // The index advances only past a ribbon that stays; after an erase the next one has moved into
    // the same place.
    for (size_t i = 0; i < ribbons.size();) {
        ribbons[i]->Update(elapsed);
        if (ribbons[i]->IsActive())
            ++i;
        else
            ribbons.erase(ribbons.begin() + std::ptrdiff_t(i));
    }
    workerFigure.Update(elapsed);
    effectsLayer->UpdateLayer(elapsed);
    signals.Update(elapsed);
    taskSignals.Update(elapsed);
    if (statueBorn && statueBorn->loaded && statueBorn->running)
        statueBorn->Advance(float(elapsed));
    waterBackground->Update(elapsed);
    for (const auto& effect : sculptureEffects)
        if (effect && effect->loaded)
            effect->Advance(float(elapsed));
    // Walks a copy, so an update that changes the list cannot upset the loop, and the copied
    // pointers keep each item alive until its turn is over.
    for (ItemPtr item : ItemList(items)) {
        item->UpdateVisuals(elapsed);
        item->Update(elapsed);
    }
    for (ItemPtr item : ItemList(ambientItems))
        item->Update(elapsed);
    // Holds the step only while the managers run and is set back to 0 after them.
    frameTime = elapsed;
    ++frameCounter;
    // Only these four managers are advanced in the valley, after the items have taken their own
    // step.
    for (enManager slot : {MANAGER_BUILDINGS, MANAGER_UNITS, MANAGER_FISH, MANAGER_BIRD})
        if (const ptr::CountedPointer<BaseManager>& manager = managers.Get(slot))
            manager->Update(elapsed);
    frameTime = 0;
    // Comes after the items and managers, so whatever was queued during this frame changes the
    // lists only once the loops are done.
    ProcessRemoveQueue();
    ProcessAddQueue();
    Tip().Update(elapsed);
    MarkDirty();
}

void NValleyField::Draw(Graphics* g) {
    if (!visible)
        return;
    g->PushState();
    GraphicsStateGuard guard(g);
    waterBackground->Draw(g);
    // Item positions are measured from the top of the screen and the widget starts kTopOffset
    // lower, so everything from here on is shifted up. The water is drawn before that, in the
    // widget's own coordinates.
    g->Translate(0, -kTopOffset);
    itemsContainer.DrawPass(g, true);
    // Station images belong between the two item passes: over the first and under the second.
    if (const ptr::CountedPointer<BaseManager>& buildings = managers.Get(MANAGER_BUILDINGS))
        buildings.staticCast<BuildingsManager>()->DrawStationImages(g);
    itemsContainer.DrawPass(g, false);
    workerFigure.Draw(g);
    effectsLayer->GetWidget().Draw(g);
    for (const auto& effect : sculptureEffects)
        if (effect && effect->loaded && effect->running)
            effect->Draw(g);
    if (statueBorn && statueBorn->loaded && statueBorn->running)
        statueBorn->Draw(g);
    if (const ptr::CountedPointer<BaseManager>& birds = managers.Get(MANAGER_BIRD))
        birds->Draw(g);
    for (const auto& ribbon : ribbons)
        ribbon->Draw(g);
    Tip().Draw(g);
    g->Translate(0, kTopOffset);
}

// Builds the tooltip text with its colour code in front, and sets the style to 1 for red or 0 for
// green. An empty result means the item is of a type that has no tip, since every other path adds
// the colour code.
std::wstring NValleyField::GetItemTip(const ItemPtr& item, int& style) {
    style = 0;
    const bool sculpture = item->IsSubtype("sculpture");
    if (!sculpture && !item->IsTypeIn({"building", "bridge", "artefakt", "animation"}))
        return std::wstring();
    std::wstring text = item->GetTooltip(false).text;
    bool red = false;
    if (sculpture) {
        int stage = 0;
        // The item does not know its stage, so its index is found by comparing it with each
        // sculpture in turn.
        for (int i = 0; i < kSculptures; ++i)
            if (FindSculpture(i).get() == item.get())
                stage = stages[size_t(i)];
        text = item->GetText();
        if (stage >= 1 && stage <= 10)
            text += L"\n" + GetStringByName("GAME_SCULPTURE_INPROGRESS");
        // Red marks what the player has not got yet: a sculpture at stage 0, a building still to
        // be placed or a bridge that is not done.
        red = stage == 0;
    } else if (item->IsType("building")) {
        // A building still waiting to be built.
        const auto* building = dynamic_cast<const Building*>(item.get());
        red = building && building->status == BUILDING_STATUS_PLACE;
    } else if (item->IsType("bridge")) {
        red = !item->IsDone();
    }
    style = red ? 1 : 0;
    return WidenString(red ? "^ff0000^" : "^157800^") + text;
}

void NValleyField::MouseMove(int mouseX, int mouseY) {
    Widget::MouseMove(mouseX, mouseY);
    const int pointX = mouseX;
    // The counterpart of the shift in Draw: takes the mouse from widget to item coordinates.
    const int pointY = mouseY + kTopOffset;
    // Goes from the end of the list, so of two overlapping items the later one is hit.
    for (auto entry = items.rbegin(); entry != items.rend(); ++entry) {
        const ItemPtr& item = *entry;
        if (!item->IsVisible() || !item->HitTest(pointX, pointY))
            continue;
        int style = 0;
        std::wstring text = GetItemTip(item, style);
        // The first item hit decides. If it has no tip the search ends and the tooltip is hidden,
        // even if another item lies behind it.
        if (text.empty())
            break;
        // Shown again only when the item or its text changes, so moving within one item does not
        // restart the tooltip.
        if (text != tipText || tipItem.get() != item.get()) {
            tipText = text;
            tipItem = item;
            Tip().Show(Rect(item->hitCenterX - item->hitHalfWidth, item->hitCenterY - item->hitHalfHeight,
                            item->hitHalfWidth * 2, item->hitHalfHeight * 2),
                       style, text);
        }
        return;
    }
    // Forgotten along with the tooltip, so coming back to the same item counts as a change and
    // shows it again.
    tipText.clear();
    tipItem.reset();
    Tip().Hide();
}

void NValleyField::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseDown(mouseX, mouseY, button, clickCount);
    if (button == 0 && clickCount == 1 && scene)
        SkipScene();
}

// Ends the scene early. The signals are stopped first so that no scheduled step follows, then the
// waiting items go in. Another click runs this again, but with the lists empty it only shows the
// button once more.
void NValleyField::SkipScene() {
    signals.ClearSignals();
    signals.Stop();
    ApplyNewItems();
    ApplyUpdatedItems();
    ShowNextButton(true);
}

// Goes through FindBaseItem, so a replacement standing in for "balloonst_1" is the one checked. A
// missing station counts as not built.
bool NValleyField::IsBalloonStationBuilt() {
    const auto* station = dynamic_cast<const Building*>(FindBaseItem("balloonst_1").get());
    return station && station->status == BUILDING_STATUS_NORMAL;
}

} // namespace Pine
