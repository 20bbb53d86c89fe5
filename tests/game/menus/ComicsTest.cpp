#include "tests/game/screens/ScreenFlowSupport.h"

#include "framework/controls/NText.h"
#include "framework/effects/XmlEffect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/Transform.h"
#include "game/board/NPlayer.h"
#include "game/menus/ComicsDlg.h"
#include "game/menus/ComicsXml.h"
#include "tests/game/profiles/ProfilesTestSupport.h"

#include <climits>
#include <filesystem>

namespace {

using flowtest::FlowApp;
using flowtest::LogReader;
using Strings = std::vector<std::string>;

// A data tree of its own for comics files the demo does not have: the real tree, file by file
// (the resource layer refuses symbolic links that lead out of the working folder), with the
// test's comics added. It becomes the working folder of the (child) process.
class ComicsTree {
  public:
    ComicsTree() {
        namespace fs = std::filesystem;
        const fs::path real = fs::path(testsupport::binDir()) / "res";
        const fs::path mine = fs::path(dir.path()) / "res";
        testsupport::shareTree(real.string(), mine.string());
        fs::current_path(dir.path());
    }
    // "res/xml/comics/<name>.xml" with the root element's attributes and its children.
    void Write(const std::string& name, const std::string& attributes, const std::string& children = "") {
        testsupport::writeFile(dir.file("res/xml/comics/" + name + ".xml"),
                               "<?xml version=\"1.0\"?>\n<comics " + attributes + ">" + children +
                                   "</comics>");
    }
    void WriteRaw(const std::string& name, const std::string& text) {
        testsupport::writeFile(dir.file("res/xml/comics/" + name + ".xml"), text);
    }

  private:
    testsupport::TempDir dir;
};

class Comics : public flowtest::ScreenFlow {
  protected:
    void SetUp() override { profiletest::clearUserFolder(); }

