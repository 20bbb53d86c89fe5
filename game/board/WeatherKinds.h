#pragma once

namespace Pine {

// The kinds of the level's showers.
enum enWeather : int {
    WEATHER_NONE = 0,
    WEATHER_RAIN = 1,
    WEATHER_SNOW = 2,
    WEATHER_SANDSTORM = 3,
    WEATHER_VOLCANO = 4, // volcanic ash
    WEATHER_CLOUDS = 5,  // the upper or the lower band, chosen for each shower
    WEATHER_CLOUDS_UPPER = 6,
    WEATHER_CLOUDS_BOTTOM = 7,
};

} // namespace Pine
