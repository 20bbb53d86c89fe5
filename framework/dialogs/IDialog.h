#pragma once

#include "framework/dialogs/CheckboxListener.h"
#include "framework/dialogs/Dialog.h"
#include "framework/dialogs/EditListener.h"
#include "framework/dialogs/ListListener.h"
#include "framework/dialogs/SliderListener.h"

#include <string>

namespace Pine {

class NControl;

// The base of every dialog built from the dialogs file: one object hears every kind of control
// inside it. The listener operations do nothing (and allow everything) unless overridden.
class IDialog : public Dialog,
                public CheckboxListener,
                public SliderListener,
                public EditListener,
                public ListListener {
  public:
    IDialog(const std::string& name, bool modal);

    // The dialog as a widget: the placement parent of its controls.
    virtual Widget* GetThis() = 0;
    virtual void OnCommand(NControl* control, const std::string& command, const std::string& parameter) = 0;

    void CheckboxChecked(Checkbox* checkbox, bool checked) override;
    void SliderVal(Slider* slider, double value) override;
    void EditWidgetText(const std::string& id, const std::wstring& text) override;
    bool AllowKey(const std::string& id, int keyCode) override;
    bool AllowChar(const std::string& id, wchar_t character) override;
    bool AllowText(const std::string& id, const std::wstring& text) override;
    void ListClicked(const std::string& id, int index, int clickCount) override;
    void ListClosed(const std::string& id) override;
    void ListHiliteChanged(const std::string& id, int oldIndex, int newIndex) override;
};

} // namespace Pine
