#pragma once

#include "framework/effects/NPyroEffect.h"
#include "framework/events/NStateMachine.h"
#include "game/board/IBoardEffects.h"
#include "game/items/ProgressButtonBar.h"
#include "game/items/LevelItem.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Pine {

class UserUnit;

// What a building is on the board; read from its template's "status".
enum BuildingStatus { BUILDING_STATUS_BROKEN = 1, BUILDING_STATUS_PLACE = 2, BUILDING_STATUS_NORMAL = 3 };

// The states of a building's own state machine.
enum BuildingState {
    BUILDING_STATE_IDLE = 0,
    // Construction of a site, or upgrade of a built building.
    BUILDING_STATE_BUILD = 1,
    BUILDING_STATE_REPAIR = 2,
    BUILDING_STATE_GENERATE = 3
};

// Everything the player builds, upgrades and repairs. Each template of a building is one level
// of it and names the next in "next_level"; building, upgrading and repairing re-read the item's
// template in place, and a "broken" template of the same level is its ruin. Producing buildings
// leave a pile of their resource on the cell in front of their door. The button bar over the
// building tells the player what can be ordered; the workers do the work and call in here.
class Building : public LevelItem, public IStatesReceiver {
  public:
    using ItemPtr = ptr::CountedPointer<LevelItem>;

    static constexpr int kFacesOffset = -90;
    // A click this close to the generation bar while a pile waits counts as a click on the pile.
    static constexpr int kGenBarHitRadius = 10;

    Building();
    ~Building() override;

    std::string GetName() const override { return "Building"; }
    void SetCell(int column, int row) override;
    bool HitTest(int x, int y) const override;
    void Draw(Graphics& g) override;
    void DrawTopLayer(Graphics& g) override;
    void DrawImageTransformed(Graphics& g, int cel) override;
    void DrawOverlayImages(Graphics& g) override;
    void DrawDoors(Graphics& g) override;
    // The fraction is not used: the building shows its own bars.
    void DrawProgressBar(Graphics& g, float fraction) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void UpdateVisuals(int elapsedMs) override;
    bool NeedsCheckMark() const override;
    bool IsChecked() const override;
    ItemTooltip GetTooltip(bool checkState) override;
    void OnBuildComplete() override;
    void ReadEffectPoint() override;
    void SetAccessible(bool accessibleFlag) override;

    virtual void DrawSpot(Graphics& g);
    // The kind's own lines at the end of the tooltip's description.
    virtual void GetExtraTooltip(std::wstring& text, const std::wstring& linesColor);
    virtual void DrawStationImage(Graphics* g);
    virtual void ApplyNextLevel();
    virtual bool HitTestGenBar(int x, int y);
    virtual bool IsGenerating() const;
    virtual void ShowHappyWorker();

    void OnStateEnter(NState& state) override;
    void OnStateFinished(NState& state) override;

    // Something can be ordered: a next level exists and the building is below its highest level
    // (a ruin can always be repaired).
    bool HasUpgrade() const;
    void UpdateButtons();
    bool StartBuild();
    void StartRepair();
    void FinishRepair();
    // The build time over the board's action speed factor, truncated.
    int GetScaledBuildTime() const;
    void Break();
    bool CanBreak() const;
    bool IsUnderWorks() const;
    // Kind 0 food, 1 wood, 2 gold, 3 stones.
    void ShowResourceGain(int resourceKind, int amount);
    // The worker lives here from now on.
    void AddUnit(UserUnit* worker);
    // The worker has left (or was never here).
    void RemoveUnit(const UserUnit* worker);
    UserUnit* FindFreeUnit() const;
    const std::vector<UserUnit*>& GetUnits() const { return units; }
    void StartGeneration();
    void GenerateResource();
    // Null when the building makes nothing.
    ItemPtr CreateResourceItem();
    ptr::CountedPointer<ItemTemplate> GetNextLevelTemplate() const;
    void ReadGameValues();
    bool HasWaitingPile() const;
    ItemPtr GetItemAtStartCell() const;
    void DrawWorkerFaces(Graphics& g, int faceX, int faceY);
    void SetBaseTemplate(const ptr::CountedPointer<ItemTemplate>& first) { baseTemplate = first; }
    // Runs or stops the animation clock; it starts from 0 at every switch.
    void SwitchAnimationClock(bool on);
    bool IsNormalAndIn(int state) const { return status == BUILDING_STATUS_NORMAL && GetState() == state; }

    int GetState() const { return stateMachine->GetState().id; }
    float GetStateProgress() const { return stateMachine->GetProgress(); }
    NStateMachine& GetStateMachine() { return *stateMachine; }
    bool IsBroken() const { return status == BUILDING_STATUS_BROKEN; }
    // The start cell lies on the board (a missing "start_cell" puts it far outside).
    bool IsStartCellOnBoard() const;
    bool IsStartCellFree() const;
    // The board is won, or absent.
    bool IsLevelWon() const;

    int level = 0;
    // A template without "status" leaves a building a construction site.
    int status = BUILDING_STATUS_PLACE;
    int buildTime = 0;
    int startLatency = 0;
    int generationTime = 0;
    std::string nextLevel;
    std::string resources;
    ptr::CountedPointer<ItemTemplate> baseTemplate;
    int facesOffset = kFacesOffset;
    const TemplateMap* templateTable = nullptr;
    std::unique_ptr<IResourceGains> floatingGains = MakeResourceGains();
    std::unique_ptr<NPyroEffect> buildProgress;
    std::unique_ptr<NPyroEffect> brokenFlash;
    std::unique_ptr<NPyroEffect> brokenSmoke;
    bool isCastle = false;
    PineImage* workerFace = nullptr;
    bool isFortress = false;
    bool isStoreHouse = false;
    PineImage* doorsImage = nullptr;
    PineImage* spotImage = nullptr;
    bool doorsOpen = false;
    // 0 orderable, 2 not; the button bar's mode follows it.
    int buttonMode = 0;
    int maxLevel = 0;
    Point barPoint;
    Point genBarPoint;
    Point effectPoint;
    // (row, column) of the cell in front of the door.
    std::pair<int, int> startCell{0, 0};
    bool happyWorker = false;
    ProgressButtonBar buttonBar;

  protected:
    std::unique_ptr<NStateMachine> stateMachine;
    std::vector<UserUnit*> units;
};

} // namespace Pine
