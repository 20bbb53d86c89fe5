/*
 * Turns a list of files under a root into a ZIP, encrypted if a password is given, or a tar, and
 * makes the password and settings file for it. The names from collectFiles go on to writeZip or
 * writeTar, which read one file at a time whole into memory and append it as a member. No state is
 * kept between calls: failure travels as false with a message in error. Output goes to a ".tmp"
 * name beside the target, and replaceFile moves it into place once the stream is closed.
 */
#include "tools/packer/ArchivePacker.h"

#include "engine/resource/KZipCrypt.h"
#include "platform/system/Clock.h"

#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The engine reads ZIP names of up to 259 characters and tar names of up to 255.
constexpr size_t kMaxZipName = 259;
constexpr size_t kMaxTarName = 255;

bool readWhole(const std::string& path, std::string& content) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream buffer;
    // An empty file sets failbit on buffer here, not on file, so it still counts as read, with
    // empty content.
    buffer << file.rdbuf();
    content = buffer.str();
    return !file.bad();
}

// A file that cannot be examined gets time 0 rather than failing the pack.
int64_t modificationTime(const std::string& path) {
    struct stat fileStat {};
    return ::stat(path.c_str(), &fileStat) == 0 ? int64_t(fileStat.st_mtime) : 0;
}

std::string rawDeflate(const std::string& data) {
    z_stream stream{};
    // Negative window bits give a bare deflate stream without zlib's header and checksum, the form
    // a ZIP member holds.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::string();
    // deflateBound is the worst-case size, so the single Z_FINISH call below has room to complete;
    // the string is then cut to what was written.
    std::string packed(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    int result = deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    // An empty result can only mean failure, since even empty input deflates to a few bytes.
    return result == Z_STREAM_END ? packed : std::string();
}

// Gives up a half-written temporary file: says why and removes it. Always false.
bool dropTemporary(std::ofstream& file, const std::string& temporary, const std::string& why,
                   std::string& error) {
    error = why;
    file.close();
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
}

// The temporary lies in the output's own folder, so the rename stays on one file system and
// replaces an existing output in one step.
bool replaceFile(const std::string& temporary, const std::string& output, std::string& error) {
    std::error_code failure;
    fs::rename(temporary, output, failure);
    if (failure) {
        error = "cannot rename " + temporary + " to " + output + ": " + failure.message();
        // Reuses failure, so the message has to be built from it before this call.
        fs::remove(temporary, failure);
        return false;
    }
    return true;
}

// Writes width - 1 digits padded with zeros and leaves the last byte alone; the block is
// zero-filled, so that byte ends the field. 0644 in a width of 8 becomes "0000644" and a NUL.
void octal(std::string& block, size_t offset, size_t width, uint64_t value) {
    char text[24];
    snprintf(text, sizeof(text), "%0*llo", int(width - 1), static_cast<unsigned long long>(value));
    memcpy(&block[offset], text, width - 1);
}

// Builds one 512-byte ustar header. The name and prefix are copied without a length check, so
// callers must keep them to 99 and 155 bytes, as tarHeaders does.
std::string tarHeader(const std::string& name, const std::string& prefix, uint64_t size, int64_t time,
                      char type) {
    std::string block(512, '\0');
    memcpy(&block[0], name.data(), name.size());
    octal(block, 100, 8, 0644);
    octal(block, 108, 8, 0);
    octal(block, 116, 8, 0);
    octal(block, 124, 12, size);
    // A time before 1970 is raised to 0, as a negative one would turn into a huge unsigned number.
    octal(block, 136, 12, uint64_t(std::max<int64_t>(time, 0)));
    block[156] = type;
    // The literal is split because "\000" would be read as a single NUL; the eight bytes must be
    // "ustar", a NUL and two '0' characters.
    memcpy(&block[257],
           "ustar\0"
           "00",
           8);
    memcpy(&block[345], prefix.data(), prefix.size());
    // The checksum counts its own field as eight spaces, so they go in before the sum, and every
    // other field must be set by now. The six digits and NUL written afterwards leave the last
    // space standing.
    memset(&block[148], ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : block)
        sum += c;
    snprintf(&block[148], 8, "%06o", sum);
    return block;
}

// Fills up to the next multiple of 512: 700 bytes gain 324, while 512 or 0 gain none, thanks to
// the outer remainder.
void padToBlock(std::string& data) {
    data.append((512 - data.size() % 512) % 512, '\0');
}

// The header blocks naming one member: the name field alone when it fits (the reader keeps 99
// bytes of it), a ustar prefix when a '/' splits it well, else a GNU long-name block.
std::string tarHeaders(const std::string& name, uint64_t size, int64_t time) {
    if (name.size() <= 99)
        return tarHeader(name, "", size, time, '0');
    // Takes the first slash that leaves both parts within their fields; the slash itself is not
    // stored. In a 120-byte name, a slash at 10 leaves 109 bytes, too many, but one at 30 leaves
    // 89 and is used.
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
        if (slash <= 155 && name.size() - slash - 1 <= 99 && name.size() - slash - 1 > 0)
            return tarHeader(name.substr(slash + 1), name.substr(0, slash), size, time, '0');
    // The closing NUL counts in the long name's size. A 200-byte name is announced as 201 bytes
    // and padded to one block, so the member starts with three blocks: the long-name header, the
    // name and the real header.
    std::string longName = name + std::string(1, '\0');
    std::string blocks = tarHeader("././@LongLink", "", longName.size(), 0, 'L') + longName;
    padToBlock(blocks);
    return blocks + tarHeader(name.substr(0, 99), "", size, time, '0');
}

} // namespace

