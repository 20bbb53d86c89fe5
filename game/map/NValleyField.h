#pragma once

#include "framework/controls/NControl.h"
#include "framework/events/NSignalsGenerator.h"
#include "framework/util/CountedPointer.h"
#include "game/board/LevelBoard.h"
#include "game/hud/RibbonTip.h"
#include "game/hud/Tooltip.h"
#include "game/anim/AnimObject.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class LevelData;

namespace Pine {

class IGameApp;
class NPyroEffect;
class ValleysDlg;

// The valleys screen's landscape: a level board on the fixed level "level_valley" that shows the
// player's progress. Buildings, bridges and artefacts appear or grow with the levels won in a
// row, and four sculptures, one per episode, gain a part for each level won before the evening.
// On a visit after a won level it replays the news as a short scene on timed signals; a click
// skips the scene. Its workers fetch whatever the valley's buildings produce, one start at most
// every 700 ms. While the valley tutorial is open everything stands still.
class NValleyField : public LevelBoard, public NControl {
  public:
    using ReplacementMap = std::map<std::string, std::string>;
    using Point = std::pair<int, int>;
    // One scheduled signal of the scene and its delay after the previous one.
    using ScheduledSignal = std::pair<std::string, int>;

    static constexpr int kSculptures = 4;
    static constexpr int kCompleteStage = 11;
    static constexpr int kTaskIntervalMs = 700;
    // The field lies under the screen's top frame; item positions are screen positions.
    static constexpr int kTopOffset = 54;
    static constexpr const char* kLevelName = "level_valley";
    static constexpr const char* kTasksGenerator = "unit_tasks_list";

    NValleyField(ValleysDlg* owner, bool scene, bool newSculpture, const std::string& controlId);
    ~NValleyField() override;
    NValleyField(const NValleyField&) = delete;
    NValleyField& operator=(const NValleyField&) = delete;

    void Update() override;
    void UpdateF(float frameFraction) override;
    void Draw(Graphics* g) override;
    void MouseMove(int mouseX, int mouseY) override;
    void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
    bool IsBalloonStationBuilt() override;
    void OnEvent(Event& event) override;
    void OnSignal(std::string generatorName, std::string signalName) override;

    // A new item of the template, on the cell recorded for the base item's name. An unknown
    // template is fatal.
    ItemPtr CreateValleyItem(const std::string& templateName, const std::string& baseName);
    void ApplyNewItems();
    void ApplyUpdatedItems();

    // The offsets from a sculpture's position used at a stage (1 to 11); (0, 0) outside.
    static Point GetEffectPoint(int stage);
    static Point GetWorkerPoint(int sculpture, int stage);

    // The item that stands for a base name of the valley level now: the level's own, or what
    // replaced it.
    ItemPtr FindBaseItem(const std::string& baseName) const;
    int GetStage(int sculpture) const { return stages[size_t(sculpture)]; }
    int GetCurrentSculpture() const { return currentSculpture; }
    const std::vector<ScheduledSignal>& GetSceneSchedule() const { return sceneSchedule; }
    const ReplacementMap& GetAppliedReplacements() const { return appliedReplacements; }
    const ReplacementMap& GetNewReplacements() const { return newReplacements; }
    const ReplacementMap& GetUpdatedReplacements() const { return updatedReplacements; }
    const std::deque<ItemPtr>& GetTaskQueue() const { return taskQueue; }
    const std::map<std::string, Point>& GetPlacements() const { return placements; }
    const AnimObject& GetWorkerFigure() const { return workerFigure; }
    const std::vector<std::unique_ptr<RibbonTip>>& GetRibbons() const { return ribbons; }
    const Tooltip& GetTooltip() const { return static_cast<const Tooltip&>(*tooltip); }
    bool IsScene() const { return scene; }

  private:
    // The board's tooltip, which the valley lays out and anchors itself.
    Tooltip& Tip() { return static_cast<Tooltip&>(*tooltip); }
    void IndexItems();
    void BuildContent(int wonCount);
    void BuildSculptures();
    // Queues the removals and additions of one replacement, or upgrades in place; the new item
    // (or the upgraded one) is returned, with the item it replaces in replaced.
    ItemPtr PrepareReplacement(const std::string& baseName, const std::string& templateName,
                               ItemPtr& replaced);
    // The building grows into the template as a building finishing its upgrade does.
    void UpgradeInPlace(const ItemPtr& building, const std::string& templateName);
    // A new building standing in for an old one keeps the old one's upgrade level.
    static void TakeOver(const ItemPtr& building, const ItemPtr& replaced);
    void ApplyPending(std::vector<ItemPtr>& pending, std::vector<ItemPtr>& replaced, bool isNew);
    void ScheduleScene();
    void SkipScene();
    void SetWorkerAnimation(const char* imageId, const char* soundId, int stage);
    void ShowRibbon(int pointX, int pointY, const std::wstring& text);
    void ShowNextButton(bool show);
    ItemPtr FindSculpture(int index) const;
    std::wstring GetItemTip(const ItemPtr& item, int& style);

    ValleysDlg* ownerDialog = nullptr;
    IGameApp* application = nullptr;
    ptr::CountedPointer<LevelData> levelRecord;
    std::map<std::string, Point> placements; // name -> (column, row)
    std::map<std::string, ItemPtr> standing;
    ReplacementMap appliedReplacements;
    ReplacementMap newReplacements;
    ReplacementMap updatedReplacements;
    std::vector<ItemPtr> newItems;
    std::vector<ItemPtr> newReplacedItems;
    std::vector<ItemPtr> updatedItems;
    std::vector<ItemPtr> updatedReplacedItems;
    std::deque<ItemPtr> taskQueue;
    std::array<int, kSculptures> stages = {};
    AnimObject workerFigure;
    std::vector<std::unique_ptr<RibbonTip>> ribbons;
    ItemPtr tipItem;
    std::wstring tipText;
    bool scene = false;
    bool newSculpture = false;
    int currentSculpture = -1;
    std::unique_ptr<NPyroEffect> statueBorn;
    std::array<std::unique_ptr<NPyroEffect>, kSculptures> sculptureEffects;
    NSignalsGenerator taskSignals;
    std::vector<ScheduledSignal> sceneSchedule;
    float remainder = 0.0f;
};

} // namespace Pine
