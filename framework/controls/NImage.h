#pragma once

#include "framework/controls/NControl.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/SharedItem.h"
#include "framework/widgets/Widget.h"

namespace Pine {

// An image of the dialogs file ("image"), one cel drawn centred in the control.
class NImage : public Widget, public NControl {
  public:
    NImage(const DescriptionPtr& description, IDialog* owner);
    ~NImage() override;

    // The image is not owned.
    void SetImage(PineImage* newImage, int newCel = 0);
    void Draw(Graphics* g) override;

    PineImage* image = nullptr;
    int cel = 0;

  private:
    SharedItemRef<PineImage> imageHandle;
};

} // namespace Pine
