/*
 * Builds ZIP and tar archives for the resource tests. ZIP members go through minizip, except that
 * encrypted ones are compressed and encrypted here first and then stored raw. Tar archives are
 * assembled as strings of 512-byte blocks: tarMember joins a header to its padded data, and the
 * long-name and pax helpers build on it to make the extra member that precedes the real one. The
 * tar helpers write no end marker; callers append tarZeroBlocks themselves.
 */
#include "tests/engine/resource/ArchiveFixtures.h"

#include "engine/resource/KZipCrypt.h"
#include "tests/support/TestSupport.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace fixtures {

std::string rawDeflate(const std::string& data) {
    z_stream stream{};
    // Negative window bits give a bare deflate stream without zlib header or trailer, the form ZIP
    // members hold.
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    // One call is enough because the buffer has the size deflateBound promised for the whole
    // input.
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

bool writeZip(const std::string& path, const std::vector<ZipMember>& members) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool good = true;
    for (const ZipMember& member : members) {
        zip_fileinfo info{};
        info.tmz_date = {0, 30, 12, 15, 5, 2020}; // 2020-06-15 12:30:00
        // Taken over the plain data, before compression or encryption, as the ZIP format requires.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(member.data.data()), uInt(member.data.size()));
        int method = member.deflate ? Z_DEFLATED : 0;
        if (member.password.empty()) {
            good = good && zipOpenNewFileInZip3(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                                nullptr, method, member.deflate ? 9 : 0, 0, -MAX_WBITS,
                                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0) == ZIP_OK;
            good =
                good && zipWriteInFileInZip(zip, member.data.data(), unsigned(member.data.size())) == ZIP_OK;
            good = good && zipCloseFileInZip(zip) == ZIP_OK;
            continue;
        }
        // minizip's own encryption is unusable here (see KZipCrypt.h): write the member raw.
        std::string packed = member.deflate ? rawDeflate(member.data) : member.data;
        std::string sealed(packed.size() + K_ZIP_CRYPT_HEADER, '\0');
        kZipEncrypt(member.password.c_str(), crc, reinterpret_cast<const unsigned char*>(packed.data()),
                    packed.size(), reinterpret_cast<unsigned char*>(sealed.data()));
        // The 1 after the level selects raw mode, so minizip stores the bytes as given. The
        // password stays null to keep it from encrypting again, and the final 1 sets the flag bit
        // that marks the member as encrypted.
        good = good && zipOpenNewFileInZip4(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                            method, member.deflate ? 9 : 0, 1, -MAX_WBITS, DEF_MEM_LEVEL,
                                            Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1) == ZIP_OK;
        good = good && zipWriteInFileInZip(zip, sealed.data(), unsigned(sealed.size())) == ZIP_OK;
        // In raw mode minizip sees only the sealed bytes, so the original size and checksum must
        // be supplied here.
        good = good && zipCloseFileInZipRaw(zip, uLong(member.data.size()), crc) == ZIP_OK;
    }
    // zipClose stands first so that the archive is closed even after a member has failed.
    return zipClose(zip, nullptr) == ZIP_OK && good;
}

std::string tarHeader(const TarHeader& header) {
    std::string block(512, '\0');
    memcpy(&block[0], header.name.data(), std::min<size_t>(header.name.size(), 100));
    snprintf(&block[100], 8, "%07o", 0644);
    snprintf(&block[108], 8, "%07o", 0);
    snprintf(&block[116], 8, "%07o", 0);
    char field[16];
    if (header.sizeText.empty())
        snprintf(field, sizeof(field), "%011llo", static_cast<unsigned long long>(header.size));
    else
        snprintf(field, sizeof(field), "%s", header.sizeText.c_str());
    // A normal size is 11 octal digits, 13 becoming 00000000015, and the zeroed block supplies the
    // terminator. A sizeText may fill all 12 bytes and leave none.
    memcpy(&block[124], field, std::min<size_t>(strlen(field), 12));
    snprintf(field, sizeof(field), "%011llo", static_cast<unsigned long long>(header.modificationTime));
    memcpy(&block[136], field, 11);
    block[156] = header.type;
    memcpy(&block[157], header.linkName.data(), std::min<size_t>(header.linkName.size(), 100));
    if (header.ustar) {
        // The literal is split because "\000" would be read as a single octal escape, losing both
        // version digits.
        memcpy(&block[257],
               "ustar\0"
               "00",
               8);
        memcpy(&block[345], header.prefix.data(), std::min<size_t>(header.prefix.size(), 155));
    }
    // The checksum counts its own field as eight spaces, so this must follow every other field.
    // Writing the sum then leaves six digits, a NUL and the last space.
    memset(&block[148], ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : block)
        sum += c;
    snprintf(&block[148], 8, "%06o", sum);
    return block;
}

std::string tarMember(const TarHeader& header, const std::string& data) {
    std::string result = tarHeader(header) + data;
    // Data of 13 bytes gets 499 zeros; the outer remainder keeps data of exactly 512 bytes from
    // gaining an empty block.
    result.append((512 - data.size() % 512) % 512, '\0');
    return result;
}

std::string tarLongName(const std::string& name) {
    TarHeader header;
    header.name = "././@LongLink";
    header.type = 'L';
    header.ustar = false;
    // The name's terminating NUL is part of the data and is counted.
    header.size = int64_t(name.size() + 1);
    return tarMember(header, name + std::string(1, '\0'));
}

std::string tarPax(const std::string& path, const std::string& linkPath) {
    // Each record counts its own length, digits included.
    auto record = [](const std::string& key, const std::string& value) {
        std::string body = " " + key + "=" + value + "\n";
        size_t length = body.size() + 1;
        // Adding digits can lengthen the record, so the length grows until it agrees with itself.
        // For mtime=1234567890 the body has 18 characters: 19 fails, since 2 + 18 is 20, and 20
        // holds.
        while (std::to_string(length).size() + body.size() != length)
            ++length;
        return std::to_string(length) + body;
    };
    std::string records = "20 mtime=1234567890\n" + record("path", path);
    if (!linkPath.empty())
        records += record("linkpath", linkPath);
    TarHeader header;
    header.name = "./PaxHeaders/x";
    header.type = 'x';
    header.size = int64_t(records.size());
    return tarMember(header, records);
}

std::string tarZeroBlocks(int count) {
    return std::string(size_t(512 * count), '\0');
}

size_t findInFile(const std::string& path, const std::string& text) {
    return testsupport::readFile(path).find(text);
}

} // namespace fixtures
