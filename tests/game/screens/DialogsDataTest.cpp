/*
 * Builds each dialog that the dialog manager lists and checks that it fits a screen of 1024 by 768
 * and that its controls lie inside it. A table maps dialog names to the control ids and kinds they
 * must have, and IsKind turns a kind's name into a cast to the control's class. The test first
 * looks for the table's names in the data, then builds and measures the dialogs one at a time;
 * those in the table are also checked for controls, modality and background.
 */
#include "tests/game/screens/ScreenFlowSupport.h"

#include "framework/controls/NButton.h"
#include "framework/controls/NCheckbox.h"
#include "framework/controls/NColumnPanel.h"
#include "framework/controls/NEdit.h"
#include "framework/controls/NImage.h"
#include "framework/controls/NList.h"
#include "framework/controls/NProgressBar.h"
#include "framework/controls/NSlider.h"
#include "framework/controls/NText.h"

#include <map>

namespace {

using flowtest::FlowApp;
using flowtest::LogReader;

class DialogsData : public flowtest::ScreenFlow {};

// A dialog of the data, built as every game dialog is.
class DataDialog : public Pine::NDialog {
  public:
    // An exception from LoadLayout leaves through this constructor, so a layout that cannot be
    // built never yields a dialog object.
    DataDialog(Pine::GameApp* application, const std::string& name) : NDialog(application, name, nullptr) {
        LoadLayout();
    }
};

// The controls that the game's code uses in each dialog, by kind.
const std::map<std::string, std::vector<std::pair<const char*, const char*>>> kRequired = {
    {"MainMenu",
     {{"idStartGame", "button"},
      {"idChangePlayer", "button"},
      {"idOptions", "button"},
      {"idSwitchMode", "button"},
      {"idExit", "button"}}},
    {"MapMenu", {{"idValleys", "button"}, {"idBack", "button"}, {"idStartGame", "button"}}},
    {"ValleysMenu",
     {{"idBack", "button"}, {"idNext", "button"}, {"idUnderTop", "image"}, {"idUnderBottom", "image"}}},
    {"ValleyTutorialMenu", {{"idContinueBtn", "button"}}},
    {"LoadLevelMenu",
     {{"idLevel", "text"}, {"idPretext", "text"}, {"idTasks", "text"}, {"idProgressBar", "progressbar"}}},
    {"StatisticsMenu",
     {{"idResValue", "text"},
      {"idBuildingsValue", "text"},
      {"idTimeBonusValue", "text"},
      {"idLevelScoreValue", "text"},
      {"idTotalValue", "text"},
      {"idHelpText", "text"},
      {"idContinueBtn", "button"}}},
    {"ComicsMenu",
     {{"idText1", "text"}, {"idText2", "text"}, {"idNextBtn", "button"}, {"idSkipBtn", "button"}}},
    {"GameMenu",
     {{"idContinueBtn", "button"},
      {"idReplayBtn", "button"},
      {"idSettingsBtn", "button"},
      {"idBackToMapBtn", "button"},
      {"idExitBtn", "button"}}},
    {"TimeOutMenu", {{"idReplayBtn", "button"}, {"idExitBtn", "button"}}},
    {"TutorialMenu", {{"idTutorialImage", "image"}, {"idTutorialText", "text"}, {"idContinueBtn", "button"}}},
    {"ItemInfoMenu", {{"idTask", "text"}, {"idImage", "image"}, {"idContinueBtn", "button"}}},
    {"BlastBeforeMenu", {{"idContinueBtn", "button"}}},
    {"ChangeModeMenu", {{"idHeaderText", "text"}, {"idYesBtn", "button"}, {"idCancelBtn", "button"}}},
    {"ExitMenu", {{"idYesBtn", "button"}, {"idNoBtn", "button"}}},
    {"YesNoMenu", {{"idHeaderText", "text"}, {"idYesBtn", "button"}, {"idNoBtn", "button"}}},
    {"MessageMenu", {{"idHeaderText", "text"}, {"idOkBtn", "button"}}},
    {"OptionsDlg",
     {{"idVPanelChecks", "vpanel"},
      {"idFullscreenBox", "checkbox"},
      {"idMuteSoundBox", "checkbox"},
      {"idCursorBox", "checkbox"},
      {"idSound", "slider"},
      {"idMusic", "slider"},
      {"idOk", "button"},
      {"idCancel", "button"},
      {"idHighscores", "button"}}},
    {"HighscoresMenu",
     {{"idN1", "text"},
      {"idN2", "text"},
      {"idN3", "text"},
      {"idN4", "text"},
      {"idN5", "text"},
      {"idN6", "text"},
      {"idN7", "text"},
      {"idV1", "text"},
      {"idV2", "text"},
      {"idV3", "text"},
      {"idV4", "text"},
      {"idV5", "text"},
      {"idV6", "text"},
      {"idV7", "text"},
      {"idOkBtn", "button"}}},
    {"EnterNameMenu", {{"idEdit", "edit"}, {"idOkBtn", "button"}, {"idCancelBtn", "button"}}},
    {"ProfilesMenu",
     {{"idList", "list"},
      {"idNewBtn", "button"},
      {"idOkBtn", "button"},
      {"idEditBtn", "button"},
      {"idRemoveBtn", "button"}}},
};

// Tells whether a control is of the class that the table's word stands for; a class derived from
// it passes too. A null control fails each cast and gives false, so a missing control is reported
// just like one of the wrong kind.
bool IsKind(Pine::NControl* control, const std::string& kind) {
    if (kind == "button")
        return dynamic_cast<Pine::NButton*>(control);
    if (kind == "text")
        return dynamic_cast<Pine::NText*>(control);
    if (kind == "image")
        return dynamic_cast<Pine::NImage*>(control);
    if (kind == "progressbar")
        return dynamic_cast<Pine::NProgressBar*>(control);
    if (kind == "vpanel")
        return dynamic_cast<Pine::NColumnPanel*>(control);
    if (kind == "checkbox")
        return dynamic_cast<Pine::NCheckbox*>(control);
    if (kind == "slider")
        return dynamic_cast<Pine::NSlider*>(control);
    if (kind == "edit")
        return dynamic_cast<Pine::NEdit*>(control);
    if (kind == "list")
        return dynamic_cast<Pine::NList*>(control);
    // A word without a branch above matches nothing, so a new kind in the table fails the test
    // until it gets its cast here.
    return false;
}

// Every dialog of the demo dialogs file builds with its pictures and fonts, lies on the screen,
// and has the controls the game's code uses, of the right kinds; popups and prompts are modal.
TEST_F(DialogsData, EveryDialogOfTheDemoDataBuilds) {
    Run([](FlowApp& app, LogReader&) {
        std::vector<std::string> names;
        for (const auto& [id, data] : Pine::XmlDialogManager::GetInstance()->GetDialogs())
            names.push_back(id);
        // The loop below visits only names found in the data, so a required dialog that is absent
        // from it would go unnoticed without this check.
        for (const auto& [name, controls] : kRequired)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            // Declared outside the try block so that the checks below can use it; the dialog is
            // destroyed at the end of each pass, before the next one is built.
            std::unique_ptr<DataDialog> dialog;
            try {
                dialog = std::make_unique<DataDialog>(&app, name);
            } catch (const std::exception& error) {
                // Records the failure without ending the test, so one broken dialog does not hide
                // the state of the others.
                ADD_FAILURE() << error.what();
                continue;
            }
            EXPECT_EQ(dialog->name, name);
            EXPECT_GE(dialog->x, 0);
            EXPECT_GE(dialog->y, 0);
            // The right and bottom edges may touch the screen's limits: a dialog 1024 wide fits
            // only at x 0, and one 600 wide at x up to 424.
            EXPECT_LE(dialog->x + dialog->width, 1024);
            EXPECT_LE(dialog->y + dialog->height, 768);
            EXPECT_GT(dialog->width, 0);
            for (const Pine::NControl::ControlPtr& control : dialog->controls) {
                Pine::Widget* widget = Pine::NControl::AsWidget(control.get());
                // Unlike the EXPECT checks, this leaves the whole lambda, because the lines below
                // would dereference the null pointer.
                ASSERT_NE(widget, nullptr);
                // Controls are compared in the same coordinates as the dialog, not relative to its
                // corner: in a dialog at x 200 and 600 wide, a control 100 wide may start anywhere
                // from 200 to 700.
                EXPECT_GE(widget->x, dialog->x) << widget->name;
                EXPECT_GE(widget->y, dialog->y) << widget->name;
                EXPECT_LE(widget->x + widget->width, dialog->x + dialog->width) << widget->name;
                EXPECT_LE(widget->y + widget->height, dialog->y + dialog->height) << widget->name;
            }
            auto required = kRequired.find(name);
            // Dialogs outside the table skip the remaining checks, including those for modality
            // and background.
            if (required == kRequired.end())
                continue;
            for (const auto& [id, kind] : required->second)
                EXPECT_TRUE(IsKind(dialog->FindControl(id).get(), kind)) << id << " " << kind;
            const bool fullScreen = dialog->width == 1024 && dialog->height == 768;
            // Size alone decides what is expected: 1024 by 768 must not be modal, while a dialog
            // smaller in either direction must be.
            EXPECT_EQ(dialog->IsModal(), !fullScreen);
            EXPECT_NE(dialog->backgroundImage, nullptr);
        }
        // Compared with an empty list rather than by size, so that a failure prints the messages
        // gathered while the dialogs were built.
        EXPECT_EQ(app.fatals, std::vector<std::string>());
    });
}

} // namespace
