/*
 * Gives dialogs default handlers for their controls' events, so a subclass overrides just the ones
 * it needs. Notifications drop their arguments, while the three Allow queries answer true and so
 * let input through.
 */
#include "framework/dialogs/IDialog.h"

namespace Pine {

// The base dialog is built with empty texts and BUTTONS_NONE; content is left to the subclass and
// its controls.
IDialog::IDialog(const std::string& dialogName, bool isModal)
    : Dialog(nullptr, nullptr, dialogName, isModal, L"", L"", L"", BUTTONS_NONE) {}

void IDialog::CheckboxChecked(Checkbox* checkbox, bool checked) {
    (void)checkbox;
    (void)checked;
}

void IDialog::SliderVal(Slider* slider, double value) {
    (void)slider;
    (void)value;
}

void IDialog::EditWidgetText(const std::string& id, const std::wstring& text) {
    (void)id;
    (void)text;
}

// Returning true matters: false here would veto keys in any dialog that does not override it.
bool IDialog::AllowKey(const std::string& id, int keyCode) {
    (void)id;
    (void)keyCode;
    return true;
}

bool IDialog::AllowChar(const std::string& id, wchar_t character) {
    (void)id;
    (void)character;
    return true;
}

bool IDialog::AllowText(const std::string& id, const std::wstring& text) {
    (void)id;
    (void)text;
    return true;
}

void IDialog::ListClicked(const std::string& id, int index, int clickCount) {
    (void)id;
    (void)index;
    (void)clickCount;
}

void IDialog::ListClosed(const std::string& id) {
    (void)id;
}

void IDialog::ListHiliteChanged(const std::string& id, int oldIndex, int newIndex) {
    (void)id;
    (void)oldIndex;
    (void)newIndex;
}

} // namespace Pine
