/*
 * Wraps POSIX file calls so that callers deal in strings, flags and stdio streams. Most functions
 * are thin; openExclusiveFile ties a stream to a lock, and replaceFile writes a temporary file and
 * renames it over the target. Failure texts go out through a reference argument, which success
 * leaves as it was.
 */
#include "platform/system/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

bool statPath(const std::string& path, FileStatus* status) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return false;
    if (status) {
        status->isFolder = S_ISDIR(info.st_mode);
        status->size = uint64_t(info.st_size);
        status->modificationTime = int64_t(info.st_mtime);
    }
    return true;
}

// Parents are not created, and a folder that already exists counts as failure.
bool makeFolder(const std::string& path, unsigned mode) {
    return !path.empty() && mkdir(path.c_str(), mode_t(mode)) == 0;
}

// The visitor also gets "." and "..". Its false ends the walk early, but the result is still true:
// only a folder that cannot be opened gives false.
bool enumerateFolder(const std::string& path, const std::function<bool(const char*, bool)>& visit) {
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return false;
    while (dirent* entry = readdir(folder)) {
        bool isFolder = entry->d_type == DT_DIR;
        // Links are followed, so a link to a folder counts as a folder and a dangling one does
        // not.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            isFolder = fstatat(dirfd(folder), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (!visit(entry->d_name, isFolder))
            break;
    }
    closedir(folder);
    return true;
}

std::string resolvedPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    std::string result = real ? real : "";
    free(real);
    return result;
}

FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool seekFile(FILE* file, int64_t offset, int origin) {
    return fseeko(file, off_t(offset), origin) == 0;
}

int64_t tellFile(FILE* file) {
    return int64_t(ftello(file));
}

bool removeFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

bool renameFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

FILE* openExclusiveFile(const std::string& path, bool& busy, std::string& reason) {
    busy = false;
    // Opened without O_TRUNC because the lock is not held yet, and the contents may be in use by
    // whoever holds it.
    int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        reason = strerror(errno);
        return nullptr;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Only a lock held elsewhere sets busy; other failures leave it false. errno is read
        // before close can change it.
        busy = errno == EWOULDBLOCK;
        reason = strerror(errno);
        close(descriptor);
        return nullptr;
    }
    // The stream takes over the descriptor, and the lock lives as long as that stays open, so the
    // caller keeps the stream for as long as it needs the lock.
    FILE* file = fdopen(descriptor, "r+");
    if (!file) {
        reason = strerror(errno);
        close(descriptor);
    }
    return file;
}

bool truncateFile(FILE* file) {
    // Flushing first keeps buffered bytes from landing after the cut. The file position does not
    // move, so writing from the start needs a seek.
    return file && fflush(file) == 0 && ftruncate(fileno(file), 0) == 0;
}

ReplaceResult replaceFile(const std::string& path, const char* marker, const void* bytes, size_t size,
                          std::string& temporary, std::string& reason) {
    // mkstemp replaces the six X in place, so the caller learns the real name. Sharing the
    // target's folder keeps the rename within one file system, where it swaps the contents in one
    // step.
    temporary = path + marker + "XXXXXX";
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        reason = strerror(errno);
        return ReplaceResult::NotCreated;
    }
    const char* next = static_cast<const char*>(bytes);
    size_t remaining = size;
    bool ok = true;
    while (ok && remaining > 0) {
        ssize_t written = write(descriptor, next, remaining);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ok = false;
            break;
        }
        // A write may take only part of the bytes: after 4096 of 10000, the next round offers the
        // remaining 5904.
        next += written;
        remaining -= size_t(written);
    }
    // The data must reach the disk before the rename, or a power cut could leave the target's name
    // on incomplete contents.
    ok = ok && fsync(descriptor) == 0;
    ok = (close(descriptor) == 0) && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        reason = strerror(errno);
        unlink(temporary.c_str());
        return ReplaceResult::NotWritten;
    }
    return ReplaceResult::Done;
}

std::string folderReadProblem(const std::string& path) {
    // Listing a folder needs read permission and reaching its entries needs execute permission. An
    // empty result means no problem.
    if (access(path.c_str(), R_OK | X_OK) != 0)
        return strerror(errno);
    return std::string();
}

std::string userDataBase() {
    std::string base;
    const char* dataHome = getenv("XDG_DATA_HOME");
    // A relative value is passed over, as is a relative HOME, which gives way to the password
    // entry. Without an absolute path the result is empty.
    if (dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = getenv("HOME");
        if (!home || home[0] != '/') {
            struct passwd* entry = getpwuid(getuid());
            home = entry ? entry->pw_dir : nullptr;
        }
        if (!home || home[0] != '/')
            return std::string();
        base = std::string(home) + "/.local/share";
    }
    // "/data//" becomes "/data", while a lone "/" stays.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

std::string fontsFolder() {
    return "/usr/share/fonts/";
}

bool makePrivateFolder(const std::string& path, std::string& warning) {
    struct stat info {};
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        warning = "cannot create " + path;
        return false;
    }
    // mkdir also reports EEXIST for a plain file of that name, so the type is checked here.
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        warning = path + " is not a folder";
        return false;
    }
    // A folder that existed before may have wider permissions. The result is not checked; the
    // access test below decides.
    chmod(path.c_str(), 0700);
    if (access(path.c_str(), W_OK | X_OK) != 0) {
        warning = "cannot write to " + path + " (" + strerror(errno) + ")";
        return false;
    }
    return true;
}

bool refusedInFileName(uint32_t code) {
    return code == 0;
}

} // namespace platform
