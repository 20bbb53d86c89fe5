#include "engine/system/KMiscTools.h"
#include "platform/window/Messages.h"
#include "platform/window/SingleInstance.h"
#include "platform/window/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstdlib>
#include <string>

#ifdef _WIN32
// On Windows the instance is a named mutex that the system drops with its process: no lock file,
// no socket, no request served by the first instance (the second raises its window itself).
// The mutex itself is tested with the Win32 layer.
namespace {

// A name of this test's own, the same in its child processes.
std::string testName(const char* what) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(what) + "-" + info->name();
}

TEST(SingleInstance, SecondInstanceFindsTheFirstAndRaisesIt) {
    std::string name = testName("raise");
    EXPECT_FALSE(KMiscTools::checkSingleInstance(name.c_str()));
    testsupport::ChildResult second =
        testsupport::runInChild([&] { return KMiscTools::checkSingleInstance(name.c_str()) ? 0 : 1; });
    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_FALSE(KMiscTools::checkSingleInstance(name.c_str())) << "this process is the first one still";
}

TEST(SingleInstance, WorksInAFolderTooDeepForASocketAddress) {
    GTEST_SKIP() << "the Linux layer's socket address; Windows has a named mutex, no socket";
}

TEST(SingleInstance, WithoutARuntimeFolderTheGamesOwnFolderHoldsTheLock) {
    GTEST_SKIP() << "the Linux layer's lock file in the runtime folder; Windows has a named mutex";
}

TEST(SingleInstance, CrashedFirstInstanceLeavesNoStaleLock) {
    GTEST_SKIP() << "the Linux layer's lock file and socket left by a crash; Windows drops the mutex "
                    "with the process";
}

TEST(SingleInstance, ClassNameIsBuiltFromTheGameName) {
    std::string longName(300, 'x');
    testsupport::ChildResult child = testsupport::runInChild([&] {
        KMiscTools::checkSingleInstance(longName.c_str());
        std::wstring className = KMiscTools::getWindowClassName();
        std::wstring expected = L"__dezud_wclass_" + std::wstring(255, L'x') + L"__";
        expected.resize(254);
        return KMiscTools::isWindowClassNameSet() && className == expected ? 0 : 1;
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;

    // A separator in the name is no trouble to the mutex's name.
    std::string name = testName("a/b\\c");
    EXPECT_FALSE(KMiscTools::checkSingleInstance(name.c_str()));
    EXPECT_TRUE(KMiscTools::isWindowClassNameSet());
    EXPECT_EQ(std::wstring(KMiscTools::getWindowClassName()).substr(0, 20), L"__dezud_wclass_a/b\\c");
}

} // namespace
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string uniqueName(const char* what) {
    return std::string(what) + "-" + std::to_string(getpid());
}

std::string lockPath(const std::string& gameName) {
    return std::string(getenv("XDG_RUNTIME_DIR")) + "/__dezud_wclass_" + gameName + "__.lock";
}

// A first instance in a child process: takes the lock, opens a window, tells the parent, then
// pumps its messages until it has been asked to raise the window (exit 0) or gives up (exit 3).
// With crash set it dies at once instead of pumping.
pid_t startFirstInstance(const std::string& gameName, bool crash, int& readyFd) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        bool other = KMiscTools::checkSingleInstance(gameName.c_str());
        platform::WindowParams params;
        params.title = "first";
        params.clientWidth = 64;
        params.clientHeight = 64;
        platform::WindowHandle window = platform::createWindow(params);
        char state = other ? 'o' : (window ? 'r' : 'w');
        if (write(pipeFds[1], &state, 1) != 1)
            _exit(4);
        if (other || !window)
            _exit(2);
        if (crash)
            raise(SIGKILL);
        for (int i = 0; i < 2000 && platform::singleInstanceRaiseCount() == 0; ++i) {
            platform::Message message;
            while (platform::peekMessage(message, nullptr, true)) {
            }
            usleep(5000);
        }
        _exit(platform::singleInstanceRaiseCount() > 0 ? 0 : 3);
    }
    close(pipeFds[1]);
    readyFd = pipeFds[0];
    return pid;
}

char waitReady(int fd) {
    char state = 0;
    if (read(fd, &state, 1) != 1)
        state = 0;
    close(fd);
    return state;
}

int waitExit(pid_t pid, int& signal) {
    int status = 0;
    waitpid(pid, &status, 0);
    signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void secondInstanceRaisesTheFirst(const std::string& name) {
    int readyFd = -1;
    pid_t first = startFirstInstance(name, false, readyFd);
    ASSERT_GT(first, 0);
    ASSERT_EQ(waitReady(readyFd), 'r');

    testsupport::ChildResult second =
        testsupport::runInChild([&] { return KMiscTools::checkSingleInstance(name.c_str()) ? 0 : 1; });
    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.exitCode, 0);

    int signal = 0;
    EXPECT_EQ(waitExit(first, signal), 0) << "the first instance was not asked to raise its window";

    // Once the first has ended, the next start is the only one again.
    EXPECT_FALSE(KMiscTools::checkSingleInstance(name.c_str()));
}

