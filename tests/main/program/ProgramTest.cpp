#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The real program, started headless in a folder of its own for the per-user files and the
// single-instance lock.
class Program {
  public:
    Program(const std::string& home, const std::vector<std::string>& environment,
            const std::vector<std::string>& arguments = {}) {
        pid = fork();
        if (pid == 0) {
            setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("KELVARA_HEADLESS", "1", 1);
            for (const std::string& entry : environment)
                putenv(const_cast<char*>(entry.c_str()));
            std::string program = testsupport::binDir() + "/kelvara";
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    // The exit status, or -1 when it did not exit by itself within the time.
    int wait(int seconds = 120) {
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    pid_t pid = -1;
};

std::string logOf(const testsupport::TempDir& home) {
    return testsupport::readFile(home.path() + "/data/Kelvara/log.txt");
}

bool waitForLine(const testsupport::TempDir& home, const std::string& line, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (logOf(home).find(line) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void prepare(const testsupport::TempDir& home) {
    testsupport::writeFile(home.path() + "/keep", "");
    mkdir((home.path() + "/data").c_str(), 0700);
    mkdir((home.path() + "/run").c_str(), 0700);
}

// Logo, loading thread, main menu, then a close as a termination signal gives it: a normal
// shutdown with the settings written.
TEST(Program, RunsToTheMainMenuAndQuitsCleanly) {
    testsupport::TempDir home;
    prepare(home);
    Program program(home.path(), {"KELVARA_TEST_CLOSE_AT_MAIN_MENU=1"});
    EXPECT_EQ(program.wait(), 0);

    std::string log = logOf(home);
    EXPECT_EQ(log.find("Start log: Kelvara 1.0"), 10u) << log.substr(0, 200);
    for (const char* line :
         {"Z -> App init complete", "Starting loading screen", "Main menu opened", "Seconds       = "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_LT(log.find("Starting loading screen"), log.find("Main menu opened"));
    ASSERT_GE(log.size(), 8u);
    EXPECT_EQ(log.substr(log.size() - 8), "End log\n");

    std::string settings = testsupport::readFile(home.path() + "/data/Kelvara/settings.xml");
    for (const char* key :
         {"\"IsWindowed\"", "\"MusicVolume\"", "\"SfxVolume\"", "\"Muted\"", "\"WaitForVSync\""})
        EXPECT_NE(settings.find(key), std::string::npos) << key;
}

// A second start while the game runs ends at once, without touching the running game's log;
// the first then closes on a termination signal like on its close button.
TEST(Program, SecondInstanceEndsAtOnceAndTheFirstClosesOnTermination) {
    testsupport::TempDir home;
    prepare(home);
    Program first(home.path(), {});
    ASSERT_TRUE(waitForLine(home, "Z -> App init complete", 60));
    std::string before = logOf(home);

    Program second(home.path(), {});
    EXPECT_EQ(second.wait(30), 0);
    std::string after = logOf(home);
    EXPECT_EQ(after.compare(0, before.size(), before), 0); // the first log goes on untouched

    kill(first.pid, SIGTERM);
    EXPECT_EQ(first.wait(), 0);
    std::string log = logOf(home);
    EXPECT_NE(log.find("Seconds       = "), std::string::npos);
    EXPECT_NE(testsupport::readFile(home.path() + "/data/Kelvara/settings.xml").find("\"WaitForVSync\""),
              std::string::npos);
}

// No renderer can open a window: the error is logged and the program fails.
TEST(Program, WithoutARendererItFailsWithAClearError) {
    testsupport::TempDir home;
    prepare(home);
    Program program(home.path(), {"SDL_VIDEODRIVER=dummy"}, {"-opengl"});
    EXPECT_NE(program.wait(), 0);
    std::string log = logOf(home);
    EXPECT_NE(log.find("Pine:PineAppBase::Init :Error: Creating Render Device!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Z -> Creating app managers"), std::string::npos);
}

} // namespace
