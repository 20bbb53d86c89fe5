#pragma once

#include "framework/widgets/Widget.h"

namespace Pine {

// Stand-in for the click-to-start overlay until the panel's parts are built: a widget over the
// board whose ribbon shows nothing.
class ClickWidget : public Widget {
  public:
    ClickWidget() = default;

    virtual void ShowEffect() { effectShown = true; }
    virtual void HideEffect() { effectShown = false; }

    bool effectShown = false;
};

} // namespace Pine
