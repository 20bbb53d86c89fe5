#pragma once

#include "framework/widgets/Widget.h"

#include <string>

namespace Pine {

class CheckboxListener;
class PineImage;

// A two-state box drawn from images, from the cels of one image stretched into two rectangles,
// or as a plain frame with a cross.
class Checkbox : public Widget {
  public:
    Checkbox(PineImage* uncheckedImage, PineImage* checkedImage, const std::string& id,
             CheckboxListener* listener);
    ~Checkbox() override;

    virtual void SetChecked(bool isChecked, bool tellListener = true);
    virtual bool IsChecked();

    void Draw(Graphics* g) override;
    void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;

    CheckboxListener* listener = nullptr;
    bool checked = false;
    PineImage* uncheckedImage = nullptr;
    PineImage* checkedImage = nullptr;
    int uncheckedCel = 0;
    int checkedCel = 0;
    Rect checkedRect;
    Rect uncheckedRect;
    Color outlineColor{255, 255, 255};
    Color bkgColor{80, 80, 80};
    Color checkColor{255, 255, 0};
};

} // namespace Pine
