#pragma once

#include "game/board/WeatherKinds.h"

#include <memory>
#include <vector>

namespace Pine {

class Graphics;
class LevelBoard;
class PineImage;

// The board's scenery as the board drives it: the fog, the weather and the drifting water under
// the background. The scenery implements these, and the board makes its own through
// MakeBoardFog, MakeBoardWeather and MakeBoardWater, which the scenery defines; the board calls
// their updates and draws itself, between its other layers.

// The fog over part of a level until the player lifts it.
class IBoardFog {
  public:
    virtual ~IBoardFog() = default;
    // No cells, no clouds, fires stopped; on, full density, not lifting.
    virtual void Reset() = 0;
    // The grid is 64 x 44 values in row order: above 0 fogged, 2 also a cloud or fire source.
    virtual void Init(const std::vector<int>& grid, LevelBoard* levelBoard) = 0;
    // False while the fog is off or lifting.
    virtual bool IsCellFogged(int row, int column) const = 0;
    // Shows the hidden items and starts the fade-out.
    virtual void Lift() = 0;
    virtual void Update(int elapsedMs) = 0;
    virtual void Draw(Graphics* graphics) = 0;
};

// The level's passing showers.
class IBoardWeather {
  public:
    virtual ~IBoardWeather() = default;
    // An empty list of kinds gives rain; a pauseMax of 0 switches the weather off.
    virtual void Init(const std::vector<enWeather>& weatherKinds, int showerDurationMs, int pauseMinMs,
                      int pauseMaxMs, int latencyMs) = 0;
    // At the end of a level: the shower's loop stops and no kinds are left.
    virtual void Clear() = 0;
    virtual void Update(int elapsedMs) = 0;
    virtual void Draw(Graphics* graphics) = 0;
};

// The level's background with a drifting texture showing through it.
class IBoardWater {
  public:
    virtual ~IBoardWater() = default;
    // Starts afresh with water's settings; no alpha picture means no mask and no texture shown.
    virtual void Init(PineImage* alphaPicture, PineImage* tileImage, PineImage* backgroundImage) = 0;
    // After Init: the texture's drift in pixels per second and its alpha.
    virtual void SetDrift(float pixelsPerSecond, int alpha) = 0;
    // After Init: the texture is lava.
    virtual void SetLava() = 0;
    // The drifting texture; null without one.
    virtual PineImage* GetTile() const = 0;
    virtual void Update(int elapsedMs) = 0;
    virtual void Draw(Graphics* graphics) = 0;
};

std::unique_ptr<IBoardFog> MakeBoardFog();
std::unique_ptr<IBoardWeather> MakeBoardWeather();
std::unique_ptr<IBoardWater> MakeBoardWater();

} // namespace Pine
