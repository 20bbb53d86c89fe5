/*
 * Shows one block of the highscore table, filled in once by the constructor; scores that change
 * later do not appear until the dialog is built again. Closing it reports no result, as it has no
 * listener.
 */
#include "game/players/HighscoresDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/controls/NText.h"
#include "framework/util/Utils.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/profiles/ProfileManager.h"

namespace Pine {

HighscoresDlg::HighscoresDlg(IGameApp* app) : NDialog(app, "HighscoresMenu", nullptr) {
    LoadLayout();
    ProfileManager* profiles = application->GetProfileManager();
    // Without a layout or a profile manager the rows keep the texts they were loaded with.
    if (!GetXmlControl() || !profiles)
        return;
    const HighscoreTable& table = profiles->GetHighscores();
    const int first = profiles->GetFirstScoreRow();
    for (int row = 1; row <= kRows; ++row) {
        // Rows count from 1 to match the control ids, hence the - 1: with first = 7, row 1 reads
        // table[7] and row 7 reads table[13].
        const HighscoreEntry& entry = table[size_t(first + row - 1)];
        NText* nameText = FindRequiredControl<NText>(FormatString("idN%d", row), "text");
        NText* scoreText = FindRequiredControl<NText>(FormatString("idV%d", row), "text");
        // A score of 0 marks an unused entry, so both its name and its number are blanked.
        const bool shown = entry.score != 0;
        if (nameText)
            nameText->SetText(shown ? entry.GetName() : std::wstring());
        if (scoreText)
            scoreText->SetText(shown ? FormatWideString(L"%d", entry.score) : std::wstring());
    }
}

void HighscoresDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    if (button->name == "idOkBtn")
        CloseAndGoBack();
}

void HighscoresDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command == "keycode" && (parameter == "escape" || parameter == "enter"))
        CloseAndGoBack();
}

} // namespace Pine
