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
#include "game/screens/ComicsDlg.h"
#include "game/screens/DialogManager.h"
#include "game/screens/LoadingScreen.h"
#include "game/screens/LogoDlg.h"
#include "game/screens/MainMenuDlg.h"
#include "game/screens/NDialog.h"
#include "game/screens/NMainField.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The game as the program runs it, on an off-screen window, played by a script that looks at it
// after every update and answers with SDL input events, as a player's hands would.
class PlayedGame : public Pine::GameApp {
  public:
    using Step = std::function<bool(PlayedGame&)>;

    bool Init() override {
        const bool ready = GameApp::Init();
        // Paced by the vertical sync, the loop runs a varying number of updates per frame and
        // steps the screen fades by the frame, until it finds the display too fast for its rate
        // and falls back to the clock: at a moment that depends on how busy the machine is.
        // Paced by the clock from the start, every update is followed by its own 10 ms fade step.
        SetWaitForVSync(false);
        return ready;
    }

    void UpdateTick() override {
        // The game stands still from the update that asks for a picture until the picture is
        // taken: a slow frame may be followed by several updates at once, and the moving menu
        // backdrop would then be caught at a different moment from run to run.
        if (!capturePath.empty())
            return;
        GameApp::UpdateTick();
        ++ticks;
        if (observe)
            observe(*this);
        if (nextStep < steps.size() && steps[nextStep](*this))
            ++nextStep;
        if (ticks > kTickLimit && !IsShutdownRequested()) {
            ADD_FAILURE() << "the script stopped at step " << nextStep;
            RequestShutdown();
        }
    }
    void DrawFrame(Pine::Graphics* g) override {
        if (!capturePath.empty())
            widgetManager->MarkAllDirty(); // the whole screen, not what changed since the last frame
        GameApp::DrawFrame(g);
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

    Pine::NDialog* Named(const std::string& name) {
        return dynamic_cast<Pine::NDialog*>(widgetManager->GetNamedDialog(name));
    }
    Pine::Widget* Control(const std::string& dialog, const std::string& id) {
        Pine::NDialog* owner = Named(dialog);
        return owner ? Pine::NControl::AsWidget(owner->FindControl(id).get()) : nullptr;
    }
    // Shown and no fade under way.
    bool Settled(const std::string& dialog) {
        Pine::NDialog* shown = Named(dialog);
        return shown && shown->visible && widgetManager->fadeLevel == 0.0f && !dialogManager->IsFading();
    }

    // SDL input, read by the next pass of the main loop.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void MoveMouse(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        Push(event);
    }
    static void Click(int x, int y) {
        MoveMouse(x, y);
        for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
            Push(event);
        }
    }
    bool ClickControl(const std::string& dialog, const std::string& id) {
        Pine::Widget* control = Control(dialog, id);
        if (!control)
            return false;
        Click(control->x + control->width / 2, control->y + control->height / 2);
        return true;
    }
    static void Key(SDL_Keycode key, SDL_Scancode scancode) {
        for (uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = key;
            event.key.keysym.scancode = scancode;
            Push(event);
        }
    }
    static void Type(const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
        Push(event);
    }

    static constexpr int kTickLimit = 6000;
    int ticks = 0;
    std::vector<Step> steps;
    size_t nextStep = 0;
    std::function<void(PlayedGame&)> observe;
    std::string capturePath;
};

void useFolders(const testsupport::TempDir& home) {
    mkdir((home.path() + "/data").c_str(), 0700);
    mkdir((home.path() + "/run").c_str(), 0700);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home.path() + "/run").c_str(), 1);
}

// A step that waits the given number of updates.
PlayedGame::Step Wait(int updates) {
    auto left = std::make_shared<int>(updates);
    return [left](PlayedGame&) { return --*left <= 0; };
}

// A step that checks what the player sees at that point.
PlayedGame::Step Check(std::function<void(PlayedGame&)> check) {
    return [check](PlayedGame& game) {
        check(game);
        return true;
    };
}

