#include "platform/system/Files.h"

#include <dirent.h>
#include <fcntl.h>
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

bool makeFolder(const std::string& path, unsigned mode) {
    return !path.empty() && mkdir(path.c_str(), mode_t(mode)) == 0;
}

bool enumerateFolder(const std::string& path, const std::function<bool(const char*, bool)>& visit) {
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return false;
    while (dirent* entry = readdir(folder)) {
        bool isFolder = entry->d_type == DT_DIR;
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
    int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        reason = strerror(errno);
        return nullptr;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        busy = errno == EWOULDBLOCK;
        reason = strerror(errno);
        close(descriptor);
        return nullptr;
    }
    FILE* file = fdopen(descriptor, "r+");
    if (!file) {
        reason = strerror(errno);
        close(descriptor);
    }
    return file;
}

bool truncateFile(FILE* file) {
    return file && fflush(file) == 0 && ftruncate(fileno(file), 0) == 0;
}

} // namespace platform
