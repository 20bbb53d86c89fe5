#include "tests/game/map/MapSupport.h"

#include "framework/controls/NProgressBar.h"
#include "framework/controls/NText.h"
#include "game/level/LevelData.h"
#include "game/map/LoadLevelDlg.h"

namespace {

using maptest::MapApp;
using Strings = std::vector<std::string>;
using flowtest::kEnter;
using flowtest::kEscape;
using flowtest::LogReader;

Pine::LoadLevelDlg* Loading(MapApp& app) {
    return dynamic_cast<Pine::LoadLevelDlg*>(app.Named("LoadLevelMenu"));
}

std::wstring TextOf(MapApp& app, const std::string& id) {
    auto* text = dynamic_cast<Pine::NText*>(Loading(app)->FindControl(id).get());
    return text ? text->GetText() : L"?";
}

Pine::NProgressBar* Bar(MapApp& app) {
    return dynamic_cast<Pine::NProgressBar*>(Loading(app)->FindControl("idProgressBar").get());
}

// Opens the loading screen and ticks until it is installed, before its first update.
Pine::LoadLevelDlg* OpenLoading(MapApp& app, int level) {
    app.Dialogs().OpenLoadLevel(level);
    // The screen of the level before may still be fading out.
    for (int tick = 0; tick < 100 && !(Loading(app) && Loading(app)->GetLevel() == level); ++tick)
        app.Tick();
    return Loading(app) && Loading(app)->GetLevel() == level ? Loading(app) : nullptr;
}

// A copy of the first level under another number, and one without an introduction.
std::map<std::string, std::string> LevelCopies() {
    const std::string first = testsupport::readFile("res/xml/levels/level01.xml");
    std::string plain = first;
    const size_t at = plain.find("pretext=\"LEVEL01_PRETEXT\"");
    if (at != std::string::npos)
        plain.erase(at, std::string("pretext=\"LEVEL01_PRETEXT\"").size());
    return {{"xml/levels/level10.xml", first},
            {"xml/levels/level11.xml", first},
            {"xml/levels/level41.xml", first},
            {"xml/levels/level02.xml", plain}};
}

class LoadLevel : public maptest::MapFlow {};

// The level's number as the player counts it, its introduction and its tasks, after the level
// and its pictures have been loaded.
TEST_F(LoadLevel, ShowsTheLevelsNumberIntroductionAndTasks) {
    const struct {
        int level;
        const char* title;
        const char* pretext;
    } cases[] = {
        {1, "Episode 1 - Level 1", "The old road east is broken. Build it again!"},
        {10, "Episode 1 - Level 10", "The old road east is broken. Build it again!"},
        {11, "Episode 2 - Level 1", "The old road east is broken. Build it again!"},
        {41, "Bonus level", "The old road east is broken. Build it again!"},
        {2, "Episode 1 - Level 2", ""}, // no introduction: the text stays as the dialogs file has it
    };
    RunWith(LevelCopies(), [&](MapApp& app, LogReader& log) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.level);
            log.Mark();
            ASSERT_NE(OpenLoading(app, c.level), nullptr);
            EXPECT_EQ(Loading(app)->GetLevel(), c.level);
            EXPECT_EQ(NarrowString(TextOf(app, "idLevel")), c.title);
            EXPECT_EQ(NarrowString(TextOf(app, "idPretext")), c.pretext);
            EXPECT_EQ(TextOf(app, "idTasks"), app.GetLevelData()->GetTasksText());
            EXPECT_FALSE(TextOf(app, "idTasks").empty());
            EXPECT_EQ(NarrowString(Bar(app)->GetLabel()->GetText()), "Please wait...");
            const std::string opened = "Open loading level dialog (level=" + std::to_string(c.level) + ")";
            EXPECT_EQ(log.Lines(), (Strings{opened, "Loading level resources", "Loading complete"}));
            app.Settle();
        }
    });
}

