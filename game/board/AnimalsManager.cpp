/*
 * Copies a level's animal settings into the manager's fields and arms its timer.
 */
#include "game/board/AnimalsManager.h"

namespace Pine {

void AnimalsManager::Setup(const std::string& name, const std::string& tooltipId, int genMinMs, int genMaxMs,
                           int shots, int latencyMs, const std::vector<std::pair<int, int>>& animalCells,
                           const TemplateMap& templateMap) {
    animalName = name;
    tooltip = tooltipId;
    minInterval = genMinMs;
    maxInterval = genMaxMs;
    shotsCount = shots;
    latency = latencyMs;
    cells = animalCells;
    templates = templateMap;
    // The latency is passed as both ends of the first range, so that wait is fixed.
    generator.Init(latencyMs, latencyMs, genMinMs, genMaxMs);
}

} // namespace Pine
