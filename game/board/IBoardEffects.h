#pragma once

#include <memory>

namespace Pine {

class Graphics;
class LevelBoard;
class Widget;

// The board's own effects as the board drives them. The effects implement these, and the board
// makes its own through MakeBoardEarthQuake and MakeBoardClickWidget, which the effects define.

// The shake of the board before a building breaks.
class IBoardEarthQuake {
  public:
    virtual ~IBoardEarthQuake() = default;
    // Takes a new picture of the board and starts over, also while running.
    virtual void Start(LevelBoard* levelBoard, float strength) = 0;
    // Back to rest without the end event (a new level).
    virtual void Reset() = 0;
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

std::unique_ptr<IBoardEarthQuake> MakeBoardEarthQuake();
std::unique_ptr<IBoardClickWidget> MakeBoardClickWidget();

} // namespace Pine
