#include "tests/game/screens/ScreenFlowSupport.h"

#include "framework/controls/NProgressBar.h"
#include "framework/effects/XmlEffect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/screens/LoadingScreen.h"
#include "game/screens/LogoDlg.h"

#include <map>

namespace {

using flowtest::FlowApp;
using flowtest::LogReader;
using Strings = std::vector<std::string>;

// The game's application over the demo data, where the tests decide the logo pictures' sizes
// (none: the file cannot be read) and the loading progress, and see the hand-overs between the
// screens.
class StartUpApp : public FlowApp {
  public:
    explicit StartUpApp(KWindow* window) : FlowApp(window) {
        if (!resourceManager->LoadGroup(L"LOADING_SCREEN"))
            error += "no loading screen group";
    }
    Pine::PineImage* LoadImageFromFile(const std::wstring& path) override {
        const std::string name = NarrowString(path);
        loaded.push_back(name);
        auto size = logoSizes.find(name.substr(name.rfind('/') + 1));
        if (size == logoSizes.end())
            return FlowApp::LoadImageFromFile(path);
        if (size->second.first == 0)
            return nullptr;
        auto* picture = new Pine::PineImage();
        picture->Create(size->second.first, size->second.second);
        return picture;
    }
    void StartLoadingScreen() override { handOvers.push_back("loading screen"); }
    void FinishLoadingScreen() override { handOvers.push_back("main menu"); }
    float GetLoadingProgress() const override { return progress; }

    std::map<std::string, std::pair<int, int>> logoSizes;
    Strings loaded;
    Strings handOvers;
    float progress = 0.0f;
};

class StartUpScreens : public IsolatedGLWindow {
  protected:
    template <typename Body> void Run(Body body) {
        Isolated([&] {
            StartUpApp app(window.get());
            ASSERT_EQ(app.error, "");
            LogReader log(logPath);
            body(app, log);
            EXPECT_EQ(app.fatals, Strings());
        });
    }
    // The screen with the widget drawn alone on it.
    std::vector<uint32_t> Screen(StartUpApp& app) {
        {
            Pine::Graphics g(nullptr);
            app.Widgets().MarkAllDirty();
            app.Widgets().DrawScreen(&g);
            Pine::Graphics::EndRenderTarget();
        }
        return Capture();
    }
};

// Each logo of the splash file is read by its path, faded in, held for its time and faded out,
// centred on the screen under a black cover that the animation lifts; after the last one the
// loading screen is asked for.
TEST_F(StartUpScreens, TheLogosComeOneAfterAnotherAndHandOverToTheLoadingScreen) {
    Run([this](StartUpApp& app, LogReader& log) {
        Pine::LogoDlg logos(&app);
        logos.Resize(0, 0, 1024, 768);
        app.Widgets().AddWidget(&logos);
        ASSERT_EQ(logos.GetFrames().size(), 2u);
        EXPECT_EQ(logos.GetFrames()[0].imagePath, "res/images/logos/logo_studio.png");
        EXPECT_EQ(logos.GetFrames()[0].timeMs, 1000);
        EXPECT_EQ(logos.GetFrames()[1].imagePath, "res/images/logos/logo_kelvara.png");
        EXPECT_EQ(logos.GetFrames()[1].timeMs, 800);
        EXPECT_EQ(log.Lines(), (Strings{"Loading LOGO settings", "Loaded LOGO settings", "Start next LOGO"}));
        ASSERT_EQ(logos.GetCurrentFrame(), 0);
        ASSERT_NE(logos.GetCurrentImage(), nullptr);
        EXPECT_EQ(logos.GetCurrentImage()->GetWidth(), 480);
        EXPECT_EQ(logos.GetCurrentImage()->GetHeight(), 240);

        // Black at first; the picture, centred, once the fade-in is over.
        std::vector<uint32_t> screen = Screen(app);
        EXPECT_EQ(At(screen, 512, 300), 0u);
        int ticks = 0;
        for (; logos.GetEffect()->valueAlpha < 255.0f && ticks < 100; ++ticks)
            app.Tick();
        EXPECT_NEAR(ticks, 30, 2);
        screen = Screen(app);
        const uint32_t inside = At(screen, 512 - 240 + 20, 384 - 120 + 20);
        EXPECT_NE(inside, 0u);
        EXPECT_EQ(At(screen, 512 + 240 - 20, 384 + 120 - 20), inside);
        EXPECT_EQ(At(screen, 512 - 240 - 4, 384), 0u);
        EXPECT_EQ(At(screen, 512, 384 - 120 - 4), 0u);

        // Held for its time, faded out, then the next one.
        for (; logos.GetCurrentFrame() == 0 && ticks < 400; ++ticks)
            app.Tick();
        EXPECT_NEAR(ticks, 30 + 100 + 30, 3);
        EXPECT_EQ(logos.GetCurrentImage()->GetWidth(), 400);
        EXPECT_TRUE(app.handOvers.empty());
        for (; app.handOvers.empty() && ticks < 800; ++ticks)
            app.Tick();
        EXPECT_NEAR(ticks, 160 + 30 + 80 + 30, 6);
        EXPECT_EQ(app.handOvers, Strings{"loading screen"});
        EXPECT_FALSE(logos.visible);
        EXPECT_EQ(logos.GetCurrentImage(), nullptr);
        app.Ticks(10); // nothing more happens once hidden
        EXPECT_EQ(app.handOvers, Strings{"loading screen"});
        app.Widgets().RemoveWidget(&logos);
    });
}

// Pictures of 50 pixels or less across or down, and pictures that cannot be read, are no logos:
// without any logo left the loading screen is asked for at once.
TEST_F(StartUpScreens, PicturesTooSmallOrUnreadableAreSkipped) {
    struct Case {
        std::pair<int, int> studio;
        std::pair<int, int> kelvara;
        int shown; // the frame shown, -1 for none
    };
    const Case cases[] = {
        {{50, 400}, {51, 51}, 1}, {{400, 50}, {480, 240}, 1}, {{51, 51}, {0, 0}, 0},
        {{0, 0}, {400, 50}, -1},  {{50, 50}, {40, 900}, -1},
    };
    Run([&](StartUpApp& app, LogReader& log) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.studio.first) + "x" + std::to_string(c.studio.second) + ", " +
                         std::to_string(c.kelvara.first) + "x" + std::to_string(c.kelvara.second));
            app.logoSizes = {{"logo_studio.png", c.studio}, {"logo_kelvara.png", c.kelvara}};
            app.handOvers.clear();
            log.Mark();
            Pine::LogoDlg logos(&app);
            EXPECT_EQ(logos.GetCurrentImage() != nullptr, c.shown >= 0);
            if (c.shown < 0) {
                EXPECT_EQ(app.handOvers, Strings{"loading screen"});
                EXPECT_FALSE(logos.visible);
                EXPECT_FALSE(log.Has("Start next LOGO"));
                continue;
            }
            EXPECT_EQ(logos.GetCurrentFrame(), c.shown);
            EXPECT_TRUE(app.handOvers.empty());
            EXPECT_TRUE(log.Has("Start next LOGO"));
        }
    });
}

