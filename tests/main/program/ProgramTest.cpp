#include "tests/main/GameProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The real program, started headless with its per-user folders in a folder of its own (on
// Windows %APPDATA%, on Linux the XDG folders, where the single instance's lock sits too). Its
// standard error stream is kept.
class Program : public gametest::GameProcess {
  public:
    Program(const std::string& home, const std::vector<std::string>& environment,
            const std::vector<std::string>& arguments = {}, const std::string& program = "")
        : GameProcess(program.empty() ? testsupport::binDir() + "/" + gametest::kGameExecutable : program,
                      withHome(home, environment), arguments, home + "/stderr.txt"),
          errorPath(home + "/stderr.txt") {}
    std::string errors() const { return testsupport::readFile(errorPath); }

    std::string errorPath;

  private:
    // The test's own entries come last, so they override these.
    static std::vector<std::string> withHome(const std::string& home, const std::vector<std::string>& environment) {
        std::vector<std::string> all{"APPDATA=" + home + "/data",
                                     "XDG_DATA_HOME=" + home + "/data",
                                     "XDG_RUNTIME_DIR=" + home + "/run",
                                     "SDL_VIDEODRIVER=offscreen",
                                     "SDL_AUDIODRIVER=dummy",
                                     "KELVARA_HEADLESS=1"};
        all.insert(all.end(), environment.begin(), environment.end());
        return all;
    }
};

std::string logOf(const testsupport::TempDir& home) {
    return testsupport::readFile(home.path() + "/data/Kelvara/log.txt");
}