// A process claims one name for its life, so every case runs in a process of its own.
void isolated(const std::function<void()>& body) {
    testsupport::ChildResult result = testsupport::runInChild([&] {
        body();
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST(SingleInstance, SecondInstanceFindsTheFirstAndRaisesIt) {
    isolated([] { secondInstanceRaisesTheFirst(uniqueName("raise")); });
}

TEST(SingleInstance, WorksInAFolderTooDeepForASocketAddress) {
    testsupport::TempDir temp;
    isolated([&] {
        std::string folder = temp.path();
        while (folder.size() < 120) {
            folder += "/deeper-folder";
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        }
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        secondInstanceRaisesTheFirst(uniqueName("deep"));
    });
}

// Without a runtime folder the lock and socket go into the game's own per-user folder, never
// straight into the shared data folder above it.
TEST(SingleInstance, WithoutARuntimeFolderTheGamesOwnFolderHoldsTheLock) {
    testsupport::TempDir temp;
    isolated([&] {
        unsetenv("XDG_RUNTIME_DIR");
        std::string own = temp.path() + "/data/Game";
        ASSERT_EQ(mkdir((temp.path() + "/data").c_str(), 0700), 0);
        setenv("XDG_DATA_HOME", (temp.path() + "/data").c_str(), 1);
        std::string name = uniqueName("fallback");
        EXPECT_TRUE(platform::claimSingleInstance(name) == platform::InstanceClaim::Failed)
            << "no folder was named yet";
        KMiscTools::setSingleInstanceFolder((own + "/").c_str());
        EXPECT_FALSE(KMiscTools::checkSingleInstance(name.c_str()));
        struct stat info {};
        EXPECT_EQ(stat((own + "/__dezud_wclass_" + name + "__.lock").c_str(), &info), 0);
        EXPECT_EQ(stat((temp.path() + "/data/__dezud_wclass_" + name + "__.lock").c_str(), &info), -1);
        testsupport::ChildResult second =
            testsupport::runInChild([&] { return KMiscTools::checkSingleInstance(name.c_str()) ? 0 : 1; });
        EXPECT_EQ(second.exitCode, 0) << "the second start finds the first";
    });
}

TEST(SingleInstance, CrashedFirstInstanceLeavesNoStaleLock) {
    isolated([] {
        std::string name = uniqueName("crash");
        int readyFd = -1;
        pid_t first = startFirstInstance(name, true, readyFd);
        ASSERT_GT(first, 0);
        ASSERT_EQ(waitReady(readyFd), 'r');
        int signal = 0;
        waitExit(first, signal);
        ASSERT_EQ(signal, SIGKILL);

        // Its lock file and socket are still there, but hold nothing.
        struct stat info {};
        EXPECT_EQ(stat(lockPath(name).c_str(), &info), 0);
        EXPECT_FALSE(KMiscTools::checkSingleInstance(name.c_str()));

        // This process now serves raise requests on the socket it took over.
        testsupport::ChildResult second =
            testsupport::runInChild([&] { return KMiscTools::checkSingleInstance(name.c_str()) ? 0 : 1; });
        EXPECT_EQ(second.exitCode, 0);
        platform::Message message;
        for (int i = 0; i < 200 && platform::singleInstanceRaiseCount() == 0; ++i) {
            platform::peekMessage(message, nullptr, true);
            usleep(5000);
        }
        EXPECT_EQ(platform::singleInstanceRaiseCount(), 1);
    });
}

TEST(SingleInstance, ClassNameIsBuiltFromTheGameName) {
    isolated([] {
        std::string longName(300, 'x');
        testsupport::ChildResult child = testsupport::runInChild([&] {
            KMiscTools::checkSingleInstance(longName.c_str());
            std::wstring className = KMiscTools::getWindowClassName();
            std::wstring expected = L"__dezud_wclass_" + std::wstring(255, L'x') + L"__";
            expected.resize(254);
            return KMiscTools::isWindowClassNameSet() && className == expected ? 0 : 1;
        });
        EXPECT_EQ(child.exitCode, 0);

        // No other instance: false, and the name is set all the same. A separator in the name stays
        // inside the lock folder.
        std::string name = uniqueName("a/b");
        EXPECT_FALSE(KMiscTools::checkSingleInstance(name.c_str()));
        EXPECT_TRUE(KMiscTools::isWindowClassNameSet());
        EXPECT_EQ(std::wstring(KMiscTools::getWindowClassName()).substr(0, 18), L"__dezud_wclass_a/b");
        std::string safe = name;
        safe[1] = '_';
        struct stat info {};
        EXPECT_EQ(stat(lockPath(safe).c_str(), &info), 0);
    });
}

} // namespace
#endif
