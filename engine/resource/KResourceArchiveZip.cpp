/*
 * Serves files out of a ZIP archive through minizip. open walks the directory once and keeps an
 * entry per member; lookups, folder listing and stat then answer from that list without touching
 * the archive file. readMember jumps back to an entry's saved position and returns the whole
 * member in a new buffer, leaving protected members to readEncryptedMember. Both take the lock,
 * since the one minizip handle holds the current member.
 */
#include "engine/resource/KResourceArchiveZip.h"

#include "engine/resource/KResourceFileZip.h"
#include "engine/resource/KZipCrypt.h"
#include "engine/system/KMiscTools.h"

#include "platform/system/Files.h"

#include <strings.h>

#include <cstring>
#include <ctime>
#include <vector>

#include <zlib.h>

namespace {

// Deflate cannot expand data by more than about 1032 to 1; a directory entry claiming more is
// damaged or hostile, and must not make us allocate its claim.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Checks a member's claimed sizes before memory is allocated for them. A deflated member of 100
// bytes may claim up to 100 * 1032 + 64 = 103264 bytes.
bool plausibleSizes(const unz_file_info& info, uint64_t archiveLength) {
    uint64_t packed = info.compressed_size;
    uint64_t unpacked = info.uncompressed_size;
    if (packed > archiveLength)
        return false;
    // Not a test for equality, because an encrypted member's packed size includes its 12-byte
    // header.
    if (info.compression_method == 0)
        return unpacked <= packed;
    return unpacked <= packed * kMaxDeflateRatio + 64;
}

} // namespace

KResourceArchiveZip::~KResourceArchiveZip() {
    closeArchive();
}

// Takes no lock of its own: open calls it while holding the mutex, which a thread cannot lock
// twice.
void KResourceArchiveZip::closeArchive() {
    if (zip) {
        unzClose(zip);
        zip = nullptr;
    }
    while (KResourceArchiveZipEntry* entry = entries.head()) {
        entries.remove(entry);
        delete entry;
    }
    archiveLength = 0;
}

// Drops whatever was open before, even when the new archive turns out to be missing. An unreadable
// directory entry ends the walk, but the members listed up to there are kept and the result is
// still K_RES_OK.
int32_t KResourceArchiveZip::open(const char* name, uint32_t, const char* givenPassword) {
    std::lock_guard<std::mutex> guard(lock);
    closeArchive();
    if (!name)
        return K_RES_ARCHIVE_MISSING;
    // The archive's name is UTF-8: opened through the platform layer, read with stdio's calls.
    zlib_filefunc_def files{};
    fill_fopen_filefunc(&files);
    // Only the opening is replaced; reading, seeking and closing stay with minizip's stdio
    // functions, so the handle returned here has to be a FILE*.
    files.zopen_file = [](voidpf, const char* path, int) -> voidpf { return platform::openFile(path, "rb"); };
    zip = unzOpen2(name, &files);
    if (!zip)
        return K_RES_ARCHIVE_MISSING;
    platform::FileStatus status;
    // With an unknown length of 0, plausibleSizes turns down every member that has packed data.
    archiveLength = platform::statPath(name, &status) ? status.size : 0;
    password.assign(givenPassword ? givenPassword : "");
    if (password.size() > 255)
        password.resize(255);

    unz_global_info global{};
    unzGetGlobalInfo(zip, &global);
    KMiscTools::logMessage("Resource: added archive '%s' with %d %s", name, int(global.number_entry),
                           global.number_entry == 1 ? "entry" : "entries");

    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        auto* entry = new KResourceArchiveZipEntry();
        // One byte short of the buffer, so the name always ends in a NUL.
        if (unzGetCurrentFileInfo(zip, &entry->fileInfo, entry->name, sizeof(entry->name) - 1, nullptr, 0,
                                  nullptr, 0) != UNZ_OK ||
            unzGetFilePos(zip, &entry->position) != UNZ_OK) {
            delete entry;
            break;
        }
        entry->nameLength = int32_t(strlen(entry->name));
        entry->isFolder = entry->nameLength > 0 && entry->name[entry->nameLength - 1] == '/';
        entries.append(entry);
    }
    return K_RES_OK;
}

