/*
 * Turns text into ints with hand-written digit loops that keep no state between calls. The three
 * int readers end in ParseInt, which takes the sign, picks the base and has ReadDigits gather the
 * magnitude in 64 bits; the strict reader checks the whole text first. Points go through
 * ClampedDecimal instead, which saturates where the others fail.
 */
#include "game/level/LevelNumbers.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Above any base in use, so other characters, the closing zero included, end the digit loop.
    return 99;
}

// Reads digits of the base; false when the magnitude leaves the int range of the sign.
bool ReadDigits(const char*& text, int base, bool negative, int64_t& magnitude) {
    // The negative side reaches one further: "-2147483648" fits, "2147483648" does not.
    const int64_t limit = negative ? -int64_t(INT_MIN) : int64_t(INT_MAX);
    bool fits = true;
    for (; DigitValue(*text) < base; ++text) {
        // Once over the limit the digits are skipped but no longer added, so a long run cannot
        // overflow the 64 bits.
        if (fits) {
            magnitude = magnitude * base + DigitValue(*text);
            if (magnitude > limit)
                fits = false;
        }
    }
    return fits;
}

bool ParseInt(const char* text, int& value, bool automaticBase) {
    value = 0;
    // Null text counts as zero and succeeds, unlike in ParseWholeDecimalInt.
    if (!text)
        return true;
    while (IsBlank(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int base = 10;
    if (automaticBase && text[0] == '0') {
        // "0x" needs a hex digit after it: "0x1F" gives 31, while "0xg" falls to octal and gives
        // 0, as does "09".
        if ((text[1] == 'x' || text[1] == 'X') && DigitValue(text[2]) < 16) {
            base = 16;
            text += 2;
        } else {
            base = 8;
        }
    }
    int64_t magnitude = 0;
    if (!ReadDigits(text, base, negative, magnitude))
        return false;
    value = int(negative ? -magnitude : magnitude);
    return true;
}

int ClampedDecimal(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t magnitude = 0;
    // Capping at INT_MAX + 1 on each step prevents overflow yet still lets a negative reach
    // INT_MIN; the positive side is trimmed below.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min<int64_t>(magnitude * 10 + (text[i] - '0'), int64_t(INT_MAX) + 1);
    int64_t signedValue = negative ? -magnitude : std::min<int64_t>(magnitude, INT_MAX);
    return int(signedValue);
}

} // namespace

bool ParseXmlInt(const char* text, int& value) {
    return ParseInt(text, value, true);
}

bool ParseDecimalInt(const char* text, int& value) {
    return ParseInt(text, value, false);
}

bool ParseWholeDecimalInt(const char* text, int& value) {
    value = 0;
    if (!text)
        return false;
    while (IsBlank(*text))
        ++text;
    const char* start = text;
    if (*text == '+' || *text == '-')
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    const char* end = text;
    while (*end >= '0' && *end <= '9')
        ++end;
    // "12 " passes, "12 3" and "12px" do not.
    for (const char* rest = end; *rest; ++rest)
        if (!IsBlank(*rest))
            return false;
    return ParseInt(start, value, false);
}

Pine::Point ParsePoint(const std::string& text) {
    size_t separator = text.find(';');
    if (separator == std::string::npos)
        return Pine::Point();
    Pine::Point point;
    point.x = ClampedDecimal(text.substr(0, separator));
    // Reading stops at a second ';', so "10;20;30" gives (10, 20).
    point.y = ClampedDecimal(text.substr(separator + 1));
    return point;
}
