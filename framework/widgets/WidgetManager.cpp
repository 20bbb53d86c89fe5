/*
 * Turns input and frame ticks into calls on widgets; overWidget, lastDownWidget and focusWidget
 * decide who is called. A press captures the widget under the pointer, and moves go through
 * MouseDrag until the last held button is up. A pointer that is given up is cleared before its
 * handler runs, because handlers may change the tree and call back in here. A modal widget pushes
 * what it replaces on preModalStack, and RemoveBaseModal unwinds that. Named dialogs join the tree
 * before they become modal, and leave it before the modal state is undone.
 */
#include "framework/widgets/WidgetManager.h"

#include "framework/app/PineAppBase.h"
#include "framework/dialogs/Dialog.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"

#include <algorithm>

namespace Pine {

namespace {

// Double clicks share the bit of their button: 1 and 2 give 1, -1 and -2 give 2, so either form of
// press matches the release.
int ButtonBit(int code) {
    if (code < 0)
        return 2;
    if (code == 3)
        return 4;
    return 1;
}

} // namespace

WidgetManager::WidgetManager(PineAppBase* app) : application(app) {
    // The root is its own manager: AddWidget hands this pointer to the children, and UpdateAll
    // would return early without it.
    manager = this;
}

WidgetManager::~WidgetManager() = default;

void WidgetManager::Resize(const Rect& destination, const Rect& source) {
    // Adds the same margin on both sides: x 100 with width 800 gives 1000.
    width = destination.width + 2 * destination.x;
    height = destination.height + 2 * destination.y;
    mouseDestinationRect = destination;
    mouseSourceRect = source;
}

// Without a modal widget the whole pass uses the over flags; otherwise it starts under and
// switches on reaching that widget. The default widgetFlags are 61, and the default modal modifier
// removes 16 + 32, so 13 is left: widgets below still update, draw and clip.
ModalFlags WidgetManager::GetPassFlags() const {
    ModalFlags flags;
    flags.overFlags = widgetFlags;
    flags.underFlags = belowModalModifier.Apply(widgetFlags);
    flags.isOver = baseModalWidget == nullptr;
    return flags;
}

void WidgetManager::UpdateTick() {
    ++updateCounter;
    // Keeps UpdateAll from calling the manager's own Update, which would raise updateCounter a
    // second time in this tick.
    lastManagerCount = static_cast<uint32_t>(updateCounter);
    ModalFlags flags = GetPassFlags();
    UpdateAll(flags);
}

void WidgetManager::UpdateFraction(float ticks) {
    ModalFlags flags = GetPassFlags();
    UpdateFAll(flags, ticks);
    // Converts ticks to whole milliseconds, dropping the rest: 1.67 ticks become 16.
    tweener.step(static_cast<int>(ticks * 10.0f));
}

bool WidgetManager::DrawScreen(Graphics* g) {
    ModalFlags flags = GetPassFlags();
    const auto dirtyCount =
        std::count_if(children.begin(), children.end(), [](Widget* widget) { return widget->dirty; });
    g->PushState();
    currentGraphics = g;
    bool drawn = false;
    if (dirtyCount > 0) {
        g->PushState();
        g->Translate(-mouseDestinationRect.x, -mouseDestinationRect.y);
        for (Widget* widget : children) {
            // Tested for clean widgets too, so that those above a modal widget which needs no
            // redraw still get the over flags.
            if (widget == baseModalWidget)
                flags.isOver = true;
            if (widget->dirty && widget->visible) {
                g->PushState();
                g->SetLinearFilter(true);
                g->Translate(widget->x, widget->y);
                widget->DrawAll(flags, g);
                widget->dirty = false;
                g->PopState();
                drawn = true;
            }
        }
        // The level is cut to a whole alpha, so 0.4 paints nothing. A change of fadeLevel shows
        // only in a frame with a dirty top-level widget.
        const int veil = static_cast<int>(fadeLevel);
        if (veil > 0) {
            g->PushState();
            g->SetColor(Color(0, 0, 0, veil));
            g->SetColorizeImages(true);
            g->FillRect(0, 0, width, height);
            g->PopState();
        }
        g->PopState();
    }
    currentGraphics = nullptr;
    g->PopState();
    return drawn;
}

Widget* WidgetManager::GetWidgetAt(int pointX, int pointY, Point* relative) {
    bool found = false;
    Point point;
    Widget* widget = FindWidgetAt(pointX, pointY, widgetFlags, &found, &point);
    // A disabled widget still blocks the ones beneath it: the answer is null, not the next widget
    // down.
    if (widget && widget->disabled)
        widget = nullptr;
    if (relative)
        *relative = point;
    return widget;
}

void WidgetManager::EnterWidget(Widget* widget) {
    widget->isOver = true;
    widget->MouseEnter();
    if (widget->handCursor)
        widget->ShowHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget) {
    widget->isOver = false;
    widget->MouseLeave();
    if (widget->handCursor)
        widget->ShowHandCursor(false);
}

void WidgetManager::UpdateMouseOver(int mouseX, int mouseY) {
    // A recheck passes the old position again, so a widget that stays under the pointer gets no
    // MouseMove.
    const bool moved = mouseX != lastMouseX || mouseY != lastMouseY;
    // Stored before handlers run, so a RecheckMouseOver made from one uses the new position.
    lastMouseX = mouseX;
    lastMouseY = mouseY;
    Point relative;
    Widget* widget = GetWidgetAt(mouseX, mouseY, &relative);
    if (widget != overWidget) {
        Widget* previous = overWidget;
        overWidget = nullptr;
        if (previous)
            LeaveWidget(previous);
        overWidget = widget;
        if (widget) {
            EnterWidget(widget);
            widget->MouseMove(relative.x, relative.y);
        }
    } else if (moved && widget) {
        widget->MouseMove(relative.x, relative.y);
    }
}

// Serves tree changes under a resting pointer. During a capture it can only end the hover;
// MouseDrag brings it back. Otherwise it waits for mouseIn, as the stored position may still be
// the initial 0, 0.
void WidgetManager::RecheckMouseOver() {
    if (lastDownWidget) {
        if (overWidget && GetWidgetAt(lastMouseX, lastMouseY, nullptr) != lastDownWidget) {
            Widget* previous = overWidget;
            overWidget = nullptr;
            LeaveWidget(previous);
        }
    } else if (mouseIn) {
        UpdateMouseOver(lastMouseX, lastMouseY);
    }
}

bool WidgetManager::MouseMove(int mouseX, int mouseY) {
    if (downButtons != 0) {
        MouseDrag(mouseX, mouseY);
    } else {
        mouseIn = true;
        UpdateMouseOver(mouseX, mouseY);
    }
    return true;
}

void WidgetManager::MouseDrag(int mouseX, int mouseY) {
    mouseIn = true;
    lastMouseX = mouseX;
    lastMouseY = mouseY;
    if (overWidget && overWidget != lastDownWidget) {
        Widget* previous = overWidget;
        overWidget = nullptr;
        LeaveWidget(previous);
    }
    // A press on empty space captures nothing, yet moves arrive here while the button is held.
    if (!lastDownWidget)
        return;
    const Point absolute = lastDownWidget->GetAbsPos();
    // The pointer may be outside the captured widget: at 95 with the widget at 100, the handler
    // gets -5.
    lastDownWidget->MouseDrag(mouseX - absolute.x, mouseY - absolute.y);
    // The drag handler may have ended the capture.
    Widget* widget = GetWidgetAt(mouseX, mouseY, nullptr);
    if (lastDownWidget && widget == lastDownWidget) {
        if (!overWidget) {
            overWidget = lastDownWidget;
            EnterWidget(overWidget);
        }
    } else if (overWidget) {
        Widget* previous = overWidget;
        overWidget = nullptr;
        LeaveWidget(previous);
    }
}

bool WidgetManager::IsVeiled() const {
    return fadeLevel > 0.0f;
}

bool WidgetManager::MouseDown(int mouseX, int mouseY, int code) {
    // Runs before the veil test, so hover follows the pointer during a fade. A press dropped there
    // sets no button bit, and so its release reaches no widget.
    UpdateMouseOver(mouseX, mouseY);
    // Behind the veil one screen gives way to the next: a press then would reach a screen the
    // player does not see yet, or one that is going.
    if (IsVeiled())
        return true;
    Point point{mouseX, mouseY};
    Widget* widget = GetWidgetAt(mouseX, mouseY, &point);
    if (!widget)
        point = Point{mouseX, mouseY};
    // While a button is held the press goes to the widget that holds it.
    if (lastDownWidget)
        widget = lastDownWidget;
    // Recorded before the handlers run, so one that removes the widget gets the matching release
    // through DisableWidget.
    downButtons |= ButtonBit(code);
    lastDownWidget = widget;
    if (widget) {
        if (widget->WantsFocus())
            SetFocus(widget);
        widget->isDown = true;
        widget->OnMouseDown(point.x, point.y, code);
    }
    return true;
}

bool WidgetManager::MouseUp(int mouseX, int mouseY, int code) {
    const int bit = ButtonBit(code);
    Widget* widget = lastDownWidget;
    if (widget && (downButtons & bit)) {
        downButtons &= ~bit;
        // With left and middle held, downButtons is 5; releasing left leaves 4 and the capture
        // stays. It is cleared before OnMouseUp, so a widget removed in that handler gets no
        // second release.
        if (downButtons == 0)
            lastDownWidget = nullptr;
        widget->isDown = false;
        widget->OnMouseUp(mouseX - widget->x, mouseY - widget->y, code);
    } else {
        downButtons &= ~bit;
    }
    UpdateMouseOver(mouseX, mouseY);
    return true;
}

bool WidgetManager::MouseWheel(int delta) {
    if (IsVeiled())
        return true;
    if (focusWidget)
        focusWidget->MouseWheel(delta);
    else if (overWidget)
        overWidget->MouseWheel(delta);
    return true;
}

bool WidgetManager::IsControlDown() const {
    return keyTable[WIDGETKEY_LCONTROL] || keyTable[WIDGETKEY_RCONTROL];
}

bool WidgetManager::KeyDown(int key) {
    // Recorded behind the veil too, so IsControlDown stays right. The table covers 0 to 254; other
    // keys are still passed on.
    if (key >= 0 && key < static_cast<int>(keyTable.size()))
        keyTable[static_cast<size_t>(key)] = true;
    if (focusWidget && !IsVeiled())
        focusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key) {
    if (key >= 0 && key < static_cast<int>(keyTable.size()))
        keyTable[static_cast<size_t>(key)] = false;
    if (key == WIDGETKEY_TAB && IsControlDown())
        return true;
    // Has no veil test, so a key pressed before the fade still gets its release.
    if (focusWidget)
        focusWidget->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(wchar_t character) {
    if (character == 0x17 && IsControlDown())
        return true;
    if (focusWidget && !IsVeiled())
        focusWidget->KeyChar(character);
    return true;
}

void WidgetManager::SetFocus(Widget* widget) {
    if (widget == focusWidget)
        return;
    Widget* previous = focusWidget;
    focusWidget = nullptr;
    if (previous)
        previous->LostFocus();
    // Tested after LostFocus, whose code may have removed the widget and so cleared its manager.
    // The focus then stays empty.
    if (widget && widget->manager == this) {
        focusWidget = widget;
        widget->GotFocus();
    }
}

// Does nothing for a widget the manager does not refer to, so the repeated calls made while a
// subtree is detached do no harm.
void WidgetManager::DisableWidget(Widget* widget) {
    if (widget == overWidget) {
        overWidget = nullptr;
        LeaveWidget(widget);
    }
    if (widget == lastDownWidget) {
        lastDownWidget = nullptr;
        ReleaseHeldButtons(widget, downButtons);
        downButtons = 0;
    }
    if (widget == focusWidget) {
        focusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == baseModalWidget)
        baseModalWidget = nullptr;
}

// Reverses ButtonBit: buttons 5 sends the codes 1 and 3. Callers clear lastDownWidget first, so a
// handler that removes the widget does not start the releases again.
void WidgetManager::ReleaseHeldButtons(Widget* widget, int buttons) {
    static constexpr struct {
        int bit;
        int code;
    } releases[] = {{1, 1}, {2, -1}, {4, 3}};
    for (const auto& release : releases) {
        if (buttons & release.bit) {
            widget->isDown = false;
            widget->OnMouseUp(lastMouseX - widget->x, lastMouseY - widget->y, release.code);
        }
    }
}

// Widgets that fall out of reach lose hover, capture and focus at once, and get the releases for
// buttons still held, since later input no longer goes to them. An empty modifier takes nothing
// away.
void WidgetManager::SetBaseModal(Widget* widget, const FlagModifier& belowModifier) {
    baseModalWidget = widget;
    belowModalModifier = belowModifier;
    if (belowModifier.removeFlags & WIDGETFLAGS_ALLOW_MOUSE) {
        if (overWidget && IsBelow(overWidget, widget)) {
            Widget* previous = overWidget;
            overWidget = nullptr;
            LeaveWidget(previous);
        }
        if (lastDownWidget && IsBelow(lastDownWidget, widget)) {
            Widget* captured = lastDownWidget;
            const int buttons = downButtons;
            lastDownWidget = nullptr;
            downButtons = 0;
            ReleaseHeldButtons(captured, buttons);
        }
    }
    if ((belowModifier.removeFlags & WIDGETFLAGS_ALLOW_FOCUS) && focusWidget &&
        IsBelow(focusWidget, widget)) {
        Widget* previous = focusWidget;
        focusWidget = nullptr;
        previous->LostFocus();
    }
}

void WidgetManager::AddBaseModal(Widget* widget, const FlagModifier& belowModifier) {
    // Saved first, because SetBaseModal replaces the modal widget and modifier and may clear the
    // focus.
    preModalStack.push_back(PreModalRecord{widget, baseModalWidget, focusWidget, belowModalModifier});
    SetBaseModal(widget, belowModifier);
}

// Suppose B opens over A and A is removed first: B's record is on top, so the call for A returns,
// and the detach has already cleared A from that record. Removing B then finds no previous modal
// widget and goes on to A's record, which restores the state from before both.
void WidgetManager::RemoveBaseModal(Widget* widget) {
    bool first = true;
    while (!preModalStack.empty()) {
        const PreModalRecord record = preModalStack.back();
        // A newer modal widget is still open; this one unwinds together with it.
        if (first && record.modalWidget != widget)
            return;
        first = false;
        const bool last = record.previousBaseModalWidget != nullptr || preModalStack.size() == 1;
        SetBaseModal(record.previousBaseModalWidget, record.previousBelowModalModifier);
        // A widget that has taken the focus in the meantime keeps it.
        if (!focusWidget) {
            focusWidget = record.previousFocusWidget;
            if (focusWidget)
                focusWidget->GotFocus();
        }
        preModalStack.pop_back();
        if (last)
            break;
    }
}

void WidgetManager::AddNamedDialog(Dialog* dialog) {
    AddNamedDialog(dialog->name, dialog);
}

void WidgetManager::AddNamedDialog(const std::string& dialogName, Dialog* dialog) {
    auto registered = namedDialogs.find(dialogName);
    if (registered != namedDialogs.end()) {
        // Registering the same dialog again must not schedule the dialog being added for deletion.
        RemoveNamedDialog(dialogName, true, registered->second != dialog);
    }
    // Width 0 asks for default placement: on 800 by 600 the dialog is 400 wide at 200, 120.
    if (dialog->width == 0) {
        const int dialogWidth = width / 2;
        const int dialogHeight = dialog->GetPreferredHeight(dialogWidth);
        dialog->Resize((width - dialogWidth) / 2, height / 5, dialogWidth, dialogHeight);
    }
    namedDialogs[dialogName] = dialog;
    registeredDialogs.push_back(dialog);
    // The dialog must be in the tree before AddBaseModal, where IsBelow searches for it to tell
    // what lies below.
    AddWidget(dialog);
    if (dialog->IsModal())
        AddBaseModal(dialog, defaultBelowModalModifier);
}

bool WidgetManager::RemoveNamedDialog(const std::string& dialogName) {
    return RemoveNamedDialog(dialogName, true, true);
}

bool WidgetManager::RemoveNamedDialog(const std::string& dialogName, bool removeFromTree, bool deleteDialog) {
    auto registered = namedDialogs.find(dialogName);
    if (registered == namedDialogs.end())
        return false;
    Dialog* dialog = registered->second;
    auto listed = std::find(registeredDialogs.begin(), registeredDialogs.end(), dialog);
    if (listed != registeredDialogs.end())
        registeredDialogs.erase(listed);
    // Unregistered before the removal, so handlers run by it no longer find the dialog by name.
    namedDialogs.erase(registered);
    // Leaving the tree takes the focus from the dialog, which lets RemoveBaseModal give it back to
    // the earlier holder.
    if (removeFromTree || deleteDialog)
        RemoveWidget(dialog);
    if (dialog->IsModal())
        RemoveBaseModal(dialog);
    // Deferred, because the call may come from the dialog's own code, which still has to return.
    if (deleteDialog && application)
        application->DeferDelete(dialog);
    return true;
}

void WidgetManager::CloseDialog(Dialog* dialog) {
    // Finds the dialog only if it was registered under its own name.
    RemoveNamedDialog(dialog->name);
}

Dialog* WidgetManager::GetNamedDialog(const std::string& dialogName) {
    auto registered = namedDialogs.find(dialogName);
    return registered == namedDialogs.end() ? nullptr : registered->second;
}

// Deletes at once instead of deferring, so it must not be called from a handler of one of these
// dialogs.
void WidgetManager::RemoveAllNamedDialogs() {
    for (auto& [dialogName, dialog] : namedDialogs) {
        RemoveWidget(dialog);
        delete dialog;
    }
    namedDialogs.clear();
    registeredDialogs.clear();
}

} // namespace Pine