// A step that takes a picture of the next frame, with the pointer out of the way: resting where
// it points at nothing, and shown by the system (as the options allow) rather than drawn.
PlayedGame::Step Picture(const std::string& path) {
    auto updates = std::make_shared<int>(0);
    return [path, updates](PlayedGame& game) {
        if ((*updates)++ == 0) {
            PlayedGame::MoveMouse(1020, 4);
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
PlayedGame::Step BackdropAt(int ms) {
    return [ms](PlayedGame& game) {
        auto* menu = dynamic_cast<Pine::MainMenuDlg*>(game.Named("MainMenu"));
        const int clock = menu && menu->GetMainField() ? menu->GetMainField()->GetWindClock() : -1;
        if (clock > ms)
            ADD_FAILURE() << "the backdrop had played " << clock << " ms already";
        return clock >= ms;
    };
}

std::wstring Greeting(PlayedGame& game) {
    auto* menu = dynamic_cast<Pine::MainMenuDlg*>(game.Named("MainMenu"));
    return menu && menu->GetMainField() ? menu->GetMainField()->GetText() : L"<no menu>";
}

// The picture at half the window's size: blocks of 2 x 2 pixels averaged, red in the low byte.
struct HalfPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

bool ReadPng(const std::string& path, KImage& image) {
    std::string bytes = testsupport::readFile(path);
    return !bytes.empty() &&
           image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                             bytes.size());
}

bool ReadHalf(const std::string& screenPath, HalfPicture& half) {
    KImage image;
    if (!ReadPng(screenPath, image) || image.getWidth() != 1024 || image.getHeight() != 768)
        return false;
    half = HalfPicture{512, 384, {}};
    const uint32_t* screen = image.getPixels();
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) {
            uint32_t packed = 0xFF000000u;
            for (int c = 0; c < 24; c += 8) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += int((screen[size_t(2 * y + dy) * 1024 + size_t(2 * x + dx)] >> c) & 0xFF);
                packed |= uint32_t(sum / 4) << c;
            }
            half.pixels.push_back(packed);
        }
    return true;
}

bool WritePng(const std::string& path, const HalfPicture& half) {
    auto* pixels = new uint32_t[half.pixels.size()];
    std::copy(half.pixels.begin(), half.pixels.end(), pixels);
    KImage image;
    image.setPixels(half.width, half.height, true, pixels);
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!image.encodeImage(KImage::kTypePng, &data, &size))
        return false;
    testsupport::writeFile(path, std::string(reinterpret_cast<char*>(data), size));
    delete[] data;
    return true;
}

