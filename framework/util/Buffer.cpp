/*
 * Packs values into a byte vector, reads them back, and moves the contents to and from files.
 * Positions and the data size are counted in bits, so a value may start inside a byte, while UTF-8
 * strings first move up to a byte boundary. No type marks are stored, so reads must follow the
 * order and kinds of the writes. Byte reads past the end give zeros instead of an error.
 */
#include "framework/util/Buffer.h"

#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "framework/util/Utils.h"
#include "platform/system/Files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <vector>

namespace {

// The largest length that the signed 16-bit field of the readers can hold; a greater one would
// read back as negative.
constexpr int kMaxStoredLength = 32767;
constexpr uint32_t kReplacement = 0xFFFD;

// Decodes any well-formed sequence, surrogates and U+FFFE/U+FFFF included; the callers decide
// what to accept. Returns the length or 0.
int decodeSequence(const uint8_t* bytes, int available, uint32_t& value) {
    static const uint8_t masks[5] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    if (available <= 0)
        return 0;
    uint8_t lead = bytes[0];
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    // A byte of the form 10xxxxxx can only continue a sequence, not begin one.
    if ((lead & 0xC0) != 0xC0)
        return 0;
    int extra = 0;
    for (int n = 1; n <= 4; ++n) {
        uint8_t mask = masks[n];
        if ((lead & mask) == uint8_t((mask << 1) & mask)) {
            extra = n;
            break;
        }
    }
    if (extra == 0)
        return 0;
    // Without its length mark the lead byte leaves the top bits of the value, and each further
    // byte adds six. For C3 A9, the lead leaves 3, and 3 shifted by 6 joined with 0x29 gives 0xE9.
    uint32_t result = lead & uint8_t(~masks[extra]);
    for (int k = 1; k <= extra; ++k) {
        // A sequence cut off by the end of the input is refused before the missing byte is read.
        if (k >= available)
            return 0;
        if ((bytes[k] & 0xC0) != 0x80)
            return 0;
        result = (result << 6) | (bytes[k] & 0x3F);
    }
    uint8_t first = bytes[1];
    // Overlong forms are refused: C0 AF would otherwise decode to 0x2F, which the single byte 2F
    // already stands for.
    if ((extra == 1 && lead < 0xC2) || (extra == 2 && lead == 0xE0 && first < 0xA0) ||
        (extra == 3 && lead == 0xF0 && (first & 0x30) == 0) ||
        (extra == 4 && lead == 0xF8 && (first & 0x38) == 0))
        return 0;
    value = result;
    return extra + 1;
}

void appendUnit(std::vector<uint16_t>& units, uint32_t code) {
    if (code >= 0xD800 && code <= 0xDFFF)
        code = kReplacement; // a lone surrogate cannot be stored faithfully
    if (code > 0x10FFFF)
        code = kReplacement;
    if (code >= 0x10000) {
        // For 0x1F600 the remainder is 0xF600: its upper bits, 0x3D, give D83D and its lower ten,
        // 0x200, give DE00.
        code -= 0x10000;
        units.push_back(uint16_t(0xD800 + (code >> 10)));
        units.push_back(uint16_t(0xDC00 + (code & 0x3FF)));
    } else {
        units.push_back(uint16_t(code));
    }
}

} // namespace

// On failure it returns 0 and leaves the cursor and the character as they were. On success only
// the cursor moves, so the caller lowers its own available count by the result.
int DecodeUtf8Char(const uint8_t** cursor, int available, uint16_t* character) {
    uint32_t value = 0;
    int length = decodeSequence(*cursor, available, value);
    if (length == 0)
        return 0;
    if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
        return 0;
    *character = uint16_t(value);
    *cursor += length;
    return length;
}

