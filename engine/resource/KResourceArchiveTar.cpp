#include "engine/resource/KResourceArchiveTar.h"

#include "engine/resource/KResourceFileTar.h"
#include "engine/system/KMiscTools.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint64_t kBlock = 512;

int64_t octalField(const unsigned char* block, size_t offset, size_t length) {
    char text[16] = {0};
    memcpy(text, block + offset, length);
    return int64_t(strtoll(text, nullptr, 8));
}

std::string textField(const unsigned char* block, size_t offset, size_t length) {
    const char* start = reinterpret_cast<const char*>(block + offset);
    return std::string(start, strnlen(start, length));
}

} // namespace

KResourceArchiveTar::~KResourceArchiveTar() {
    closeArchive();
}

void KResourceArchiveTar::closeArchive() {
    if (stream) {
        fclose(stream);
        stream = nullptr;
    }
    while (KTarEntry* entry = entries.head()) {
        entries.remove(entry);
        delete entry;
    }
    archiveLength = 0;
}

bool KResourceArchiveTar::isOpen() {
    std::lock_guard<std::mutex> guard(lock);
    return stream != nullptr;
}

int32_t KResourceArchiveTar::open(const char* name, uint32_t, const char*) {
    std::lock_guard<std::mutex> guard(lock);
    closeArchive();
    // Opening a folder "rb" succeeds here, unlike on the systems the data comes from.
    struct stat fileStat {};
    if (!name || ::stat(name, &fileStat) != 0 || !S_ISREG(fileStat.st_mode))
        return K_RES_NOT_FOUND;
    stream = fopen(name, "rb");
    if (!stream)
        return K_RES_NOT_FOUND;
    if (fseeko(stream, 0, SEEK_END) == 0) {
        off_t end = ftello(stream);
        archiveLength = end > 0 ? uint64_t(end) : 0;
    }

    std::string longName;
    int emptyBlocks = 0;
    uint64_t at = 0;
    while (true) {
        if (fseeko(stream, off_t(at), SEEK_SET) != 0)
            break;
        unsigned char block[kBlock] = {0};
        bool shortRead = fread(block, 1, kBlock, stream) != kBlock;
        bool empty = true;
        for (unsigned char byte : block)
            if (byte) {
                empty = false;
                break;
            }
        if (empty) {
            if (++emptyBlocks == 2)
                break;
        } else {
            emptyBlocks = 0;
        }
        if (shortRead)
            break;

        int64_t size = octalField(block, 124, 12);
        std::string headerName = textField(block, 0, 99);
        bool isLongNameBlock = headerName == "././@LongLink";
        std::string pendingName;
        pendingName.swap(longName);
        if (isLongNameBlock && size >= 0) {
            char text[260] = {0};
            size_t wanted = size_t(size < 259 ? size : 259);
            if (fread(text, 1, wanted, stream) == wanted)
                longName = std::string(text, strnlen(text, wanted));
        }
        // A negative size (or one beyond what an entry can hold) is a damaged header: it makes
        // no entry, and the walk ends after it.
        bool badSize = size < 0 || size > int64_t(UINT32_MAX);
        char type = char(block[156]);
        if (!empty && !badSize && (type == '0' || type == 0 || type == '5')) {
            auto* entry = new KTarEntry();
            std::string entryName;
            if (!pendingName.empty())
                entryName = pendingName;
            else if (memcmp(block + 257, "ustar\0", 6) == 0 && block[345] != 0)
                entryName = textField(block, 345, 155) + "/" + headerName;
            else
                entryName = headerName;
            snprintf(entry->name, sizeof(entry->name), "%s", entryName.c_str());
            entry->modificationTime = octalField(block, 136, 12);
            entry->isFolder = type == '5';
            if (!entry->isFolder) {
                entry->size = uint32_t(size);
                entry->dataOffset = uint32_t(at + kBlock);
            }
            entries.append(entry);
        }
        if (badSize) {
            KMiscTools::logMessage("Resource: archive '%s' seems to be invalid, WARNING", name);
            break;
        }
        uint64_t next = at + kBlock + ((uint64_t(size) + kBlock - 1) / kBlock) * kBlock;
        if (next >= archiveLength || next > UINT32_MAX)
            break;
        at = next;
    }
    int count = entries.getCount();
    KMiscTools::logMessage("Resource: added archive '%s' with %d %s", name, count,
                           count == 1 ? "entry" : "entries");
    return K_RES_OK;
}

KTarEntry* KResourceArchiveTar::findEntry(const char* path, bool skipFolders) const {
    if (!path)
        return nullptr;
    for (KTarEntry* entry = entries.head(); entry; entry = entries.next(entry)) {
        if (skipFolders && entry->isFolder)
            continue;
        if (strncasecmp(entry->name, path, sizeof(entry->name)) == 0)
            return entry;
    }
    return nullptr;
}

int64_t KResourceArchiveTar::readAt(uint64_t offset, void* buffer, uint32_t count) {
    std::lock_guard<std::mutex> guard(lock);
    if (!stream)
        return -1;
    if (count == 0)
        return 0;
    if (fseeko(stream, off_t(offset), SEEK_SET) != 0)
        return 0;
    return int64_t(fread(buffer, 1, count, stream));
}

KResourceFile* KResourceArchiveTar::openFile(const char* path) {
    KTarEntry* entry = findEntry(path, true);
    if (!entry || !isOpen())
        return nullptr;
    return new KResourceFileTar(this, entry->dataOffset, entry->size);
}

bool KResourceArchiveTar::loadResource(const char* path, unsigned char*& data, uint32_t& size) {
    KTarEntry* entry = findEntry(path, true);
    if (!entry)
        return false;
    {
        // A truncated archive cannot hold the member: don't allocate what its header claims.
        std::lock_guard<std::mutex> guard(lock);
        if (!stream || uint64_t(entry->dataOffset) + entry->size > archiveLength)
            return false;
    }
    auto* buffer = new unsigned char[entry->size ? entry->size : 1];
    if (readAt(entry->dataOffset, buffer, entry->size) != int64_t(entry->size)) {
        delete[] buffer;
        return false;
    }
    data = buffer;
    size = entry->size;
    return true;
}

bool KResourceArchiveTar::enumerateFolder(const char* folder, KResourceEnumerateCallback callback,
                                          void* user) {
    if (!folder || !callback)
        return true;
    size_t folderLength = strlen(folder);
    for (KTarEntry* entry = entries.head(); entry; entry = entries.next(entry)) {
        const char* rest = folderChildName(entry->name, folder, folderLength);
        if (rest && !callback(rest, entry->isFolder, user))
            return false;
    }
    return true;
}

bool KResourceArchiveTar::stat(const char* path, KResourceInfo& info) {
    KTarEntry* entry = findEntry(path, false);
    if (!entry)
        return false;
    info.isFolder = entry->isFolder;
    info.inArchive = true;
    info.modificationTime = entry->modificationTime;
    info.size = entry->size;
    return true;
}
