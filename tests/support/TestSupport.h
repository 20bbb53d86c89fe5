#pragma once

#include <functional>
#include <string>

namespace testsupport {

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

// Whether this Windows program runs under Wine rather than on Windows itself (never elsewhere):
// for the few cases where Wine does not do what Windows does.
bool runningUnderWine();

// True when the user running the process alone may use the folder: mode 0700 on Linux; on
// Windows a protected access list with one entry, granting that user everything.
bool isPrivateFolder(const std::string& path);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

// The folder holding the built executable and its res/ tree.
inline std::string binDir() { return KELVARA_TEST_BIN_DIR; }
inline std::string sourceDir() { return KELVARA_SOURCE_DIR; }

} // namespace testsupport
