/*
 * Creates the board's fog, weather and water behind their interfaces, so callers need
 * IBoardScenery.h but not the concrete scenery classes.
 */
#include "game/board/IBoardScenery.h"

#include "game/scenery/Fog.h"
#include "game/scenery/WaterBG.h"
#include "game/scenery/Weather.h"

namespace Pine {

std::unique_ptr<IBoardFog> MakeBoardFog() {
    return std::make_unique<Fog>();
}

std::unique_ptr<IBoardWeather> MakeBoardWeather() {
    return std::make_unique<Weather>();
}

std::unique_ptr<IBoardWater> MakeBoardWater() {
    return std::make_unique<WaterBG>();
}

} // namespace Pine
