/*
 * Serves files out of a tar archive without unpacking it. Opening walks the headers once and
 * builds a list of entries, each with a name, a size and the offset of its data; lookups then
 * search that list, and file contents are fetched by offset through readAt. The lock guards the
 * stream, whose position is shared by all readers. The entry list is searched without the lock, so
 * an archive must be fully opened before other threads use it and must not be reopened or
 * destroyed while they do.
 */
#include "engine/resource/KResourceArchiveTar.h"

#include "engine/resource/KResourceFileTar.h"
#include "engine/system/KMiscTools.h"

#include "platform/system/Files.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A header fills one block, and member data is padded up to a whole number of them.
constexpr uint64_t kBlock = 512;

// Copying into a zeroed buffer ends the number even when the field has no terminator, so length
// must stay below 16. "00000001750" gives 1000; a field without digits gives 0.
int64_t octalField(const unsigned char* block, size_t offset, size_t length) {
    char text[16] = {0};
    memcpy(text, block + offset, length);
    return int64_t(strtoll(text, nullptr, 8));
}

// A name that fills its whole field has no closing zero, hence the bounded length.
std::string textField(const unsigned char* block, size_t offset, size_t length) {
    const char* start = reinterpret_cast<const char*>(block + offset);
    return std::string(start, strnlen(start, length));
}

// Member names as packing tools write them ("./res/a.png", "res//a.png") folded the way the
// names looked up are: no "." steps, no empty ones. A folder keeps its closing '/'.
std::string normalMemberName(const std::string& name) {
    std::string result;
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (!result.empty())
            result.push_back('/');
        result += part;
    }
    // A name with nothing left, such as "./", stays empty instead of turning into "/", and open
    // then makes no entry for it.
    if (!result.empty() && name.back() == '/')
        result.push_back('/');
    return result;
}

// The "path" and "linkpath" records of a pax extended header ("<length> <key>=<value>\n" each).
void readPaxRecords(const std::string& records, std::string& path, std::string& linkPath) {
    // The length counts the whole record, including its own digits, the space and the newline: "18
    // path=res/a.png\n" is 18 characters, of which the 14 after the space and before the newline
    // are kept.
    size_t at = 0;
    while (at < records.size()) {
        size_t space = records.find(' ', at);
        if (space == std::string::npos)
            break;
        size_t length = 0;
        for (size_t i = at; i < space; ++i) {
            // Giving up once length exceeds the text keeps a long run of digits from overflowing
            // it.
            if (records[i] < '0' || records[i] > '9' || length > records.size())
                return;
            length = length * 10 + size_t(records[i] - '0');
        }
        // A record must reach past its own space and end in a newline, which also guarantees that
        // the loop moves forward. Values taken from earlier records remain set when a later one is
        // malformed.
        if (length <= space - at || at + length > records.size() || records[at + length - 1] != '\n')
            return;
        std::string record = records.substr(space + 1, at + length - 1 - (space + 1));
        size_t equals = record.find('=');
        if (equals != std::string::npos) {
            std::string key = record.substr(0, equals);
            if (key == "path")
                path = record.substr(equals + 1);
            else if (key == "linkpath")
                linkPath = record.substr(equals + 1);
        }
        at += length;
    }
}

// Extended headers and long names are small; a claim beyond this is damage.
constexpr int64_t kMaxExtendedHeader = 1 << 20;

} // namespace

KResourceArchiveTar::~KResourceArchiveTar() {
    closeArchive();
}

// Takes no lock itself, because open calls it with the mutex already held and locking again would
// deadlock.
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

