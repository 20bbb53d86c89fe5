#pragma once

// The real game program started by a test, on Linux and on Windows alike: the program tests
// (main/program) and kelvara.exe's own on Windows (main/win32) start it through this one class.

#include "tests/support/TestSupport.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "platform/system/win32/WideText.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#else
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace gametest {

#ifdef _WIN32
inline const char kGameExecutable[] = "kelvara.exe";
#else
inline const char kGameExecutable[] = "kelvara";
#endif

// The program started with changes to this process's environment ("NAME=value" sets, "NAME="
// removes), its arguments, and its standard error stream into a file (none: left as this
// process's). One still running when the object goes is killed.
class GameProcess {
  public:
    GameProcess(const std::string& executable, const std::vector<std::string>& environment,
                const std::vector<std::string>& arguments, const std::string& errorPath);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const;
    // The exit status (on Linux 128 + the signal when a signal ended it; on Windows the exit code,
    // an exception's own code when one ended it), or -1 when it did not end by itself within the
    // time: then it is killed.
    int wait(int seconds = 120);
    // Asked to end as the system asks a program to: a termination signal on Linux; on Windows its
    // windows' close request, as from their close button.
    void askToEnd();
#ifndef _WIN32
    // The terminal going away.
    void hangUp();
#endif

  private:
#ifdef _WIN32
    PROCESS_INFORMATION process{};
    bool running = false;
#else
    pid_t pid = -1;
#endif
};

#ifdef _WIN32
namespace detail {

inline std::wstring variableName(const std::wstring& entry) {
    // Names the system keeps for itself (the drives' folders) start with '='.
    size_t equals = entry.find(L'=', 1);
    return entry.substr(0, equals);
}

// This process's environment with the changes, as CreateProcessW takes it: sorted without
// regard to case (names match so there), each entry ended by a null, the block by another.
inline std::wstring environmentBlock(const std::vector<std::string>& changes) {
    std::vector<std::wstring> entries;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1)
            entries.emplace_back(entry);
        FreeEnvironmentStringsW(strings);
    }
    for (const std::string& change : changes) {
        std::wstring wide = platform::widen(change);
        std::wstring name = variableName(wide);
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::wstring& entry) {
                                         return _wcsicmp(variableName(entry).c_str(), name.c_str()) == 0;
                                     }),
                      entries.end());
        if (wide.size() > name.size() + 1)
            entries.push_back(wide);
    }
    std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return _wcsicmp(variableName(a).c_str(), variableName(b).c_str()) < 0;
    });
    std::wstring block;
    for (const std::wstring& entry : entries)
        block += entry + L'\0';
    return block + L'\0';
}

inline std::wstring quoted(const std::string& argument) {
    return L"\"" + platform::widen(argument) + L"\"";
}

} // namespace detail

inline GameProcess::GameProcess(const std::string& executable, const std::vector<std::string>& environment,
                                const std::vector<std::string>& arguments, const std::string& errorPath) {
    std::wstring command = detail::quoted(executable);
    for (const std::string& argument : arguments)
        command += L" " + detail::quoted(argument);
    std::wstring block = detail::environmentBlock(environment);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    HANDLE errors = INVALID_HANDLE_VALUE, nothing = INVALID_HANDLE_VALUE;
    if (!errorPath.empty()) {
        // Shared for reading: the test reads what it wrote so far while it runs.
        errors = CreateFileW(platform::widen(errorPath).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        nothing = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nothing;
        startup.hStdOutput = nothing;
        startup.hStdError = errors;
    }
    running = CreateProcessW(nullptr, command.data(), nullptr, nullptr, startup.dwFlags != 0,
                             CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &process) != 0;
    if (errors != INVALID_HANDLE_VALUE)
        CloseHandle(errors);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
}

inline GameProcess::~GameProcess() {
    if (!running)
        return;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 10000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

inline bool GameProcess::started() const {
    return running;
}

inline int GameProcess::wait(int seconds) {
    if (!running)
        return -1;
    if (WaitForSingleObject(process.hProcess, DWORD(seconds) * 1000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 10000);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return int(code);
}

// A program asked before it showed its window would never hear of it (a signal reaches a program
// at any time): the request waits for the window, or for the program's end.
inline void GameProcess::askToEnd() {
    if (!running)
        return;
    struct Search {
        DWORD id;
        int closed;
    } search{process.dwProcessId, 0};
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (search.closed == 0 && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT &&
           std::chrono::steady_clock::now() < end) {
        EnumWindows(
            [](HWND window, LPARAM found) -> BOOL {
                auto& search = *reinterpret_cast<Search*>(found);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                // Not the hidden windows the system gives a thread (its input method's).
                if (owner == search.id && IsWindowVisible(window)) {
                    PostMessageW(window, WM_CLOSE, 0, 0);
                    ++search.closed;
                }
                return TRUE;
            },
            LPARAM(&search));
        if (search.closed == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
#else
inline GameProcess::GameProcess(const std::string& executable, const std::vector<std::string>& environment,
                                const std::vector<std::string>& arguments, const std::string& errorPath) {
    pid = fork();
    if (pid != 0)
        return;
    for (const std::string& entry : environment) {
        if (entry.back() == '=')
            unsetenv(entry.substr(0, entry.size() - 1).c_str());
        else
            putenv(const_cast<char*>(entry.c_str()));
    }
    if (!errorPath.empty()) {
        int errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors >= 0)
            dup2(errors, 2);
    }
    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(executable.c_str(), argv.data());
    _exit(127);
}

inline GameProcess::~GameProcess() {
    if (pid <= 0)
        return;
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

inline bool GameProcess::started() const {
    return pid > 0;
}

inline int GameProcess::wait(int seconds) {
    if (pid <= 0)
        return -1;
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    return -1;
}

inline void GameProcess::askToEnd() {
    if (pid > 0)
        kill(pid, SIGTERM);
}

inline void GameProcess::hangUp() {
    if (pid > 0)
        kill(pid, SIGHUP);
}
#endif

} // namespace gametest
