#pragma once

#include "framework/widgets/Rect.h"
#include "framework/widgets/WidgetContainer.h"
#include "platform/tween/Tweener.h"

#include <array>
#include <list>
#include <map>
#include <string>

namespace Pine {

class Dialog;
class Graphics;
class PineAppBase;
class Widget;

// What AddBaseModal replaced, restored when that modal widget goes.
struct PreModalRecord {
    Widget* modalWidget = nullptr;
    Widget* previousBaseModalWidget = nullptr;
    Widget* previousFocusWidget = nullptr;
    FlagModifier previousBelowModalModifier;
};

// Root of the widget tree and the only way input reaches a widget: it routes the pointer to the widget
// under it or to the one that captured it with a press, keys to the focus widget, keeps widgets below a
// modal widget from the mouse and the focus, draws the tree with the fade veil over it and keeps the
// named dialogs. It owns none of the widgets.
class WidgetManager : public WidgetContainer {
  public:
    explicit WidgetManager(PineAppBase* application);
    ~WidgetManager() override;

    void DisableWidget(Widget* widget) override;
    void SetFocus(Widget* widget) override;

    void Resize(const Rect& destination, const Rect& source);
    void UpdateTick();
    // ticks: the frame's elapsed time in 10 ms update ticks.
    void UpdateFraction(float ticks);
    // True when at least one top-level widget was drawn.
    bool DrawScreen(Graphics* g);

    // Window coordinates. Press and release codes: 1 left, -1 right, 3 middle; 2 and -2 are double
    // clicks of the left and right buttons.
    bool MouseMove(int mouseX, int mouseY);
    bool MouseDown(int mouseX, int mouseY, int code);
    bool MouseUp(int mouseX, int mouseY, int code);
    bool MouseWheel(int delta);
    bool KeyDown(int key);
    bool KeyUp(int key);
    bool KeyChar(wchar_t character);

    // While the fade veil is over the screen, presses, the wheel and typed keys reach no widget;
    // moves and releases still do, so pointer-over state and a press made before stay whole.
    bool IsVeiled() const;

    void RecheckMouseOver();
    void UpdateMouseOver(int mouseX, int mouseY);

    void AddNamedDialog(Dialog* dialog);
    void AddNamedDialog(const std::string& dialogName, Dialog* dialog);
    bool RemoveNamedDialog(const std::string& dialogName);
    void CloseDialog(Dialog* dialog);
    Dialog* GetNamedDialog(const std::string& dialogName);
    void RemoveAllNamedDialogs();

    // The enabled widget under the point, with the point relative to it; none when there is none.
    Widget* GetWidgetAt(int pointX, int pointY, Point* relative);

    void AddBaseModal(Widget* widget, const FlagModifier& belowModifier);
    void RemoveBaseModal(Widget* widget);
    void SetBaseModal(Widget* widget, const FlagModifier& belowModifier);

    PineAppBase* application = nullptr;
    Graphics* currentGraphics = nullptr;
    Widget* focusWidget = nullptr;
    Widget* lastDownWidget = nullptr;
    Widget* overWidget = nullptr;
    Widget* baseModalWidget = nullptr;
    FlagModifier belowModalModifier;
    FlagModifier defaultBelowModalModifier{0, WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS};
    std::list<PreModalRecord> preModalStack;
    Rect mouseDestinationRect;
    Rect mouseSourceRect;
    bool mouseIn = false;
    int lastMouseX = 0;
    int lastMouseY = 0;
    int downButtons = 0;
    std::array<bool, 255> keyTable{};
    int widgetFlags = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_CLIP | WIDGETFLAGS_ALLOW_MOUSE |
                      WIDGETFLAGS_ALLOW_FOCUS;
    tween::Tweener tweener;
    float fadeLevel = 0.0f;
    std::map<std::string, Dialog*> namedDialogs;
    std::list<Dialog*> registeredDialogs;

  private:
    bool RemoveNamedDialog(const std::string& dialogName, bool removeFromTree, bool deleteDialog);
    ModalFlags GetPassFlags() const;
    void MouseDrag(int mouseX, int mouseY);
    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    void ReleaseHeldButtons(Widget* widget, int buttons);
    bool IsControlDown() const;
};

} // namespace Pine