// The flags and password are ignored. Once the file has been opened the result is K_RES_OK however
// the walk ends, so members listed before a damaged header stay available.
int32_t KResourceArchiveTar::open(const char* name, uint32_t, const char*) {
    std::lock_guard<std::mutex> guard(lock);
    closeArchive();
    // Opening a folder "rb" succeeds here, unlike on the systems the data comes from.
    platform::FileStatus status;
    if (!name || !platform::statPath(name, &status) || status.isFolder)
        return K_RES_NOT_FOUND;
    stream = platform::openFile(name, "rb");
    if (!stream)
        return K_RES_NOT_FOUND;
    // If the length cannot be found it stays 0, which ends the walk after the first header and
    // makes loadResource refuse every member.
    if (platform::seekFile(stream, 0, SEEK_END)) {
        int64_t end = platform::tellFile(stream);
        archiveLength = end > 0 ? uint64_t(end) : 0;
    }

    // Names that an extended header or a GNU long-name block gives the next member.
    std::string longName, longLink;
    int emptyBlocks = 0;
    uint64_t at = 0;
    while (true) {
        if (!platform::seekFile(stream, int64_t(at), SEEK_SET))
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
            // Two zero blocks in a row mark the end of a tar file. A single one is stepped over as
            // a header of size 0.
            if (++emptyBlocks == 2)
                break;
        } else {
            emptyBlocks = 0;
        }
        if (shortRead)
            break;

        int64_t size = octalField(block, 124, 12);
        std::string headerName = textField(block, 0, 99);
        char type = char(block[156]);
        // A negative size (or one beyond what an entry can hold) is a damaged header: it makes
        // no entry, and the walk ends after it.
        bool badSize = size < 0 || size > int64_t(UINT32_MAX);
        bool extended = !empty && !badSize &&
                        (type == 'x' || ((type == 'L' || type == 'K') && headerName == "././@LongLink"));
        std::string pendingName, pendingLink;
        // Taking the names out also clears them, so a long name applies to one following member
        // and cannot leak to the one after it, even if that member makes no entry.
        pendingName.swap(longName);
        pendingLink.swap(longLink);
        if (extended) {
            // Carried over to the member that follows, not used up by this block.
            pendingName.swap(longName);
            // Putting them back lets a long-link block and a long-name block stand in a row and
            // both reach the same member.
            pendingLink.swap(longLink);
            // A claim at or above the limit leaves the text empty, so nothing is read; the block's
            // data is still skipped below by its full size.
            std::string text(size_t(size < kMaxExtendedHeader ? size : 0), '\0');
            if (!text.empty() && fread(text.data(), 1, text.size(), stream) == text.size()) {
                if (type == 'x')
                    readPaxRecords(text, longName, longLink);
                else
                    (type == 'L' ? longName : longLink) =
                        std::string(text.c_str(), strnlen(text.c_str(), 259));
            }
        } else if (!empty && !badSize && (type == '0' || type == 0 || type == '5' || type == '1')) {
            // A carried-over name wins over the header's own. Otherwise the ustar prefix is joined
            // in front: "res/maps" and "a.png" give "res/maps/a.png". The six compared bytes
            // include the zero after "ustar", which keeps out old GNU headers, where these bytes
            // are not a prefix.
            std::string entryName;
            if (!pendingName.empty())
                entryName = pendingName;
            else if (memcmp(block + 257, "ustar\0", 6) == 0 && block[345] != 0)
                entryName = textField(block, 345, 155) + "/" + headerName;
            else
                entryName = headerName;
            entryName = normalMemberName(entryName);
            if (type == '1') {
                // The target is folded like the stored names, since addHardLink finds it by
                // comparing against them.
                std::string target =
                    normalMemberName(pendingLink.empty() ? textField(block, 157, 100) : pendingLink);
                addHardLink(name, entryName, target, octalField(block, 136, 12));
            } else if (!entryName.empty() && entryName != "/") {
                auto* entry = new KTarEntry();
                // Names longer than the entry's array are cut to fit.
                snprintf(entry->name, sizeof(entry->name), "%s", entryName.c_str());
                entry->modificationTime = octalField(block, 136, 12);
                entry->isFolder = type == '5';
                if (!entry->isFolder) {
                    entry->size = uint32_t(size);
                    entry->dataOffset = uint32_t(at + kBlock);
                }
                entries.append(entry);
            }
        }
        // Without a usable size the position of the next header cannot be worked out.
        if (badSize) {
            KMiscTools::logMessage("Resource: archive '%s' seems to be invalid, WARNING", name);
            break;
        }
        // A hard link's size field describes the target; it stores no data of its own.
        uint64_t stored = type == '1' ? 0 : uint64_t(size);
        // Data is rounded up to whole blocks: a 700-byte member at offset 0 takes 512 for its
        // header and 1024 for its data, so the next header is at 1536.
        uint64_t next = at + kBlock + ((stored + kBlock - 1) / kBlock) * kBlock;
        // Reaching the end of the file also ends the walk, so an archive without closing zero
        // blocks still loads.
        if (next >= archiveLength || next > UINT32_MAX)
            break;
        at = next;
    }
    int count = entries.getCount();
    KMiscTools::logMessage("Resource: added archive '%s' with %d %s", name, count,
                           count == 1 ? "entry" : "entries");
    return K_RES_OK;
}