    // Like Run, in the test's own data tree; fatal errors are the body's to check.
    template <typename Body> void RunInTree(Body body) {
        Isolated([&] {
            ComicsTree tree;
            FlowApp app(window.get());
            ASSERT_EQ(app.error, "");
            LogReader log(logPath);
            body(app, tree, log);
        });
    }
};

Pine::ComicsDlg* Player(FlowApp& app) {
    return dynamic_cast<Pine::ComicsDlg*>(app.Named("ComicsMenu"));
}

// Opens the comic and runs until its player has been activated (the fade to black is over).
Pine::ComicsDlg* OpenComics(FlowApp& app, const std::string& name) {
    app.Dialogs().OpenComics(name);
    for (int tick = 0; tick < 40 && !Player(app); ++tick)
        app.Tick();
    return Player(app);
}

// Runs until the condition holds, at most the given number of updates; false when it never did.
template <typename Condition> bool RunUntil(FlowApp& app, Condition condition, int limit = 3000) {
    for (int tick = 0; tick < limit; ++tick) {
        if (condition())
            return true;
        app.Tick();
    }
    return condition();
}

std::string Caption(Pine::ComicsDlg* player) {
    Pine::NText* text = player->GetText(player->GetTextIndex());
    return text ? NarrowString(text->GetText()) : "<none>";
}

// --- the comics file -----------------------------------------------------------------------

// "x,y" is split at the first comma and each side read as a leading whole number; one number
// alone gives both.
TEST(ComicsFile, PairsAreSplitAtTheFirstCommaIntoLeadingWholeNumbers) {
    struct Case {
        const char* text;
        float x;
        float y;
    };
    const Case cases[] = {
        {"100,-40", 100, -40},
        {"7", 7, 7},
        {"-12", -12, -12},
        {"", 0, 0},
        {"abc", 0, 0},
        {",8", 0, 8},
        {"5,", 5, 0},
        {" 12 , 5", 12, 5},
        {"+6,-0", 6, 0},
        {"3,4,5", 3, 4},
        {"1.9,2.5", 1, 2},
        {"x9,9x", 0, 9},
        {"99999999999,-99999999999", float(INT_MAX), float(INT_MIN)},
    };
    for (const Case& c : cases) {
        float x = -1.0f;
        float y = -1.0f;
        Pine::ComicsXml::ReadPair(c.text, x, y);
        EXPECT_EQ(x, c.x) << '"' << c.text << '"';
        EXPECT_EQ(y, c.y) << '"' << c.text << '"';
    }
}

// What a frame file gives, and which faults in it are reported, naming the file.
TEST_F(Comics, FrameFilesAreReadAndTheirFaultsNamed) {
    RunInTree([](FlowApp& app, ComicsTree& tree, LogReader&) {
        const std::string hero = "image=\"IMG_COMICS_HERO\" image_shift=\"100,-40\" moved_shift=\"300,-40\" "
                                 "zoom_center_shift=\"7\" "
                                 "zoom_start=\"100\" zoom_end=\"120\"";
        tree.Write("full", "text=\"COMICS_01_1\" next=\"full_2\" time_ms=\"2000\" latency_ms=\"250\"",
                   "<!-- a note --><intro image=\"IMG_COMICS_01\"/><layer " + hero +
                       "/><layer image=\"\"/>text<after image=\"IMG_COMICS_02\" zoom_start=\"50\"/>");
        Pine::ComicsXml frame;
        ASSERT_TRUE(frame.Load("full"));
        EXPECT_EQ(frame.captionId, "COMICS_01_1");
        EXPECT_EQ(frame.nextFrame, "full_2");
        EXPECT_EQ(frame.timeMs, 2000);
        EXPECT_EQ(frame.latencyMs, 250);
        // From the first "layer" on, whatever the later ones are called; an empty image is skipped.
        ASSERT_EQ(frame.layers.size(), 2u);
        const Pine::ComicsXml::Layer& layer = frame.layers[0];
        EXPECT_EQ(layer.imageId, "IMG_COMICS_HERO");
        EXPECT_EQ(layer.image, GetImageByName("IMG_COMICS_HERO", true));
        EXPECT_EQ(layer.currentX, 100);
        EXPECT_EQ(layer.currentY, -40);
        EXPECT_EQ(layer.drawX, 100);
        EXPECT_EQ(layer.zoomCenterX, 7);
        EXPECT_EQ(layer.zoomCenterY, 7);
        EXPECT_FLOAT_EQ(layer.speedX, 0.1f);
        EXPECT_FLOAT_EQ(layer.speedY, 0.0f);
        EXPECT_FLOAT_EQ(layer.zoomSpeed, 0.01f);
        EXPECT_EQ(frame.layers[1].imageId, "IMG_COMICS_02");
        EXPECT_EQ(frame.layers[1].currentZoom, 50);

        // Attributes that are missing leave what the frame had; time 0 is a frame that is over at once.
        tree.Write("bare", "time_ms=\"0\"", "<layer image=\"IMG_COMICS_01\" zoom_start=\"100\"/>");
        ASSERT_TRUE(frame.Load("bare"));
        EXPECT_EQ(frame.captionId, "COMICS_01_1");
        EXPECT_EQ(frame.timeMs, 0);
        ASSERT_EQ(frame.layers.size(), 1u);
        EXPECT_EQ(frame.layers[0].speedX, 0.0f);
        EXPECT_EQ(frame.layers[0].zoomSpeed, 0.0f);

        // A file that cannot be read or parsed leaves the frame as it is, without a fatal error.
        tree.WriteRaw("broken", "<comics time_ms=\"10\"><layer");
        for (const char* name : {"missing", "broken"}) {
            EXPECT_FALSE(frame.Load(name)) << name;
            EXPECT_EQ(frame.timeMs, 0) << name;
            EXPECT_EQ(frame.layers.size(), 1u) << name;
        }
        EXPECT_EQ(app.fatals, Strings());

        struct Fault {
            const char* attributes;
            const char* layer;
            const char* message;
        };
        const Fault faults[] = {
            {"time_ms=\"-5\"", "",
             "Comics file 'res/xml/comics/bad.xml': time_ms \"-5\" is not a whole "
             "number of milliseconds"},
            {"time_ms=\"5s\"", "",
             "Comics file 'res/xml/comics/bad.xml': time_ms \"5s\" is not a whole "
             "number of milliseconds"},
            {"time_ms=\"\"", "",
             "Comics file 'res/xml/comics/bad.xml': time_ms \"\" is not a whole number "
             "of milliseconds"},
            {"time_ms=\"3000000000\"", "",
             "Comics file 'res/xml/comics/bad.xml': time_ms \"3000000000\" is not a whole number of "
             "milliseconds"},
            {"time_ms=\"100\"", "<layer image=\"IMG_NO_SUCH\" zoom_start=\"100\"/>",
             "Comics file 'res/xml/comics/bad.xml': image \"IMG_NO_SUCH\" was not found"},
            {"time_ms=\"100\"", "<layer image=\"IMG_COMICS_01\"/>",
             "Comics file 'res/xml/comics/bad.xml': layer \"IMG_COMICS_01\" has no start zoom (zoom_start)"},
        };
        for (const Fault& fault : faults) {
            app.fatals.clear();
            tree.Write("bad", fault.attributes, fault.layer);
            Pine::ComicsXml badFrame;
            EXPECT_FALSE(badFrame.Load("bad")) << fault.attributes;
            EXPECT_EQ(app.fatals, Strings{fault.message});
            EXPECT_TRUE(badFrame.layers.empty());
        }
        app.fatals.clear();
    });
}

// --- the player ----------------------------------------------------------------------------

// The opening comic: each frame hides its picture a fade time before its end, the next frame
// comes in when the hide is over, the captions take turns in the two text controls, and the
// last frame leads to the episode map with the menu music back and the opening comics marked
// as seen.
TEST_F(Comics, TheOpeningComicPlaysFrameByFrameAndGoesOnToTheMap) {
    Run([](FlowApp& app, LogReader& log) {
        Pine::ComicsDlg* player = OpenComics(app, "comics_01");
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(log.Has("Open Comics dialog"));
        EXPECT_EQ(player->GetFadeTime(), 500);
        EXPECT_EQ(app.Stack(), "ComicsMenu:7");
        Pine::NPlayer* music = Pine::NPlayer::GetInstance();
        EXPECT_EQ(music->currentTrack, 4);
        EXPECT_TRUE(music->repeat);

        ptr::CountedPointer<Pine::ComicsXml> first = player->GetFrame();
        ASSERT_EQ(first->timeMs, 5000);
        ASSERT_EQ(first->layers.size(), 2u);
        EXPECT_EQ(Caption(player), NarrowString(GetResString("COMICS_01_1")));
        EXPECT_TRUE(player->GetText(0)->visible);

        // Halfway the background has slid half its way (0 to -20) and grown half its zoom.
        ASSERT_TRUE(RunUntil(app, [&] { return player->GetElapsed() >= 2500; }));
        EXPECT_EQ(player->GetElapsed(), 2500);
        EXPECT_NEAR(first->layers[0].currentX, -10.0f, 0.01f);
        EXPECT_NEAR(first->layers[0].currentZoom, 103.0f, 0.01f);
        EXPECT_EQ(player->GetText(0)->alpha, 255);

        // The hide begins at 4500 ms, not before.
        ASSERT_TRUE(RunUntil(app, [&] { return player->IsChanging(); }));
        EXPECT_EQ(player->GetElapsed(), 4500);
        EXPECT_EQ(player->GetFrame().get(), first.get());

        // While it fades the caption fades with it, and the layers go on moving.
        app.Ticks(25);
        EXPECT_EQ(player->GetElapsed(), 4750);
        EXPECT_GT(player->GetText(0)->alpha, 0);
        EXPECT_LT(player->GetText(0)->alpha, 255);
        EXPECT_NEAR(first->layers[0].currentX, -19.0f, 0.01f);

        // The next frame comes in once the hide is over, with its caption on the other text.
        ASSERT_TRUE(RunUntil(
            app, [&] { return player->GetFrame().get() != first.get(); }, 100));
        EXPECT_FALSE(player->IsChanging());
        EXPECT_NEAR(first->layers[0].currentX, -19.96f, 0.01f) << "the last step before 5000 ms";
        EXPECT_LE(player->GetElapsed(), 10);
        EXPECT_EQ(player->GetTextIndex(), 1);
        EXPECT_FALSE(player->GetText(0)->visible);
        EXPECT_TRUE(player->GetText(1)->visible);
        EXPECT_EQ(Caption(player), NarrowString(GetResString("COMICS_01_2")));
        app.Ticks(60);
        EXPECT_EQ(player->GetText(1)->alpha, 255) << "shown again";

        // The third and last frame, on the first text again, then the map.
        ASSERT_TRUE(RunUntil(app, [&] { return player->GetFrame()->nextFrame.empty(); }));
        EXPECT_EQ(player->GetTextIndex(), 0);
        EXPECT_TRUE(player->GetText(0)->visible);
        EXPECT_EQ(Caption(player), NarrowString(GetResString("COMICS_01_3")));
        const int lastTime = player->GetFrame()->timeMs;
        ASSERT_TRUE(RunUntil(app, [&] { return player->IsLeaving(); }));
        EXPECT_EQ(player->GetElapsed(), lastTime - 500);
        EXPECT_TRUE(log.Has("Open Map"));
        app.Settle();
        EXPECT_EQ(app.Stack(), "MapMenu:4");
        EXPECT_TRUE(music->menu);
        EXPECT_FALSE(music->repeat);
        EXPECT_EQ(app.GetProfileManager()->GetLevelTable().openingComicsShown, 1);
    });
}

// Next ends the frame at once, but only once while the change is under way; Skip leaves the
// comic from the middle of a frame. Keys do nothing.
TEST_F(Comics, NextActsOncePerChangeAndSkipLeaves) {
    Run([](FlowApp& app, LogReader& log) {
        Pine::ComicsDlg* player = OpenComics(app, "comics_01");
        ASSERT_NE(player, nullptr);
        app.Ticks(30);
        app.Key(flowtest::kEscape);
        app.Key(flowtest::kEnter);
        EXPECT_FALSE(player->IsChanging());
        EXPECT_FALSE(player->IsLeaving());

        ptr::CountedPointer<Pine::ComicsXml> first = player->GetFrame();
        ASSERT_TRUE(app.Click("ComicsMenu", "idNextBtn"));
        EXPECT_TRUE(player->IsChanging());
        ASSERT_TRUE(app.Click("ComicsMenu", "idNextBtn"));
        // One change: the second frame arrives after one hide, and is not skipped over.
        ASSERT_TRUE(RunUntil(
            app, [&] { return !player->IsChanging(); }, 100));
        EXPECT_NE(player->GetFrame().get(), first.get());
        EXPECT_EQ(player->GetFrame()->captionId, "COMICS_01_2");
        EXPECT_EQ(player->GetTextIndex(), 1);
        app.Ticks(100);
        EXPECT_EQ(player->GetFrame()->captionId, "COMICS_01_2");

        log.Mark();
        ASSERT_TRUE(app.Click("ComicsMenu", "idSkipBtn"));
        EXPECT_TRUE(player->IsLeaving());
        EXPECT_TRUE(log.Has("Open Map"));
        app.Settle();
        EXPECT_EQ(app.Stack(), "MapMenu:4");
    });
}

// A second, late click on the last frame's Next lands where the map has its Play button: while
// the map fades in under it the click is dropped, so no level starts; once the map is there, the
// button works.
TEST_F(Comics, ALateClickOnNextDoesNotReachTheMapFadingIn) {
    Run([](FlowApp& app, LogReader& log) {
        Pine::ComicsDlg* player = OpenComics(app, "comics_01");
        ASSERT_NE(player, nullptr);
        app.Settle();
        ASSERT_TRUE(RunUntil(app, [&] { return player->GetFrame()->nextFrame.empty(); }));
        app.Ticks(60);
        ASSERT_TRUE(app.Click("ComicsMenu", "idNextBtn"));
        ASSERT_TRUE(player->IsLeaving());
        ASSERT_TRUE(log.Has("Open Map"));
        ASSERT_TRUE(RunUntil(
            app, [&] { return app.Stack() == "MapMenu:4"; }, 200));
        ASSERT_GT(app.Widgets().fadeLevel, 0.0f) << "the map is still fading in";
        log.Mark();
        ASSERT_TRUE(app.Click("MapMenu", "idStartGame"));
        app.Settle();
        EXPECT_FALSE(log.Has("Open loading level dialog (level=1)"));
        EXPECT_EQ(app.Stack(), "MapMenu:4");
        EXPECT_EQ(app.Widgets().fadeLevel, 0.0f);
        ASSERT_TRUE(app.Click("MapMenu", "idStartGame"));
        EXPECT_TRUE(log.Has("Open loading level dialog (level=1)"));
    });
}

// A frame of 0 ms, a next frame whose file is missing, and a layer picture that does not exist:
// the comic plays on to its end; the missing picture is reported, naming the file.
TEST_F(Comics, FramesWithoutTimeOrFileAreSafe) {
    RunInTree([](FlowApp& app, ComicsTree& tree, LogReader& log) {
        tree.Write("zero", "text=\"COMICS_01_1\" next=\"gone\" time_ms=\"0\"",
                   "<layer image=\"IMG_COMICS_01\" image_shift=\"0,0\" moved_shift=\"40,40\" "
                   "zoom_start=\"100\" zoom_end=\"150\"/>");
        Pine::ComicsDlg* player = OpenComics(app, "zero");
        ASSERT_NE(player, nullptr);
        // The frame ends at the first update: its hide runs, and the missing next file gives an
        // empty frame, which ends at once too.
        ASSERT_TRUE(RunUntil(
            app, [&] { return player->IsLeaving(); }, 200));
        EXPECT_TRUE(player->GetFrame()->layers.empty());
        EXPECT_EQ(Caption(player), "");
        EXPECT_TRUE(log.Has("Open Map"));
        app.Settle();
        EXPECT_EQ(app.Stack(), "MapMenu:4");
        EXPECT_EQ(app.fatals, Strings());

        tree.Write("lost", "time_ms=\"3000\"", "<layer image=\"IMG_LOST\" zoom_start=\"100\"/>");
        player = OpenComics(app, "lost");
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(app.fatals,
                  Strings{"Comics file 'res/xml/comics/lost.xml': image \"IMG_LOST\" was not found"});
        app.fatals.clear();
        ASSERT_TRUE(RunUntil(
            app, [&] { return player->IsLeaving(); }, 400));
        app.Settle();
        EXPECT_EQ(app.Stack(), "MapMenu:4");
    });
}

// Records where layers are drawn and how the window is covered.
class DrawRecorder : public Pine::Graphics {
  public:
    DrawRecorder() : Graphics(nullptr) {}
    void DrawImageTransform(Pine::PineImage* image, const Pine::Transform& transform, float x,
                            float y) override {
        Pine::Transform copy = transform;
        const Matrix3& m = copy.GetMatrix();
        calls.push_back("image " + std::to_string(image ? image->GetWidth() : 0) + " at " + drawtestNum(x) +
                        "," + drawtestNum(y) + " scale " + drawtestNum(m.m[0]));
    }
    void FillRect(int x, int y, int width, int height) override {
        calls.push_back("fill " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) +
                        "x" + std::to_string(height) + " alpha " + std::to_string(GetColor().alpha));
    }
    static std::string drawtestNum(float v) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", double(v));
        return text;
    }
    Strings calls;
};

