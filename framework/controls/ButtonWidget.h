#pragma once

#include "framework/graphics/PineFont.h"
#include "framework/graphics/SharedItem.h"
#include "framework/widgets/Widget.h"

#include <string>

namespace Pine {

class ButtonListener;
class PineImage;

// The framework's push button: a label and up to four state images, or a bevelled frame without
// images. Presses, releases and hovering go to the listener.
class ButtonWidget : public Widget {
  public:
    enum ColorIndex {
        COLOR_LABEL = 0,
        COLOR_LABEL_HILITE = 1,
        COLOR_DARK_OUTLINE = 2,
        COLOR_LIGHT_OUTLINE = 3,
        COLOR_MEDIUM_OUTLINE = 4,
        COLOR_BKG = 5,
    };

    ButtonWidget(const std::string& id, ButtonListener* listener, int overSoundId = -1,
                 int clickSoundId = -1);
    ~ButtonWidget() override;

    virtual void DrawButtonImage(Graphics* g, PineImage* image, const Rect& rect, int atX, int atY, int cel);
    // None takes the default font (the data's DejaVu Sans) at size 12.
    virtual void SetFont(PineFont* newFont);
    virtual bool IsButtonDown();

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool isDisabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int mouseX, int mouseY) override;
    void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
    void MouseUp(int mouseX, int mouseY, int button, int clickCount) override;

    std::wstring label;
    PineFont* font = nullptr;
    int labelJustify = 0;
    PineImage* buttonImage = nullptr;
    PineImage* overImage = nullptr;
    PineImage* downImage = nullptr;
    PineImage* disabledImage = nullptr;
    Rect normalRect;
    Rect overRect;
    Rect downRect;
    Rect disabledRect;
    int normalCel = 0;
    int overCel = 0;
    int downCel = 0;
    int disabledCel = 0;
    int textOffsetX = 0;
    int textOffsetY = 0;
    int labelOffsetX = 0;
    int labelOffsetY = 0;
    int pressedShiftX = 1;
    int pressedShiftY = 1;
    bool inverted = false;
    bool noDraw = false;
    bool frameNoDraw = false;
    double overAlpha = 0.0;
    double overAlphaFadeOutSpeed = 0.0;
    double overAlphaFadeInSpeed = 0.0;
    int overSoundId = -1;
    int clickSoundId = -1;
    ButtonListener* listener = nullptr;

  protected:
    bool HaveOverState() const { return overImage || overRect.width != 0; }
    bool HaveDisabledState() const { return disabledImage || disabledRect.width != 0; }
    // Whether hovering changes what is drawn.
    bool OverChangesLook();

  private:
    // Keeps the default font alive while the button uses it.
    SharedItemRef<PineFont> defaultFont;
};

} // namespace Pine
