#pragma once

#include "framework/effects/Blink.h"

namespace Pine {

class Graphics;
class PineImage;

// One level's point on the episode map: its check mark picture by the level's state, a blink
// while it is the selected finished level, a ring while the pointer is over it, and the oval
// hit box around its reference point.
class Dot {
  public:
    static constexpr int kBonusIndex = 40;

    // The point as the map file gives it (y already moved down by the map's top frame).
    Dot(int levelIndex, int pointX, int pointY);
    virtual ~Dot() = default;
    Dot(const Dot&) = delete;
    Dot& operator=(const Dot&) = delete;

    // 0 not finished, 1 finished, 2 finished as expert; in the relax mode both finished states
    // look alike.
    void SetState(int state);
    void Draw(Graphics& g);
    // The bonus level until every level of the four episodes is finished as expert.
    bool IsBlockedBonus() const;
    // Strictly inside the hit box.
    bool Contains(int pointX, int pointY) const;

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    PineImage* selectionImage = nullptr;
    int selectionCel = 2;
    PineImage* checksImage = nullptr;
    Blink blink;
    bool visible = true;
    int cel = 0;
    int celNotFinished = 0;
    int celFinished = 1;
    int celExpert = 2;
    int celRelax = 3;
    int celBlockedBonus = 4;
    bool hovered = false;
    bool selected = false;
    int levelIndex = 0;
    int centreX = 0;
    int centreY = 0;
    int halfWidth = 0;
    int halfHeight = 0;
    int halfWidthSquared = 0;
    int halfHeightSquared = 0;
    int left = 0;
    int top = 0;
};

} // namespace Pine
