#include "engine/graphics/KGraphic.h"
#include "engine/image/KImage.h"
#include "engine/window/KWindow.h"
#include "framework/controls/NButton.h"
#include "framework/controls/NControl.h"
#include "framework/controls/NEdit.h"
#include "framework/controls/NList.h"
#include "framework/controls/NProgressBar.h"
#include "framework/controls/NText.h"
#include "framework/effects/XmlEffect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/profiles/ProfileManager.h"
#include "game/menus/ComicsDlg.h"
#include "game/screens/DialogManager.h"
#include "game/screens/LoadingScreen.h"
#include "game/screens/LogoDlg.h"
#include "game/menus/MainMenuDlg.h"
#include "game/screens/NDialog.h"
#include "game/menus/NMainField.h"
#include "tests/game/board/ReferencePicture.h"
#include "tests/game/screens/ProgramScript.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using programtest::ProgramScript;

// The program played by a script that answers with input events, as a player's hands would,
// and takes pictures of the window.
class PlayedGame : public ProgramScript {
  public:
    PlayedGame() { tickLimit = 6000; }

    void UpdateTick() override {
        // The game stands still from the update that asks for a picture until the picture is
        // taken: a slow frame may be followed by several updates at once, and the moving menu
        // backdrop would then be caught at a different moment from run to run.
        if (!capturePath.empty())
            return;
        ProgramScript::UpdateTick();
    }
    void DrawFrame(Pine::Graphics* g) override {
        if (!capturePath.empty())
            widgetManager->MarkAllDirty(); // the whole screen, not what changed since the last frame
        ProgramScript::DrawFrame(g);
        if (capturePath.empty())
            return;
        Pine::Graphics::EndRenderTarget();
        // The frame is drawn into the screen image and reaches the window only when presented:
        // until then the window holds the last presented frame, whose moment depends on how
        // busy the machine was. Put this frame there first, as presenting does.
        if (Pine::gUseScreenImage && Pine::gScreenImage)
            if (KGraphic* screen = Pine::gScreenImage->GetKGraphic())
                screen->blitRect(0, 0, float(width), float(height), 0, 0, false, false);
        window->saveBackBuffer(capturePath.c_str(), KImage::kTypePng, 0, 0);
        capturePath.clear();
    }

    std::string capturePath;
};

// A step that waits the given number of updates.
ProgramScript::Step Wait(int updates) {
    auto left = std::make_shared<int>(updates);
    return [left](ProgramScript&) { return --*left <= 0; };
}

// A step that checks what the player sees at that point.
ProgramScript::Step Check(std::function<void(ProgramScript&)> check) {
    return [check](ProgramScript& game) {
        check(game);
        return true;
    };
}

// A step that takes a picture of the next frame, with the pointer out of the way: resting where
// it points at nothing, and shown by the system (as the options allow) rather than drawn.
ProgramScript::Step Picture(const std::string& path) {
    auto updates = std::make_shared<int>(0);
    return [path, updates](ProgramScript& script) {
        auto& game = static_cast<PlayedGame&>(script);
        if ((*updates)++ == 0) {
            ProgramScript::Move(1020, 4);
            SetCustomCursor(false);
            return false;
        }
        if (*updates < 20) // hover effects fade
            return false;
        if (*updates == 20) {
            game.capturePath = path;
            return false;
        }
        if (!game.capturePath.empty())
            return false;
        SetCustomCursor(true);
        return true;
    };
}

// A step that waits until the menu's backdrop has played for the given time: fades run by the
// frame, so the backdrop's own clock decides the moment it is seen.
constexpr int kMenuPictureMs = 6000;
ProgramScript::Step BackdropAt(int ms) {
    return [ms](ProgramScript& game) {
        auto* menu = dynamic_cast<Pine::MainMenuDlg*>(game.Named("MainMenu"));
        const int clock = menu && menu->GetMainField() ? menu->GetMainField()->GetWindClock() : -1;
        if (clock > ms)
            ADD_FAILURE() << "the backdrop had played " << clock << " ms already";
        return clock >= ms;
    };
}

std::wstring Greeting(ProgramScript& game) {
    auto* menu = dynamic_cast<Pine::MainMenuDlg*>(game.Named("MainMenu"));
    return menu && menu->GetMainField() ? menu->GetMainField()->GetText() : L"<no menu>";
}

