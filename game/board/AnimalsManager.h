#pragma once

#include "framework/events/NGenerateTimer.h"
#include "framework/util/CountedPointer.h"
#include "game/board/BaseManager.h"
#include "game/level/ItemTemplate.h"

#include <string>
#include <utility>
#include <vector>

namespace Pine {

class LevelItem;

// Stand-in for the animals manager until the level's managers are built: it keeps the level's
// wandering-animal set-up and arms its timer. It sends no animal yet.
class AnimalsManager : public BaseManager {
  public:
    AnimalsManager() = default;

    // cells are (row, column). The first animal waits latencyMs, every one an interval drawn
    // from [genMinMs, genMaxMs].
    void Setup(const std::string& name, const std::string& tooltipId, int genMinMs, int genMaxMs, int shots,
               int latencyMs, const std::vector<std::pair<int, int>>& animalCells,
               const TemplateMap& templateMap);

    std::string GetTooltip() const { return tooltip; }
    int GetShotsCount() const { return shotsCount; }
    // The animal on the board, or none.
    ptr::CountedPointer<LevelItem> GetCurrentAnimal() const { return currentAnimal; }

    std::vector<std::pair<int, int>> cells;
    std::string animalName;
    int minInterval = 0;
    int maxInterval = 0;
    std::string tooltip;
    int shotsCount = 0;
    int latency = 0;
    NGenerateTimer generator;
    // The animal on the board, none while there is none.
    ptr::CountedPointer<LevelItem> currentAnimal;
    TemplateMap templates;
};

} // namespace Pine
