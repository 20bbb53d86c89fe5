/*
 * Runs whole application starts and the diagnostics around them, and judges them by the traces
 * they leave. A start happens in a child process with its own folders; the child writes what it
 * saw to a result file, and the parent compares that file and the child's log with the expected
 * values. The crash test needs the child for another reason: its process is meant to fail. Only
 * the switch parsing runs in the test process itself, as it never calls Init.
 */
#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "tests/framework/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using apptest::FakeWindow;

// Each start runs in a process of its own with its own per-user and lock folders, since the
// per-user folder, the log and the single-instance lock are process-wide.
void useFolders(const testsupport::TempDir& home) {
    // Mode 0700 keeps both folders to the owner, as the XDG rules demand of a runtime directory.
    mkdir((home.path() + "/data").c_str(), 0700);
    mkdir((home.path() + "/run").c_str(), 0700);
    // The last argument replaces a value inherited from the parent. This has to happen before the
    // first use of the per-user folder, which is fixed once computed.
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home.path() + "/run").c_str(), 1);
}

// Call it once the child has ended. The path repeats the data folder chosen in useFolders, so the
// two must change together.
std::string logOf(const testsupport::TempDir& home) {
    return testsupport::readFile(home.path() + "/data/Kelvara/log.txt");
}

// Renderer kinds whose factory makes nothing, and kinds whose window cannot be created.
class RendererApp : public Pine::PineAppBase {
  public:
    // Notes the kind before deciding its fate, so failed attempts are listed too. A start can fail
    // in two ways here: no window object at all, or a window whose creation then fails.
    KWindow* CreateRendererWindow(int32_t kind) override {
        tried.push_back(kind);
        if (noWindow.count(kind))
            return nullptr;
        auto* window = new FakeWindow();
        window->createSucceeds = !failing.count(kind);
        return window;
    }
    std::set<int> noWindow;
    std::set<int> failing;
    std::vector<int> tried;
};