// Layers are drawn about the centre of the window (512, 302), scaled by their zoom; a zoom about
// a centre other than the picture's own moves the picture so that centre keeps its place.
TEST_F(Comics, LayersAreDrawnZoomedAboutTheirZoomCentre) {
    RunInTree([](FlowApp& app, ComicsTree& tree, LogReader&) {
        // It comes again after itself, so the player stays while the frame ends.
        tree.Write("zoom", "next=\"zoom\" time_ms=\"1000\"",
                   "<layer image=\"IMG_COMICS_HERO\" image_shift=\"100,-40\" moved_shift=\"100,-40\" "
                   "zoom_center_shift=\"0,0\" zoom_start=\"100\" zoom_end=\"120\"/>"
                   "<layer image=\"IMG_COMICS_HERO\" image_shift=\"100,-40\" moved_shift=\"100,-40\" "
                   "zoom_center_shift=\"50,0\" zoom_start=\"100\" zoom_end=\"120\"/>");
        Pine::ComicsDlg* player = OpenComics(app, "zoom");
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(RunUntil(app, [&] { return player->IsFrameFinished(); }));
        EXPECT_EQ(player->GetElapsed(), 1000);
        DrawRecorder recorder;
        player->Draw(&recorder);
        // The layers stop one step short of their end (the last step is the one before 1000 ms).
        const Strings expected = {"fill 90,93 844x418 alpha 255", "image 220 at 612.00,262.00 scale 1.20",
                                  "image 220 at 602.10,262.00 scale 1.20",
                                  "fill 90,93 844x418 alpha " +
                                      std::to_string(255 - int(player->GetEffect()->alpha))};
        ASSERT_GE(recorder.calls.size(), expected.size());
        EXPECT_EQ(Strings(recorder.calls.begin(), recorder.calls.begin() + 4), expected);
        EXPECT_NEAR(player->GetFrame()->layers[1].drawX, 100.0f - 50.0f * 0.198f, 0.001f);
        EXPECT_EQ(app.fatals, Strings());
    });
}

} // namespace
