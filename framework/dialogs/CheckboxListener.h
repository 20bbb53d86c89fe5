/*
 * Passes a checkbox and its checked state to the implementer.
 */
#pragma once

namespace Pine {

class Checkbox;

class CheckboxListener {
  public:
    virtual ~CheckboxListener() = default;
    virtual void CheckboxChecked(Checkbox* checkbox, bool checked) = 0;
};

} // namespace Pine
