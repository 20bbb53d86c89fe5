#pragma once

namespace Pine {

class ButtonWidget;

// What a button reports to its owner. A button is named by its widget's id string (its name).
class ButtonListener {
  public:
    virtual ~ButtonListener() = default;

    virtual void ButtonPress(ButtonWidget* button, int clickCount) {
        (void)clickCount;
        ButtonPress(button);
    }
    virtual void ButtonPress(ButtonWidget* button) = 0;
    virtual void ButtonDepress(ButtonWidget* button) = 0;
    virtual void ButtonHeldTick(ButtonWidget* button) { (void)button; }
    virtual void ButtonMouseEnter(ButtonWidget* button) { (void)button; }
    virtual void ButtonMouseLeave(ButtonWidget* button) { (void)button; }
    virtual void ButtonMouseMove(ButtonWidget* button, int mouseX, int mouseY) {
        (void)button;
        (void)mouseX;
        (void)mouseY;
    }
};

} // namespace Pine
