#pragma once

#include <string>

namespace Pine {

class ButtonWidget;

// Told of the framework dialog's own yes and no buttons.
class DialogListener {
  public:
    virtual ~DialogListener() = default;
    virtual void DialogButtonPress(const std::string& dialogName, ButtonWidget* button) = 0;
    virtual void DialogButtonDepress(const std::string& dialogName, ButtonWidget* button) = 0;
};

} // namespace Pine
