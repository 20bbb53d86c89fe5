#pragma once

#include <functional>
#include <string>

namespace testsupport {

// A locale whose decimal mark is a comma, as the system names it: the conversions of numbers in
// files and texts must not take it up.
#ifdef _WIN32
inline constexpr const char* kDecimalCommaLocale = "German_Germany.1252";
#else
inline constexpr const char* kDecimalCommaLocale = "de_DE.UTF-8";
#endif

// A fresh folder under the build's test area, removed with everything in it when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return folder; }
    std::string file(const std::string& name) const { return folder + "/" + name; }

private:
    std::string folder;
};

struct ChildResult {
    bool exited = false;  // ended through exit() or a return from main
    int exitCode = -1;    // valid when exited
    int signal = 0;       // the signal that ended it, when not exited (on Windows: the exception code)
    std::string output;   // what the child wrote to stdout and stderr
};

// Runs body in a forked child process and waits for it; the child ends with body's result.
ChildResult runInChild(const std::function<int()>& body);

// A copy of this test program that runs a job of the test's until the test kills it: a process
// killed at any moment, on Windows as on Linux. On Linux the copy is a fork; Windows has none, so
// there it is the program started again, which runs only the job, before any test. Either way the
// job, looked up by name among those registered with registerChildJob, makes whatever application
// objects it needs and finds this process's environment (so its per-user folder); it calls
// childReady once it has reached the part the test kills, and never returns.
class KillableChild {
public:
    explicit KillableChild(const std::string& job);
    ~KillableChild(); // kills a child still running
    KillableChild(const KillableChild&) = delete;
    KillableChild& operator=(const KillableChild&) = delete;
    bool started() const;
    // Blocks until the job said it is ready; false when the child ended or never started.
    bool waitReady();
    // Kills the child at once and waits for it: true when the kill is what ended it.
    bool kill();

private:
#ifdef _WIN32
    void* process = nullptr;
    void* readyEnd = nullptr;
#else
    int pid = -1;
    int readyFd = -1;
#endif
};

// Registers a job for KillableChild (at namespace scope: the copy looks it up before any test).
bool registerChildJob(const std::string& name, void (*job)());
// In the copy: tells the test the job is ready to be killed.
void childReady();

// Whether this Windows program runs under Wine rather than on Windows itself (never elsewhere):
// for the few cases where Wine does not do what Windows does.
bool runningUnderWine();

// True when the user running the process alone may use the folder: mode 0700 on Linux; on
// Windows a protected access list with one entry, granting that user everything.
bool isPrivateFolder(const std::string& path);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

// A test's own copy of a built file (a picture of the data tree, the program): a hard link on
// Linux, the file itself. On Windows a copy, because there a file's sharing is kept per file, not
// per name: a test removing its linked tree holds each file open for deletion a moment, and a test
// beside it reading the same file through another name (its own link, or the build's res/) is
// refused with a sharing violation; its own deletes are refused while the other reads.
void shareFile(const std::string& from, const std::string& to);
// The folder's files and folders below `to`, each file as shareFile makes it.
void shareTree(const std::string& from, const std::string& to);

// The folder holding the built executable and its res/ tree.
inline std::string binDir() { return KELVARA_TEST_BIN_DIR; }
inline std::string sourceDir() { return KELVARA_SOURCE_DIR; }

} // namespace testsupport
