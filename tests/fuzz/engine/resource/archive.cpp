// Opens the input as a ZIP and as a tar archive and reads every member both ways.
#include "engine/resource/KResourceArchiveTar.h"
#include "engine/resource/KResourceArchiveZip.h"
#include "engine/resource/KResourceFile.h"
#include "engine/resource/KZipCrypt.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The archives open files by name: the input lives in an in-memory file reached through /proc.
const std::string& inputPath() {
    // Runs once. The descriptor stays open for the whole process, because the path stops working
    // as soon as it is closed.
    static std::string path = [] {
        int fd = memfd_create("archive", 0);
        return "/proc/self/fd/" + std::to_string(fd);
    }();
    return path;
}

bool count(const char*, bool, void* user) {
    ++*static_cast<int*>(user);
    return true;
}

// Takes one member through three routes: loaded whole, looked up with stat, and read as an open
// file. The caller owns both the loaded array and the opened file, so both are deleted here.
void readMember(KResourceArchive& archive, const char* name) {
    unsigned char* data = nullptr;
    uint32_t size = 0;
    if (archive.loadResource(name, data, size))
        delete[] data;
    KResourceInfo info;
    archive.stat(name, info);
    if (KResourceFile* file = archive.openFile(name)) {
        unsigned char buffer[700];
        // Aims before the start of the member. The result is ignored, and the reads below go on
        // from wherever the file then stands.
        file->seek(K_RES_SEEK_SET, -3);
        while (file->read(buffer, sizeof(buffer)) == K_RES_OK) {
            int32_t position = 0;
            file->tell(position);
            // Bounds the work for a tiny member that unpacks to a huge one. If reads of 700 bytes
            // start at 0, the loop ends after the 1498th, at 1,048,600.
            if (position > (1 << 20))
                break;
        }
        file->seek(K_RES_SEEK_END, -5);
        // Asks for ten bytes after a seek of -5 from the end, so the request is longer than what
        // remains.
        file->read(buffer, 10);
        delete file;
    }
}

// Used both to encrypt the seed member and to open the input as a ZIP; the two must match for that
// member to decrypt.
const char* const kPassword = "fuzz-password";

// Seeds go into the corpus folder: binary archives cannot sit in the source tree.
void writeZipSeed(const std::string& path) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return;
    const std::string text = "seed text seed text seed text\n";
    zip_fileinfo info{};
    // Method 0 stores the text unchanged, and the second round deflates it at level 6.
    for (int method : {0, Z_DEFLATED}) {
        std::string name = method ? "res/deflated.txt" : "res/stored.txt";
        zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                            method ? 6 : 0);
        zipWriteInFileInZip(zip, text.data(), unsigned(text.size()));
        zipCloseFileInZip(zip);
    }
    zipOpenNewFileInZip(zip, "res/folder/", &info, nullptr, 0, nullptr, 0, nullptr, 0, 0);
    zipCloseFileInZip(zip);
    // Taken over the plain text, since a ZIP entry records the check value of its unpacked
    // content.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
    std::string sealed(text.size() + K_ZIP_CRYPT_HEADER, '\0');
    kZipEncrypt(kPassword, crc, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                reinterpret_cast<unsigned char*>(sealed.data()));
    // Opened in raw mode, with flag bit 0 marking the member as encrypted. The password argument
    // is null because the bytes are already sealed and minizip must write them untouched.
    zipOpenNewFileInZip4(zip, "res/secret.txt", &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1, -MAX_WBITS,
                         DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1);
    zipWriteInFileInZip(zip, sealed.data(), unsigned(sealed.size()));
    // In raw mode minizip can't work out the plain size and check value, so they are passed in.
    zipCloseFileInZipRaw(zip, uLong(text.size()), crc);
    zipClose(zip, nullptr);
}

void writeTarSeed(const std::string& path) {
    auto header = [](const std::string& name, size_t size, char type, const char* prefix) {
        std::string block(512, '\0');
        // Stops at 99 characters so that the 100-byte name field keeps a closing zero.
        memcpy(&block[0], name.data(), std::min<size_t>(name.size(), 99));
        // Eleven octal digits and a zero fill the 12-byte field: 141 becomes 00000000215.
        snprintf(&block[124], 12, "%011o", unsigned(size));
        snprintf(&block[136], 12, "%011o", 1234567u);
        block[156] = type;
        // The literal is split because \000 in one piece would be read as a single octal escape,
        // leaving the field two bytes short.
        memcpy(&block[257],
               "ustar\0"
               "00",
               8);
        memcpy(&block[345], prefix, strlen(prefix));
        return block;
    };
    std::string longName(140, 'n');
    // An L entry carries the name of the entry after it, here 140 characters, too long for the
    // normal field. The size counts the closing zero, which the padding to 1024 supplies.
    std::string bytes = header("././@LongLink", longName.size() + 1, 'L', "") + longName;
    bytes.resize(1024, '\0');
    bytes += header("a.txt", 5, '0', "") + "hello";
    bytes.resize(2048, '\0');
    // A folder has no data, so the next header follows at once, at 2560. The text abc sits at
    // 3072, and padding to 4096 leaves one empty block after its own.
    bytes += header("sub/", 0, '5', "res") + header("b.txt", 3, '0', "res/sub") + "abc";
    bytes.resize(4096, '\0');
    FILE* out = fopen(path.c_str(), "wb");
    if (out) {
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        std::error_code error;
        // Options are skipped and the first existing folder gets both seeds; later folders get
        // none.
        if ((*argv)[i][0] != '-' && std::filesystem::is_directory((*argv)[i], error)) {
            std::string folder = (*argv)[i];
            writeZipSeed(folder + "/seed-zip");
            writeTarSeed(folder + "/seed-tar");
            break;
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const std::string& path = inputPath();
    // Opening for writing empties the memory file, so a short input keeps no tail of a longer one
    // before it.
    FILE* out = fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    fwrite(bytes, 1, length, out);
    fclose(out);

    int entries = 0;
    KResourceArchiveZip zip;
    if (zip.open(path.c_str(), 0, kPassword) == K_RES_OK) {
        for (auto* entry = zip.getEntries().head(); entry; entry = zip.getEntries().next(entry))
            readMember(zip, entry->name);
        zip.enumerateFolder("", count, &entries);
    }
    KResourceArchiveTar tar;
    if (tar.open(path.c_str(), 0, nullptr) == K_RES_OK) {
        for (auto* entry = tar.getEntries().head(); entry; entry = tar.getEntries().next(entry))
            readMember(tar, entry->name);
        tar.enumerateFolder("", count, &entries);
    }
    return 0;
}
