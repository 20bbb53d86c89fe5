/*
 * Checks the static text functions of KTextFace: signature detection, decoding in both directions,
 * encoding and counting. Input built by bytes() goes through decodeAll() or encode() and is
 * compared with values worked out by hand. Positions are passed by pointer and updated by the
 * calls; they count units of the encoding, not bytes, so the helpers convert with getUnitSize(). A
 * text ends at a zero unit, which the decoder reports as code point 0.
 */
#include "engine/text/KTextFace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Appends each value as one byte, so zero bytes inside UTF-16 or UTF-32 text survive; a plain C
// string would end at the first.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// Decodes a whole text forward, or backward from its end.
std::vector<int32_t> decodeAll(int32_t encoding, const std::string& text, bool forward) {
    // Four zero bytes make a full terminator even for UTF-32, whose unit is the widest.
    std::string terminated = text + std::string(4, '\0');
    std::vector<int32_t> out;
    int32_t position = 0;
    // Walking back starts one past the last unit: 6 bytes of UTF-16 give position 3.
    if (!forward)
        position = static_cast<int32_t>(text.size()) / KTextFace::getUnitSize(encoding);
    // The longest case has four characters, so 16 is only a stop for a position that fails to
    // advance.
    for (int i = 0; i < 16; i++) {
        if (!forward && position == 0)
            break;
        int32_t c = KTextFace::decodeChar(encoding, terminated.data(), &position, forward);
        if (c == 0)
            break;
        out.push_back(c);
    }
    return out;
}

std::string encode(int32_t encoding, int32_t codePoint) {
    char buffer[16] = {};
    int32_t position = 0;
    KTextFace::encodeChar(encoding, buffer, &position, codePoint);
    // U+1F600 in UTF-16 leaves position 2, so 4 bytes are taken. The explicit length keeps zero
    // bytes in the result.
    return std::string(buffer, position * KTextFace::getUnitSize(encoding));
}

} // namespace

TEST(KTextEncoding, DetectsSignatures) {
    struct Case {
        std::string data;
        int32_t expected;
    } cases[] = {
        {bytes({0xFF, 0xFE, 0x41}), K_UTF16LE},
        {bytes({0xFF, 0xFE}), K_ANSI}, // a signature alone is too short to count
        {bytes({0xFE, 0xFF, 0x00}), K_UTF16BE},
        {bytes({0xEF, 0xBB, 0xBF, 0x41}), K_UTF8},
        {bytes({0xEF, 0xBB, 0xBF}), K_ANSI},
        {"plain", K_ANSI},
    };
    for (const Case& c : cases) {
        int32_t encoding = -7;
        EXPECT_TRUE(KTextFace::detectEncoding(c.data.data(), static_cast<int32_t>(c.data.size()), &encoding));
        EXPECT_EQ(encoding, c.expected) << testing::PrintToString(c.data);
    }
    // Null data or a length of 0 must fail without touching the output, which the odd start value
    // makes visible.
    int32_t encoding = -7;
    EXPECT_FALSE(KTextFace::detectEncoding(nullptr, 4, &encoding));
    EXPECT_FALSE(KTextFace::detectEncoding("abc", 0, &encoding));
    EXPECT_EQ(encoding, -7);
}

TEST(KTextEncoding, DecodesForwardAndBackward) {
    // In the UTF-16 cases the units D83D and DE00 join as 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. A low half without its partner comes back unchanged as 0xDC00.
    struct Case {
        const char* name;
        int32_t encoding;
        std::string text;
        std::vector<int32_t> expected;
    } cases[] = {
        {"ansi", K_ANSI, bytes({0x41, 0xE9}), {0x41, 0xE9}},
        {"utf8",
         K_UTF8,
         bytes({0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}),
         {0x41, 0xE9, 0x20AC, 0x1F600}},
        {"utf16 pair", K_UTF16, bytes({0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}), {0x41, 0x1F600}},
        {"utf16le", K_UTF16LE, bytes({0xE9, 0x00, 0x42, 0x00}), {0xE9, 0x42}},
        {"utf16be pair", K_UTF16BE, bytes({0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00}), {0x41, 0x1F600}},
        {"utf16 unpaired", K_UTF16, bytes({0x00, 0xDC, 0x41, 0x00}), {0xDC00, 0x41}},
        {"utf32", K_UTF32, bytes({0x00, 0xF6, 0x01, 0x00, 0x41, 0, 0, 0}), {0x1F600, 0x41}},
        {"bom kept", K_UTF8, bytes({0xEF, 0xBB, 0xBF, 0x41}), {0xFEFF, 0x41}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeAll(c.encoding, c.text, true), c.expected) << c.name;
        std::vector<int32_t> reversed(c.expected.rbegin(), c.expected.rend());
        EXPECT_EQ(decodeAll(c.encoding, c.text, false), reversed) << c.name;
    }
}

