#pragma once

#include "framework/controls/EditWidget.h"
#include "framework/controls/NControl.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/SharedItem.h"

namespace Pine {

// A one-line entry field of the dialogs file ("edit"), reporting to its owner dialog.
class NEdit : public EditWidget, public NControl {
  public:
    NEdit(const DescriptionPtr& description, IDialog* owner);
    ~NEdit() override;

    // Sizes the field only; never drawn.
    PineImage* sizingImage = nullptr;

  private:
    SharedItemRef<PineImage> imageHandle;
    SharedItemRef<PineFont> fontHandle;
};

} // namespace Pine
