/*
 * Lets the user pick, add, rename and remove players from a list. The buttons only open further
 * dialogs; the changes are made when those report back to OnDialogResult, which tells them apart
 * by the tag they were opened with. The visible list is also the data: SaveList writes its lines
 * out as the user list, so they must be right before it is called. Removing the last player sets
 * needOneProfile, which makes Update ask for a new name.
 */
#include "game/players/ProfilesDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/controls/NButton.h"
#include "framework/controls/NList.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "game/players/EnterNameDlg.h"

#include <vector>

namespace Pine {

ProfilesDlg::ProfilesDlg(IGameApp* app) : NDialog(app, "ProfilesMenu", nullptr) {
    LoadLayout();
    list = FindRequiredControl<NList>("idList", "list");
    newButton = FindRequiredControl<NButton>("idNewBtn", "button");
    LoadList();
}

// Rebuilds the rows from the stored user list, so a row changed without SaveList is lost here. If
// reading fails, a message is shown and the method goes on with the names it has.
void ProfilesDlg::LoadList() {
    if (!list)
        return;
    list->RemoveAll();
    std::vector<std::wstring> names;
    if (!ProfileManager::LoadUserList(names))
        application->ShowMessageBox(L"Could not read contents of users.dat", L"");
    for (const std::wstring& name : names)
        list->AddLine(name, false);
    if (ProfileManager* profiles = application->GetProfileManager())
        SelectName(profiles->GetUserName());
    ShowNewButton();
}

void ProfilesDlg::SelectName(const std::wstring& name) {
    if (!list)
        return;
    // A name that is not in the list leaves the selection as it was.
    const int row = list->FindLine(name);
    if (row >= 0)
        list->SetSelect(row);
}

void ProfilesDlg::SaveList() {
    if (list)
        ProfileManager::SaveUserList(list->lines);
}

// The New button is hidden once the list holds kMaxPlayers names. It depends on both the list and
// the dialog's visibility, so it is refreshed after a change to either.
void ProfilesDlg::ShowNewButton() {
    if (newButton && list)
        newButton->SetVisible(visible && list->GetLineCount() < kMaxPlayers);
}

void ProfilesDlg::SetVisible(bool isVisible) {
    NDialog::SetVisible(isVisible);
    ShowNewButton();
}

void ProfilesDlg::Update() {
    NDialog::Update();
    if (!visible || !needOneProfile || closed)
        return;
    // Cleared before the prompt opens, so that later updates do not open a second one.
    needOneProfile = false;
    if (ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer())
        dialogs->OpenEnterName(this, "need_one_profile", L"");
}

void ProfilesDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
    if (!dialogs || !list)
        return;
    const std::string& id = button->name;
    if (id == "idOkBtn") {
        OnOk();
    } else if (id == "idNewBtn") {
        dialogs->OpenEnterName(this, "new", L"");
    } else if (id == "idEditBtn") {
        if (list->selectIdx < 0 || list->selectIdx >= list->GetLineCount())
            return;
        // The old name is kept in the dialog manager until the answer arrives; RenameSelected
        // finds the row by this name, not by the selection.
        dialogs->renameSource = list->GetStringAt(list->selectIdx);
        dialogs->OpenEnterName(this, "edit", dialogs->renameSource);
    } else if (id == "idRemoveBtn") {
        // Nothing to remove without a selection.
        if (list->selectIdx < 0 || list->selectIdx >= list->GetLineCount())
            return;
        dialogs->OpenYesNo(this, "remove_profile", "PROFILES_SURE_DELETE");
    }
}

void ProfilesDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command == "keycode" && (parameter == "escape" || parameter == "enter"))
        OnOk();
}

// Escape and Enter come here as well as the OK button, so each of them switches to the selected
// player. Without a valid selection the dialog closes and the player stays the same.
void ProfilesDlg::OnOk() {
    if (closed)
        return;
    ProfileManager* profiles = application->GetProfileManager();
    if (profiles && list && list->selectIdx >= 0 && list->selectIdx < list->GetLineCount())
        profiles->SelectUser(list->GetStringAt(list->selectIdx));
    CloseAndGoBack();
}

void ProfilesDlg::OnDialogResult(NDialog* sender, std::string tag, std::string result) {
    ProfileManager* profiles = application->GetProfileManager();
    // Null for a sender of another type, such as the yes/no dialog; the removal branch does not
    // need it.
    auto* entry = dynamic_cast<EnterNameDlg*>(sender);
    if ((tag == "new" || tag == "need_one_profile") && result == "ok" && entry && profiles) {
        const std::wstring name = entry->GetName();
        if (profiles->AddUser(name)) {
            // LoadList selects the current user, so the new name has to be selected after it.
            LoadList();
            SelectName(name);
        }
    } else if (tag == "edit" && result == "ok" && entry && profiles) {
        const std::wstring name = entry->GetName();
        // An unchanged name already exists too, so confirming it renames nothing.
        if (!profiles->UserExists(name))
            RenameSelected(name);
    } else if (tag == "remove_profile" && result == "yes") {
        RemoveSelected();
    }
    ShowNewButton();
}

void ProfilesDlg::RenameSelected(const std::wstring& newName) {
    ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
    ProfileManager* profiles = application->GetProfileManager();
    if (!dialogs || !profiles || !list)
        return;
    const std::wstring oldName = dialogs->renameSource;
    const int row = list->FindLine(oldName);
    if (row < 0)
        return;
    // The player's file moves first, so the list never names a player whose progress stayed
    // under the old name.
    if (!profiles->RenameUser(oldName, newName))
        return;
    list->SetLine(row, newName);
    SaveList();
}

void ProfilesDlg::RemoveSelected() {
    if (!list)
        return;
    int row = list->selectIdx;
    if (row < 0 || row >= list->GetLineCount())
        return;
    // Copied before the row goes, because the profile file is deleted by this name afterwards.
    const std::wstring name = list->GetStringAt(row);
    list->RemoveLine(row);
    SaveList();
    if (ProfileManager* profiles = application->GetProfileManager())
        profiles->DeleteProfileFile(name);
    // Removing the last row moves the selection up: with 3 rows, removing row 2 selects row 1.
    // Removing the only row gives -1, meaning no selection.
    if (row >= list->GetLineCount())
        --row;
    application->WriteStringSetting(L"UserName", L"", false);
    list->SetSelect(row);
    // The prompt is left to Update, so it does not open inside the yes/no dialog's result call.
    if (list->GetLineCount() == 0)
        needOneProfile = true;
}

} // namespace Pine
