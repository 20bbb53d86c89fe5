#pragma once

#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"

#include <vector>

namespace Pine {

class Building;

// Keeps the level's buildings at hand: all of them, the storehouses (which are also the workers'
// homes), the blacksmith and the workshop. It answers the speed factors and the workers' homes,
// draws the buildings' station pictures and keeps their action buttons in step with the stock.
class BuildingsManager : public BaseManager {
  public:
    using BuildingPtr = ptr::CountedPointer<Building>;

    BuildingsManager();
    ~BuildingsManager() override;

    // Lists the board's buildings once; buildings made later are not added.
    void Init(LevelBoard* levelBoard) override;
    void OnEvent(Event& event) override;
    virtual void DrawStationImages(Graphics* graphics);

    // The extra units each delivery brings: "add_value" over the standing storehouses.
    virtual int SumAddValue() const;
    // The boost per building level times the level of a standing workshop (blacksmith), else 0.
    virtual float GetWorkshopBoost() const;
    virtual float GetBlacksmithBoost() const;
    // The storehouses with workers living in them and, unless only those are asked for, the
    // standing reachable ones; in storehouse order.
    virtual std::vector<ptr::CountedPointer<LevelItem>> GetHomes(bool onlyWithWorkers) const;

    const std::vector<BuildingPtr>& GetBuildings() const { return buildings; }
    const std::vector<BuildingPtr>& GetStorehouses() const { return storehouses; }
    const BuildingPtr& GetBlacksmith() const { return blacksmith; }
    const BuildingPtr& GetWorkshop() const { return workshop; }

  private:
    float LevelBoost(const BuildingPtr& building) const;

    std::vector<BuildingPtr> buildings;
    std::vector<BuildingPtr> storehouses;
    BuildingPtr blacksmith;
    BuildingPtr workshop;
    float boostPerBuildingLevel = 0.0f;
};

} // namespace Pine
