#pragma once

#include "framework/controls/ButtonWidget.h"
#include "framework/controls/NControl.h"
#include "framework/graphics/PineImage.h"

namespace Pine {

// A button of the dialogs file ("button"), reporting to its owner dialog.
class NButton : public ButtonWidget, public NControl {
  public:
    NButton(const DescriptionPtr& description, IDialog* owner);
    ~NButton() override;

  private:
    // The resources the button draws with stay alive as long as it does.
    SharedItemRef<PineImage> images[4];
    SharedItemRef<PineFont> fontHandle;
};

} // namespace Pine
