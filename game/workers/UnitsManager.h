#pragma once

#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"

#include <utility>
#include <vector>

namespace Pine {

class LevelItem;
class BaseUnit;
class UserUnit;

// The level's workers: it creates them at their home, picks the one that answers an order,
// checks and pays the order's cost, sends the worker on its way, builds the road one section at a
// time and credits what the workers bring home.
class UnitsManager : public BaseManager {
  public:
    using ItemPtr = ptr::CountedPointer<LevelItem>;
    using WorkerPtr = ptr::CountedPointer<UserUnit>;

    static constexpr int kNoCell = -10000;
    static constexpr int kValleyWorkers = 10;

    // A place a worker can live: the cell in front of its door and the building.
    struct Home {
        int doorRow = kNoCell;
        int doorColumn = kNoCell;
        ItemPtr building;
    };

    UnitsManager();
    ~UnitsManager() override;

    void Init(LevelBoard* levelBoard) override;
    void Draw(Graphics* graphics) override;
    void Update(int elapsedMs) override;
    void OnEvent(Event& event) override;

    void CreateWorker();
    bool SendWorkerToItem(const ItemPtr& item);
    bool StartWorker(const WorkerPtr& worker, const ItemPtr& item);
    WorkerPtr PickWorker(int row, int column, const ItemPtr& item);
    Home FindNearestHome(bool pathFlag, bool onlyWithResidents, int row, int column, const ItemPtr& item);
    bool BuildNextRoadSection();
    virtual bool CanSendWorker() const;
    virtual int CountIdleWorkers() const;
    virtual int GetWorkerCount() const { return int(workers.size()); }
    // A worker is out building a road section.
    virtual bool IsBuildingRoad() const { return bool(roadWorker); }
    virtual bool IsCellFreeOfUnits(int row, int column) const;
    // (row, column) where the workers start: the main castle's door, (0, 0) without one.
    virtual void GetStartCell(int& row, int& column) const {
        row = startRow;
        column = startColumn;
    }
    virtual void CelebrateAll();
    // The board's forwarding of a click on the road.
    virtual bool BuildNextSection() { return BuildNextRoadSection(); }

    // The cell in front of a home's door; the start cell for the main castle and for none.
    std::pair<int, int> GetDoorCell(const ItemPtr& building) const;
    // Who lives where: each home building keeps its residents, in the order they came home.
    void AddResident(const ItemPtr& building, UserUnit* worker);
    void RemoveResident(const BaseUnit* worker);
    UserUnit* FindFreeResident(const ItemPtr& building) const;
    bool HasResidents(const ItemPtr& building) const;

    // Takes the buildings manager's homes again; a standing storehouse counts once it is reached.
    void RefreshHomes();

    const std::vector<WorkerPtr>& GetWorkers() const { return workers; }
    const WorkerPtr& GetRoadWorker() const { return roadWorker; }
    const ItemPtr& GetMainCastle() const { return mainCastle; }

  private:
    bool IsOwnWorker(const UserUnit* worker) const;
    void OnDelivery(UserUnit& worker);
    void OnRoadSectionComplete();

    std::vector<WorkerPtr> workers;
    WorkerPtr roadWorker;
    std::vector<std::pair<int, int>> exitOffsets;
    std::vector<ItemPtr> homes;
    ItemPtr mainCastle;
    int startRow = 0;
    int startColumn = 0;
};

} // namespace Pine
