#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Full path of the running executable ("" when it cannot be read).
std::string executablePath();

// The process's working folder ("" when it cannot be read), and changing it.
std::string currentFolder();
bool changeFolder(const std::string& path);

// The running system. On Linux as uname reports it; the version numbers are the first three
// numbers of the release ("6.1.0-18-amd64" gives 6, 1 and 0), 0 where there are fewer. On
// Windows from the extended version record, named by windowsVersionName.
struct OsInfo {
    std::string system;  // "Linux", "Windows"
    std::string release; // "6.1.0-18-amd64", "6.2.9200"
    std::string version; // the kernel's build text, the service-pack text
    std::string machine; // "x86_64"
    std::string name;    // what the start-up report calls it: "Linux x86_64 #1 SMP ...", "Windows Vista"
    int major = 0;
    int minor = 0;
    int build = 0;
};
OsInfo osInfo();

// The system's number of the running process (a child started from it has another).
uint32_t currentProcessId();

// Login name of the user running the process ("" when unknown).
std::string userName();

// Hands the pages the process has freed, but the allocator still holds, back to the system. A
// load leaves its passing buffers (file bytes, decoded pixels, texels on their way to a texture)
// spread between what stays, where the allocator cannot give them back by itself.
void releaseFreedMemory();

// From now on a block of a mebibyte or more (a picture's decoded pixels, its texels on their way
// to a texture, the texture's own storage in a software renderer) gets pages of its own, which
// go back to the system as soon as it is freed. By default the allocator raises that bound to the
// largest such block freed so far, and from then on places the next ones among the small blocks,
// whose holes it cannot give back until everything above them is freed too.
void keepLargeBlocksApart();

// From now on a hang-up signal (the terminal went away) asks the process to end the way a
// termination signal does, through the windowing layer's quit request.
void quitOnHangUp();

} // namespace platform