namespace Pine {

void Buffer::Clear() {
    data.clear();
    dataSize = 0;
    readPosition = 0;
    writePosition = 0;
}

// Copies the bytes but leaves both positions alone, so ReadFromFile calls Clear first. A negative
// count is taken as 0.
void Buffer::Assign(const uint8_t* bytes, int count) {
    if (count < 0)
        count = 0;
    data.assign(bytes, bytes + count);
    dataSize = count * 8;
}

const uint8_t* Buffer::GetData() const {
    return data.empty() ? nullptr : data.data();
}

int Buffer::GetByteCount() const {
    // A started byte counts in full: 13 bits make 2 bytes.
    return (dataSize + 7) / 8;
}

void Buffer::WriteByte(uint8_t value) {
    int shift = writePosition % 8;
    // Both branches append to the vector, so the write position has to stand at the end of the
    // data.
    if (shift == 0) {
        data.push_back(value);
    } else {
        // At shift 3, the value 0xFF adds F8 to the current byte and puts 07 into a new one.
        data[size_t(writePosition / 8)] |= uint8_t(value << shift);
        data.push_back(uint8_t(value >> (8 - shift)));
    }
    writePosition += 8;
    if (writePosition > dataSize)
        dataSize = writePosition;
}

void Buffer::WriteBool(bool value) {
    WriteByte(value ? 1 : 0);
}

void Buffer::WriteInt32(int32_t value) {
    // Stored low byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
    uint32_t bits = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        WriteByte(uint8_t(bits >> (8 * i)));
}

void Buffer::WriteString(const std::string& text) {
    // Longer text is cut at the limit without a message.
    int length = int(text.size() > size_t(kMaxStoredLength) ? kMaxStoredLength : text.size());
    WriteByte(uint8_t(length & 0xFF));
    WriteByte(uint8_t((length >> 8) & 0xFF));
    WriteBytes(text.data(), length);
}

void Buffer::WriteUtf8String(const std::wstring& text) {
    // ReadUtf8String skips to a byte boundary in the same way, for example from bit 13 to 16; the
    // two must agree or the length is read from the wrong place.
    if (writePosition % 8 != 0)
        writePosition += 8 - writePosition % 8;
    std::vector<uint16_t> units;
    units.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        appendUnit(units, NextCodePoint(text, i));
    if (units.size() > size_t(kMaxStoredLength)) {
        units.resize(kMaxStoredLength);
        if (units.back() >= 0xD800 && units.back() <= 0xDBFF)
            units.pop_back(); // never leave half a pair behind
    }
    // The count is in UTF-16 units, not bytes. Each unit is encoded by itself, so U+1F600 counts
    // as 2 and takes six bytes.
    int count = int(units.size());
    WriteByte(uint8_t(count & 0xFF));
    WriteByte(uint8_t((count >> 8) & 0xFF));
    for (uint16_t unit : units) {
        if (unit < 0x80) {
            WriteByte(uint8_t(unit));
        } else if (unit < 0x800) {
            WriteByte(uint8_t(0xC0 | (unit >> 6)));
            WriteByte(uint8_t(0x80 | (unit & 0x3F)));
        } else {
            WriteByte(uint8_t(0xE0 | (unit >> 12)));
            WriteByte(uint8_t(0x80 | ((unit >> 6) & 0x3F)));
            WriteByte(uint8_t(0x80 | (unit & 0x3F)));
        }
    }
}

void Buffer::WriteBytes(const void* bytes, int length) {
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    for (int i = 0; i < length; ++i)
        WriteByte(source[i]);
}

uint8_t Buffer::ReadByte() {
    // At bit 8 the sum gives byte 1, the one to read; at bit 9 it gives byte 2, because an
    // unaligned read needs two bytes. At the end the result is 0 and the position stays.
    if ((size_t(readPosition) + 7) / 8 >= data.size())
        return 0;
    size_t index = size_t(readPosition / 8);
    int shift = readPosition % 8;
    uint8_t result =
        shift == 0 ? data[index] : uint8_t((data[index] >> shift) | (data[index + 1] << (8 - shift)));
    readPosition += 8;
    return result;
}

bool Buffer::ReadBool() {
    return ReadByte() != 0;
}

int32_t Buffer::ReadInt32() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= uint32_t(ReadByte()) << (8 * i);
    return int32_t(bits);
}

std::string Buffer::ReadString() {
    uint8_t low = ReadByte();
    uint8_t high = ReadByte();
    int16_t length = int16_t(uint16_t(low | (high << 8)));
    std::string text;
    if (length <= 0)
        return text;
    // The text keeps its stored length even when the buffer runs out; the rest is then zero
    // characters.
    text.resize(size_t(length));
    for (int i = 0; i < length; ++i)
        text[size_t(i)] = char(ReadByte());
    return text;
}