// The bar fills over 3.5 s of shown updates; clicks and keys before then do nothing, and the
// first one after it starts the level, once.
TEST_F(LoadLevel, TheLevelStartsOnceAfterTheWait) {
    Run([](MapApp& app, LogReader&) {
        Pine::LoadLevelDlg* loading = OpenLoading(app, 1);
        ASSERT_NE(loading, nullptr);
        // The first update ends the timer's (empty) first delay, the next 350 make up its period.
        app.Ticks(176);
        EXPECT_FLOAT_EQ(Bar(app)->progress, 0.5f);
        // Hidden, it keeps still.
        loading->SetVisible(false);
        app.Ticks(100);
        loading->SetVisible(true);
        EXPECT_FLOAT_EQ(Bar(app)->progress, 0.5f);
        app.Ticks(174);
        EXPECT_FALSE(loading->IsReady());
        for (int key : {kEnter, kEscape})
            app.Widgets().KeyDown(key);
        app.Widgets().MouseDown(500, 300, 1);
        app.Widgets().MouseUp(500, 300, 1);
        EXPECT_FALSE(app.Dialogs().IsFading());
        EXPECT_EQ(app.Dialogs().GetLevelToStart(), 1) << "as the map asked for it";

        app.Tick();
        EXPECT_TRUE(loading->IsReady());
        EXPECT_EQ(NarrowString(Bar(app)->GetLabel()->GetText()), "Click to continue");
        app.Widgets().KeyDown(kEnter);
        EXPECT_TRUE(app.Dialogs().IsFading());
        app.Widgets().KeyDown(kEnter);
        app.Widgets().MouseDown(500, 300, 1);
        app.Widgets().MouseUp(500, 300, 1);
        app.Settle();
        EXPECT_EQ(app.levelEvents, Strings{"start 1"});
        EXPECT_EQ(app.Named("LoadLevelMenu"), nullptr);
        EXPECT_EQ(app.Stack(), "level:2");
    });

    // A click anywhere, with any button, starts it as well.
    Run([](MapApp& app, LogReader&) {
        ASSERT_NE(OpenLoading(app, 1), nullptr);
        app.Ticks(351);
        app.Widgets().MouseDown(900, 100, -1);
        app.Widgets().MouseUp(900, 100, -1);
        app.Settle();
        EXPECT_EQ(app.levelEvents, Strings{"start 1"});
    });
}

// The screen's own pictures are there while it is shown and go with it; the level's own group
// is loaded for the level.
TEST_F(LoadLevel, LoadsItsPicturesAndTheLevelsGroups) {
    Run([](MapApp& app, LogReader&) {
        Pine::ResourceManager* resources = app.GetResourceManager();
        resources->UnloadGroup(L"LEVEL_LOAD_MENU");
        resources->UnloadGroup(L"LEVEL01");
        ASSERT_FALSE(resources->IsGroupLoaded(L"LEVEL01"));
        ASSERT_NE(OpenLoading(app, 1), nullptr);
        EXPECT_TRUE(resources->IsGroupLoaded(L"LEVEL_LOAD_MENU"));
        EXPECT_TRUE(resources->IsGroupLoaded(L"LEVEL01"));
        EXPECT_TRUE(resources->IsGroupLoaded(L"EP01"));
        EXPECT_EQ(app.GetLevelData()->GetResSection(), "LEVEL01");
        app.Ticks(351);
        app.Widgets().KeyDown(kEnter);
        app.Settle();
        EXPECT_EQ(app.levelEvents, Strings{"start 1"});
        EXPECT_FALSE(resources->IsGroupLoaded(L"LEVEL_LOAD_MENU"));
    });
}

// The "minigame" signal marks the player's file and opens the popup, which holds the bar still
// until it is closed.
TEST_F(LoadLevel, TheMinigamePopupHoldsTheBar) {
    Run([](MapApp& app, LogReader& log) {
        Pine::LoadLevelDlg* loading = OpenLoading(app, 1);
        ASSERT_NE(loading, nullptr);
        loading->GetSignals().AddSignal("minigame", 1000);
        loading->GetSignals().AddSignal("other", 10);
        loading->GetSignals().Start();
        app.Ticks(101);
        ASSERT_TRUE(log.Has("Open 'BlastBefore' dialog"));
        EXPECT_TRUE(app.Dialogs().blockingPopupFlag);
        EXPECT_EQ(app.Table().episodeComicsShown[0], 1);
        app.Profiles().LoadProfile();
        EXPECT_EQ(app.Table().episodeComicsShown[0], 1) << "saved";
        const float held = Bar(app)->progress;
        app.Ticks(300);
        EXPECT_FLOAT_EQ(Bar(app)->progress, held);
        ASSERT_TRUE(app.Click("BlastBeforeMenu", "idContinueBtn"));
        app.Tick();
        EXPECT_FALSE(app.Dialogs().blockingPopupFlag);
        EXPECT_GT(Bar(app)->progress, held);
        EXPECT_FALSE(loading->IsReady());
    });
}

} // namespace
