/*
 * Gives widgets their default behaviour: setters that change state and mark the widget dirty, a
 * colour table that grows on demand, and hooks that do nothing until a subclass overrides them.
 * Changes to visibility, geometry or the disabled flag are also passed to the manager, so that its
 * view of what lies under the mouse stays current. The manager may be null, and the code tests for
 * that before each use.
 */
#include "framework/widgets/Widget.h"

#include "framework/app/PineAppBase.h"
#include "framework/widgets/WidgetManager.h"

namespace Pine {

namespace {
// Fills gaps in colour tables. GetColor returns a reference to it, so it has to outlive the call.
const Color defaultColor(0, 0, 0, 255);
} // namespace

Widget::~Widget() = default;

void Widget::Update() {
    WidgetContainer::Update();
}

void Widget::ZOrderChanged() {}

// The flag changes before the manager is told, so its recheck sees the new state.
void Widget::SetVisible(bool isVisible) {
    if (visible == isVisible)
        return;
    visible = isVisible;
    if (visible)
        MarkDirty();
    else
        MarkDirtyFull();
    if (manager)
        manager->RecheckMouseOver();
}

// Reads count * 4 ints from values, so colour 2 starts at index 8. The old table is cleared first,
// and a shorter list leaves no old colours behind.
void Widget::SetColorsRGBA(const int* values, int count) {
    colors.clear();
    for (int i = 0; i < count; ++i) {
        const int* c = values + i * 4;
        SetColor(i, Color(c[0], c[1], c[2], c[3]));
    }
    MarkDirty();
}

void Widget::SetColorsRGB(const int* values, int count) {
    colors.clear();
    for (int i = 0; i < count; ++i) {
        const int* c = values + i * 3;
        SetColor(i, Color(c[0], c[1], c[2], 255));
    }
    MarkDirty();
}

// Setting index 3 in an empty table also creates entries 0 to 2 in opaque black.
void Widget::SetColor(int index, const Color& color) {
    if (index < 0)
        return;
    if (colors.size() < static_cast<size_t>(index) + 1)
        colors.resize(static_cast<size_t>(index) + 1, defaultColor);
    colors[static_cast<size_t>(index)] = color;
    MarkDirty();
}

// Returns a copy, so a temporary can be passed as fallback.
Color Widget::GetColorOrDefault(int index, const Color& fallback) {
    if (index >= 0 && static_cast<size_t>(index) < colors.size())
        return colors[static_cast<size_t>(index)];
    return fallback;
}

// The reference points into the table, and a later SetColor that grows it can leave the reference
// dangling.
const Color& Widget::GetColor(int index) {
    if (index >= 0 && static_cast<size_t>(index) < colors.size())
        return colors[static_cast<size_t>(index)];
    return defaultColor;
}

void Widget::SetDisabled(bool isDisabled) {
    if (disabled == isDisabled)
        return;
    disabled = isDisabled;
    if (disabled && manager)
        manager->DisableWidget(this);
    MarkDirty();
    // The mouse may already rest on a widget that is being enabled, so its last position is
    // replayed instead of waiting for the next move.
    if (!disabled && manager && Contains(manager->lastMouseX, manager->lastMouseY))
        manager->UpdateMouseOver(manager->lastMouseX, manager->lastMouseY);
}

void Widget::ShowHandCursor(bool show) {
    if (manager && manager->application)
        manager->application->SetCursorKind(show ? 1 : 0);
}

void Widget::ResizeToRect(const Rect& rect) {
    Resize(rect.x, rect.y, rect.width, rect.height);
}

void Widget::Resize(int newX, int newY, int newWidth, int newHeight) {
    if (x == newX && y == newY && width == newWidth && height == newHeight)
        return;
    // Marks the widget while its old geometry still stands; the second mark follows once the new
    // one is in place.
    MarkDirtyFull();
    x = newX;
    y = newY;
    if (newWidth >= 0)
        width = newWidth;
    if (newHeight >= 0)
        height = newHeight;
    MarkDirty();
    if (manager)
        manager->RecheckMouseOver();
}

void Widget::Move(int newX, int newY) {
    Resize(newX, newY, width, height);
}

bool Widget::WantsFocus() {
    return wantsFocus;
}

void Widget::DrawOverlayLayer(Graphics* g, int layerPriority) {
    (void)layerPriority;
    DrawOverlay(g);
}

void Widget::DrawOverlay(Graphics* g) {
    (void)g;
}

void Widget::GotFocus() {
    hasFocus = true;
}

void Widget::LostFocus() {
    hasFocus = false;
}

void Widget::KeyChar(wchar_t character) {
    (void)character;
}

// Tab moves the focus along the tabNext links and Shift+Tab along tabPrevious. A null link leaves
// the focus where it is.
void Widget::KeyDown(int key) {
    if (key != WIDGETKEY_TAB || !manager)
        return;
    const bool shift = manager->keyTable[WIDGETKEY_LSHIFT] || manager->keyTable[WIDGETKEY_RSHIFT];
    Widget* target = shift ? tabPrevious : tabNext;
    if (target)
        manager->SetFocus(target);
}

void Widget::KeyUp(int key) {
    (void)key;
}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int mouseX, int mouseY) {
    (void)mouseX;
    (void)mouseY;
}

