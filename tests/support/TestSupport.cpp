#include "tests/support/TestSupport.h"

#ifdef _WIN32
#include "platform/system/win32/WideText.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <aclapi.h>

#include <cstdio>
#include <cstring>
#include <vector>
#else
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    std::filesystem::path base = std::filesystem::path(KELVARA_BUILD_DIR) / "test-home" / "tmp";
    std::filesystem::create_directories(base);
#ifdef _WIN32
    // A child that runInChild started runs its test again up to its call: its folders must be
    // the parent's, so their names come from the parent's process, the test and their order in
    // it, never from the child itself.
    static std::string currentTest;
    static unsigned counter = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string testName = info ? std::string(info->test_suite_name()) + "." + info->name() : "";
    if (testName != currentTest) {
        currentTest = testName;
        counter = 0;
    }
    const char* parent = getenv("KELVARA_TEST_PARENT");
    std::string owner = parent ? parent : std::to_string(GetCurrentProcessId());
    std::string name = "kelvara-" + owner + "-" + std::to_string(std::hash<std::string>()(testName) % 1000000007u) +
                       "-" + std::to_string(counter++);
    std::filesystem::path candidate = base / name;
    if (!parent) {
        // Left over by an earlier process that had the same number.
        std::error_code ignored;
        std::filesystem::remove_all(candidate, ignored);
    }
    if (!CreateDirectoryW(candidate.wstring().c_str(), nullptr) &&
        !(parent && GetLastError() == ERROR_ALREADY_EXISTS))
        throw std::runtime_error("cannot make a test folder");
    folder = candidate.generic_string();
#else
    std::string pattern = (base / "kelvara-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    folder = pattern;
#endif
}

#ifdef _WIN32
bool isPrivateFolder(const std::string& path) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring name = platform::widen(path);
    if (GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    bool ok = list && GetSecurityDescriptorControl(descriptor, &control, &revision) &&
              (control & SE_DACL_PROTECTED) && list->AceCount == 1;
    HANDLE token = nullptr;
    if (ok && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> user(size ? size : 1);
        void* entry = nullptr;
        ok = size && GetTokenInformation(token, TokenUser, user.data(), size, &size) && GetAce(list, 0, &entry);
        if (ok) {
            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
            ok = allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
                 EqualSid(&allowed->SidStart, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid) &&
                 (allowed->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
        }
        CloseHandle(token);
    } else {
        ok = false;
    }
    LocalFree(descriptor);
    return ok;
}
#else
bool isPrivateFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 0777) == 0700;
}
#endif

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

#ifdef _WIN32
namespace {
const char kChildOutputMark[] = "\n<<kelvara child output>>\n";

// Where the parent keeps what each of a test's children gave, for the later children to replay
// (see runInChild): named after the parent's process, the test and the call's place in it.
std::filesystem::path childRecordPath(const std::string& owner, const std::string& testName, int index) {
    return std::filesystem::path(KELVARA_BUILD_DIR) / "test-home" / "tmp" /
           ("kelvara-" + owner + "-" + std::to_string(std::hash<std::string>()(testName) % 1000000007u) +
            "-child-" + std::to_string(index));
}

void writeChildRecord(const std::filesystem::path& path, const ChildResult& result) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << result.exited << ' ' << result.exitCode << ' ' << result.signal << '\n' << result.output;
}

ChildResult readChildRecord(const std::filesystem::path& path) {
    ChildResult result;
    std::ifstream in(path, std::ios::binary);
    in >> result.exited >> result.exitCode >> result.signal;
    in.get();
    std::ostringstream output;
    output << in.rdbuf();
    result.output = output.str();
    return result;
}

// The records of the test that ran last; they are not needed once it is over.
struct ChildRecords {
    std::vector<std::filesystem::path> paths;
    void clear() {
        std::error_code ignored;
        for (const std::filesystem::path& path : paths)
            std::filesystem::remove(path, ignored);
        paths.clear();
    }
    ~ChildRecords() { clear(); }
};
} // namespace