// The picture taken, at half the window's size, against the reference beside this test. Set
// KELVARA_WRITE_REFERENCE=1 to write the reference anew after a deliberate change. Every block
// counts, words included: a missing label or text fails.
void ExpectLikeReference(const std::string& screenPath, const std::string& referenceName) {
    SCOPED_TRACE(referenceName);
    referencepicture::Picture screen;
    ASSERT_TRUE(referencepicture::Read(screenPath, &screen)) << "no picture taken";
    ASSERT_EQ(screen.width, 1024);
    ASSERT_EQ(screen.height, 768);
    referencepicture::ExpectLikeReference(referencepicture::Shrink(screen.pixels, 2),
                                          "/tests/game/screens/" + referenceName, 16);
}

// A first start as a player makes it, on the real program with its demo data: the logos, the
// loading screen with its bar, the main menu asking for the first player's name without a way
// to cancel; the name typed, the player saved and greeted; a second player added in the players
// dialog; then the Exit button ends the program. The main menu and the players dialog look like
// their references.
TEST(StartUp, AFirstStartAsAPlayerMakesIt) {
    testsupport::TempDir home;
    const std::string menuPicture = home.file("menu.png"), playersPicture = home.file("players.png");
    auto child = testsupport::runInChild([&] {
        programtest::MoveHomeTo(home);
        {
            PlayedGame game;
            if (!game.Init())
                return 1;
            int logoFrames = 0;
            std::vector<float> progress;
            game.observe = [&](ProgramScript& g) {
                if (Pine::LogoDlg* logos = g.GetLogoScreen(); logos && logos->GetCurrentImage())
                    logoFrames = std::max(logoFrames, logos->GetCurrentFrame() + 1);
                if (Pine::LoadingScreen* loading = g.GetLoadingScreen())
                    progress.push_back(loading->GetBar()->progress);
            };
            game.steps = {
                [](ProgramScript& g) { return g.Settled("EnterNameMenu"); },
                Check([&](ProgramScript& g) {
                    EXPECT_EQ(logoFrames, 2);
                    ASSERT_FALSE(progress.empty());
                    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
                    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(),
                                            [](float p) { return p > 0.1f && p < 0.9f; }));
                    EXPECT_EQ(progress.back(), 1.0f);
                    EXPECT_EQ(g.GetLogoScreen(), nullptr);
                    EXPECT_EQ(g.GetLoadingScreen(), nullptr);
                    ASSERT_NE(g.Named("MainMenu"), nullptr);
                    EXPECT_TRUE(g.Named("MainMenu")->visible);
                    EXPECT_EQ(Greeting(g), L"Welcome to Kelvara!");
                    EXPECT_FALSE(g.Control("EnterNameMenu", "idCancelBtn")->visible);
                    EXPECT_TRUE(g.Control("EnterNameMenu", "idOkBtn")->visible);
                    EXPECT_EQ(g.GetWidgetManager()->focusWidget, g.Control("EnterNameMenu", "idEdit"));
                    // The proposed name is selected: typing replaces it.
                    ProgramScript::Type("ann");
                }),
                Wait(3),
                [](ProgramScript& g) { return g.ClickControl("EnterNameMenu", "idOkBtn"); },
                [](ProgramScript& g) { return !g.Named("EnterNameMenu"); },
                Check([&](ProgramScript& g) {
                    EXPECT_EQ(testsupport::readFile(home.path() + "/data/Kelvara/users.dat"),
                              std::string("\x03\x00"
                                          "ANN",
                                          5));
                    EXPECT_EQ(g.GetProfileManager()->GetUserName(), L"ANN");
                    EXPECT_EQ(Greeting(g), L"Hello, ANN!");
                }),
                BackdropAt(kMenuPictureMs),
                Picture(menuPicture),
                [](ProgramScript& g) { return g.ClickControl("MainMenu", "idChangePlayer"); },
                [](ProgramScript& g) { return g.Settled("ProfilesMenu"); },
                [](ProgramScript& g) { return g.ClickControl("ProfilesMenu", "idNewBtn"); },
                [](ProgramScript& g) { return g.Settled("EnterNameMenu"); },
                Check([](ProgramScript& g) {
                    EXPECT_TRUE(g.Control("EnterNameMenu", "idCancelBtn")->visible);
                    ProgramScript::Type("Bea");
                    ProgramScript::Key("Return");
                }),
                [](ProgramScript& g) { return !g.Named("EnterNameMenu"); },
                Picture(playersPicture),
                [](ProgramScript& g) { return g.ClickControl("ProfilesMenu", "idOkBtn"); },
                [](ProgramScript& g) { return !g.Named("ProfilesMenu"); },
                Check([](ProgramScript& g) { EXPECT_EQ(Greeting(g), L"Hello, BEA!"); }),
                [](ProgramScript& g) { return g.ClickControl("MainMenu", "idExit"); },
                [](ProgramScript& g) { return g.Settled("ExitMenu"); },
                [](ProgramScript& g) { return g.ClickControl("ExitMenu", "idYesBtn"); },
            };
            game.RunMainLoop();
            EXPECT_EQ(game.next, game.steps.size());
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;

    const std::string log = testsupport::readFile(home.path() + "/data/Kelvara/log.txt");
    EXPECT_EQ(programtest::MissingInOrder(
                  log, {"Loading LOGO settings", "Loaded LOGO settings", "Start next LOGO", "Start next LOGO",
                        "Starting loading screen", "Loading finished: ", "Open MainMenu",
                        "Open EnterName dialog", "::BackToPrevDialog()", "Open Profiles dialog",
                        "Open EnterName dialog", "Open Exit dialog", "Seconds       = "}),
              "")
        << log;
    EXPECT_EQ(testsupport::readFile(home.path() + "/data/Kelvara/users.dat"), std::string("\x03\x00"
                                                                                          "ANN\x03\x00"
                                                                                          "BEA",
                                                                                          10));
    EXPECT_NE(testsupport::readFile(home.path() + "/data/Kelvara/settings.xml").find(">BEA<"),
              std::string::npos);
    ExpectLikeReference(menuPicture, "main_menu_reference.png");
    ExpectLikeReference(playersPicture, "players_reference.png");
}

Pine::ComicsDlg* Comic(ProgramScript& game) {
    return dynamic_cast<Pine::ComicsDlg*>(game.Named("ComicsMenu"));
}

// The words the comic shows: the caption of the text control in use, the other one hidden or
// empty.
std::wstring Caption(ProgramScript& game) {
    Pine::ComicsDlg* comic = Comic(game);
    if (!comic)
        return L"<no comic>";
    Pine::NText* shown = comic->GetText(comic->GetTextIndex());
    Pine::NText* other = comic->GetText(comic->GetTextIndex() + 1);
    if (!shown || !other)
        return L""; // not shown yet
    if (!shown->visible || (other->visible && !other->GetText().empty()))
        return L"<captions mixed up>";
    return shown->GetText();
}

// The comics as a player meets them, on the real program: Play in the main menu of a new player
// starts the opening comic, whose first frame looks like its reference; Next moves on frame by
// frame, each caption in the other text control; the last frame plays out into the episode map.
// Back in the menu with all four episodes won, Play starts the final comic; Skip ends it in the
// main menu with the highscores over it.
TEST(StartUp, TheComicsLeadFromTheMenuToTheMapAndAtTheEndBackToTheHighscores) {
    testsupport::TempDir home;
    const std::string comicPicture = home.file("comic.png");
    auto child = testsupport::runInChild([&] {
        programtest::MoveHomeTo(home);
        {
            PlayedGame game;
            if (!game.Init())
                return 1;
            std::vector<std::string> frames; // the frames' captions as they came
            game.observe = [&](ProgramScript& g) {
                if (!Comic(g))
                    return;
                std::string caption = NarrowString(Caption(g));
                if (!caption.empty() && (frames.empty() || frames.back() != caption))
                    frames.push_back(caption);
            };
            game.steps = {
                [](ProgramScript& g) { return g.Settled("EnterNameMenu"); },
                Check([](ProgramScript&) { ProgramScript::Type("ann"); }),
                Wait(3),
                [](ProgramScript& g) { return g.ClickControl("EnterNameMenu", "idOkBtn"); },
                [](ProgramScript& g) { return g.Settled("MainMenu") && !g.Named("EnterNameMenu"); },
                [](ProgramScript& g) { return g.ClickControl("MainMenu", "idStartGame"); },
                [](ProgramScript& g) { return g.Settled("ComicsMenu"); },
                Check([](ProgramScript& g) {
                    EXPECT_EQ(Comic(g)->GetComicsName(), "comics_01");
                    EXPECT_EQ(Caption(g), L"A storm swept the valley, and the old road was lost under "
                                          L"stones and fallen trees.");
                }),
                [](ProgramScript& g) { return Comic(g)->GetElapsed() >= 1000; },
                Picture(comicPicture),
                [](ProgramScript& g) { return g.ClickControl("ComicsMenu", "idNextBtn"); },
                [](ProgramScript& g) { return Comic(g)->GetTextIndex() == 1 && !Comic(g)->IsChanging(); },
                Check([](ProgramScript& g) {
                    EXPECT_LE(Comic(g)->GetElapsed(), 20); // the new frame started
                    EXPECT_EQ(Caption(g),
                              L"The villages are cut off from each other. Who will clear the way?");
                }),
                Wait(50),
                [](ProgramScript& g) { return g.ClickControl("ComicsMenu", "idNextBtn"); },
                [](ProgramScript& g) { return Comic(g)->GetTextIndex() == 0 && !Comic(g)->IsChanging(); },
                // The last frame ends by itself, 4 s on.
                [](ProgramScript& g) { return g.Settled("MapMenu"); },
                Check([&](ProgramScript& g) {
                    EXPECT_EQ(Comic(g), nullptr);
                    EXPECT_EQ(frames, (std::vector<std::string>{
                                          "A storm swept the valley, and the old road was lost under stones "
                                          "and fallen trees.",
                                          "The villages are cut off from each other. Who will clear the way?",
                                          "The gods of wind, water, fire and earth chose you to build the "
                                          "road anew."}));
                    EXPECT_TRUE(g.GetProfileManager()->GetLevelTable().openingComicsShown);
                    // All four episodes won since: the final comic is due.
                    Pine::LevelTable& table = g.GetProfileManager()->GetLevelTable();
                    for (int level = 1; level <= 40; ++level)
                        table.levels[level].state = Pine::LevelProgress::kWon;
                    g.GetProfileManager()->SaveProfile();
                }),
                [](ProgramScript& g) { return g.ClickControl("MapMenu", "idBack"); },
                [](ProgramScript& g) { return g.Settled("MainMenu"); },
                [](ProgramScript& g) { return g.ClickControl("MainMenu", "idStartGame"); },
                [](ProgramScript& g) { return g.Settled("ComicsMenu"); },
                Check([](ProgramScript& g) {
                    EXPECT_EQ(Comic(g)->GetComicsName(), "after_episode_comics_4");
                    EXPECT_EQ(Caption(g),
                              L"The last stone is laid. Every village of the valley is joined again.");
                }),
                [](ProgramScript& g) { return g.ClickControl("ComicsMenu", "idSkipBtn"); },
                [](ProgramScript& g) { return g.Settled("HighscoresMenu"); },
                Check([](ProgramScript& g) {
                    EXPECT_EQ(Comic(g), nullptr);
                    ASSERT_NE(g.Named("MainMenu"), nullptr);
                    EXPECT_TRUE(g.Named("MainMenu")->visible);
                    EXPECT_TRUE(g.GetProfileManager()->GetLevelTable().episodeComicsShown[4]);
                }),
                [](ProgramScript& g) { return g.ClickControl("HighscoresMenu", "idOkBtn"); },
                [](ProgramScript& g) { return g.Settled("MainMenu") && !g.Named("HighscoresMenu"); },
                [](ProgramScript& g) { return g.ClickControl("MainMenu", "idExit"); },
                [](ProgramScript& g) { return g.Settled("ExitMenu"); },
                [](ProgramScript& g) { return g.ClickControl("ExitMenu", "idYesBtn"); },
            };
            game.RunMainLoop();
            EXPECT_EQ(game.next, game.steps.size());
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;

    const std::string log = testsupport::readFile(home.path() + "/data/Kelvara/log.txt");
    EXPECT_EQ(programtest::MissingInOrder(log, {"Open MainMenu", "Open Comics dialog", "Open Map",
                                                "Open MainMenu", "Open Comics dialog", "Open MainMenu",
                                                "Open Highscores dialog", "Open Exit dialog"}),
              "")
        << log;
    ExpectLikeReference(comicPicture, "comics_reference.png");
}

} // namespace
