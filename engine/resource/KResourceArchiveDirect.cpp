#include "engine/resource/KResourceArchiveDirect.h"

#include "engine/resource/KResourceFileDirect.h"

#include "platform/system/Files.h"
#include "platform/system/Process.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

bool isRegularFile(const std::string& path) {
    platform::FileStatus status;
    return platform::statPath(path, &status) && !status.isFolder;
}

#ifndef _WIN32
// The names in folders that lookups had to search ignoring letter case. Listing a folder costs
// far more than the lookup itself, and a missing name (a file tried under several extensions) is
// searched for every time, so a folder's names are kept while its modification time stays the
// same. Only a listing read when that time was already two seconds old is kept: any change to
// the folder after it was read then shows a later time, even where the file system counts whole
// seconds.
struct FolderListings {
    struct Listing {
        int64_t modified = 0;
        std::vector<std::string> names;
    };
    std::mutex lock;
    std::unordered_map<std::string, Listing> byFolder;
};

FolderListings& folderListings() {
    static FolderListings* listings = new FolderListings();
    return *listings;
}

// Calls visit(name) for every entry of the folder, from the kept listing while it holds.
template <class Visit> void visitFolderNames(const std::string& folder, Visit visit) {
    const int64_t now = int64_t(std::time(nullptr));
    platform::FileStatus status;
    if (!platform::statPath(folder, &status) || !status.isFolder)
        return;
    // Kept by full name: a relative name means another folder once the current folder changes.
    const bool full = folder[0] == '/' || folder[0] == '\\' || (folder.size() > 1 && folder[1] == ':');
    const std::string working = full ? std::string() : platform::currentFolder();
    const bool keep = full || !working.empty();
    const std::string key = full ? folder : working + "/" + folder;
    FolderListings& listings = folderListings();
    {
        std::lock_guard<std::mutex> guard(listings.lock);
        auto kept = keep ? listings.byFolder.find(key) : listings.byFolder.end();
        if (kept != listings.byFolder.end()) {
            if (kept->second.modified == status.modificationTime) {
                for (const std::string& name : kept->second.names)
                    visit(name.c_str());
                return;
            }
            listings.byFolder.erase(kept);
        }
    }
    std::vector<std::string> names;
    if (!platform::enumerateFolder(folder, [&names](const char* name, bool) {
            names.emplace_back(name);
            return true;
        }))
        return;
    for (const std::string& name : names)
        visit(name.c_str());
    if (keep && now - status.modificationTime >= 2) {
        std::lock_guard<std::mutex> guard(listings.lock);
        listings.byFolder[key] = FolderListings::Listing{status.modificationTime, std::move(names)};
    }
}

// The entry of folder whose name equals component ignoring case; the smallest such name when
// several differ only in case, so the pick does not depend on the directory order.
bool findIgnoringCase(const std::string& folder, const std::string& component, std::string& found) {
    bool any = false;
    visitFolderNames(folder.empty() ? "." : folder, [&](const char* name) {
        if (strcasecmp(name, component.c_str()) == 0) {
            if (!any || found > name)
                found = name;
            any = true;
        }
    });
    return any;
}
#endif

} // namespace

bool KResourceArchiveDirect::resolvePath(const std::string& path, std::string& found) {
    if (path.empty())
        return false;
    if (platform::statPath(path)) {
        found = path;
        return true;
    }
#ifdef _WIN32
    // The system itself looks names up ignoring letter case: a name it does not find is not
    // there in any case, and listing the folders again would only cost a file tried under
    // several extensions a full listing of its folder for every extension.
    return false;
#else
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
        if (component != "." && component != ".." && !platform::statPath(candidate)) {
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
    return platform::statPath(found);
#endif
}

int32_t KResourceArchiveDirect::open(const char*, uint32_t, const char*) {
    return 1000;
}

bool KResourceArchiveDirect::enumerateFolder(const char*, KResourceEnumerateCallback, void*) {
    return true;
}

bool KResourceArchiveDirect::stat(const char* path, KResourceInfo& info) {
    std::string found;
    platform::FileStatus status;
    if (!path || !resolvePath(path, found) || !platform::statPath(found, &status))
        return false;
    info.isFolder = status.isFolder;
    info.inArchive = false;
    info.modificationTime = status.modificationTime;
    info.size = uint32_t(status.size);
    return true;
}

KResourceFile* KResourceArchiveDirect::openFile(const char* path) {
    std::string found;
    // Folders open "rb" here but not where the data comes from; keep them out.
    if (!path || !resolvePath(path, found) || !isRegularFile(found))
        return nullptr;
    FILE* stream = platform::openFile(found, "rb");
    return stream ? new KResourceFileDirect(stream) : nullptr;
}

bool KResourceArchiveDirect::loadResource(const char* path, unsigned char*& data, uint32_t& size) {
    std::string found;
    if (!path || !resolvePath(path, found) || !isRegularFile(found))
        return false;
    FILE* stream = platform::openFile(found, "rb");
    if (!stream)
        return false;
    bool good = false;
    if (platform::seekFile(stream, 0, SEEK_END)) {
        int64_t length = platform::tellFile(stream);
        if (length >= 0 && length <= int64_t(UINT32_MAX) && platform::seekFile(stream, 0, SEEK_SET)) {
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