// Windows has no fork: the child is this program again, running only the current test, told by
// KELVARA_TEST_CHILD which of the test's calls here it is to run. On its way there the earlier
// calls give what their children gave the parent, from the parent's records, so the test reaches
// that call in the parent's state; they are not run again, for a child that ran twice would
// change the files it shares with the parent (a log, a lock) a second time.
ChildResult runInChild(const std::function<int()>& body) {
    static std::string currentTest;
    static int callIndex = 0;
    static ChildRecords records;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string testName = info ? std::string(info->test_suite_name()) + "." + info->name() : "";
    if (testName != currentTest) {
        currentTest = testName;
        callIndex = 0;
        records.clear();
    }
    int index = callIndex++;
    const char* wanted = getenv("KELVARA_TEST_CHILD");
    const char* parent = getenv("KELVARA_TEST_PARENT");
    if (wanted && parent && index < atoi(wanted))
        return readChildRecord(childRecordPath(parent, testName, index));
    if (wanted && atoi(wanted) == index) {
        // What the test framework wrote on the way is no part of the body's output; the
        // parent keeps what follows the mark. The output is taken byte for byte, as written.
        fflush(nullptr);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
        fputs(kChildOutputMark, stdout);
        fflush(stdout);
        int code = body();
        fflush(nullptr);
        ExitProcess(UINT(code));
    }

    ChildResult result;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=" + platform::widen(testName);
    SetEnvironmentVariableW(L"KELVARA_TEST_CHILD", std::to_wstring(index).c_str());
    // Only for the child (the system's environment, not this program's copy of it).
    if (!parent)
        SetEnvironmentVariableW(L"KELVARA_TEST_PARENT", std::to_wstring(GetCurrentProcessId()).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    fflush(nullptr);
    BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                  &process);
    const DWORD startError = started ? 0 : GetLastError();
    SetEnvironmentVariableW(L"KELVARA_TEST_CHILD", wanted ? platform::widen(wanted).c_str() : nullptr);
    if (!parent)
        SetEnvironmentVariableW(L"KELVARA_TEST_PARENT", nullptr);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        result.output = "the child could not be started: error " + std::to_string(startError);
        return result;
    }
    // The output ends with the child, not with the pipe: a process the child started may hold
    // its end for much longer (Wine's desktop, started by the first program that opens a window,
    // takes that program's output and stays), and the pipe would never say it ended.
    char buffer[4096];
    for (bool ended = false;;) {
        DWORD waiting = 0, count = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr))
            break; // every writer closed its end
        if (waiting > 0) {
            if (!ReadFile(readEnd, buffer, std::min<DWORD>(waiting, sizeof(buffer)), &count, nullptr))
                break;
            result.output.append(buffer, count);
            continue;
        }
        // Nothing waits: once the child is over, what it wrote has all been read.
        if (ended)
            break;
        ended = WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0;
    }
    CloseHandle(readEnd);
    size_t mark = result.output.find(kChildOutputMark);
    if (mark != std::string::npos)
        result.output.erase(0, mark + strlen(kChildOutputMark));
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // An exception that ended the child shows as its code (0xC0000005 and the like).
    if ((code & 0xF0000000u) == 0xC0000000u) {
        result.signal = int(code);
    } else {
        result.exited = true;
        result.exitCode = int(code);
    }
    if (!parent) {
        records.paths.push_back(childRecordPath(std::to_string(GetCurrentProcessId()), testName, index));
        writeChildRecord(records.paths.back(), result);
    }
    return result;
}
#else
ChildResult runInChild(const std::function<int()>& body) {
    ChildResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[1]);
        int code = body();
        fflush(nullptr);
        _exit(code);
    }
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t count;
    while ((count = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
        result.output.append(buffer, size_t(count));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}
#endif

bool runningUnderWine() {
#ifdef _WIN32
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

namespace {

// The copy of the program that KillableChild starts is told its job (on Windows), and where to
// say it is ready, through its environment.
#ifdef _WIN32
const char kJobVariable[] = "KELVARA_TEST_JOB";
#endif
const char kReadyVariable[] = "KELVARA_TEST_JOB_READY";

std::map<std::string, void (*)()>& childJobs() {
    static std::map<std::string, void (*)()> jobs;
    return jobs;
}

#ifdef _WIN32
// Runs the copy's job once the test framework and every static object of the program are ready,
// before the copy's first test; the job never returns.
class ChildJobEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        const char* name = getenv(kJobVariable);
        if (!name)
            return;
        auto job = childJobs().find(name);
        if (job == childJobs().end()) {
            fprintf(stderr, "no child job called %s\n", name);
            fflush(nullptr);
            _Exit(3);
        }
        job->second();
        fflush(nullptr);
        _Exit(2); // a job that returned: the test sees an end it did not cause
    }
};

// The test the program runs now: the copy runs the same one (its job starts before it).
std::string currentTestFilter() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("--gtest_filter=") + (info ? std::string(info->test_suite_name()) + "." + info->name() : "-*");
}
#endif

} // namespace

