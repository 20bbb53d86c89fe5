#include "tests/game/levelscreen/EndDialogsSupport.h"

namespace {

using enddialogs::FlowApp;
using enddialogs::LogReader;
using enddialogs::TextOf;
using flowtest::kEnter;
using flowtest::kEscape;

class HighscoresDialog : public enddialogs::EndDialogsFlow {};

// The rows as "name score" pairs joined by "|".
std::string Rows(FlowApp& app) {
    std::string out;
    for (int row = 1; row <= 7; ++row) {
        out += row > 1 ? "|" : "";
        out += TextOf(app, "HighscoresMenu", "idN" + std::to_string(row)) + " " +
               TextOf(app, "HighscoresMenu", "idV" + std::to_string(row));
    }
    return out;
}

// The current mode's seven rows of scores.dat, each row by itself: a row without a score is
// empty even between rows with one. Scores show as plain digits.
TEST_F(HighscoresDialog, ShowsTheRowsOfTheCurrentModeFromThePlayerFiles) {
    RunAtHome([&](FlowApp& app, LogReader& log) {
        Pine::ProfileManager* profiles = app.GetProfileManager();
        const wchar_t* names[14] = {L"ANNA", L"BERT", L"CARL", L"DORA", L"EMIL", L"FRIDA", L"GUS",
                                    L"ЖЕНЯ", L"ИРА",  L"KAI",  L"LEO",  L"MIA",  L"NILS",  L"OLGA"};
        const int scores[14] = {204840, 9000, 0, 800, 70, 0, 5, 31000, 0, 0, 0, 0, 0, 12};
        for (int row = 0; row < 14; ++row)
            profiles->SetScoreEntry(row, names[row], scores[row], 0);
        profiles->SaveScores();
        // What the dialog shows comes from the file.
        for (int row = 0; row < 14; ++row)
            profiles->SetScoreEntry(row, L"", 0, 0);
        profiles->LoadScores();

        app.Dialogs().OpenMainMenu(false);
        app.Settle();
        log.Mark();
        app.Dialogs().OpenHighscores();
        EXPECT_TRUE(log.Has("Open Highscores dialog"));
        ASSERT_NE(app.Named("HighscoresMenu"), nullptr);
        EXPECT_EQ(Rows(app), "ANNA 204840|BERT 9000| |DORA 800|EMIL 70| |GUS 5");
        app.Key(kEnter);
        EXPECT_EQ(app.Named("HighscoresMenu"), nullptr);
        EXPECT_EQ(app.Stack(), "MainMenu:1");

        profiles->SetMode(0);
        app.Dialogs().OpenHighscores();
        EXPECT_EQ(Rows(app), "ЖЕНЯ 31000| | | | | |OLGA 12");
        ASSERT_TRUE(app.Click("HighscoresMenu", "idOkBtn"));
        EXPECT_EQ(app.Named("HighscoresMenu"), nullptr);
        app.Dialogs().OpenHighscores();
        app.Key(kEscape);
        EXPECT_EQ(app.Named("HighscoresMenu"), nullptr);
        EXPECT_EQ(app.Stack(), "MainMenu:1");
    });
}

} // namespace