bool ArchivePacker::collectFiles(const std::string& root, const std::vector<std::string>& folders,
                                 std::vector<std::string>& names, std::string& error) {
    names.clear();
    for (const std::string& folder : folders) {
        std::error_code failure;
        fs::path start = fs::path(root) / folder;
        if (!fs::is_directory(start, failure)) {
            error = "no folder " + start.string();
            return false;
        }
        // The error-code forms keep the walk from throwing; a failed step ends the loop, and the
        // check below it tells that from a normal end.
        for (fs::recursive_directory_iterator it(start, failure), end; !failure && it != end;
             it.increment(failure))
            if (it->is_regular_file())
                names.push_back(fs::relative(it->path(), root).generic_string());
        if (failure) {
            error = "cannot read " + start.string() + ": " + failure.message();
            return false;
        }
    }
    // Directory order varies between systems; sorting gives the same member order for the same
    // tree.
    std::sort(names.begin(), names.end());
    return true;
}

bool ArchivePacker::writeZip(const std::string& root, const std::vector<std::string>& names,
                             const std::string& output, const std::string& password, std::string& error) {
    std::string temporary = output + ".tmp";
    zipFile zip = zipOpen(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        error = "cannot create " + temporary;
        return false;
    }
    bool good = true;
    for (const std::string& name : names) {
        std::string path = root + "/" + name;
        std::string data;
        // The length is tested first, so an overlong name is refused without reading the file, and
        // the same test picks the message.
        if (name.size() > kMaxZipName || !readWhole(path, data)) {
            error = name.size() > kMaxZipName ? "name too long: " + name : "cannot read " + path;
            good = false;
            break;
        }
        zip_fileinfo info{};
        time_t stamp = time_t(modificationTime(path));
        const std::tm local = platform::localTime(stamp);
        // One field at a time: minizip's versions keep them as unsigned or signed ints.
        info.tmz_date.tm_sec = local.tm_sec;
        info.tmz_date.tm_min = local.tm_min;
        info.tmz_date.tm_hour = local.tm_hour;
        info.tmz_date.tm_mday = local.tm_mday;
        info.tmz_date.tm_mon = local.tm_mon;
        // tm_year counts from 1900, so 124 is written as 2024.
        info.tmz_date.tm_year = local.tm_year + 1900;
        // Taken over the original bytes, before packing: both the encryption and the raw close
        // below need this value.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
        std::string packed = rawDeflate(data);
        // Deflate is kept only where it saves space. An empty file packs to more than 0 bytes, so
        // it is stored, as is a file whose packing failed.
        bool deflated = !packed.empty() && packed.size() < data.size();
        if (!deflated)
            packed = data;
        // minizip's own encryption cannot be used (see KZipCrypt.h): members are written raw.
        std::string stored = packed;
        if (!password.empty()) {
            // The encrypted form is longer than the packed data by its header, so the buffer is
            // sized for both beforehand.
            stored.assign(packed.size() + K_ZIP_CRYPT_HEADER, '\0');
            kZipEncrypt(password.c_str(), crc, reinterpret_cast<const unsigned char*>(packed.data()),
                        packed.size(), reinterpret_cast<unsigned char*>(stored.data()));
        }
        // Raw mode makes minizip copy the bytes as they are, so the closing call must supply the
        // original size and CRC. The last argument sets flag bit 0, which marks a member as
        // encrypted. The chain stops at the first failing call.
        good = zipOpenNewFileInZip4(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    deflated ? Z_DEFLATED : 0, deflated ? 9 : 0, 1, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, 0, password.empty() ? 0 : 1) == ZIP_OK &&
               zipWriteInFileInZip(zip, stored.data(), unsigned(stored.size())) == ZIP_OK &&
               zipCloseFileInZipRaw(zip, uLong(data.size()), crc) == ZIP_OK;
        if (!good) {
            error = "cannot write " + name + " into " + temporary;
            break;
        }
    }
    // zipClose comes first in the condition so that it also runs after a failure, releasing the
    // file before its removal; testing good afterwards keeps the earlier error message.
    if (zipClose(zip, nullptr) != ZIP_OK && good) {
        error = "cannot finish " + temporary;
        good = false;
    }
    if (!good) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return replaceFile(temporary, output, error);
}

