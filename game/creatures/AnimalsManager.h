#pragma once

#include "framework/events/NGenerateTimer.h"
#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"
#include "game/level/ItemTemplate.h"

#include <string>
#include <utility>
#include <vector>

namespace Pine {

class Animal;
class LevelItem;

// Sends the level's wild animal onto the board now and then: a random-interval timer fires, the
// manager picks a reachable animal cell and puts the animal there until it has been driven off.
// There is never more than one animal on the board.
class AnimalsManager : public BaseManager, public IGenerateListener {
  public:
    AnimalsManager();
    ~AnimalsManager() override;

    std::string GetName() const override { return "AnimalsManager"; }
    void Init(LevelBoard* levelBoard) override;
    // cells are (row, column). The first animal waits latencyMs, every one an interval drawn
    // from [genMinMs, genMaxMs].
    void Setup(const std::string& name, const std::string& tooltipId, int genMinMs, int genMaxMs, int shots,
               int latencyMs, const std::vector<std::pair<int, int>>& animalCells,
               const TemplateMap& templateMap);
    void Update(int elapsedMs) override;
    void OnEvent(Event& event) override;
    void OnGenerate() override;

    // Empty while no animal is on the board.
    ptr::CountedPointer<LevelItem> GetCurrentAnimal() const { return currentAnimal; }
    // The same as its own class.
    ptr::CountedPointer<Animal> GetAnimal() const;
    std::string GetTooltip() const { return tooltip; }
    int GetShotsCount() const { return shotsCount; }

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
