#pragma once

#include "framework/graphics/PineTriVertex.h"
#include "framework/util/AvArray.h"
#include "game/board/IBoardScenery.h"
#include "game/effects/Particle.h"

#include <vector>

namespace Pine {

class Graphics;
class PineImage;

// Short showers of rain, snow, sand, volcanic ash or drifting clouds that pass over the screen:
// after a latency a random kind of the level's list spawns particles at a quickening rate for a
// while, lets them die out and pauses for a random time before the next. A veil darkens or
// whitens the screen with the shower's intensity; rain and sandstorm have their loop sounds.
class Weather : public IBoardWeather {
  public:
    static constexpr int kPoolSize = 2048;

    Weather();
    ~Weather() override;
    Weather(const Weather&) = delete;
    Weather& operator=(const Weather&) = delete;

    void Draw(Graphics* graphics) override;
    void Update(int elapsedMs) override;

    // Looks up the five images (a missing one throws Pine::ResourceManagerException). An empty
    // list of kinds gives rain; a pauseMax of 0 switches the weather off.
    void Init(const std::vector<enWeather>& weatherKinds, int showerDurationMs, int pauseMinMs,
              int pauseMaxMs, int latencyMs) override;
    // No intensity, no shower, every particle dead.
    void Reset();
    // At the end of a level: the shower's loop stops and no kinds are left.
    void Clear() override;

    AvArray<enWeather> kinds;
    std::vector<Particle> pool;
    int nextIndex = 0;
    PineImage* raindrop = nullptr; // the images are not owned
    PineImage* snowflake = nullptr;
    PineImage* sand = nullptr;
    PineImage* volcano = nullptr;
    PineImage* cloud = nullptr;
    PineImage* currentImage = nullptr;
    enWeather kind = WEATHER_NONE;
    bool active = false;
    float intensity = 0;
    int spawnClock = 0;
    int spawnInterval = 30;
    int minSpawnInterval = 1;
    int elapsed = 0;
    int duration = 0;
    int latency = 0;
    int pauseMin = 0;
    int pauseMax = 0;
    int showerDuration = 0;
    int pauseLeft = 0;
    float bandY = 0;
    std::vector<PineTriVertex> vertices;

  private:
    void StartShower(enWeather newKind);
    void EndShower();
    // False when every particle is alive.
    bool SpawnParticle();
};

} // namespace Pine
