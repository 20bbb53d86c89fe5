/*
 * Checks the byte layout that Pine::Buffer writes, how it reads sound and damaged data back, and
 * its file functions. Strings are stored as a two-byte little-endian count followed by their
 * bytes, and the wide form counts UTF-16 units rather than bytes. Reads follow the order of the
 * writes, so most tests put another field behind a string to show that the read position ended in
 * the right place. The helpers turn buffers into plain byte vectors and back.
 */
#include "framework/util/Buffer.h"
#include "framework/util/Utils.h"

#include "engine/resource/KResource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A buffer without storage returns a null data pointer, which becomes an empty vector here so that
// comparisons need no special case.
Bytes bytesOf(const Pine::Buffer& buffer) {
    const uint8_t* data = buffer.GetData();
    return data ? Bytes(data, data + buffer.GetByteCount()) : Bytes();
}

// Assigns raw bytes as if they had come from a file, so a test can hold data that the write
// methods would not produce.
Pine::Buffer bufferOf(const Bytes& bytes) {
    Pine::Buffer buffer;
    buffer.Assign(bytes.data(), int(bytes.size()));
    return buffer;
}

TEST(Buffer, StoredForms) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to a plain function pointer.
        void (*write)(Pine::Buffer&);
        Bytes expected;
    } cases[] = {
        {"bool int narrow",
         [](Pine::Buffer& b) { b.WriteBool(true), b.WriteInt32(258), b.WriteString("ab"); },
         {0x01, 0x02, 0x01, 0x00, 0x00, 0x02, 0x00, 0x61, 0x62}},
        {"negative", [](Pine::Buffer& b) { b.WriteInt32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"e acute", [](Pine::Buffer& b) { b.WriteUtf8String(L"\u00e9"); }, {0x01, 0x00, 0xC3, 0xA9}},
        {"euro", [](Pine::Buffer& b) { b.WriteUtf8String(L"\u20ac"); }, {0x01, 0x00, 0xE2, 0x82, 0xAC}},
        {"empty wide", [](Pine::Buffer& b) { b.WriteUtf8String(L""); }, {0x00, 0x00}},
        {"pair as two units",
         [](Pine::Buffer& b) { b.WriteUtf8String(std::wstring(L"\U0001F600")); },
         {0x02, 0x00, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
        {"lone surrogate",
         [](Pine::Buffer& b) { b.WriteUtf8String(std::wstring(1, wchar_t(0xD800))); },
         {0x01, 0x00, 0xEF, 0xBF, 0xBD}},
        {"unaligned byte",
         [](Pine::Buffer& b) {
             b.WriteByte(0xAB);
             // A write of zero bytes must leave nothing between its neighbours.
             b.WriteBytes("\x01", 0);
             b.WriteByte(0xCD);
         },
         {0xAB, 0xCD}},
    };
    for (const Case& c : cases) {
        Pine::Buffer buffer;
        c.write(buffer);
        EXPECT_EQ(bytesOf(buffer), c.expected) << c.name;
    }
}

TEST(Buffer, RoundTrips) {
    // Mixes a character outside the 16-bit range, which is stored as two halves and must be joined
    // again on reading, with U+FFFF and U+FFFE, which must not be taken for errors or end marks.
    std::wstring supplementary = std::wstring(L"a\U0001F600") + L"\u00e9\uFFFF\uFFFE z";
    Pine::Buffer buffer;
    buffer.WriteUtf8String(supplementary);
    buffer.WriteUtf8String(std::wstring(1, wchar_t(0xDC00))); // lone half: read back as U+FFFD
    buffer.WriteInt32(0x12345678);
    buffer.WriteString("narrow");
    buffer.WriteBool(false);
    EXPECT_EQ(buffer.ReadUtf8String(), supplementary);
    EXPECT_EQ(buffer.ReadUtf8String(), L"\uFFFD");
    EXPECT_EQ(buffer.ReadInt32(), 0x12345678);
    EXPECT_EQ(buffer.ReadString(), "narrow");
    EXPECT_FALSE(buffer.ReadBool());
    // Shows that the reads consumed exactly what the writes stored.
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(Buffer, DamagedAndLegacyData) {
    // A stored lone surrogate from an older writer takes its three bytes; the next field stays put.
    Pine::Buffer legacy = bufferOf({0x02, 0x00, 0xED, 0xA0, 0x80, 0x41, 0x07, 0x00, 0x00, 0x00});
    // The count is 2: ED A0 80 gives one U+FFFD and 41 gives A. The next four bytes are then the
    // integer 7.
    EXPECT_EQ(legacy.ReadUtf8String(), L"\uFFFDA");
    EXPECT_EQ(legacy.ReadInt32(), 7);

    // Counts of 0x8000 and more read as empty and take only their two bytes.
    Pine::Buffer big = bufferOf({0x00, 0x80, 0x41, 0x00, 0x80, 0x42});
    // The bytes 00 80 are the count 0x8000, low byte first. The 0x41 behind them must still be
    // there for the next read.
    EXPECT_EQ(big.ReadString(), "");
    EXPECT_EQ(big.ReadByte(), 0x41);
    EXPECT_EQ(big.ReadUtf8String(), L"");
    EXPECT_EQ(big.ReadByte(), 0x42);

    // A four-byte sequence in a file decodes whole.
    Pine::Buffer four = bufferOf({0x01, 0x00, 0xF0, 0x9F, 0x98, 0x80});
    // The count here is 1 although the writer would store this character as two units, so the
    // reader must accept the whole character for a single count.
    EXPECT_EQ(four.ReadUtf8String(), std::wstring(L"\U0001F600"));

    // An invalid sequence stops the string; the bytes behind it stay unread.
    Pine::Buffer broken = bufferOf({0x02, 0x00, 0x41, 0xFF, 0x42});
    // The count promises two characters, but FF cannot start a UTF-8 sequence. The string ends
    // after A, and FF is the next byte read.
    EXPECT_EQ(broken.ReadUtf8String(), L"A");
    EXPECT_EQ(broken.ReadByte(), 0xFF);

    // Reads past the end give 0 and do not move.
    Pine::Buffer shortInt = bufferOf({0x34, 0x12});
    // Only the two low bytes exist, so the missing high bytes count as zero.
    EXPECT_EQ(shortInt.ReadInt32(), 0x1234);
    EXPECT_TRUE(shortInt.AtEnd());
    EXPECT_EQ(shortInt.ReadByte(), 0);
}

TEST(Buffer, LongTextsAreCutWhereTheyStillReadBack) {
    Pine::Buffer buffer;
    // 32767 is 0x7FFF, the largest count below the 0x8000 that reads as empty. Without the cut,
    // 70000 would not even fit the two-byte count.
    buffer.WriteString(std::string(70000, 'x'));
    buffer.WriteUtf8String(std::wstring(40000, L'y'));
    buffer.WriteInt32(99);
    EXPECT_EQ(buffer.ReadString(), std::string(32767, 'x'));
    EXPECT_EQ(buffer.ReadUtf8String(), std::wstring(32767, L'y'));
    EXPECT_EQ(buffer.ReadInt32(), 99);
}

TEST(Buffer, DecodeUtf8Char) {
    struct Case {
        Bytes bytes;
        int used;
        // The result has 16 bits, so U+1F600 keeps just its low part, 0xF600, while the used count
        // still says 4.
        uint16_t value;
    } cases[] = {
        {{0x41}, 1, 0x41},
        {{0xC3, 0xA9}, 2, 0xE9},
        {{0xE2, 0x82, 0xAC}, 3, 0x20AC},
        {{0xF0, 0x9F, 0x98, 0x80}, 4, 0xF600},
        {{0xC0, 0x80}, 0, 0},
        {{0xE0, 0x80, 0x80}, 0, 0},
        {{0xED, 0xA0, 0x80}, 0, 0},
        {{0xEF, 0xBF, 0xBF}, 0, 0},
        {{0x80}, 0, 0},
        {{0xC3}, 0, 0},
        {{0xFE}, 0, 0},
    };
    for (const Case& c : cases) {
        const uint8_t* cursor = c.bytes.data();
        uint16_t value = 0;
        EXPECT_EQ(DecodeUtf8Char(&cursor, int(c.bytes.size()), &value), c.used);
        EXPECT_EQ(value, c.value);
        // The cursor moves by the bytes used, so a refused sequence leaves it where it was.
        EXPECT_EQ(cursor, c.bytes.data() + c.used);
    }
}

TEST(Buffer, Files) {
    testsupport::TempDir dir;
    KResource::setUserFolder(dir.path().c_str()); // temporary files lie outside the data folder
    std::wstring path = WidenString(dir.file("a/b/data.bin"));
    Pine::Buffer empty;
    EXPECT_EQ(empty.GetData(), nullptr);
    ASSERT_TRUE(Pine::Buffer::WriteToFile(path, empty));
    EXPECT_EQ(testsupport::readFile(dir.file("a/b/data.bin")), "");

    Pine::Buffer buffer;
    buffer.WriteInt32(0x04030201);
    ASSERT_TRUE(Pine::Buffer::WriteToFile(path, buffer));
    Pine::Buffer loaded;
    ASSERT_TRUE(Pine::Buffer::ReadFromFile(path, loaded));
    EXPECT_EQ(bytesOf(loaded), (Bytes{1, 2, 3, 4}));
    loaded.WriteByte(5); // write position 0: appended, size grows only past the old end
    EXPECT_EQ(loaded.GetByteCount(), 4);

    EXPECT_FALSE(Pine::Buffer::ReadFromFile(WidenString(dir.file("missing")), loaded));
    EXPECT_EQ(loaded.ReadInt32(), 0x04030201); // unchanged by the failed read

    // A target that cannot be replaced fails and leaves no temporary file behind.
    mkdir(dir.file("blocked").c_str(), 0700);
    // A folder takes the target's name, so a file cannot be put in its place.
    mkdir(dir.file("blocked/file.bin").c_str(), 0700);
    EXPECT_FALSE(Pine::Buffer::WriteToFile(WidenString(dir.file("blocked/file.bin")), buffer));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.file("blocked")))
        ++entries;
    // The one entry is the blocking folder itself.
    EXPECT_EQ(entries, 1);
}

} // namespace