bool registerChildJob(const std::string& name, void (*job)()) {
#ifdef _WIN32
    if (childJobs().empty())
        ::testing::AddGlobalTestEnvironment(new ChildJobEnvironment);
#endif
    childJobs()[name] = job;
    return true;
}

#ifdef _WIN32
KillableChild::KillableChild(const std::string& job) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" " + platform::widen(currentTestFilter());
    SetEnvironmentVariableW(platform::widen(kJobVariable).c_str(), platform::widen(job).c_str());
    SetEnvironmentVariableW(platform::widen(kReadyVariable).c_str(),
                            std::to_wstring(reinterpret_cast<uintptr_t>(writeEnd)).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = nothing;
    startup.hStdError = nothing;
    PROCESS_INFORMATION info{};
    BOOL made = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    SetEnvironmentVariableW(platform::widen(kJobVariable).c_str(), nullptr);
    SetEnvironmentVariableW(platform::widen(kReadyVariable).c_str(), nullptr);
    CloseHandle(writeEnd);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    if (!made) {
        CloseHandle(readEnd);
        return;
    }
    CloseHandle(info.hThread);
    process = info.hProcess;
    readyEnd = readEnd;
}

KillableChild::~KillableChild() {
    if (process)
        kill();
    if (readyEnd)
        CloseHandle(readyEnd);
}

bool KillableChild::started() const {
    return process != nullptr;
}

bool KillableChild::waitReady() {
    char byte = 0;
    DWORD count = 0;
    return readyEnd && ReadFile(readyEnd, &byte, 1, &count, nullptr) && count == 1;
}

bool KillableChild::kill() {
    if (!process)
        return false;
    // An exit code no program gives of itself, to tell the kill from an end of the child's own.
    const UINT killed = 0xDEAD;
    TerminateProcess(process, killed);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    bool byKill = GetExitCodeProcess(process, &code) && code == killed;
    CloseHandle(process);
    process = nullptr;
    return byKill;
}

void childReady() {
    const char* ready = getenv(kReadyVariable);
    DWORD count = 0;
    if (!ready || !WriteFile(reinterpret_cast<HANDLE>(uintptr_t(strtoull(ready, nullptr, 10))), "r", 1, &count,
                             nullptr))
        _Exit(4);
}
#else
KillableChild::KillableChild(const std::string& job) {
    int ready[2];
    if (pipe(ready) != 0)
        return;
    auto found = childJobs().find(job);
    if (found == childJobs().end()) {
        close(ready[0]);
        close(ready[1]);
        return;
    }
    fflush(nullptr);
    // A fork is a copy already: the job runs in it at once.
    pid = fork();
    if (pid == 0) {
        close(ready[0]);
        setenv(kReadyVariable, std::to_string(ready[1]).c_str(), 1);
        found->second();
        _exit(2);
    }
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        return;
    }
    readyFd = ready[0];
}

KillableChild::~KillableChild() {
    if (pid > 0)
        kill();
    if (readyFd >= 0)
        close(readyFd);
}

bool KillableChild::started() const {
    return pid > 0;
}

bool KillableChild::waitReady() {
    char byte = 0;
    return readyFd >= 0 && read(readyFd, &byte, 1) == 1;
}

bool KillableChild::kill() {
    if (pid <= 0)
        return false;
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void childReady() {
    const char* ready = getenv(kReadyVariable);
    if (!ready || write(atoi(ready), "r", 1) != 1)
        _exit(4);
}
#endif

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

void shareFile(const std::string& from, const std::string& to) {
#ifndef _WIN32
    std::error_code failed;
    std::filesystem::create_hard_link(from, to, failed);
    if (!failed)
        return;
#endif
    std::filesystem::copy_file(from, to);
}

void shareTree(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    // Made first: the walk may meet a file at the top before any folder (it does under Wine).
    fs::create_directories(to);
    // The walk's names all begin with "from" as given: the rest is found by name, not by
    // asking the file system about every folder above both (which Wine answers slowly).
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = fs::path(to) / entry.path().lexically_relative(from);
        if (entry.is_directory())
            fs::create_directories(target);
        else
            shareFile(entry.path().string(), target.string());
    }
}

} // namespace testsupport
