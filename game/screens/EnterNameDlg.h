#pragma once

#include "engine/system/KMiscTools.h"
#include "framework/controls/ButtonWidget.h"
#include "framework/resources/ResourceManager.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "game/screens/IDialogResult.h"
#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

// Stand-in for the name entry until it is built: oK and Enter answer "ok", Cancel and Escape "cancel".
class EnterNameDlg : public NDialog {
  public:
    EnterNameDlg(GameApp* application, IDialogResult* listener, const std::string& tag,
                 const std::wstring& name)
        : NDialog(application, "EnterNameMenu", listener), tag(tag), name(name) {
        // As the main menu's stand-in: a run without the dialogs' pictures still gets a bare prompt.
        try {
            LoadLayout();
        } catch (const ResourceManagerException& error) {
            KMiscTools::logMessage("Pine::EnterNameDlg::EnterNameDlg : ERROR : %s", error.what());
        }
    }

    void ButtonDepress(ButtonWidget* button) override {
        NDialog::ButtonDepress(button);
        if (button->name == "idOkBtn")
            Answer("ok");
        else if (button->name == "idCancelBtn")
            Answer("cancel");
    }
    void OnCommand(NControl*, const std::string& command, const std::string& parameter) override {
        if (command == "keycode")
            Answer(parameter == "enter" ? "ok" : "cancel");
    }

    std::wstring GetName() const { return name; }

    std::string tag;
    std::wstring name;

  private:
    void Answer(const char* result) {
        if (closed)
            return;
        if (resultListener)
            resultListener->OnDialogResult(this, tag, result);
        CloseAndGoBack();
    }
};

} // namespace Pine
