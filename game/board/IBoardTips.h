#pragma once

#include <memory>
#include <string>

namespace Pine {

class Graphics;
class PineFont;
class PineImage;

// The board's tips as the board drives them. The HUD implements these, and the board makes its
// own through MakeBoardTooltip and MakeBoardRibbonTip, which the HUD defines.

// The board's one text tip.
class IBoardTooltip {
  public:
    virtual ~IBoardTooltip() = default;
    // At a level's start: the board's size, the font and the backgrounds of the two styles.
    virtual void SetLook(int screenWidth, int screenHeight, PineFont* font, PineImage* background,
                         PineImage* redBackground) = 0;
    // Above the point, 16 pixels off (below it when there is no room); an empty text hides.
    virtual void ShowAt(int pointX, int pointY, int style, const std::wstring& text) = 0;
    virtual void Hide() = 0;
    virtual void Update(int elapsedMs) = 0;
    virtual void Draw(Graphics* g) = 0;
};

// The ribbon that announces the evening.
class IBoardRibbonTip {
  public:
    virtual ~IBoardRibbonTip() = default;
    // Within the bounds and in the font: slides down from the point while it fades in, stays 3 s
    // and fades out.
    virtual void ShowSliding(int boundsWidth, int boundsHeight, PineFont* font, int pointX, int pointY,
                             const std::wstring& text) = 0;
    // Gone at once.
    virtual void Vanish() = 0;
    virtual void Update(int elapsedMs) = 0;
    virtual void Draw(Graphics* g) = 0;
};

std::unique_ptr<IBoardTooltip> MakeBoardTooltip();
std::unique_ptr<IBoardRibbonTip> MakeBoardRibbonTip();

} // namespace Pine
