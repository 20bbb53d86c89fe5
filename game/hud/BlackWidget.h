#pragma once

#include "framework/widgets/Widget.h"

namespace Pine {

// The half-dark cover behind a dialog: the whole screen in black at alpha 128.
class BlackWidget : public Widget {
  public:
    BlackWidget();

    void Draw(Graphics* g) override;

    bool drawnOnce = false;
};

} // namespace Pine