// Scans the list in directory order and ignores case, so of two members with the same name the
// first wins.
KResourceArchiveZipEntry* KResourceArchiveZip::findEntry(const char* path, bool skipFolders) const {
    if (!path)
        return nullptr;
    size_t length = strlen(path);
    for (KResourceArchiveZipEntry* entry = entries.head(); entry; entry = entries.next(entry)) {
        if (skipFolders && entry->isFolder)
            continue;
        if (size_t(entry->nameLength) == length && strcasecmp(entry->name, path) == 0)
            return entry;
    }
    return nullptr;
}

bool KResourceArchiveZip::readMember(const KResourceArchiveZipEntry* entry, unsigned char*& data,
                                     uint32_t& size) {
    const unz_file_info& info = entry->fileInfo;
    uint32_t length = uint32_t(info.uncompressed_size);
    // Branches off before the lock is taken, because readEncryptedMember locks the same
    // non-recursive mutex.
    if ((info.flag & 1) != 0)
        return readEncryptedMember(entry, data, size);
    std::lock_guard<std::mutex> guard(lock);
    if (!zip || !plausibleSizes(info, archiveLength))
        return false;
    unz_file_pos position = entry->position;
    if (unzGoToFilePos(zip, &position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    // Filled whole or dropped: no need to clear it first.
    auto* buffer = new unsigned char[length ? length : 1];
    int got = unzReadCurrentFile(zip, buffer, length);
    // A checksum mismatch is damaged data: the member is not delivered.
    int closed = unzCloseCurrentFile(zip);
    // The sign is tested before the cast, or an error code would turn into a huge length. data and
    // size are set only on success, so a failed read leaves the caller's values alone.
    if (got < 0 || uint32_t(got) != length || closed != UNZ_OK) {
        delete[] buffer;
        return false;
    }
    data = buffer;
    size = length;
    return true;
}

bool KResourceArchiveZip::readEncryptedMember(const KResourceArchiveZipEntry* entry, unsigned char*& data,
                                              uint32_t& size) {
    const unz_file_info& info = entry->fileInfo;
    uint32_t length = uint32_t(info.uncompressed_size);
    std::vector<unsigned char> raw;
    {
        // Held only while the shared handle is in use; decryption and inflation work on this
        // call's own copy of the bytes.
        std::lock_guard<std::mutex> guard(lock);
        // The packed size must cover at least the 12-byte header, or the subtraction for
        // packedLength below would wrap.
        if (!zip || password.empty() || !plausibleSizes(info, archiveLength) ||
            info.compressed_size < K_ZIP_CRYPT_HEADER)
            return false;
        // Debian's minizip cannot decrypt: take the stored bytes as they are and decrypt them here.
        unz_file_pos position = entry->position;
        int method = 0, level = 0;
        if (unzGoToFilePos(zip, &position) != UNZ_OK ||
            unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
            return false;
        raw.resize(info.compressed_size);
        int got = unzReadCurrentFile(zip, raw.data(), unsigned(raw.size()));
        unzCloseCurrentFile(zip);
        if (got < 0 || size_t(got) != raw.size())
            return false;
    }
    // The header's last byte rejects most wrong passwords at once; the checksum catches the rest.
    int check = kZipDecrypt(password.c_str(), raw.data(), raw.size());
    // With flag bit 3 set the CRC was not known when the header was written, so the check byte
    // comes from the file time: dosDate 0x58C37A2B gives 0x7A. Otherwise it is the CRC's top byte:
    // 0xA1B2C3D4 gives 0xA1.
    int expected = (info.flag & 8) != 0 ? int((info.dosDate >> 8) & 0xFF) : int((info.crc >> 24) & 0xFF);
    if (check != expected)
        return false;
    const unsigned char* packed = raw.data() + K_ZIP_CRYPT_HEADER;
    size_t packedLength = raw.size() - K_ZIP_CRYPT_HEADER;
    // Filled whole or dropped: no need to clear it first.
    auto* buffer = new unsigned char[length ? length : 1];
    bool good = false;
    if (info.compression_method == 0) {
        good = packedLength == length;
        if (good && length)
            memcpy(buffer, packed, length);
    } else if (info.compression_method == Z_DEFLATED) {
        z_stream stream{};
        // Negative window bits select raw deflate, since ZIP stores no zlib header. Input and
        // output are both complete, so one Z_FINISH call has to end the stream with exactly length
        // bytes.
        if (inflateInit2(&stream, -MAX_WBITS) == Z_OK) {
            stream.next_in = const_cast<Bytef*>(packed);
            stream.avail_in = uInt(packedLength);
            stream.next_out = buffer;
            stream.avail_out = length;
            good = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == length;
            inflateEnd(&stream);
        }
    }
    good = good && crc32(0, buffer, length) == info.crc;
    if (!good) {
        delete[] buffer;
        return false;
    }
    data = buffer;
    size = length;
    return true;
}

KResourceFile* KResourceArchiveZip::openFile(const char* path) {
    KResourceArchiveZipEntry* entry = findEntry(path, true);
    unsigned char* data = nullptr;
    uint32_t size = 0;
    if (!entry || !readMember(entry, data, size))
        return nullptr;
    return new KResourceFileZip(data, int32_t(size));
}

bool KResourceArchiveZip::loadResource(const char* path, unsigned char*& data, uint32_t& size) {
    KResourceArchiveZipEntry* entry = findEntry(path, true);
    return entry && readMember(entry, data, size);
}

// False means that the callback asked to stop; running to the end, or having no folder or callback
// to work with, gives true.
bool KResourceArchiveZip::enumerateFolder(const char* folder, KResourceEnumerateCallback callback,
                                          void* user) {
    if (!folder || !callback)
        return true;
    size_t folderLength = strlen(folder);
    for (KResourceArchiveZipEntry* entry = entries.head(); entry; entry = entries.next(entry)) {
        const char* rest = folderChildName(entry->name, folder, folderLength);
        if (rest && !callback(rest, entry->isFolder, user))
            return false;
    }
    return true;
}

bool KResourceArchiveZip::stat(const char* path, KResourceInfo& info) {
    KResourceArchiveZipEntry* entry = findEntry(path, false);
    if (!entry)
        return false;
    uint32_t dosDate = uint32_t(entry->fileInfo.dosDate);
    // A DOS stamp has the date in the upper 16 bits and the time in the lower. Date 0x58C3 holds
    // year 44, month 6 and day 3, giving tm_year 124 and tm_mon 5; time 0x7A2B is 15:17:22, with
    // seconds stored in steps of two.
    uint32_t date = dosDate >> 16;
    uint32_t time = dosDate & 0xFFFF;
    tm local{};
    local.tm_sec = int(2 * (time & 0x1F));
    local.tm_min = int((time >> 5) & 0x3F);
    local.tm_hour = int((time >> 11) & 0x1F);
    local.tm_mday = int(date & 0x1F);
    local.tm_mon = int((date >> 5) & 0x0F) - 1;
    local.tm_year = int((date >> 9) & 0x7F) + 80;
    // The stamp is local time without a zone; -1 lets mktime work out whether daylight saving
    // applied.
    local.tm_isdst = -1;
    info.isFolder = entry->isFolder;
    info.inArchive = true;
    info.modificationTime = int64_t(mktime(&local));
    info.size = uint32_t(entry->fileInfo.uncompressed_size);
    return true;
}