bool ArchivePacker::writeTar(const std::string& root, const std::vector<std::string>& names,
                             const std::string& output, std::string& error) {
    std::string temporary = output + ".tmp";
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot create " + temporary;
        return false;
    }
    for (const std::string& name : names) {
        std::string path = root + "/" + name;
        std::string data;
        if (name.size() > kMaxTarName || !readWhole(path, data)) {
            return dropTemporary(file, temporary,
                                 name.size() > kMaxTarName ? "name too long: " + name : "cannot read " + path,
                                 error);
        }
        // The header must be made before padToBlock, which lengthens data; the recorded size is
        // the file's own, without padding.
        file << tarHeaders(name, data.size(), modificationTime(path));
        padToBlock(data);
        file << data;
    }
    // Two zero blocks mark the end of a tar archive.
    file << std::string(1024, '\0');
    file.flush();
    // A failed write leaves the stream in a failed state, so this one check after the flush covers
    // the whole loop.
    if (!file)
        return dropTemporary(file, temporary, "cannot write " + temporary, error);
    file.close();
    return replaceFile(temporary, output, error);
}

std::string ArchivePacker::makePassword(size_t length) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    // Both bounds are inclusive: the array holds 62 characters and a NUL, so 63 - 2 = 61 is the
    // last usable index.
    std::uniform_int_distribution<size_t> pick(0, sizeof(letters) - 2);
    std::string password;
    for (size_t i = 0; i < length; ++i)
        password += letters[pick(device)];
    return password;
}

bool ArchivePacker::writeSettings(const std::string& path, const std::string& password, std::string& error) {
    std::string temporary = path + ".tmp";
    {
        // The inner block closes the file before the rename. If opening fails, the writes do
        // nothing and the check after the flush reports it.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << "# Settings of the packed data game.rfa; they ship with it.\n";
        file << "password=" << password << "\n";
        file.flush();
        if (!file)
            return dropTemporary(file, temporary, "cannot write " + temporary, error);
    }
    return replaceFile(temporary, path, error);
}
