/*
 * Asks for a player name, filters it while it is typed and hands the answer to a listener. The tag
 * given to the constructor sets the mode: two tags make the prompt one that cannot be cancelled,
 * which hides the Cancel button and makes OnCancel do nothing. The OK button and EditWidgetText
 * lead to OnOk, which closes the dialog only if Validate accepts the name. Escape and the Cancel
 * button lead to OnCancel.
 */
#include "game/players/EnterNameDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/controls/NEdit.h"
#include "framework/util/Utils.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "game/profiles/IDialogResult.h"

#include <algorithm>

namespace Pine {

namespace {

// Letters that take the room of about one and a half others.
bool IsWideLetter(wchar_t c) {
    // Only capitals are listed, so the text must be in upper case before it is counted. The
    // escapes are the Cyrillic letters Ж, М, Ф, Ц, Ш, Щ, Ы and Ю.
    switch (c) {
    case L'W':
    case L'M':
    case L'\u0416':
    case L'\u041C':
    case L'\u0424':
    case L'\u0426':
    case L'\u0428':
    case L'\u0429':
    case L'\u042B':
    case L'\u042E':
        return true;
    default:
        return false;
    }
}

// Blanks and the punctuation a name may not hold.
bool IsRefusedCharacter(wchar_t c) {
    // The gaps between the ranges are deliberate to keep: they let through the exclamation mark
    // (0x21), the apostrophe (0x27) and the equals sign (0x3D).
    return c == 0x20 || (c >= 0x22 && c <= 0x26) || (c >= 0x28 && c <= 0x2F) || (c >= 0x3A && c <= 0x3C) ||
           (c >= 0x3E && c <= 0x40) || c == 0x5C || c == 0x5E || c == 0x60 || c == 0x7C;
}

} // namespace

EnterNameDlg::EnterNameDlg(IGameApp* app, IDialogResult* listener, const std::string& resultTag,
                           const std::wstring& name)
    : NDialog(app, "EnterNameMenu", listener), tag(resultTag) {
    LoadLayout();
    std::wstring shown = name;
    if (!IsCancellable() && shown.empty())
        shown = GetResString("DEFAULT_USER_NAME");
    edit = FindRequiredControl<NEdit>("idEdit", "edit");
    if (edit) {
        edit->SetText(shown);
        edit->maxChars = kMaxNameChars;
    }
    // Alone, the OK button sits in the middle rather than where it stands beside Cancel.
    if (!IsCancellable())
        if (Widget* ok = NControl::AsWidget(FindControl("idOkBtn").get()))
            ok->Move(x + (width - ok->width) / 2, ok->y);
    // Run again with the current value so that the override below hides Cancel now that the layout
    // is loaded.
    SetVisible(visible);
}

bool EnterNameDlg::IsCancellable() const {
    return tag != "first_profile" && tag != "need_one_profile";
}

// The base call comes first, so whatever it does to the controls, Cancel ends up hidden in a
// prompt that must be answered.
void EnterNameDlg::SetVisible(bool isVisible) {
    NDialog::SetVisible(isVisible);
    if (!IsCancellable())
        if (Widget* cancel = NControl::AsWidget(FindControl("idCancelBtn").get()))
            cancel->SetVisible(false);
}

void EnterNameDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    if (button->name == "idOkBtn")
        OnOk();
    else if (button->name == "idCancelBtn")
        OnCancel();
}

void EnterNameDlg::EditWidgetText(const std::string&, const std::wstring&) {
    OnOk();
}

void EnterNameDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command == "keycode" && parameter == "escape")
        OnCancel();
}

void EnterNameDlg::UpperCaseText() {
    if (!edit)
        return;
    const std::wstring upper = StringToUpper(edit->text);
    // Written back only on a real change, which avoids needless redraws.
    if (upper != edit->text) {
        edit->text = upper;
        edit->MarkDirty();
    }
}

// The limit looks at the text before the new character is added. Six wide letters refuse any more,
// and so do five once the text has seven characters: "MMMMMA" still takes one more, "MMMMMAB"
// takes none, not even a narrow one.
bool EnterNameDlg::AllowChar(const std::string&, wchar_t character) {
    UpperCaseText();
    if (edit) {
        const auto wide = std::count_if(edit->text.begin(), edit->text.end(), IsWideLetter);
        if (wide >= 6 || (wide >= 5 && edit->text.size() >= 7))
            return false;
    }
    return !IsRefusedCharacter(character);
}

bool EnterNameDlg::AllowText(const std::string&, const std::wstring&) {
    UpperCaseText();
    MarkDirty();
    return true;
}

std::wstring EnterNameDlg::GetName() const {
    return edit ? edit->text : std::wstring();
}

// A name already taken clears the field and opens a message; an empty name is refused without one.
bool EnterNameDlg::Validate() {
    const std::wstring name = GetName();
    ProfileManager* profiles = application->GetProfileManager();
    if (profiles && profiles->UserExists(name)) {
        if (edit)
            edit->SetText(L"");
        if (ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer())
            dialogs->OpenMsg("ENTER_ANOTHER_NAME");
        return false;
    }
    return !name.empty();
}

void EnterNameDlg::OnOk() {
    if (closed || !Validate())
        return;
    // The listener is told before the dialog closes, so it can still call GetName on the sender.
    if (resultListener)
        resultListener->OnDialogResult(this, tag, "ok");
    CloseAndGoBack();
}

void EnterNameDlg::OnCancel() {
    if (closed || !IsCancellable())
        return;
    if (resultListener)
        resultListener->OnDialogResult(this, tag, "cancel");
    CloseAndGoBack();
}

} // namespace Pine
