#include "platform/system/Files.h"

#include <dirent.h>
#include <sys/stat.h>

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

} // namespace platform