std::wstring Buffer::ReadUtf8String() {
    if (readPosition % 8 != 0)
        readPosition += 8 - readPosition % 8;
    uint8_t low = ReadByte();
    uint8_t high = ReadByte();
    int count = int16_t(uint16_t(low | (high << 8)));
    std::wstring text;
    if (readPosition >= dataSize || size_t(readPosition / 8) >= data.size())
        return text;
    // The smaller of the bit size and the bytes really held limits the decoding.
    int available = (dataSize - readPosition) / 8;
    int left = int(data.size()) - readPosition / 8;
    if (available > left)
        available = left;
    const uint8_t* start = data.data() + readPosition / 8;
    const uint8_t* cursor = start;
    int units = 0;
    while (available > 0 && units < count) {
        uint32_t value = 0;
        int used = decodeSequence(cursor, available, value);
        // Malformed or cut-off input ends the text early, and the read position then stays at the
        // bad sequence.
        if (used == 0)
            break;
        cursor += used;
        available -= used;
        ++units;
        if (value >= 0xD800 && value <= 0xDBFF) {
            // Join a stored pair; a lone half reads as U+FFFD but still takes its bytes, so the
            // fields after it stay in place.
            uint32_t next = 0;
            // A partner is looked for only while the count allows another unit; after that the
            // bytes belong to the next field.
            int nextUsed = units < count ? decodeSequence(cursor, available, next) : 0;
            if (nextUsed > 0 && next >= 0xDC00 && next <= 0xDFFF) {
                cursor += nextUsed;
                available -= nextUsed;
                ++units;
                // D83D and DE00 give 0x10000 + 0xF400 + 0x200, which is 0x1F600.
                value = 0x10000 + ((value - 0xD800) << 10) + (next - 0xDC00);
            } else {
                value = kReplacement;
            }
        } else if ((value >= 0xDC00 && value <= 0xDFFF) || value > 0x10FFFF) {
            value = kReplacement;
        }
        AppendCodePoint(text, value);
    }
    readPosition += int32_t(cursor - start) * 8;
    return text;
}

void Buffer::ReadBytes(void* bytes, int length) {
    uint8_t* target = static_cast<uint8_t*>(bytes);
    for (int i = 0; i < length; ++i)
        target[i] = ReadByte();
}

namespace {
// Our saves name their temporary file "<target>" + kTemporaryMarker + six characters from
// mkstemp. The marker keeps the clean-up away from the player's own files: a copy such as
// "profile_ANNA.dat.backup" has the shape of a bare mkstemp name.
constexpr char kTemporaryMarker[] = ".kelvara-save-";
constexpr size_t kTemporaryRandomLength = 6;

bool isInterruptedWrite(const std::string& name) {
    const size_t marker = sizeof(kTemporaryMarker) - 1;
    // The name must be longer than marker and random part together, so at least one character of
    // the target stands before them.
    if (name.size() <= marker + kTemporaryRandomLength)
        return false;
    size_t random = name.size() - kTemporaryRandomLength;
    if (name.compare(random - marker, marker, kTemporaryMarker) != 0)
        return false;
    for (size_t i = random; i < name.size(); ++i) {
        char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}
} // namespace

void Buffer::RemoveInterruptedWrites(const std::wstring& folder) {
    std::string narrow = NarrowString(folder);
    std::vector<std::string> stale;
    // Names are collected first and removed afterwards, so the folder does not change while it is
    // being walked.
    if (!platform::enumerateFolder(narrow, [&](const char* name, bool isFolder) {
            if (!isFolder && isInterruptedWrite(name))
                stale.push_back(name);
            return true;
        }))
        return;
    if (!narrow.empty() && narrow.back() != '/')
        narrow += '/';
    for (const std::string& name : stale) {
        std::string path = narrow + name;
        if (platform::removeFile(path))
            KMiscTools::logMessage(
                "Pine::Buffer::RemoveInterruptedWrites : removed %s, left by an interrupted save",
                path.c_str());
    }
}

bool Buffer::WriteToFile(const std::wstring& path, const Buffer& buffer) {
    std::wstring folder = GetFileDir(path, false);
    if (!folder.empty())
        MakeDirectories(folder);
    std::string target = NarrowString(path);
    if (target.empty())
        return false;
    std::string temporary;
    std::string reason;
    switch (platform::replaceFile(target, kTemporaryMarker, buffer.GetData(), size_t(buffer.GetByteCount()),
                                  temporary, reason)) {
    case platform::ReplaceResult::Done:
        return true;
    case platform::ReplaceResult::NotCreated:
        KMiscTools::logMessage("Pine::Buffer::WriteToFile : ERROR : cannot create %s (%s)", temporary.c_str(),
                               reason.c_str());
        return false;
    case platform::ReplaceResult::NotWritten:
        break;
    }
    KMiscTools::logMessage("Pine::Buffer::WriteToFile : ERROR : cannot write %s (%s)", target.c_str(),
                           reason.c_str());
    return false;
}

bool Buffer::ReadFromFile(const std::wstring& path, Buffer& buffer) {
    std::string narrow = NarrowString(path);
    unsigned char* bytes = nullptr;
    uint32_t size = 0;
    if (narrow.empty() || !KResource::loadFile(narrow.c_str(), bytes, size))
        return false;
    // A failed load has returned by now, so the buffer keeps its old contents in that case.
    // Clearing puts the read position back to the start, which Assign does not do.
    buffer.Clear();
    buffer.Assign(bytes, int(size));
    // Assign has made its own copy, and the array from loadFile is this method's to free.
    delete[] bytes;
    return true;
}

} // namespace Pine