// Set KELVARA_WRITE_REFERENCE=1 to write the reference anew after a deliberate change. Every
// block counts, words included: a missing label or text fails.
void ExpectLikeReference(const std::string& screenPath, const std::string& referenceName) {
    SCOPED_TRACE(referenceName);
    HalfPicture shown;
    ASSERT_TRUE(ReadHalf(screenPath, shown)) << "no picture taken";
    const std::string referencePath = testsupport::sourceDir() + "/tests/game/screens/" + referenceName;
    if (std::getenv("KELVARA_WRITE_REFERENCE")) {
        ASSERT_TRUE(WritePng(referencePath, shown));
        return;
    }
    KImage reference;
    ASSERT_TRUE(ReadPng(referencePath, reference)) << referencePath;
    ASSERT_EQ(reference.getWidth(), shown.width);
    ASSERT_EQ(reference.getHeight(), shown.height);
    int differing = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
        const uint32_t a = shown.pixels[i], b = reference.getPixels()[i];
        for (int c = 0; c < 24; c += 8) {
            if (std::abs(int((a >> c) & 0xFF) - int((b >> c) & 0xFF)) > 16) {
                if (differing++ < 10)
                    ADD_FAILURE() << "block " << i % 512 << "," << i / 512 << " differs";
                break;
            }
        }
    }
    EXPECT_LE(differing, 8);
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
        useFolders(home);
        {
            PlayedGame game;
            if (!game.Init())
                return 1;
            int logoFrames = 0;
            std::vector<float> progress;
            game.observe = [&](PlayedGame& g) {
                if (Pine::LogoDlg* logos = g.GetLogoScreen(); logos && logos->GetCurrentImage())
                    logoFrames = std::max(logoFrames, logos->GetCurrentFrame() + 1);
                if (Pine::LoadingScreen* loading = g.GetLoadingScreen())
                    progress.push_back(loading->GetBar()->progress);
            };
            game.steps = {
                [](PlayedGame& g) { return g.Settled("EnterNameMenu"); },
                Check([&](PlayedGame& g) {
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
                    PlayedGame::Type("ann");
                }),
                Wait(3),
                [](PlayedGame& g) { return g.ClickControl("EnterNameMenu", "idOkBtn"); },
                [](PlayedGame& g) { return !g.Named("EnterNameMenu"); },
                Check([&](PlayedGame& g) {
                    EXPECT_EQ(testsupport::readFile(home.path() + "/data/Kelvara/users.dat"),
                              std::string("\x03\x00"
                                          "ANN",
                                          5));
                    EXPECT_EQ(g.GetProfileManager()->GetUserName(), L"ANN");
                    EXPECT_EQ(Greeting(g), L"Hello, ANN!");
                }),
                BackdropAt(kMenuPictureMs),
                Picture(menuPicture),
                [](PlayedGame& g) { return g.ClickControl("MainMenu", "idChangePlayer"); },
                [](PlayedGame& g) { return g.Settled("ProfilesMenu"); },
                [](PlayedGame& g) { return g.ClickControl("ProfilesMenu", "idNewBtn"); },
                [](PlayedGame& g) { return g.Settled("EnterNameMenu"); },
                Check([](PlayedGame& g) {
                    EXPECT_TRUE(g.Control("EnterNameMenu", "idCancelBtn")->visible);
                    PlayedGame::Type("Bea");
                    PlayedGame::Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
                }),
                [](PlayedGame& g) { return !g.Named("EnterNameMenu"); },
                Picture(playersPicture),
                [](PlayedGame& g) { return g.ClickControl("ProfilesMenu", "idOkBtn"); },
                [](PlayedGame& g) { return !g.Named("ProfilesMenu"); },
                Check([](PlayedGame& g) { EXPECT_EQ(Greeting(g), L"Hello, BEA!"); }),
                [](PlayedGame& g) { return g.ClickControl("MainMenu", "idExit"); },
                [](PlayedGame& g) { return g.Settled("ExitMenu"); },
                [](PlayedGame& g) { return g.ClickControl("ExitMenu", "idYesBtn"); },
            };
            game.RunMainLoop();
            EXPECT_EQ(game.nextStep, game.steps.size());
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;

    const std::string log = testsupport::readFile(home.path() + "/data/Kelvara/log.txt");
    size_t at = 0;
    for (const char* line :
         {"Loading LOGO settings", "Loaded LOGO settings", "Start next LOGO", "Start next LOGO",
          "Starting loading screen", "Loading finished: ", "Open MainMenu", "Open EnterName dialog",
          "::BackToPrevDialog()", "Open Profiles dialog", "Open EnterName dialog", "Open Exit dialog",
          "Seconds       = "}) {
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << log;
        at = found == std::string::npos ? at : found + 1;
    }
    EXPECT_EQ(testsupport::readFile(home.path() + "/data/Kelvara/users.dat"), std::string("\x03\x00"
                                                                                          "ANN\x03\x00"
                                                                                          "BEA",
                                                                                          10));
    EXPECT_NE(testsupport::readFile(home.path() + "/data/Kelvara/settings.xml").find(">BEA<"),
              std::string::npos);
    ExpectLikeReference(menuPicture, "main_menu_reference.png");
    ExpectLikeReference(playersPicture, "players_reference.png");
}

Pine::ComicsDlg* Comic(PlayedGame& game) {
    return dynamic_cast<Pine::ComicsDlg*>(game.Named("ComicsMenu"));
}

