#pragma once

#include "framework/util/Color.h"
#include "framework/widgets/WidgetContainer.h"

#include <string>
#include <vector>

namespace Pine {

// Engine key codes the widget tree reacts to.
enum WidgetKeyCode {
    WIDGETKEY_LSHIFT = 5,
    WIDGETKEY_RSHIFT = 6,
    WIDGETKEY_LCONTROL = 8,
    WIDGETKEY_RCONTROL = 9,
    WIDGETKEY_TAB = 23,
};

// A rectangular element of the user interface. Concrete widgets override the hooks and call the base
// operations as their base. Mouse coordinates handed to the hooks are set by the widget manager.
class Widget : public WidgetContainer {
  public:
    Widget() = default;
    ~Widget() override;

    void Update() override;

    virtual void ZOrderChanged();
    virtual void SetVisible(bool isVisible);
    // count quadruples (red, green, blue, alpha) / triples (red, green, blue) replace the colour table.
    virtual void SetColorsRGBA(const int* values, int count);
    virtual void SetColorsRGB(const int* values, int count);
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColorOrDefault(int index, const Color& fallback);
    virtual const Color& GetColor(int index);
    virtual void SetDisabled(bool isDisabled);
    virtual void ShowHandCursor(bool show);
    virtual void ResizeToRect(const Rect& rect);
    // A negative width or height keeps the current one.
    virtual void Resize(int newX, int newY, int newWidth, int newHeight);
    virtual void Move(int newX, int newY);
    virtual bool WantsFocus();
    virtual void DrawOverlayLayer(Graphics* g, int layerPriority);
    virtual void DrawOverlay(Graphics* g);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(wchar_t character);
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int mouseX, int mouseY);
    // button 0 left, 1 right, 2 middle.
    virtual void MouseDown(int mouseX, int mouseY, int button, int clickCount);
    // Signed click count: 1 or 2 left, -1 or -2 right, 3 middle.
    virtual void OnMouseDown(int mouseX, int mouseY, int clickCount);
    virtual void MouseUp(int mouseX, int mouseY, int button, int clickCount);
    virtual void OnMouseUp(int mouseX, int mouseY, int clickCount);
    virtual void MouseUpAnyButton(int mouseX, int mouseY);
    virtual void MouseDrag(int mouseX, int mouseY);
    virtual void MouseWheel(int delta);
    virtual bool IsPointVisible(int pointX, int pointY);
    virtual int GetNumDigits(int number);
    // The point is in the parent's coordinates.
    virtual bool Contains(int pointX, int pointY);
    virtual Rect GetInsetRect();

    std::string name;
    bool visible = true;
    bool mouseVisible = true;
    bool disabled = false;
    bool hasFocus = false;
    bool isDown = false;
    bool isOver = false;
    bool hasTransparencies = false;
    std::vector<Color> colors;
    Insets mouseInsets;
    bool handCursor = false;
    bool wantsFocus = false;
    Widget* tabPrevious = nullptr;
    Widget* tabNext = nullptr;
};

} // namespace Pine
