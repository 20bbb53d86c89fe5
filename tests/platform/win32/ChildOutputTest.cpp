// A test's child process on Windows (the test support's runInChild), where a process the child
// starts may outlive it.
#ifdef _WIN32

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

void endProcess(const std::string& id) {
    if (id.empty())
        return;
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(std::stoul(id)))) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
}

// The child starts a program that stays and shares its output (as Wine's desktop does when the
// child is the first to open a window), and ends: its output and exit code come back when it
// ends, not when the last holder of its output lets go.
TEST(ChildOutput, EndsWithTheChildThoughAProgramItStartedStillHoldsIt) {
    testsupport::TempDir scratch;
    const std::string idFile = scratch.file("stayer");
    std::atomic<bool> done{false};
    // Without it a wait for the output's end would last as long as the program that stays.
    std::thread watchdog([&] {
        for (int waited = 0; waited < 600 && !done; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done)
            endProcess(testsupport::readFile(idFile));
    });
    const auto start = std::chrono::steady_clock::now();
    const testsupport::ChildResult child = testsupport::runInChild([&] {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        wchar_t command[] = L"notepad.exe";
        PROCESS_INFORMATION stayer{};
        if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &stayer))
            return 2;
        testsupport::writeFile(idFile, std::to_string(stayer.dwProcessId));
        CloseHandle(stayer.hThread);
        CloseHandle(stayer.hProcess);
        std::fputs("child over", stdout);
        return 3;
    });
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    done = true;
    watchdog.join();
    endProcess(testsupport::readFile(idFile));
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 3);
    EXPECT_EQ(child.output, "child over");
    EXPECT_LT(seconds, 30);
}

} // namespace

#endif