void Widget::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
    (void)mouseX;
    (void)mouseY;
    (void)button;
    (void)clickCount;
}

// Splits the signed click count into button and count: -2 becomes button 1 with two clicks, and 3
// becomes button 2 with one.
void Widget::OnMouseDown(int mouseX, int mouseY, int clickCount) {
    if (clickCount == 3)
        MouseDown(mouseX, mouseY, 2, 1);
    else if (clickCount < 0)
        MouseDown(mouseX, mouseY, 1, -clickCount);
    else
        MouseDown(mouseX, mouseY, 0, clickCount);
}

void Widget::MouseUp(int mouseX, int mouseY, int button, int clickCount) {
    (void)mouseX;
    (void)mouseY;
    (void)button;
    (void)clickCount;
}

// MouseUpAnyButton runs first, before the hook for the particular button.
void Widget::OnMouseUp(int mouseX, int mouseY, int clickCount) {
    MouseUpAnyButton(mouseX, mouseY);
    if (clickCount == 3)
        MouseUp(mouseX, mouseY, 2, 1);
    else if (clickCount < 0)
        MouseUp(mouseX, mouseY, 1, -clickCount);
    else
        MouseUp(mouseX, mouseY, 0, clickCount);
}

void Widget::MouseUpAnyButton(int mouseX, int mouseY) {
    (void)mouseX;
    (void)mouseY;
}

void Widget::MouseDrag(int mouseX, int mouseY) {
    (void)mouseX;
    (void)mouseY;
}

void Widget::MouseWheel(int delta) {
    (void)delta;
}

bool Widget::IsPointVisible(int pointX, int pointY) {
    (void)pointX;
    (void)pointY;
    return true;
}

// Counts the powers of ten up to number: 100 passes 10 and 100, giving 3. Zero and negative
// numbers give 1. The power is a long long because it must exceed the largest int to end the loop.
int Widget::GetNumDigits(int number) {
    int digits = 1;
    for (long long power = 10; power <= number; power *= 10)
        ++digits;
    return digits;
}

// The right and bottom edges are outside: x 10 with width 5 covers 10 to 14, so widgets side by
// side do not share a point.
bool Widget::Contains(int pointX, int pointY) {
    return pointX >= x && pointX < x + width && pointY >= y && pointY < y + height;
}

// With width 100 and insets of 5 left and 10 right, the result starts 5 further right and is 85
// wide.
Rect Widget::GetInsetRect() {
    return Rect(x + mouseInsets.left, y + mouseInsets.top, width - mouseInsets.left - mouseInsets.right,
                height - mouseInsets.top - mouseInsets.bottom);
}

} // namespace Pine
