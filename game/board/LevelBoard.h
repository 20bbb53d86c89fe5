#pragma once

#include "framework/effects/IWaveBoard.h"
#include "framework/effects/NPyroEffect.h"
#include "framework/effects/SignEffect.h"
#include "framework/effects/WaveChecker.h"
#include "framework/events/EventListener.h"
#include "framework/events/NSignalsGenerator.h"
#include "framework/util/Color.h"
#include "framework/util/CountedPointer.h"
#include "framework/widgets/Widget.h"
#include "game/board/IBoardEffects.h"
#include "game/board/IBoardScenery.h"
#include "game/board/IBoardTips.h"
#include "game/board/ItemsContainer.h"
#include "game/managers/ManagerSet.h"
#include "game/board/OverImagesContainer.h"
#include "game/road/Road.h"
#include "game/level/LevelCell.h"
#include "game/level/ResourceAmounts.h"
#include "game/items/ActiveItemsArray.h"
#include "platform/pathfinding/PathGraph.h"
#include "platform/pathfinding/PathSolver.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/TweenerListener.h"
#include "platform/tween/TweenerParam.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class LevelData;
class ItemTemplate;

namespace Pine {

class AnimalsManager;
class BirdManager;
class BonusManager;
class BrokeManager;
class Building;
class BuildingsManager;
class FishManager;
class Graphics;
class HelpManager;
class InteractionManager;
class IWaveItem;
class LevelItem;
class LevelManager;
class PineFont;
class PineImage;
class ResourcesManager;
class TutorialsManager;
class UnitsManager;

// The widget on which one level is played. It owns the level's grid of cells, the fog grid, the
// items, the road, the managers and its own effects; it answers the path solver and the
// reachability flood and drives update and draw. The game screen makes one and reuses it for
// every level: Init starts a level, ClearLevel ends it. Its implementation is split by topic over
// the LevelBoard*.cpp files.
class LevelBoard : public Widget,
                   public platform::PathGraph,
                   public EventListener,
                   public tween::TweenerListener,
                   public IWaveBoard,
                   public ISignalsGeneratorListener {
  public:
    using ItemPtr = ptr::CountedPointer<LevelItem>;
    using ItemList = std::vector<ItemPtr>;
    using CellPtr = ptr::CountedPointer<LevelCell>;
    // (row, column) pairs.
    using Path = std::vector<std::pair<int, int>>;

    static constexpr int kCellSize = 16;
    static constexpr int kDefaultColumns = 64;
    static constexpr int kDefaultRows = 44;
    static constexpr int kFogColumns = 64;
    static constexpr int kFogRows = 44;
    static constexpr int kNoCell = -10000;
    static constexpr int kFireworks = 10;
    // The board lies under the in-level panel.
    static constexpr int kPanelHeight = 54;
    static constexpr int kMaxStepMs = 200;
    static constexpr int kRepaintMs = 15;

    LevelBoard();
    ~LevelBoard() override;
    LevelBoard(const LevelBoard&) = delete;
    LevelBoard& operator=(const LevelBoard&) = delete;

    // Widget (update and draw, input).
    void Update() override;
    void UpdateF(float fraction) override;
    void Draw(Graphics* g) override;
    // The board's keys are its cheat keys (LevelBoardCheats.cpp).
    void KeyChar(wchar_t character) override;
    void KeyDown(int key) override;
    void MouseMove(int mouseX, int mouseY) override;
    void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
    void MouseUp(int mouseX, int mouseY, int button, int clickCount) override;

    // The board's own virtual queries.
    virtual ItemPtr GetItemAtCell(int row, int column);
    virtual bool IsCellKind(int row, int column, int kind);
    virtual bool IsBalloonStationBuilt();

    void OnEvent(Event& event) override;
    void onComplete(tween::TweenerParam& param) override;
    void OnSignal(std::string generatorName, std::string signalName) override;

    // IWaveBoard.
    void GetStartCell(int& row, int& column) override;
    bool IsPassable(int row, int column) override;
    bool IsBlocked(int row, int column) override;
    bool IsLinkCell(int row, int column) override;
    void GetLinkedCell(int& linkedRow, int& linkedColumn, int row, int column) override;
    IWaveItem* GetWaveItem(int row, int column) override;

    // Level start and end. A null record throws ptr::NullPointerException.
    void Init(int levelNumber, const ptr::CountedPointer<LevelData>& levelData);
    void ClearLevel();
    void LoadOverImages(const ptr::CountedPointer<LevelData>& levelData);
    // Notes the cells the tiles picture shows at the level's start, and makes the picture when it
    // is shown then; otherwise the debug view makes it when it is first switched on.
    void BuildTilesImage();
    void MakeTilesImage();
    void OnTweenFinished(tween::TweenerParam& param);
    // The kinds of weather of a level, by its episode and number.
    static std::vector<enWeather> GetWeatherKinds(const std::string& episode, int level);

    ptr::CountedPointer<LevelManager> GetLevelManager() const;
    ptr::CountedPointer<AnimalsManager> GetAnimalsManager() const;
    ptr::CountedPointer<UnitsManager> GetUnitsManager() const;
    // Null while there is none (no level started, or a valley board for the animals).
    const ptr::CountedPointer<BaseManager>& GetManager(enManager slot) const { return managers.Get(slot); }

    // The grid steps of a level start: the level's column and row counts, its cells, their kinds
    // from the passability rows and the fog grid. A null record throws ptr::NullPointerException.
    void InitGrid(const ptr::CountedPointer<LevelData>& level);
    // The grid's part of ending a level: every cell reset, the fog grid emptied, the path target
    // and the hovered item released.
    void ClearGrid();

    // Grid (LevelBoardGrid.cpp).
    // Resets and drops the old cells and makes new free ones; the path solver starts afresh.
    void CreateCells(int count);
    // Fatal errors for row counts and row lengths that do not match the level's counts.
    void LoadPassabilities(const LevelData& level);
    void LoadFog(const LevelData& level);
    // row x columns + column; an index outside the cells is logged and clamped to the nearest.
    int CellToIndex(int row, int column) const;
    // Null when the cell lies outside the grid.
    CellPtr GetCell(int column, int row) const;
    CellPtr CellAt(int row, int column) const;
    // The cell (a missing one throws ptr::NullPointerException) holds this very item; false when
    // either is null.
    bool IsCellOfItem(int row, int column, const ItemPtr& item);
    // Links the item to each of its cells and sets their kinds; posts that the board's items
    // changed and reruns the wave.
    void OccupyItemCells(bool setKind, int kind, const ItemPtr& item);
    // Unlinks the item from its cells and gives them back their kinds.
    void ReleaseItemCells(const ItemPtr& item);
    bool IsCellFogged(int row, int column);
    bool IsCellFreeOfUnits(int row, int column);
    // Every item not accessible, then the flood from the start cell makes the reached ones so
    // (LevelBoardItems.cpp).
    void ResetWave();
    // Kind 6 with a linked cell of kind 6, both transfer-enabled.
    bool IsActiveTransferEnd(const LevelCell& cell) const;

    // Paths (LevelBoardPaths.cpp). A state is a cell index.
    float LeastCostEstimate(platform::PathState from, platform::PathState to) override;
    void AdjacentCost(platform::PathState state, std::vector<platform::PathStep>& neighbours) override;
    void DescribeState(platform::PathState) override {}

    // Free ground, a built station or a transfer end; any cell of the path target item.
    bool IsPathFree(int index) const;
    bool IsPathBlocked(int index) const { return !IsPathFree(index); }
    // Passable only in the mode of the query running: every unblocked cell while build costs are
    // summed; resource piles and transport items when the query passes resources.
    bool IsModePassable(int index) const;
    // The step from (row, column) by (columnStep, rowStep) onto (newRow, newColumn).
    bool CanEnter(int row, int column, int columnStep, int rowStep, int newRow, int newColumn) const;

    // The queries share one path result, overwritten by each: a caller that keeps a path copies it.
    // The path from the start to the end cell, both included; empty when there is none or the two
    // are one cell.
    const Path& FindPath(bool passResources, int toRow, int toColumn, int fromRow, int fromColumn,
                         const ItemPtr& target);
    // A worker's way to an item, ending on the first cell of the item (the whole way onto a rope).
    const Path& FindPathToItem(bool passResources, const ptr::CountedPointer<BaseElement>& unit,
                               const ItemPtr& item);
    // What is still to be paid for the items lying on the way from the workers' start to the item.
    ResourceAmounts GetPathBuildCost(const ItemPtr& item);
    static bool IsResourceAmountsZero(const ResourceAmounts& amounts);

    const Path& GetPathResult() const { return pathResult; }
    const ItemPtr& GetPathTargetItem() const { return pathTargetItem; }

    // Items: placement.
    void LoadItems(const ptr::CountedPointer<LevelData>& levelData);
    void AddItem(const ItemPtr& item);
    void RemoveItem(const ItemPtr& item);
    void QueueItemAdd(const ItemPtr& item);
    void QueueItemRemove(LevelItem* item);
    void ProcessRemoveQueue();
    void ProcessAddQueue();
    // A template name that yields no item is fatal.
    ItemPtr CreateLevelItem(const std::string& templateName);
    void AddToItemsContainer(const ptr::CountedPointer<BaseElement>& element);

    // Items: finding.
    ItemPtr FindItem(const LevelItem* item) const;
    ItemPtr FindItemByTag(const std::string& tag) const;
    ItemPtr FindItemByName(const std::string& name) const;
    ItemPtr FindItemByType(const std::string& type, const std::string& subtype) const;
    ItemPtr FindAccessibleItem(const std::string& type, const std::string& subtype) const;
    ItemPtr FindItemAtPoint(const ItemList& list, int pointX, int pointY, const std::string& type) const;
    ItemPtr GetMainCastle();
    void GetMainCastleCentre(float& centreX, float& centreY);

    // Queries for the managers and items.
    int GetSectionState(const ptr::CountedPointer<RoadSection>& section);
    bool IsAnimalOnMap() const;
    bool IsItemClickable(LevelItem* item);
    // The units manager's answer to a click on the next road section.
    bool BuildNextSection();
    void SumClearableResources(ResourceAmounts& givesSum, ResourceAmounts& needsSum) const;
    ResourceAmounts SumFreeResourcePiles() const;
    bool HasFoodBuilding() const;
    bool HasSawmill() const;
    bool HasStonepit() const;
    bool HasGoldmine() const;
    int SumPendingBushYield() const;
    ResourceAmounts GetMaxPendingCost() const;
    ItemPtr FindNearestSource(const std::string& type, const std::string& subtype,
                              const ResourceAmounts& minimum);
    ItemPtr FindSourceOf(int resource);
    void HintResourceSources(int food, int wood, int gold, int stones);
    void GetFogTooltip(std::wstring& text, int& style) const;
    bool IsEpisode2() const { return episode == "EP02"; }
    bool IsEpisode4() const { return episode == "EP04"; }
    bool IsValleyLevel41() const { return episode == "EPV" && levelNumber == 41; }
    ptr::CountedPointer<ItemTemplate> GetTemplate(const std::string& name) const;

    // Effect requests.
    void AddCrossEffect(int pointX, int pointY);
    void LaunchTaskComet(const std::string& tag, float startX, float startY, float endX, float endY);
    void LaunchTransferComet(const std::string& tag, int fromRow, int fromColumn, int toRow, int toColumn);
    void HideOverImage(const std::string& tag);
    NPyroEffect* AddPyroEffect(const std::string& effectName, float effectX, float effectY);
    // Whether the board's effects layer still holds the effect: the layer deletes effects that
    // have run out, and a level's end clears it.
    bool HoldsPyroEffect(const NPyroEffect* effect) const;
    void LaunchBonusComet(int bonusKind, float startX, float startY);
    // Shows the fogged items at once and fades the fog out.
    void LiftFog();
    void StartEarthQuake(float strength);

    // Level settings; an absent key gives 0, false, 0.0 or "".
    int GetSettingInt(const std::string& key) const;
    bool GetSettingBool(const std::string& key) const;
    float GetSettingFloat(const std::string& key) const;
    std::string GetSettingString(const std::string& key) const;

    // Speed and yield factors.
    float GetWorkerSpeed();
    float GetBonusSpeed(bool animalRule);
    float GetWorkSpeedFactor();
    float GetActionSpeedFactor();
    int GetDeliveryBonus();

    // Input and hover.
    void OpenGameMenu();
    // Single upper-case letters, only while the cheat mode is on: debug views, level time jumps
    // to a loss or a win, fast workers and some resources.
    void HandleCheatKey(wchar_t character);
    // The board's one tooltip, for the interaction code.
    void ShowTooltipAt(int pointX, int pointY, int style, const std::wstring& text) {
        tooltip->ShowAt(pointX, pointY, style, text);
    }
    void HideTooltip() { tooltip->Hide(); }
    const IBoardTooltip& GetTooltip() const { return *tooltip; }
    const IBoardCrossEffects& GetCrossEffects() const { return *crossEffects; }
    bool IsHoveredItem(const LevelItem* item) const;
    const ItemPtr& GetHoveredItem() const { return hoveredItem; }
    void SetHoveredItem(const ItemPtr& item) { hoveredItem = item; }
    // The hover mark's colours (cels of the selection pictures); kMarkNone draws no mark.
    static constexpr int kMarkImpossible = 0;
    static constexpr int kMarkShort = 1;
    static constexpr int kMarkPossible = 2;
    static constexpr int kMarkNoWorker = 3;
    static constexpr int kMarkNone = 5;
    // The road section under the mouse, marked while no item is hovered.
    void SetHighlight(bool show, const ptr::CountedPointer<RoadSection>& section);
    bool IsHighlightShown() const { return showHighlight; }
    const ptr::CountedPointer<RoadSection>& GetHighlightedSection() const { return highlightedSection; }
    // The mark's colour for a road section or a hovered item; throws ptr::NullPointerException
    // without a units manager.
    int GetSectionMarkColor(const ptr::CountedPointer<RoadSection>& section);
    int GetItemMarkColor(LevelItem& item);
    // The last mark drawn for the hovered item said the action is possible.
    bool IsActionableHover() const { return actionableHover; }
    // Board y of the last mouse move that reached the running level.
    int GetLastMouseY() const { return lastMouseY; }
    void DrawSelection(Graphics* g);
    std::wstring FormatResourcesText(int food, int wood, int gold, int stones,
                                     const std::wstring& heading) const;
    std::wstring GetResourcesText(int food, int wood, int gold, int stones,
                                  const std::wstring& heading) const;
    std::wstring FormatMissingResources(int food, int wood, int gold, int stones,
                                        const std::wstring& heading) const;

    // Update and draw parts.
    void DrawSectionSigns(Graphics* g);
    void DrawSnapshot(Graphics* g);

    const Color& GetShadeColor() const { return shadeColor; }
    int GetColumnCount() const { return columnCount; }
    int GetRowCount() const { return rowCount; }
    int GetCellCount() const { return cellCount; }
    int GetLevelNumber() const { return levelNumber; }
    const std::string& GetEpisode() const { return episode; }
    const ptr::CountedPointer<LevelData>& GetLevelData() const { return levelData; }
    const std::vector<CellPtr>& GetCells() const { return cells; }
    const std::vector<int>& GetFogGrid() const { return fogGrid; }
    IBoardFog& GetFog() { return *fog; }
    const ItemList& GetItems() const { return items; }
    const ItemList& GetAmbientItems() const { return ambientItems; }
    const ItemList& GetRemains() const { return remains; }
    const ItemList& GetPendingAdditions() const { return pendingAdditions; }
    const ItemList& GetPendingRemovals() const { return pendingRemovals; }
    ItemsContainer& GetItemsContainer() { return itemsContainer; }
    OverImagesContainer& GetOverImages() { return overImages; }
    // Made at the first level start (its marker pictures come with the level's groups).
    Road& GetRoad() { return *road; }
    const WaveChecker& GetWaveChecker() const { return waveChecker; }
    ActiveItemsArray<NPyroEffect>& GetParticles() { return particles; }
    IBoardEffectsLayer* GetEffectsLayer() const { return effectsLayer.get(); }
    IBoardWeather* GetWeather() const { return weather.get(); }
    IBoardEarthQuake* GetEarthQuake() const { return earthQuake.get(); }
    IBoardEffectsLayer* GetHudLayer() const { return hudLayer; }
    void SetHudLayer(IBoardEffectsLayer* layer) { hudLayer = layer; }
    float GetDimFactor() const { return dimFactor; }
    float GetWorkerBaseSpeed() const { return workerBaseSpeed; }
    int GetFrameCounter() const { return frameCounter; }

    bool IsRunning() const { return running; }
    bool IsWon() const { return won; }
    bool IsPaused() const { return paused; }
    void SetPaused(bool pause) { paused = pause; }
    bool IsValley() const { return valley; }
    bool IsDim() const { return dim; }
    bool IsEvening() const { return evening; }
    bool IsWaitingForIdleWorkers() const { return waitingForIdleWorkers; }

    // Level end (LevelBoardEvents.cpp).
    // More of the day is left than the evening leaves.
    bool IsBeforeEvening() const;
    // Once the goals are complete and every worker is home: the win is posted and the workers cheer.
    void TryAnnounceWin();
    // The level's result into the player's profile.
    void RecordLevelResult();
    void OnWinEffectClicked();

    // The level-won flag the items read (set once the goals are met).
    bool levelWon = false;
    bool showTiles = false;
    bool showBounds = false;
    bool showWave = false;
    bool drawItems = true;

  protected:
    // The cell at an index that CellToIndex gave; ptr::NullPointerException when there is none.
    LevelCell& CellByIndex(int index) const {
        if (index < 0 || index >= int(cells.size()))
            throw ptr::NullPointerException();
        return *cells[std::size_t(index)];
    }
    void CheatDefeatLevel();
    void CheatCompleteLevel();
    void CheatCompleteExpert();
    void CheatAddResources();
    // The eight steps from (row, column), each at its cost times the factor or impassable.
    void ListSteps(int row, int column, float factor, std::vector<platform::PathStep>& neighbours) const;
    // Free ground (kFree) and enterable in the query's mode (kEnterable), as bits.
    unsigned Passage(const LevelCell& cell) const;
    // The same for the cell at an index, from the running query's memo when it has the cell.
    unsigned PassageAt(std::size_t index) const;
    // A query's memo starts empty and is read only while the query runs.
    void BeginPassageMemo();
    bool IsPathFree(const LevelCell& cell) const;
    bool IsModePassable(const LevelCell& cell) const;
    // Where the workers start: the units manager's start cell.
    std::pair<int, int> GetUnitsStartCell() const;
    // A station on the way that still waits for its builders.
    static bool IsUnbuiltIdleStation(const ItemPtr& item);
    void AddFireworks();
    void OnTimeOver();
    void OnEvening();
    void OnLevelWon();
    void StartAmbientSound();
    // Sort the main list by depth row, keeping the order of equal rows.
    void SortItems();
    void CreateManagers(const ptr::CountedPointer<LevelData>& levelData);
    // A new manager of the slot's class; the board sets it up.
    virtual BaseManager* MakeManager(enManager slot);

    // Grid and level identity.
    int columnCount = kDefaultColumns;
    int rowCount = kDefaultRows;
    int cellCount = kDefaultColumns * kDefaultRows;
    std::vector<CellPtr> cells;
    std::vector<int> fogGrid;
    int levelNumber = 0;
    std::string episode;
    bool valley = false;
    ptr::CountedPointer<LevelData> levelData;

    // Items.
    ItemList items;
    ItemList ambientItems;
    ItemList remains;
    ItemList pendingAdditions;
    ItemList pendingRemovals;
    ItemPtr hoveredItem;
    ItemPtr highlightedItem;
    bool showHighlight = false;
    bool actionableHover = false;
    int lastMouseY = 0;
    ptr::CountedPointer<RoadSection> highlightedSection;
    ItemPtr mainCastle;
    // While the level's items are placed one by one, the floods wait for the level's start.
    bool placingItems = false;

    ManagerSet managers;

    // Owned visual objects.
    std::unique_ptr<IBoardWater> waterBackground;
    std::unique_ptr<IBoardEarthQuake> earthQuake;
    std::unique_ptr<IBoardWeather> weather;
    std::unique_ptr<IBoardFog> fog;
    OverImagesContainer overImages;
    ItemsContainer itemsContainer;
    std::unique_ptr<Road> road;
    std::unique_ptr<IBoardTooltip> tooltip;
    std::unique_ptr<IBoardRibbonTip> ribbonTip;
    std::unique_ptr<IBoardEffectsLayer> effectsLayer;
    std::unique_ptr<IBoardClickWidget> clickWidget;
    std::unique_ptr<IBoardWinEffect> winEffect;
    std::unique_ptr<IBoardCrossEffects> crossEffects;
    SignEffect arrowSign;
    SignEffect attentionSign;
    std::vector<std::unique_ptr<NPyroEffect>> fireworks;
    ActiveItemsArray<NPyroEffect> particles;
    NSignalsGenerator signals;
    WaveChecker waveChecker;
    tween::Tweener tweener;
    tween::TweenerParam eveningDim;
    tween::TweenerParam winDim;
    // Not owned: the game screen's layer over the panel.
    IBoardEffectsLayer* hudLayer = nullptr;

    // Pictures.
    PineImage* backgroundImage = nullptr;
    PineImage* secondImage = nullptr;
    std::unique_ptr<PineImage> tilesImage;
    // The cells drawn in the tiles picture, row by row, as they were when the level started.
    std::vector<bool> tiledCells;
    PineImage* selectionImages[3] = {nullptr, nullptr, nullptr};
    PineImage* inaccessibleHighlight = nullptr;
    PineImage* tileImage = nullptr;
    PineImage* tileRedImage = nullptr;
    PineFont* defaultFont = nullptr;
    Color shadeColor;

    // Path finding.
    platform::PathSolver solver;
    Path pathResult;
    std::vector<platform::PathState> rawPath;
    ItemPtr pathTargetItem;
    bool passResourcesMode = false;
    bool passUnblockedMode = false;
    // The board stands still while a query runs, and the solver asks about each cell once for
    // every cell beside it: the passage is worked out once a query, kept as (mark << 2) | passage.
    // The mark is the running query's, 0 while none runs (other callers read the cells).
    mutable std::vector<std::uint32_t> passageMemo;
    std::uint32_t memoMark = 0;
    std::uint32_t lastMemoMark = 0;

    // State.
    bool running = false;
    bool won = false;
    bool paused = false;
    bool waitingForIdleWorkers = false;
    bool evening = false;
    bool dim = false;
    bool drawingSnapshot = false;

    // Timing.
    int32_t lastUpdateTick = 0;
    int32_t lastRepaintTick = 0;
    int frameTime = 0;
    int frameCounter = 0;
    int fraction = 0;
    float dimFactor = 0.0f;
    float workerBaseSpeed = 32.0f;
};

// The board in use: the game screen's while a level is played, the valley field while it lives.
extern LevelBoard* gCurrentBoard;

} // namespace Pine