// The words the comic shows: the caption of the text control in use, the other one hidden or
// empty.
std::wstring Caption(PlayedGame& game) {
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
        useFolders(home);
        {
            PlayedGame game;
            if (!game.Init())
                return 1;
            std::vector<std::string> frames; // the frames' captions as they came
            game.observe = [&](PlayedGame& g) {
                if (!Comic(g))
                    return;
                std::string caption = NarrowString(Caption(g));
                if (!caption.empty() && (frames.empty() || frames.back() != caption))
                    frames.push_back(caption);
            };
            game.steps = {
                [](PlayedGame& g) { return g.Settled("EnterNameMenu"); },
                Check([](PlayedGame&) { PlayedGame::Type("ann"); }),
                Wait(3),
                [](PlayedGame& g) { return g.ClickControl("EnterNameMenu", "idOkBtn"); },
                [](PlayedGame& g) { return g.Settled("MainMenu") && !g.Named("EnterNameMenu"); },
                [](PlayedGame& g) { return g.ClickControl("MainMenu", "idStartGame"); },
                [](PlayedGame& g) { return g.Settled("ComicsMenu"); },
                Check([](PlayedGame& g) {
                    EXPECT_EQ(Comic(g)->GetComicsName(), "comics_01");
                    EXPECT_EQ(Caption(g), L"A storm swept the valley, and the old road was lost under "
                                          L"stones and fallen trees.");
                }),
                [](PlayedGame& g) { return Comic(g)->GetElapsed() >= 1000; },
                Picture(comicPicture),
                [](PlayedGame& g) { return g.ClickControl("ComicsMenu", "idNextBtn"); },
                [](PlayedGame& g) { return Comic(g)->GetTextIndex() == 1 && !Comic(g)->IsChanging(); },
                Check([](PlayedGame& g) {
                    EXPECT_LE(Comic(g)->GetElapsed(), 20); // the new frame started
                    EXPECT_EQ(Caption(g),
                              L"The villages are cut off from each other. Who will clear the way?");
                }),
                Wait(50),
                [](PlayedGame& g) { return g.ClickControl("ComicsMenu", "idNextBtn"); },
                [](PlayedGame& g) { return Comic(g)->GetTextIndex() == 0 && !Comic(g)->IsChanging(); },
                // The last frame ends by itself, 4 s on.
                [](PlayedGame& g) { return g.Settled("MapMenu"); },
                Check([&](PlayedGame& g) {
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
                [](PlayedGame& g) { return g.ClickControl("MapMenu", "idBack"); },
                [](PlayedGame& g) { return g.Settled("MainMenu"); },
                [](PlayedGame& g) { return g.ClickControl("MainMenu", "idStartGame"); },
                [](PlayedGame& g) { return g.Settled("ComicsMenu"); },
                Check([](PlayedGame& g) {
                    EXPECT_EQ(Comic(g)->GetComicsName(), "after_episode_comics_4");
                    EXPECT_EQ(Caption(g),
                              L"The last stone is laid. Every village of the valley is joined again.");
                }),
                [](PlayedGame& g) { return g.ClickControl("ComicsMenu", "idSkipBtn"); },
                [](PlayedGame& g) { return g.Settled("HighscoresMenu"); },
                Check([](PlayedGame& g) {
                    EXPECT_EQ(Comic(g), nullptr);
                    ASSERT_NE(g.Named("MainMenu"), nullptr);
                    EXPECT_TRUE(g.Named("MainMenu")->visible);
                    EXPECT_TRUE(g.GetProfileManager()->GetLevelTable().episodeComicsShown[4]);
                }),
                [](PlayedGame& g) { return g.ClickControl("HighscoresMenu", "idOkBtn"); },
                [](PlayedGame& g) { return g.Settled("MainMenu") && !g.Named("HighscoresMenu"); },
                [](PlayedGame& g) { return g.ClickControl("MainMenu", "idExit"); },
                [](PlayedGame& g) { return g.Settled("ExitMenu"); },
                [](PlayedGame& g) { return g.ClickControl("ExitMenu", "idYesBtn"); },
            };
            game.RunMainLoop();
            EXPECT_EQ(game.nextStep, game.steps.size());
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;

    const std::string log = testsupport::readFile(home.path() + "/data/Kelvara/log.txt");
    size_t at = 0;
    for (const char* line :
         {"Open MainMenu", "Open Comics dialog", "Open Map", "Open MainMenu", "Open Comics dialog",
          "Open MainMenu", "Open Highscores dialog", "Open Exit dialog"}) {
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << log;
        at = found == std::string::npos ? at : found + 1;
    }
    ExpectLikeReference(comicPicture, "comics_reference.png");
}

} // namespace