bool waitForLine(const testsupport::TempDir& home, const std::string& line, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (logOf(home).find(line) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void prepare(const testsupport::TempDir& home) {
    mkdir((home.path() + "/data").c_str(), 0700);
    mkdir((home.path() + "/run").c_str(), 0700);
}

bool endsWithEndLog(const std::string& log) {
    return log.size() >= 8 && log.compare(log.size() - 8, 8, "End log\n") == 0;
}

// No sanitizer report and no crash report: the program ended on its own terms.
void expectNoReport(const std::string& errors, const std::string& log) {
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error", "ThreadSanitizer"})
        EXPECT_EQ(errors.find(report), std::string::npos) << errors;
    EXPECT_EQ(log.find("EXCEPTION CAUGHT"), std::string::npos) << log;
}

// A copy of the program beside a data tree of its own, made of hard links to the built one,
// to damage on purpose. Files are replaced, never written through, so the build stays whole.
class DataCopy {
  public:
    DataCopy() {
        fs::create_directories(folder.path() + "/bin");
        testsupport::shareFile(testsupport::binDir() + "/" + gametest::kGameExecutable, program());
        testsupport::shareTree(testsupport::binDir() + "/res", res(""));
    }
    std::string program() const { return folder.path() + "/bin/" + gametest::kGameExecutable; }
    std::string res(const std::string& name) const { return folder.path() + "/bin/res/" + name; }
    void replace(const std::string& name, const std::string& content) const {
        fs::remove(res(name));
        testsupport::writeFile(res(name), content);
    }
    // The data tree moved to a shared folder, with a link to it in its place, as packagers
    // install it.
    void linkTree() const {
        fs::create_directories(folder.path() + "/share/kelvara");
        fs::rename(folder.path() + "/bin/res", folder.path() + "/share/kelvara/res");
        fs::create_directory_symlink("../share/kelvara/res", folder.path() + "/bin/res");
    }
    // The file cut to a share of its length.
    void truncate(const std::string& name, double share) const {
        std::string content = testsupport::readFile(res(name));
        replace(name, content.substr(0, size_t(double(content.size()) * share)));
    }

  private:
    testsupport::TempDir folder;
};

// Logos, loading thread, main menu with the first player's name prompt, then a hang-up (the
// terminal went away): a normal shutdown, as a termination request gives, with the settings
// written.
TEST(Program, RunsToTheMainMenuAndQuitsCleanlyOnAHangUp) {
#ifdef _WIN32
    GTEST_SKIP() << "A hang-up is a POSIX signal, which the Linux layer turns into a quit; Windows has "
                    "none (its stand-in, the console's close event, cannot be sent to another program). "
                    "The run to the main menu and a clean quit there with the settings written are "
                    "main/win32's Program.RunsToTheMainMenuRefusesASecondCopyAndClosesOnItsWindow";
#else
    testsupport::TempDir home;
    prepare(home);
    Program program(home.path(), {});
    ASSERT_TRUE(waitForLine(home, "Open EnterName dialog", 180)) << logOf(home);
    program.hangUp();
    EXPECT_EQ(program.wait(), 0);

    std::string log = logOf(home);
    EXPECT_EQ(log.find("Start log: Kelvara 1.0"), 10u) << log.substr(0, 200);
    for (const char* line : {"Z -> App init complete", "Starting loading screen", "Seconds       = "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_LT(log.find("Start next LOGO"), log.find("Starting loading screen"));
    EXPECT_LT(log.find("Starting loading screen"), log.find("Open MainMenu"));
    EXPECT_TRUE(endsWithEndLog(log)) << log;
    expectNoReport(program.errors(), log);

    std::string settings = testsupport::readFile(home.path() + "/data/Kelvara/settings.xml");
    for (const char* key :
         {"\"IsWindowed\"", "\"MusicVolume\"", "\"SfxVolume\"", "\"Muted\"", "\"WaitForVSync\""})
        EXPECT_NE(settings.find(key), std::string::npos) << key;
#endif
}

// A second start while the game runs ends at once, without touching the running game's log (the
// lock file on Linux, the session's named mutex on Windows); the first then closes on a
// termination request (a signal on Linux, its window's close request on Windows).
TEST(Program, SecondInstanceEndsAtOnceAndTheFirstClosesOnTermination) {
    testsupport::TempDir home;
    prepare(home);
    Program first(home.path(), {});
    ASSERT_TRUE(waitForLine(home, "Z -> App init complete", 120));
    std::string before = logOf(home);

    Program second(home.path(), {});
    EXPECT_EQ(second.wait(30), 0);
    std::string after = logOf(home);
    EXPECT_EQ(after.compare(0, before.size(), before), 0); // the first log goes on untouched

    first.askToEnd();
    EXPECT_EQ(first.wait(), 0);
    std::string log = logOf(home);
    EXPECT_NE(log.find("Seconds       = "), std::string::npos);
    EXPECT_NE(testsupport::readFile(home.path() + "/data/Kelvara/settings.xml").find("\"WaitForVSync\""),
              std::string::npos);
}

// Without a runtime folder the lock sits in the game's own folder, and the second start still
// finds the first.
TEST(Program, WithoutARuntimeFolderTheLockSitsInTheGamesFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "The runtime folder and the lock file in it are the Linux layer's single instance; "
                    "Windows' is the session's named mutex, which "
                    "Program.SecondInstanceEndsAtOnceAndTheFirstClosesOnTermination runs there";
#else
    testsupport::TempDir home;
    prepare(home);
    Program first(home.path(), {"XDG_RUNTIME_DIR="});
    ASSERT_TRUE(waitForLine(home, "Z -> App init complete", 120));
    Program second(home.path(), {"XDG_RUNTIME_DIR="});
    EXPECT_EQ(second.wait(30), 0);
    first.askToEnd();
    EXPECT_EQ(first.wait(), 0);
    std::vector<std::string> locks;
    for (const auto& entry : fs::recursive_directory_iterator(home.path() + "/data"))
        if (entry.path().extension() == ".lock")
            locks.push_back(fs::relative(entry.path(), home.path()).string());
    EXPECT_EQ(locks,
              std::vector<std::string>{"data/Kelvara/__dezud_wclass_Kelvara-b51325e0-cfb7-11df__.lock"});
#endif
}

// A termination request while the loader runs stops the loader too: the program does not wait
// for the whole load.
TEST(Program, QuitsDuringLoadingWithoutWaitingForTheLoad) {
    testsupport::TempDir home;
    prepare(home);
    Program program(home.path(), {});
    ASSERT_TRUE(waitForLine(home, "Starting loading screen", 120)) << logOf(home);
    program.askToEnd();
    EXPECT_EQ(program.wait(), 0);
    std::string log = logOf(home);
    EXPECT_NE(log.find("Loading stopped at "), std::string::npos) << log;
    EXPECT_EQ(log.find("Open MainMenu"), std::string::npos) << log;
    EXPECT_TRUE(endsWithEndLog(log)) << log;
    expectNoReport(program.errors(), log);
}

// No renderer can open a window: the error is logged and the program fails.
TEST(Program, WithoutARendererItFailsWithAClearError) {
#ifdef _WIN32
    GTEST_SKIP() << "Every renderer is made to fail through the Linux layer's SDL video driver; on "
                    "Windows the last one, OpenGL, is the system's own, which nothing outside the "
                    "program can take away";
#else
    testsupport::TempDir home;
    prepare(home);
    Program program(home.path(), {"SDL_VIDEODRIVER=dummy"}, {"-opengl"});
    EXPECT_NE(program.wait(), 0);
    std::string log = logOf(home);
    EXPECT_NE(log.find("Pine:PineAppBase::Init :Error: Creating Render Device!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Z -> Creating app managers"), std::string::npos);
#endif
}

// Data the game cannot start without: each ends the program with a failure status, the cause on
// the error stream and in the log, the log closed, and no crash or sanitizer report, whichever
// thread met the fault.
TEST(Program, BrokenDataEndsTheProgramWithItsCause) {
    struct Case {
        const char* what;
        void (*damage)(const DataCopy& data);
        const char* cause;
        const char* shownCause = nullptr; // what the error stream says, when not the log's line
    };
    const Case cases[] = {
        {"data folder missing", [](const DataCopy& data) { fs::remove_all(data.res("")); }, "data folder \""},
        {"data folder not a folder",
         [](const DataCopy& data) {
             fs::remove_all(data.res(""));
             testsupport::writeFile(data.res("").substr(0, data.res("").size() - 1), "");
         },
         "is not a folder"},
        {"manifest missing", [](const DataCopy& data) { fs::remove(data.res("xml/resources.xml")); },
         "Resource file not found: res/xml/resources.xml"},
        {"manifest garbage", [](const DataCopy& data) { data.replace("xml/resources.xml", "\x01garbage<<"); },
         "Pine::ResourceManager::ParseResourcesFile : ERROR"},
        {"dialogs file missing (met on the loading thread)",
         [](const DataCopy& data) { fs::remove(data.res("xml/dialogs.xml")); }, "dialogs.xml"},
        {"image of a loaded group cut short",
         [](const DataCopy& data) { data.truncate("images/main_menu/main_front.png", 0.5); },
         "Failed to load image: res/images/main_menu/main_front"},
        {"empty image of a loaded group",
         [](const DataCopy& data) { data.replace("images/main_menu/main_front.png", ""); },
         "Failed to load image: res/images/main_menu/main_front"},
        // Cut in its last tables, which FreeType does not read on opening.
        {"font cut short", [](const DataCopy& data) { data.truncate("fonts/DejaVuSans.ttf", 0.95); },
         "KTrueText: font 'res/fonts/DejaVuSans.ttf' is cut short, ERROR",
         "Failed to load font: res/fonts/DejaVuSans.ttf"},
        {"font garbage",
         [](const DataCopy& data) { data.replace("fonts/DejaVuSans.ttf", std::string(4000, 'g')); },
         "KTrueText: 'res/fonts/DejaVuSans.ttf' is no font FreeType can open",
         "Failed to load font: res/fonts/DejaVuSans.ttf"},
        {"font missing", [](const DataCopy& data) { fs::remove(data.res("fonts/DejaVuSans.ttf")); },
         "KTrueText: font 'res/fonts/DejaVuSans.ttf' not found, ERROR",
         "Failed to load font: res/fonts/DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataCopy data;
        c.damage(data);
        testsupport::TempDir home;
        prepare(home);
        Program program(home.path(), {}, {}, data.program());
        int status = program.wait(60);
        EXPECT_GT(status, 0);
        EXPECT_LT(status, 128) << "ended by a signal";
        std::string log = logOf(home);
        std::string errors = program.errors();
        EXPECT_NE(log.find(c.cause), std::string::npos) << log;
        EXPECT_NE(errors.find(c.shownCause ? c.shownCause : c.cause), std::string::npos) << errors;
        EXPECT_TRUE(endsWithEndLog(log)) << log;
        EXPECT_EQ(log.find("Open MainMenu"), std::string::npos);
        expectNoReport(errors, log);
    }
}

// A data tree installed as a link to a shared folder serves as the tree itself.
TEST(Program, StartsOnADataTreeThatIsALink) {
#ifdef _WIN32
    GTEST_SKIP() << "A data tree linked from a shared folder is how Linux packages install the game; a "
                    "Windows install keeps it beside the program (as main/win32's "
                    "Program.RunsToTheMainMenuRefusesASecondCopyAndClosesOnItsWindow and windows/zip start "
                    "it), and Wine makes no symbolic links to try one with (its CreateSymbolicLinkW is a stub)";
#else
    DataCopy data;
    data.linkTree();
    testsupport::TempDir home;
    prepare(home);
    Program program(home.path(), {}, {}, data.program());
    ASSERT_TRUE(waitForLine(home, "Open EnterName dialog", 180)) << logOf(home);
    program.askToEnd();
    EXPECT_EQ(program.wait(), 0);
    std::string log = logOf(home);
    EXPECT_EQ(log.find("refused path"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    expectNoReport(program.errors(), log);
#endif
}

// Damage the game can live with is said in the log, naming the file.
TEST(Program, DamageTheGameLivesWithIsLogged) {
    DataCopy data;
    data.replace("xml/globals.xml", "<globals><Integer id=");
    testsupport::TempDir home;
    prepare(home);
    fs::create_directories(home.path() + "/data/Kelvara");
    testsupport::writeFile(home.path() + "/data/Kelvara/settings.xml",
                           "<Properties><Integer id=\"MusicVolume\">12</Integer><Integer id=\"SfxV");
    Program program(home.path(), {}, {}, data.program());
    ASSERT_TRUE(waitForLine(home, "Z -> App init complete", 120)) << logOf(home);
    program.askToEnd();
    EXPECT_EQ(program.wait(), 0);
    std::string log = logOf(home);
    EXPECT_NE(log.find("Pine::GlobalValues::ParseGlobalsFile : ERROR : cannot read \"res/xml/globals.xml\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("settings.xml\" is damaged; the default settings are used"), std::string::npos) << log;
}

// A per-user folder the game cannot write to: said on the error stream, since there is no log.
TEST(Program, AnUnwritablePerUserFolderIsReported) {
    testsupport::TempDir home;
    prepare(home);
    testsupport::writeFile(home.path() + "/data/Kelvara", "not a folder");
    Program program(home.path(), {});
    for (int i = 0; i < 600 && program.errors().find("cannot write the log file") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    program.askToEnd();
    program.wait();
#ifdef _WIN32
    // The system says a path runs through a file as it says of a missing one.
    const char reason[] = "No such file or directory";
#else
    const char reason[] = "Not a directory";
#endif
    EXPECT_NE(program.errors().find("System: cannot write the log file '" + home.path() +
                                    "/data/Kelvara/log.txt' (" + reason + "), WARNING"),
              std::string::npos)
        << program.errors();
}

} // namespace

// The renderers in their order, Direct3D 9, Direct3D 8, OpenGL; a disabled module falls through
// to the next.
TEST(Program, StartsOnTheFirstRendererWhoseModuleLoads) {
    struct Case {
        const char* disabled;
        const char* created;
    };
    const Case cases[] = {
        {"", "D3D9: game window successfully created"},
        {"d3d9.dll", "D3D8: game window successfully created"},
        {"d3d9.dll,d3d8.dll", "OpenGL: game window successfully created"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir home;
        prepare(home);
        Program program(home.path(), {std::string("KELVARA_DISABLE_MODULES=") + c.disabled});
        EXPECT_TRUE(waitForLine(home, c.created, 120)) << c.disabled << "\n" << logOf(home);
        program.askToEnd();
        EXPECT_EQ(program.wait(), 0);
        std::string log = logOf(home);
        for (const char* other : {"D3D9: game window", "D3D8: game window", "OpenGL: game window"})
            if (std::string(c.created).rfind(other, 0) != 0)
                EXPECT_EQ(log.find(other), std::string::npos) << c.disabled << ": " << other;
        EXPECT_TRUE(endsWithEndLog(log)) << log;
        expectNoReport(program.errors(), log);
    }
}
