#include "engine/resource/KResourceArchiveDirect.h"

#include "engine/resource/KResourceFileDirect.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <vector>

namespace {

bool isRegularFile(const std::string& path) {
    struct stat fileStat {};
    return ::stat(path.c_str(), &fileStat) == 0 && S_ISREG(fileStat.st_mode);
}

// The entry of folder whose name equals component ignoring case; the smallest such name when
// several differ only in case, so the pick does not depend on the directory order.
bool findIgnoringCase(const std::string& folder, const std::string& component, std::string& found) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, component.c_str()) != 0)
            continue;
        if (!any || found > entry->d_name)
            found = entry->d_name;
        any = true;
    }
    closedir(dir);
    return any;
}

} // namespace

bool KResourceArchiveDirect::resolvePath(const std::string& path, std::string& found) {
    struct stat fileStat {};
    if (path.empty())
        return false;
    if (::stat(path.c_str(), &fileStat) == 0) {
        found = path;
        return true;
    }
    std::string result = path[0] == '/' ? "/" : "";
    size_t start = path[0] == '/' ? 1 : 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        std::string candidate = result + component;
        if (component != "." && component != ".." && ::stat(candidate.c_str(), &fileStat) != 0) {
            std::string match;
            if (!findIgnoringCase(result, component, match))
                return false;
            candidate = result + match;
        }
        result = candidate + "/";
    }
    if (result.size() > 1)
        result.pop_back();
    found = result;
    return ::stat(found.c_str(), &fileStat) == 0;
}

int32_t KResourceArchiveDirect::open(const char*, uint32_t, const char*) {
    return 1000;
}

bool KResourceArchiveDirect::enumerateFolder(const char*, KResourceEnumerateCallback, void*) {
    return true;
}

bool KResourceArchiveDirect::stat(const char* path, KResourceInfo& info) {
    std::string found;
    struct stat fileStat {};
    if (!path || !resolvePath(path, found) || ::stat(found.c_str(), &fileStat) != 0)
        return false;
    info.isFolder = S_ISDIR(fileStat.st_mode);
    info.inArchive = false;
    info.modificationTime = int64_t(fileStat.st_mtime);
    info.size = uint32_t(fileStat.st_size);
    return true;
}

KResourceFile* KResourceArchiveDirect::openFile(const char* path) {
    std::string found;
    // Folders open "rb" here but not where the data comes from; keep them out.
    if (!path || !resolvePath(path, found) || !isRegularFile(found))
        return nullptr;
    FILE* stream = fopen(found.c_str(), "rb");
    return stream ? new KResourceFileDirect(stream) : nullptr;
}

bool KResourceArchiveDirect::loadResource(const char* path, unsigned char*& data, uint32_t& size) {
    std::string found;
    if (!path || !resolvePath(path, found) || !isRegularFile(found))
        return false;
    FILE* stream = fopen(found.c_str(), "rb");
    if (!stream)
        return false;
    bool good = false;
    if (fseeko(stream, 0, SEEK_END) == 0) {
        off_t length = ftello(stream);
        if (length >= 0 && length <= off_t(UINT32_MAX) && fseeko(stream, 0, SEEK_SET) == 0) {
            auto* buffer = new unsigned char[length ? size_t(length) : 1];
            if (fread(buffer, 1, size_t(length), stream) == size_t(length)) {
                data = buffer;
                size = uint32_t(length);
                good = true;
            } else {
                delete[] buffer;
            }
        }
    }
    fclose(stream);
    return good;
}
