#pragma once

#include "framework/controls/NControl.h"
#include "framework/controls/Slider.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/SharedItem.h"

namespace Pine {

// A slider of the dialogs file ("slider"), reporting to its owner dialog.
class NSlider : public Slider, public NControl {
  public:
    NSlider(const DescriptionPtr& description, IDialog* owner);
    ~NSlider() override;

    // The taller of the track's and the thumb's cels.
    int imageHeight = 0;

  private:
    SharedItemRef<PineImage> trackHandle;
    SharedItemRef<PineImage> thumbHandle;
};

} // namespace Pine
