/*
 * Keeps a checked flag and draws the box that matches it. A press or a SetChecked call stores the
 * new state, tells the listener if there is one, and marks the widget dirty so that Draw shows it.
 */
#include "framework/controls/Checkbox.h"

#include "framework/dialogs/CheckboxListener.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

namespace Pine {

Checkbox::Checkbox(PineImage* unchecked, PineImage* checkedImg, const std::string& id,
                   CheckboxListener* checkboxListener)
    : listener(checkboxListener), uncheckedImage(unchecked), checkedImage(checkedImg) {
    name = id;
    hasTransparencies = true;
}

Checkbox::~Checkbox() = default;

// The state is stored before the call, so the listener already reads the new value from IsChecked.
// It is told even when nothing changed, so a listener that calls back must pass false for
// tellListener, or the two call each other without end.
void Checkbox::SetChecked(bool isChecked, bool tellListener) {
    checked = isChecked;
    if (tellListener && listener)
        listener->CheckboxChecked(this, checked);
    MarkDirty();
}

bool Checkbox::IsChecked() {
    return checked;
}

void Checkbox::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseDown(mouseX, mouseY, button, clickCount);
    // The second press of a double click only repeats the first.
    if (clickCount == 2 || clickCount == -2)
        return;
    checked = !checked;
    if (listener)
        listener->CheckboxChecked(this, checked);
    MarkDirty();
}

void Checkbox::Draw(Graphics* g) {
    // A checkedRect with a width selects the one-image mode, where uncheckedImage supplies both
    // states.
    if (checkedRect.width == 0 && checkedImage && uncheckedImage) {
        if (checked)
            g->DrawImageCel(checkedImage, 0, 0, checkedCel);
        else
            g->DrawImageCel(uncheckedImage, 0, 0, uncheckedCel);
    } else if (checkedRect.width != 0 && uncheckedImage) {
        if (checked)
            g->DrawImageCelStretched(uncheckedImage, checkedRect, checkedCel);
        else
            g->DrawImageCelStretched(uncheckedImage, uncheckedRect, uncheckedCel);
    } else if (!uncheckedImage && !checkedImage) {
        g->SetColor(outlineColor);
        g->FillRect(0, 0, width, height);
        g->SetColor(bkgColor);
        // Inset by one pixel a side, so a 20 by 20 box keeps a thin outline around an 18 by 18
        // inside.
        g->FillRect(1, 1, width - 2, height - 2);
        if (checked) {
            g->SetColor(checkColor);
            g->DrawLine(1, 1, width - 2, height - 2);
            g->DrawLine(width - 1, 1, 1, height - 2);
        }
    }
}

} // namespace Pine
