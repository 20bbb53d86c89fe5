#pragma once

#include "framework/controls/NControl.h"
#include "framework/widgets/Widget.h"

namespace Pine {

// A column of controls of the dialogs file ("vpanel"). Its children are child widgets of the owner
// dialog, stacked with a gap and aligned inside the panel's rectangle.
class NColumnPanel : public Widget, public NControl {
  public:
    NColumnPanel(const DescriptionPtr& description, IDialog* owner);
    ~NColumnPanel() override;

    void AddedToManager(WidgetManager* widgetManager) override;
    void RemovedFromManager(WidgetManager* widgetManager) override;
    // Children keep their place relative to the panel.
    void Resize(int newX, int newY, int newWidth, int newHeight) override;

    int gap = 0;
    int verticalAlign = 0;
    int horizontalAlign = 0;
    // The panel's position inside the dialog.
    int panelX = 0;
    int panelY = 0;

  private:
    void LayOut();
    void DetachChildren();
    bool laidOut = false;
    Widget* dialogWidget = nullptr;
};

} // namespace Pine
