/*
 * Stacks a group of controls in a column and keeps them attached to the owner dialog while the
 * panel is in a widget manager. The constructor creates the children and lays them out once;
 * entering the manager adds them to the dialog, and leaving it or destroying the panel takes them
 * out again. After the layout, moving the panel moves the children by the same distance.
 */
#include "framework/controls/NColumnPanel.h"

#include "framework/dialogs/IDialog.h"

namespace Pine {

NColumnPanel::NColumnPanel(const DescriptionPtr& controlDescription, IDialog* controlOwner)
    : NControl(controlDescription, controlOwner) {
    const XmlStyle& style = *description->GetStyle();
    name = description->GetId();

    Widget* dialog = owner ? owner->GetThis() : nullptr;
    dialogWidget = dialog;
    // The column only places its children, which are the dialog's: lying above the dialog, it
    // must let the clicks through to them.
    mouseVisible = false;
    int placedX = 0;
    int placedY = 0;
    int placedWidth = 0;
    int placedHeight = 0;
    style.CalcRect(dialog, nullptr, placedX, placedY, placedWidth, placedHeight);
    panelX = placedX;
    panelY = placedY;
    // laidOut is still false here, so this first Resize only places the panel itself.
    Resize(placedX + (dialog ? dialog->x : 0), placedY + (dialog ? dialog->y : 0), placedWidth, placedHeight);
    gap = style.GetAttributeInt("gap");
    verticalAlign = style.GetAttributeInt("valign");
    horizontalAlign = style.GetAttributeInt("halign");

    CreateChildControls(description->GetControls(), owner);
    LayOut();
}

// The children must leave the dialog before the controls list releases them, or the dialog could
// keep pointers to deleted widgets.
NColumnPanel::~NColumnPanel() {
    DetachChildren();
}

// With height 200, children of 40 and 60 and a gap of 10, the total is 110: valign 0 starts at 45,
// 1 starts at 90, and other values start at the top.
void NColumnPanel::LayOut() {
    std::vector<Widget*> column;
    for (const ControlPtr& control : controls) {
        if (Widget* widget = NControl::AsWidget(control.get()))
            column.push_back(widget);
    }
    int total = 0;
    for (Widget* widget : column)
        total += widget->height;
    if (!column.empty())
        total += (static_cast<int>(column.size()) - 1) * gap;
    int runningY = 0;
    if (verticalAlign == 0)
        runningY = (height - total) / 2;
    else if (verticalAlign == 1)
        runningY = height - total;
    for (Widget* widget : column) {
        // A child 100 wide in a panel 300 wide is offset by 0, 100 or 200. Other halign values
        // leave its x as it was.
        if (horizontalAlign == -1)
            widget->x = panelX;
        else if (horizontalAlign == 0)
            widget->x = panelX + (width - widget->width) / 2;
        else if (horizontalAlign == 1)
            widget->x = panelX + width - widget->width;
        widget->y = panelY + runningY;
        runningY += widget->height + gap;
    }
    laidOut = true;
}

void NColumnPanel::AddedToManager(WidgetManager* widgetManager) {
    Widget::AddedToManager(widgetManager);
    Widget* dialog = dialogWidget;
    if (!dialog)
        return;
    for (const ControlPtr& control : controls) {
        Widget* widget = NControl::AsWidget(control.get());
        // The check keeps a child from being added twice if the panel enters a manager again.
        if (widget && !dialog->HasWidget(widget))
            dialog->AddWidget(widget);
    }
}

void NColumnPanel::RemovedFromManager(WidgetManager* widgetManager) {
    Widget::RemovedFromManager(widgetManager);
    DetachChildren();
}

void NColumnPanel::DetachChildren() {
    if (!dialogWidget)
        return;
    for (const ControlPtr& control : controls) {
        Widget* widget = NControl::AsWidget(control.get());
        // The dialog may be part way through its own destruction here: no virtual calls on it.
        if (widget && widget->parent == dialogWidget)
            dialogWidget->WidgetContainer::RemoveWidget(widget);
    }
}

void NColumnPanel::Resize(int newX, int newY, int newWidth, int newHeight) {
    // The distance has to be taken before Widget::Resize stores the new position. A change of size
    // alone does not run the layout again.
    const int dx = newX - x;
    const int dy = newY - y;
    Widget::Resize(newX, newY, newWidth, newHeight);
    if (!laidOut || (dx == 0 && dy == 0))
        return;
    for (const ControlPtr& control : controls) {
        if (Widget* widget = NControl::AsWidget(control.get()))
            widget->Move(widget->x + dx, widget->y + dy);
    }
}

} // namespace Pine
