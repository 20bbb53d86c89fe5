#pragma once

#include "framework/controls/Checkbox.h"
#include "framework/controls/NControl.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/SharedItem.h"

namespace Pine {

// A checkbox of the dialogs file ("checkbox"), reporting to its owner dialog.
class NCheckbox : public Checkbox, public NControl {
  public:
    NCheckbox(const DescriptionPtr& description, IDialog* owner);
    ~NCheckbox() override;

  private:
    SharedItemRef<PineImage> checkedHandle;
    SharedItemRef<PineImage> uncheckedHandle;
};

} // namespace Pine
