#include "tests/main/GameProcess.h"
#include "tests/support/TestSupport.h"

#include "platform/system/win32/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// The kelvara.exe beside this test program: the build's, or the one of an unpacked zip that the
// program was copied beside.
std::wstring gameBesideThisProgram() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring executable(path);
    return executable.substr(0, executable.find_last_of(L"\\/") + 1) + L"kelvara.exe";
}

// The real kelvara.exe, started with its per-user folder in a folder of the test's own.
class Program : public gametest::GameProcess {
  public:
    explicit Program(const testsupport::TempDir& home)
        : GameProcess(platform::narrow(gameBesideThisProgram().c_str()), {"APPDATA=" + home.path()}, {}, "") {}
    // Its windows asked to close, as by their close button.
    void close() { askToEnd(); }
};

std::string logOf(const testsupport::TempDir& home) {
    return testsupport::readFile(home.path() + "/Kelvara/log.txt");
}

bool waitForLine(const testsupport::TempDir& home, const std::string& line, int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (logOf(home).find(line) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Logos, the loading screen, the main menu with the first player's name prompt; a second copy
// started meanwhile ends at once without touching the first one's log; the first closes on its
// window's close request with the settings written.
TEST(Program, RunsToTheMainMenuRefusesASecondCopyAndClosesOnItsWindow) {
    testsupport::TempDir home;
    Program first(home);
    ASSERT_TRUE(first.started()) << GetLastError();
    ASSERT_TRUE(waitForLine(home, "Open EnterName dialog", 180)) << logOf(home);
    std::string before = logOf(home);

    Program second(home);
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.wait(60), 0);
    EXPECT_EQ(logOf(home).compare(0, before.size(), before), 0);

    first.close();
    EXPECT_EQ(first.wait(120), 0);
    std::string log = logOf(home);
    EXPECT_NE(log.find("Start log: Kelvara 1.0"), std::string::npos) << log.substr(0, 300);
    EXPECT_LT(log.find("Starting loading screen"), log.find("Open MainMenu")) << log;
    EXPECT_EQ(log.find("EXCEPTION CAUGHT"), std::string::npos) << log;
    EXPECT_NE(log.find("Seconds       = "), std::string::npos) << log;
    EXPECT_EQ(log.size() >= 8 ? log.substr(log.size() - 8) : log, "End log\n");
    EXPECT_NE(testsupport::readFile(home.path() + "/Kelvara/settings.xml").find("\"IsWindowed\""), std::string::npos);
}

} // namespace
