#pragma once

#include "framework/controls/ButtonWidget.h"

namespace Pine {

// The framework dialog's own buttons: one component image (or the plain button look) with a
// centred label.
class DialogButton : public ButtonWidget {
  public:
    DialogButton(PineImage* componentImage, const std::string& id, ButtonListener* listener);

    void Draw(Graphics* g) override;

    PineImage* componentImage = nullptr;
};

} // namespace Pine