TEST(Startup, RendererOrder) {
    struct Case {
        const char* commandLine;
        std::set<int> noWindow;
        std::set<int> failing;
        std::string tried;
        int kind; // -1: no renderer
    };
    // Without a switch the kinds are tried as 3, 0, 1 until one gives a working window. In the
    // second row 3 returns null, 0 fails to create and 1 works, hence "3 0 1" and kind 1.
    // "-opengl" tries 1 alone, while "-OPENGL" does not match and keeps the ordinary order.
    const Case cases[] = {
        {"", {}, {}, "3", 3},
        {"", {3}, {0}, "3 0 1", 1}, // Direct3D 9 has no window, Direct3D 8's cannot be created
        {"", {}, {3}, "3 0", 0},
        {"-opengl", {}, {}, "1", 1},
        {"-opengl -rus", {}, {1}, "1", -1}, // never falls back to Direct3D
        {"-OPENGL", {3, 0}, {}, "3 0 1", 1},
        {"", {0, 1}, {3}, "3 0 1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        testsupport::TempDir home;
        std::string resultFile = home.file("result");
        auto child = testsupport::runInChild([&] {
            useFolders(home);
            RendererApp app;
            // The switches and both sets must be in place before Init, which chooses the renderer
            // and calls the factory.
            app.ReadCommandLineSwitches(c.commandLine);
            app.noWindow = c.noWindow;
            app.failing = c.failing;
            bool ready = app.Init();
            std::string tried;
            for (int kind : app.tried)
                tried += (tried.empty() ? "" : " ") + std::to_string(kind);
            // The three parts are the kinds tried, the kind chosen and the state: the second row
            // gives "3 0 1|1|running", the fifth "1|-1|shutdown".
            testsupport::writeFile(resultFile, tried + "|" +
                                                   std::to_string(ready ? app.GetRendererKind() : -1) + "|" +
                                                   (app.IsShutdownRequested() ? "shutdown" : "running"));
            return 0;
        });
        ASSERT_TRUE(child.exited) << child.output;
        std::string expected =
            c.tried + "|" + std::to_string(c.kind) + "|" + (c.kind < 0 ? "shutdown" : "running");
        EXPECT_EQ(testsupport::readFile(resultFile), expected);
        std::string log = logOf(home);
        // Comparing two truth values checks both directions: the error must be logged when no
        // renderer is left, and must be absent when a fallback worked.
        EXPECT_EQ(log.find("Pine:PineAppBase::Init :Error: Creating Render Device!") != std::string::npos,
                  c.kind < 0);
        if (c.kind >= 0) {
            // Each search starts where the previous line was found, so the order is checked as
            // well as the presence. A missing line leaves the position alone, and the later lines
            // are still checked fairly.
            size_t last = 0;
            for (const char* line :
                 {"Z -> Trying to create window", "Z -> Window was created (looks like)",
                  "Z -> Creating app managers", "Z -> new ImageManager()", "Z -> new FontManager()",
                  "Z -> new MusicManager()", "Z -> new SoundManager()", "Z -> new Graphics()",
                  "Z -> new WidgetManager()", "Z -> Complete app managers creation",
                  "Z -> App init complete"}) {
                size_t at = log.find(line, last);
                EXPECT_NE(at, std::string::npos) << line;
                last = at == std::string::npos ? last : at;
            }
        }
    }
}

TEST(Startup, CommandLineSwitches) {
    struct Case {
        const char* line;
        bool openGL;
        bool russian;
        size_t count;
    };
    // A name must match whole and in case, yet an unknown switch such as "-openglx" is still
    // counted. A dash inside a word is enough: "a-rus" counts as one switch and turns the Russian
    // texts on.
    const Case cases[] = {
        {"-opengl -rus", true, true, 2}, {"-OPENGL", false, false, 1}, {"a-rus", false, true, 1},
        {"-openglx", false, false, 1},   {"", false, false, 0},
    };
    for (const Case& c : cases) {
        Pine::PineAppBase app;
        app.ReadCommandLineSwitches(c.line);
        EXPECT_EQ(app.IsOpenGLForced(), c.openGL) << c.line;
        EXPECT_EQ(app.IsRussianTexts(), c.russian) << c.line;
        EXPECT_EQ(app.GetSwitches().size(), c.count) << c.line;
    }
}

// An unhandled crash is reported through the application's handler with the stack, and the
// process fails.
TEST(Diagnostics, CrashReport) {
    testsupport::TempDir dir;
    std::string path = dir.file("log.txt");
    auto child = testsupport::runInChild([&] {
        KMiscTools::enableLog(path.c_str(), "crash", "test", false);
        KMiscTools::setCrashHandler(AppCrashHandler);
        volatile uintptr_t bad = 0x10; // out of the optimiser's sight
        *reinterpret_cast<volatile int*>(bad) = 1;
        // Reached only if the write did not fault; the zero then fails the exit code check below.
        return 0;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_NE(child.exitCode, 0);
    std::string log = testsupport::readFile(path);
    // C0000005 is the Windows code for an access violation, and the report uses it for this bad
    // write.
    EXPECT_NE(log.find("Pine: EXCEPTION CAUGHT: \n\tIsAssert = false\n\tException Code: C0000005\n\t"),
              std::string::npos)
        << log;
    // The " @ " of a stack entry counts only after this heading, so the same characters earlier in
    // the log cannot satisfy the check.
    size_t dump = log.find("Begin Stack Dump:");
    ASSERT_NE(dump, std::string::npos);
    EXPECT_NE(log.find(" @ ", dump), std::string::npos);
}

// On a real off-screen window: the debug keys, the screenshots they save, and a message box
// whose text holds printf directives.
TEST(Diagnostics, DebugKeysScreenshotsAndMessageBoxes) {
    testsupport::TempDir home;
    std::string resultFile = home.file("result");
    auto child = testsupport::runInChild([&] {
        useFolders(home);
        Pine::PineAppBase app;
        // Limits the start to kind 1, so no other renderer is tried.
        app.ReadCommandLineSwitches("-opengl");
        if (!app.Init())
            return 1;
        std::string result;
        // Queues the key and processes it at once, so its effect can be read on the next line.
        auto press = [&](int key) {
            KEvent event;
            event.type = K_EVENT_KEYDOWN;
            event.keyCode = key;
            app.QueueWindowEvent(event);
            app.ProcessQueuedEvents(0);
        };
        press(10); // F1 outside debug mode does nothing
        result += std::to_string(app.GetDebugOverlayMode());
        app.SetDebugMode(true);
        // The mode goes 1, 2 and back to 0. With the 0 from before debug mode and the P of the
        // second overlay, the result begins "0120P".
        for (int i = 0; i < 3; ++i) {
            press(10);
            result += std::to_string(app.GetDebugOverlayMode());
        }
        press(12);
        result += app.IsPerfOverlayOn() ? "P" : "-";
        press(10); // both overlays on a presented frame
        int32_t lastReading = 0;
        double owed = 0;
        app.PresentFrame(lastReading, owed);
        // These two presses take the mode from 1 through 2 to 0 before the screenshots.
        press(10);
        press(10);
        press(20);
        std::string folder = home.path() + "/data/Kelvara/_screenshots/";
        // The next number follows the highest one present, not the first gap: after image0 and
        // image7 comes image8.
        testsupport::writeFile(folder + "image7.png", "");
        testsupport::writeFile(folder + "image3.jpg", "");
        press(20);
        // Eight bytes are the length of the PNG signature, enough to tell a real picture from an
        // empty file.
        result += "|" + testsupport::readFile(folder + "image0.png").substr(0, 8) + "|" +
                  testsupport::readFile(folder + "image8.png").substr(0, 8);
        // Both strings must reach the log unchanged. Used as a printf format, %s, %d and %n would
        // take arguments that were never passed.
        app.ShowMessageBox(L"Loaded 100% of %s files, %d left", L"Progress %n");
        testsupport::writeFile(resultFile, result);
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(testsupport::readFile(resultFile), "0120P|\x89PNG\r\n\x1a\n|\x89PNG\r\n\x1a\n");
    std::string log = logOf(home);
    EXPECT_NE(log.find(": Progress %n\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": Loaded 100% of %s files, %d left\n"), std::string::npos);
}

} // namespace
