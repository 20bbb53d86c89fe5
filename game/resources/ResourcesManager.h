#pragma once

#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"

#include <vector>

namespace Pine {

class LevelItem;

// The board's manager of resource generators: it only gathers them when a level starts.
class ResourcesManager : public BaseManager {
  public:
    using ItemList = std::vector<ptr::CountedPointer<LevelItem>>;

    ResourcesManager() = default;
    ~ResourcesManager() override;

    // Keeps the board, starts an empty list and listens to the bus. The board's items are
    // gathered through Collect until the board hands out its item list.
    void Init(LevelBoard* levelBoard) override;
    // Keeps every resource generator of the items that is not a bonus generator.
    void Collect(const ItemList& boardItems);

    const ItemList& GetGenerators() const { return generators; }

  private:
    ItemList generators;
};

} // namespace Pine