TEST(KTextEncoding, DecodesMalformedUtf8AsItStands) {
    // A stray continuation byte or an unknown lead byte is its own code point.
    EXPECT_EQ(decodeAll(K_UTF8, bytes({0x80, 0xFF, 0x41}), true), (std::vector<int32_t>{0x80, 0xFF, 0x41}));
    // A text cut inside a sequence ends there, and stays ended.
    std::string cut = bytes({0x41, 0xE2, 0x82, 0x00, 0x42, 0x00});
    // Position 1 is the lead byte E2, which calls for three bytes. Stepping over all three would
    // land on the 0x42 behind the terminator, and the second call would return it instead of 0.
    int32_t position = 1;
    EXPECT_EQ(KTextFace::decodeChar(K_UTF8, cut.data(), &position, true), 0);
    EXPECT_EQ(KTextFace::decodeChar(K_UTF8, cut.data(), &position, true), 0);
    // Walking back over continuation bytes stops at the start of the text.
    std::string tail = bytes({0x82, 0xAC, 0x00});
    position = 2;
    KTextFace::decodeChar(K_UTF8, tail.data(), &position, false);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(KTextFace::decodeChar(K_UTF8, tail.data(), &position, false), 0);
}

TEST(KTextEncoding, Encodes) {
    // Beyond 0x10FFFF, UTF-8 and UTF-16 write a question mark while UTF-32 stores the number as it
    // is; ANSI does so above 0xFF.
    struct Case {
        int32_t encoding;
        int32_t codePoint;
        std::string expected;
    } cases[] = {
        {K_ANSI, 0xE9, bytes({0xE9})},
        {K_ANSI, 0x100, "?"},
        {K_UTF8, 0x41, "A"},
        {K_UTF8, 0x7FF, bytes({0xDF, 0xBF})},
        {K_UTF8, 0xFFFF, bytes({0xEF, 0xBF, 0xBF})},
        {K_UTF8, 0x10FFFF, bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {K_UTF8, 0x110000, "?"},
        {K_UTF16, 0x20AC, bytes({0xAC, 0x20})},
        {K_UTF16LE, 0x1F600, bytes({0x3D, 0xD8, 0x00, 0xDE})},
        {K_UTF16LE, 0x110000, bytes({0x3F, 0x00})},
        {K_UTF16BE, 0x1F600, bytes({0xD8, 0x3D, 0xDE, 0x00})},
        {K_UTF16BE, 0x110000, bytes({0x00, 0x3F})},
        {K_UTF32, 0x110000, bytes({0x00, 0x00, 0x11, 0x00})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encode(c.encoding, c.codePoint), c.expected)
            << c.encoding << " " << std::hex << c.codePoint;
}

TEST(KTextEncoding, RoundTripsEveryEncoding) {
    // The values sit at length changes: UTF-8 goes from two to three bytes between 0x7FF and
    // 0x800, and 0x10000 is the first to need four bytes or a surrogate pair.
    const int32_t codePoints[] = {0x41, 0xE9, 0x7FF, 0x800, 0xFFFD, 0x10000, 0x10FFFF};
    for (int32_t encoding : {K_UTF8, K_UTF16, K_UTF16LE, K_UTF16BE, K_UTF32}) {
        // At most 28 bytes are used, seven UTF-32 units, so the zeros behind them end the text for
        // getTextLength().
        char buffer[64] = {};
        int32_t position = 0;
        for (int32_t c : codePoints)
            KTextFace::encodeChar(encoding, buffer, &position, c);
        int32_t end = position;
        position = 0;
        for (int32_t c : codePoints)
            EXPECT_EQ(KTextFace::decodeChar(encoding, buffer, &position, true), c) << encoding;
        EXPECT_EQ(position, end);
        EXPECT_EQ(KTextFace::getTextLength(encoding, buffer), 7) << encoding;
    }
}

TEST(KTextEncoding, CountsCharacters) {
    struct Case {
        int32_t encoding;
        std::string text;
        int32_t expected;
    } cases[] = {
        {K_ANSI, "abc", 3},
        {K_UTF8, bytes({0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}), 3},
        {K_UTF16, bytes({0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}), 2},
        {K_UTF16BE, bytes({0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x41}), 2},
        {K_UTF32, bytes({0x41, 0, 0, 0, 0x42, 0, 0, 0}), 2},
    };
    for (const Case& c : cases) {
        std::string terminated = c.text + std::string(4, '\0');
        EXPECT_EQ(KTextFace::getTextLength(c.encoding, terminated.data()), c.expected) << c.encoding;
    }
    EXPECT_EQ(KTextFace::getTextLength(K_UTF8, nullptr), 0);
}
