#include "engine/resource/KResource.h"

#include "engine/resource/KResourceArchiveDirect.h"
#include "engine/resource/KResourceArchiveTar.h"
#include "engine/resource/KResourceArchiveZip.h"
#include "engine/system/KMiscTools.h"

#include "platform/system/Files.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>

#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace {

// The data tree's folder, beside the executable.
constexpr char kDataTree[] = "res";

// Whether the file system takes names in any letter case (Windows' does).
#ifdef _WIN32
constexpr bool kNamesIgnoreCase = true;
#else
constexpr bool kNamesIgnoreCase = false;
#endif

struct ResourceState {
    // Lookups share it; mounting and unmounting take it alone.
    std::shared_mutex mountLock;
    KList<KResourceArchive> archives;
    std::mutex directLock;
    KResourceArchiveDirect* direct = nullptr;
    std::mutex userFolderLock;
    std::string userFolder;
};

// Never destroyed: the engine unmounts from its own static destructor, whatever the order.
ResourceState& state() {
    static ResourceState* resources = new ResourceState();
    return *resources;
}

KResourceArchiveDirect* directArchive(ResourceState& resources) {
    std::lock_guard<std::mutex> guard(resources.directLock);
    if (!resources.direct)
        resources.direct = new KResourceArchiveDirect();
    return resources.direct;
}

// The length of the root an absolute path starts from: "/", and on Windows also a drive's
// "C:/"; 0 for a relative path. npos for a drive letter without its root ("C:name"), which
// Windows reads against that drive's own current folder: no folder of ours.
size_t rootLength(const std::string& path) {
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':' && isalpha(static_cast<unsigned char>(path[0])))
        return path.size() >= 3 && path[2] == '/' ? 3 : std::string::npos;
#endif
    return !path.empty() && path[0] == '/' ? 1 : 0;
}

// Folds "." and ".." steps and repeated separators; false when a ".." climbs above the start.
bool normalisePath(const std::string& path, std::string& result) {
    const size_t root = rootLength(path);
    if (root == std::string::npos)
        return false;
    std::vector<std::string> parts;
    size_t start = root;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    result.assign(path, 0, root);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            result.push_back('/');
        result.append(parts[i]);
    }
    return true;
}

// The part of path below root ("" for root itself); false when path is not inside root.
bool pathBelow(const std::string& path, const std::string& root, bool ignoreCase, std::string& rest) {
    if (root.size() < 2 || path.size() < root.size())
        return false;
    bool same = ignoreCase ? strncasecmp(path.c_str(), root.c_str(), root.size()) == 0
                           : path.compare(0, root.size(), root) == 0;
    if (!same || (path.size() > root.size() && path[root.size()] != '/'))
        return false;
    rest = path.size() > root.size() ? path.substr(root.size() + 1) : "";
    return true;
}

struct Lookup {
    std::string archivePath; // the member name asked of the mounted archives
    std::string filePath;    // the name asked of the file system
    std::string root;        // the folder the file system's answer must lie in
    std::string tree;        // a second such folder, the data tree itself; "" when none
};

bool insideResolved(const std::string& realFile, const std::string& realRoot) {
    std::string rest;
    return !realRoot.empty() &&
           (realRoot == "/" ? realFile[0] == '/' : pathBelow(realFile, realRoot, false, rest));
}

// Whether the file, with every link on its way followed, still lies inside root, or inside the
// data tree below it: a link in the data folder may not lead out of it. The data tree is judged
// by where its own link ends, since packagers install it as a link to a shared folder.
bool staysInside(const std::string& file, const Lookup& lookup) {
    std::string realFile = platform::resolvedPath(file);
    if (realFile.empty())
        return false;
    if (insideResolved(realFile, platform::resolvedPath(lookup.root)))
        return true;
    std::string tree;
    return !lookup.tree.empty() && KResourceArchiveDirect::resolvePath(lookup.tree, tree) &&
           insideResolved(realFile, platform::resolvedPath(tree));
}