// The loading screen fades in from black, fills its bar with the loading progress over the
// trough of its own background (the bar's own trough is never drawn), says "please wait" on it,
// and once loading is complete fades out to black and hands over to the main menu.
TEST_F(StartUpScreens, TheLoadingScreenFollowsTheProgressBetweenItsFades) {
    Run([this](StartUpApp& app, LogReader&) {
        Pine::LoadingScreen loading(&app);
        Pine::NProgressBar* bar = loading.GetBar();
        EXPECT_EQ(bar->x, 261);
        EXPECT_EQ(bar->y, 700);
        EXPECT_EQ(bar->width, 502);
        EXPECT_EQ(bar->height, 50);
        EXPECT_LT(bar->backgroundCel, 0);
        EXPECT_EQ(bar->fillCel, 1);
        loading.Resize(0, 0, 1024, 768);
        app.Widgets().AddWidget(&loading);
        EXPECT_EQ(loading.GetFadeAlpha(), 0.0f);
        std::vector<uint32_t> screen = Screen(app);
        for (int y = 0; y < 768; y += 64)
            for (int x = 0; x < 1024; x += 64)
                ASSERT_EQ(At(screen, x, y), 0u) << x << "," << y;

        loading.StartFadeIn();
        float last = 0.0f;
        for (int tick = 0; tick < 25; ++tick) {
            app.progress = 0.02f * float(tick);
            app.Tick();
            EXPECT_GT(loading.GetFadeAlpha(), last);
            last = loading.GetFadeAlpha();
            EXPECT_FLOAT_EQ(bar->progress, app.progress);
        }
        EXPECT_EQ(loading.GetFadeAlpha(), 255.0f);

        app.progress = 0.0f;
        app.Tick();
        const std::vector<uint32_t> empty = Screen(app);
        app.progress = 0.5f;
        app.Tick();
        screen = Screen(app);
        // Filled up to the middle, the background's own trough beyond it.
        Pine::PineImage* barImage = GetResImage("IMAGE_LOADING_BAR_LOADING");
        const uint32_t barTrough = barImage->GetBits()[size_t(barImage->GetWidth()) * 10 + 400] & 0xFFFFFFu;
        const uint32_t barTroughScreen =
            (barTrough & 0xFF00FF00u) | ((barTrough >> 16) & 0xFF) | ((barTrough & 0xFF) << 16);
        EXPECT_NE(At(screen, 261 + 20, 710), At(empty, 261 + 20, 710));
        EXPECT_EQ(At(screen, 261 + 400, 710), At(empty, 261 + 400, 710));
        EXPECT_NE(At(screen, 261 + 400, 710), barTrough);
        EXPECT_NE(At(screen, 261 + 400, 710), barTroughScreen);
        int white = 0;
        for (int y = 700; y < 750; ++y)
            for (int x = 440; x < 584; ++x)
                white += At(screen, x, y) == 0xFFFFFFu;
        EXPECT_GT(white, 60) << "the waiting text on the bar";

        loading.SetLoadingComplete();
        EXPECT_TRUE(loading.IsLoadingComplete());
        app.Ticks(24);
        EXPECT_GT(loading.GetFadeAlpha(), 0.0f);
        app.Tick();
        EXPECT_EQ(loading.GetFadeAlpha(), 0.0f);
        EXPECT_TRUE(app.handOvers.empty());
        app.Tick(); // the step that finds the fade over
        EXPECT_EQ(app.handOvers, Strings{"main menu"});
        app.Ticks(5);
        EXPECT_EQ(app.handOvers, Strings{"main menu"});
        screen = Screen(app);
        EXPECT_EQ(At(screen, 512, 384), 0u);
        EXPECT_EQ(At(screen, 261 + 20, 710), 0u);
        app.Widgets().RemoveWidget(&loading);
    });
}

} // namespace