// Runs inside open with the lock held. The target must already be in the list, so it has to come
// earlier in the archive; a link to another link works, because that entry already carries the
// real offset.
void KResourceArchiveTar::addHardLink(const char* archiveName, const std::string& linkName,
                                      const std::string& target, int64_t modificationTime) {
    KTarEntry* found = linkName.empty() ? nullptr : findEntry(target.c_str(), true);
    if (!found) {
        KMiscTools::logMessage(
            "Resource: archive '%s': hard link '%s' to '%s' is not in it, skipped, WARNING", archiveName,
            linkName.c_str(), target.c_str());
        return;
    }
    // The link reads the data its target stored earlier in the archive.
    auto* entry = new KTarEntry();
    snprintf(entry->name, sizeof(entry->name), "%s", linkName.c_str());
    entry->modificationTime = modificationTime;
    entry->size = found->size;
    entry->dataOffset = found->dataOffset;
    entries.append(entry);
}

// Walks the list in archive order ignoring letter case, so the earlier of two equal names is
// found. Takes no lock, which lets addHardLink call it during open.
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

// Seeking and reading happen under one lock, otherwise another reader could move the stream in
// between. Gives -1 when the archive is closed, 0 when the seek fails, and otherwise the bytes
// read, which may be fewer than count.
int64_t KResourceArchiveTar::readAt(uint64_t offset, void* buffer, uint32_t count) {
    std::lock_guard<std::mutex> guard(lock);
    if (!stream)
        return -1;
    if (count == 0)
        return 0;
    if (!platform::seekFile(stream, int64_t(offset), SEEK_SET))
        return 0;
    return int64_t(fread(buffer, 1, count, stream));
}

KResourceFile* KResourceArchiveTar::openFile(const char* path) {
    KTarEntry* entry = findEntry(path, true);
    if (!entry || !isOpen())
        return nullptr;
    // No data is read yet; the new file receives this archive and the range its member occupies.
    return new KResourceFileTar(this, entry->dataOffset, entry->size);
}

bool KResourceArchiveTar::loadResource(const char* path, unsigned char*& data, uint32_t& size) {
    KTarEntry* entry = findEntry(path, true);
    if (!entry)
        return false;
    {
        // A truncated archive cannot hold the member: don't allocate what its header claims.
        std::lock_guard<std::mutex> guard(lock);
        // The sum is made in 64 bits so that a large offset and size cannot wrap round and pass.
        // The lock is released before readAt, which takes it again.
        if (!stream || uint64_t(entry->dataOffset) + entry->size > archiveLength)
            return false;
    }
    // An empty member still gives the caller an array to free, with size 0.
    auto* buffer = new unsigned char[entry->size ? entry->size : 1];
    // A short read and a closed archive both fail here, before the outputs are set.
    if (readAt(entry->dataOffset, buffer, entry->size) != int64_t(entry->size)) {
        delete[] buffer;
        return false;
    }
    data = buffer;
    size = entry->size;
    return true;
}

// An empty folder name lists the top level: "a.png" and "res/" are reported, "res/a.png" is not.
// Folder names keep their closing '/'. The result is false only when the callback stops the walk.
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

// Unlike the opening and loading calls, this one also finds folders.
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