// Paths come from data: they may use '\' and any letter case, but may only name files inside
// the data folder (or, by absolute path, the per-user folder).
bool confinePath(const char* path, Lookup& lookup) {
    if (!path || !*path)
        return false;
    std::string text(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    std::string normal;
#ifdef _WIN32
    bool inside = true; // a full path on a drive is judged by its folders below
#else
    bool inside = text.size() < 2 || text[1] != ':'; // a drive letter names no folder of ours
#endif
    inside = inside && normalisePath(text, normal) && !normal.empty() && normal.size() > rootLength(normal);
    if (inside && rootLength(normal) > 0) {
        ResourceState& resources = state();
        std::string dataRoot, userRoot, rest;
        normalisePath(KMiscTools::getDataPath(), dataRoot);
        {
            std::lock_guard<std::mutex> guard(resources.userFolderLock);
            userRoot = resources.userFolder;
        }
        if (pathBelow(normal, dataRoot, true, rest) && !rest.empty()) {
            lookup.archivePath = rest;
            lookup.filePath = dataRoot + "/" + rest;
            lookup.root = dataRoot;
            lookup.tree = dataRoot + "/" + kDataTree;
        } else if (pathBelow(normal, userRoot, kNamesIgnoreCase, rest) && !rest.empty()) {
            lookup.archivePath = normal;
            lookup.filePath = normal;
            lookup.root = userRoot;
        } else {
            inside = false;
        }
    } else if (inside) {
        // Relative names start in the working folder, which the program makes the data folder.
        lookup.archivePath = normal;
        lookup.filePath = normal;
        lookup.root.assign(1, '.');
        lookup.tree = kDataTree;
    }
    if (!inside)
        KMiscTools::logMessage("Resource: refused path '%s' outside the data folder, WARNING", path);
    return inside;
}

// Asks every mounted archive in mount order, then the file system.
template <class Ask> bool lookUp(const char* path, Ask ask) {
    Lookup lookup;
    if (!confinePath(path, lookup))
        return false;
    ResourceState& resources = state();
    std::shared_lock<std::shared_mutex> guard(resources.mountLock);
    for (KResourceArchive* archive = resources.archives.head(); archive;
         archive = resources.archives.next(archive))
        if (ask(archive, lookup.archivePath.c_str()))
            return true;
    std::string found;
    if (!KResourceArchiveDirect::resolvePath(lookup.filePath, found))
        return false;
    if (!staysInside(found, lookup)) {
        KMiscTools::logMessage("Resource: refused path '%s' outside the data folder, WARNING", path);
        return false;
    }
    return ask(directArchive(resources), found.c_str());
}

} // namespace

KResource::~KResource() {
    close();
}

int32_t KResource::open(const char* path, int32_t mode) {
    close();
    if (mode != K_RES_READ)
        return K_RES_UNSUPPORTED_MODE;
    KResourceFile* opened = nullptr;
    lookUp(path, [&opened](KResourceArchive* archive, const char* name) {
        opened = archive->openFile(name);
        return opened != nullptr;
    });
    if (!opened)
        return K_RES_NOT_FOUND;
    file = opened;
    return K_RES_OK;
}

int32_t KResource::read(void* buffer, uint32_t count) {
    return file ? file->read(buffer, count) : K_RES_NOT_OPEN;
}

int32_t KResource::seek(int32_t origin, int32_t offset) {
    return file ? file->seek(origin, offset) : K_RES_NOT_OPEN;
}

int32_t KResource::tell(int32_t& position) {
    return file ? file->tell(position) : K_RES_NOT_OPEN;
}

int32_t KResource::close() {
    delete file;
    file = nullptr;
    return K_RES_OK;
}

bool KResource::loadFile(const char* path, unsigned char*& data, uint32_t& size) {
    return lookUp(path, [&data, &size](KResourceArchive* archive, const char* name) {
        return archive->loadResource(name, data, size);
    });
}

int32_t KResource::addArchive(const char* name, uint32_t flags, const char* password) {
    KResourceArchive* archive = new KResourceArchiveZip();
    if (archive->open(name, flags, password) != K_RES_OK) {
        delete archive;
        archive = new KResourceArchiveTar();
        if (archive->open(name, flags, password) != K_RES_OK) {
            delete archive;
            if (!(flags & 1))
                KMiscTools::logMessage("Resource: missing archive '%s'", name ? name : "");
            return K_RES_ARCHIVE_MISSING;
        }
    }
    ResourceState& resources = state();
    std::unique_lock<std::shared_mutex> guard(resources.mountLock);
    resources.archives.append(archive);
    return K_RES_OK;
}

void KResource::removeAllArchives() {
    ResourceState& resources = state();
    std::unique_lock<std::shared_mutex> guard(resources.mountLock);
    while (KResourceArchive* archive = resources.archives.head()) {
        resources.archives.remove(archive);
        delete archive;
    }
    std::lock_guard<std::mutex> directGuard(resources.directLock);
    delete resources.direct;
    resources.direct = nullptr;
}

void KResource::setUserFolder(const char* path) {
    std::string folder;
    std::string text(path ? path : "");
#ifdef _WIN32
    for (char& c : text)
        if (c == '\\')
            c = '/';
#endif
    if (rootLength(text) > 0 && rootLength(text) != std::string::npos)
        normalisePath(text, folder);
    ResourceState& resources = state();
    std::lock_guard<std::mutex> guard(resources.userFolderLock);
    resources.userFolder = folder;
}
