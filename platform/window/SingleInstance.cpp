#include "platform/window/SingleInstance.h"

#include "platform/window/WindowRecord.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <chrono>
#include <thread>
#include <vector>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr size_t kMaxNameBytes = 200;

struct PendingClient {
    int fd;
    std::chrono::steady_clock::time_point since;
};

struct InstanceState {
    int lockFd = -1;
    int listenFd = -1;
    int folderFd = -1;
    int raised = 0;
    pid_t owner = 0; // a forked child inherits the descriptors, not the claim
    std::vector<PendingClient> clients;
};

InstanceState g_instance;

// The name becomes one file name: no separators, no control characters, bounded length.
std::string safeName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (out.size() >= kMaxNameBytes)
            break;
        out += (c == '/' || c < 0x20 || c == 0x7F) ? '_' : char(c);
    }
    if (out.empty() || out == "." || out == "..")
        out = "_" + out;
    return out;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && path[0] == '/' && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string g_fallbackFolder;

std::string lockFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && isFolder(runtime))
        return runtime;
    // Never the shared data folder itself: the game's own folder below it.
    std::string own = g_fallbackFolder;
    while (own.size() > 1 && own.back() == '/')
        own.pop_back();
    if (own.empty() || own[0] != '/')
        return std::string();
    if (!isFolder(own) && mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return isFolder(own) ? own : std::string();
}

// The socket's name is kept short (a hash of the name), and when the folder's own path is too
// long for a socket address the folder is reached through an open descriptor instead.
bool socketAddress(const std::string& folder, int folderFd, const std::string& name, sockaddr_un& address) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char file[40];
    snprintf(file, sizeof(file), "kelvara-%016llx.sock", (unsigned long long)hash);
    memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    int length = snprintf(address.sun_path, sizeof(address.sun_path), "%s/%s", folder.c_str(), file);
    if (length > 0 && size_t(length) < sizeof(address.sun_path))
        return true;
    if (folderFd < 0)
        return false;
    length = snprintf(address.sun_path, sizeof(address.sun_path), "/proc/self/fd/%d/%s", folderFd, file);
    return length > 0 && size_t(length) < sizeof(address.sun_path);
}

void askToRaise(const sockaddr_un& address) {
    // The holder may be between taking the lock and listening: try for a short while.
    for (int attempt = 0; attempt < 50; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            ssize_t sent = send(fd, kRaiseRequest, sizeof(kRaiseRequest) - 1, MSG_NOSIGNAL);
            (void)sent;
            close(fd);
            return;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

void setSingleInstanceFolder(const std::string& folder) {
    g_fallbackFolder = folder;
}

InstanceClaim claimSingleInstance(const std::string& name) {
    if (g_instance.lockFd >= 0 && g_instance.owner == getpid())
        return InstanceClaim::First;
    std::string folder = lockFolder();
    if (folder.empty())
        return InstanceClaim::Failed;
    std::string safe = safeName(name);
    std::string lockPath = folder + "/" + safe + ".lock";
    int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return InstanceClaim::Failed;
    int folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    sockaddr_un address;
    bool haveAddress = socketAddress(folder, folderFd, safe, address);

    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        bool held = errno == EWOULDBLOCK;
        close(lockFd);
        if (held && haveAddress)
            askToRaise(address);
        if (folderFd >= 0)
            close(folderFd);
        return held ? InstanceClaim::Running : InstanceClaim::Failed;
    }

    g_instance.lockFd = lockFd;
    g_instance.folderFd = folderFd;
    g_instance.owner = getpid();
    g_instance.listenFd = -1;
    g_instance.clients.clear();
    if (!haveAddress)
        return InstanceClaim::First;
    // A socket left by a holder that died is ours to replace: we hold the lock now.
    unlink(address.sun_path);
    int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd >= 0 && bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        listen(listenFd, 8) == 0) {
        g_instance.listenFd = listenFd;
    } else if (listenFd >= 0) {
        close(listenFd);
    }
    return InstanceClaim::First;
}

int singleInstanceRaiseCount() {
    return g_instance.raised;
}

void pollSingleInstance() {
    if (g_instance.listenFd < 0 || g_instance.owner != getpid())
        return;
    // Never wait on a caller: connections are read when their request has arrived, and given up
    // after a while when it never does.
    auto now = std::chrono::steady_clock::now();
    for (;;) {
        int client = accept4(g_instance.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            break;
        g_instance.clients.push_back({client, now});
    }
    for (size_t i = 0; i < g_instance.clients.size();) {
        PendingClient& pending = g_instance.clients[i];
        char request[16];
        ssize_t length = recv(pending.fd, request, sizeof(request), 0);
        bool waiting = length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                       now - pending.since < std::chrono::seconds(2);
        if (waiting) {
            ++i;
            continue;
        }
        close(pending.fd);
        g_instance.clients.erase(g_instance.clients.begin() + long(i));
        if (length >= 5 && memcmp(request, kRaiseRequest, 5) == 0) {
            ++g_instance.raised;
            for (WindowRecord* window : windowRegistry())
                raiseWindow(window);
        }
    }
}

} // namespace platform
