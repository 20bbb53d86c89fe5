#pragma once

#include "framework/controls/ListWidget.h"
#include "framework/controls/NControl.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/SharedItem.h"

namespace Pine {

// A list of the dialogs file ("list") with an optional background image under it, reporting to its
// owner dialog.
class NList : public ListWidget, public NControl {
  public:
    NList(const DescriptionPtr& description, IDialog* owner);
    ~NList() override;

    // The selected line, or empty when nothing is selected.
    std::wstring GetSelectedText();
    void Draw(Graphics* g) override;

    PineImage* backgroundImage = nullptr;

  private:
    SharedItemRef<PineImage> backgroundHandle;
    SharedItemRef<PineImage> selectionHandle;
    SharedItemRef<PineFont> fontHandle;
};

} // namespace Pine
