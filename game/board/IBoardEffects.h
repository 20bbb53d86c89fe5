#pragma once

#include <memory>
#include <string>

namespace Pine {

class Graphics;
class LevelBoard;
class NPyroEffect;
class Widget;

// The board's own effects as the board drives them. The effects implement these, and the board
// makes its own through the Make functions below, which the effects define.

// A layer of comets and one-shot particle effects: the board's own over the level, and the game
// screen's over the panel, which the screen hands to the board.
class IBoardEffectsLayer {
  public:
    virtual ~IBoardEffectsLayer() = default;
    virtual void LaunchTaskComet(const std::string& tag, float startX, float startY, float targetX,
                                 float targetY) = 0;
    virtual void LaunchBonusComet(int bonusKind, float startX, float startY) = 0;
    virtual void LaunchTeleportComet(const std::string& tag, float startX, float startY, float targetX,
                                     float targetY) = 0;
    // A one-shot particle effect at the point; the layer keeps it.
    virtual NPyroEffect* AddPyroEffect(const std::string& name, float x, float y) = 0;
    // Whether the layer still holds the effect: it deletes effects that have run out.
    virtual bool HoldsPyroEffect(const NPyroEffect* effect) const = 0;
    // Every comet and effect dropped.
    virtual void ClearEffects() = 0;
    // Every frame: comets first, then the effects.
    virtual void UpdateLayer(int elapsedMs) = 0;
    // The layer as a widget, to draw and mark dirty.
    virtual Widget& GetWidget() = 0;
};

// The shake of the board before a building breaks.
class IBoardEarthQuake {
  public:
    virtual ~IBoardEarthQuake() = default;
    // Takes a new picture of the board and starts over, also while running.
    virtual void Start(LevelBoard* levelBoard, float strength) = 0;
    // Back to rest without the end event (a new level).
    virtual void Reset() = 0;
    // At a level's start: whether the level's buildings can break, so that it may shake.
    virtual void PrepareForLevel(bool mayShake) = 0;
    virtual void Update(int elapsedMs) = 0;
    virtual bool IsActive() const = 0;
    virtual void Draw(Graphics* g) = 0;
    // How far the board shifts its items now; none once the shake's time is over.
    virtual void GetItemsShift(int& shiftX, int& shiftY) const = 0;
};

// The click-to-start overlay the board lays over itself before a level starts.
class IBoardClickWidget {
  public:
    virtual ~IBoardClickWidget() = default;
    // The overlay as a widget, to add over the board and focus.
    virtual Widget& GetWidget() = 0;
    virtual void ShowEffect() = 0;
    virtual void HideEffect() = 0;
};

// The level-won banner.
class IBoardWinEffect {
  public:
    virtual ~IBoardWinEffect() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Update(int elapsedMs) = 0;
    virtual void Draw(Graphics& g, float drawX, float drawY) = 0;
    // From its showing until it hides itself, a click may end it.
    virtual bool WaitsForClick() const = 0;
};

// The crosses that pop up where the player clicked something that cannot be done.
class IBoardCrossEffects {
  public:
    virtual ~IBoardCrossEffects() = default;
    // A cross at the board point, shown at once.
    virtual void AddAt(int pointX, int pointY) = 0;
    virtual void Hide() = 0;
    // Every cross dropped.
    virtual void Clear() = 0;
    virtual void Update(int elapsedMs) = 0;
    virtual void Draw(Graphics& g, float drawX, float drawY) = 0;
};

// The "+N" gains that rise over a building where it produced.
class IResourceGains {
  public:
    virtual ~IResourceGains() = default;
    // A gain of the resource kind and amount, shown at once.
    virtual void Add(int resourceKind, int amount) = 0;
    // Every gain dropped.
    virtual void Clear() = 0;
    virtual void Update(int elapsedMs) = 0;
    virtual void Draw(Graphics& g, float drawX, float drawY) = 0;
};

std::unique_ptr<IBoardEarthQuake> MakeBoardEarthQuake();
std::unique_ptr<IBoardClickWidget> MakeBoardClickWidget();
// The board's own layer, whose comets and effects belong to the board.
std::unique_ptr<IBoardEffectsLayer> MakeBoardEffectsLayer(LevelBoard* board);
std::unique_ptr<IBoardWinEffect> MakeBoardWinEffect();
std::unique_ptr<IBoardCrossEffects> MakeBoardCrossEffects();
std::unique_ptr<IResourceGains> MakeResourceGains();

} // namespace Pine
