/*
 * Pins how numbers in level files are read from text: integers with an automatic base, plain
 * decimal integers, and points written as two decimals with a semicolon between them. The integer
 * readers return whether the number fits an int and pass the value out through a reference. The
 * point reader has no such result, so its limits show in the point itself.
 */
#include "game/level/LevelNumbers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct IntCase {
    const char* text;
    // False when the number is outside the range of int; the value is then 0. Text without digits
    // is no failure: it fits and reads 0.
    bool fits;
    int value;
};

TEST(LevelNumbers, XmlIntsReadLikeStrtolWithAutomaticBase) {
    // A leading 0 means octal, so 010 is 8, and 08 stops at the 8 and gives 0. The lowest int is
    // written as a subtraction because 2147483648 is not an int literal.
    IntCase cases[] = {{"42", true, 42},
                       {"  -7", true, -7},
                       {"+5", true, 5},
                       {"0x10", true, 16},
                       {"0XfF", true, 255},
                       {"010", true, 8},
                       {"08", true, 0},
                       {"0x", true, 0},
                       {"0xg", true, 0},
                       {"12abc", true, 12},
                       {"abc", true, 0},
                       {"", true, 0},
                       {"-", true, 0},
                       {"1.5", true, 1},
                       {"2147483647", true, 2147483647},
                       {"-2147483648", true, -2147483647 - 1},
                       {"2147483648", false, 0},
                       {"-2147483649", false, 0},
                       {"0x80000000", false, 0},
                       {"99999999999999999999999", false, 0}};
    for (const IntCase& c : cases) {
        // Starts at a value no case expects, so an output left unwritten is noticed.
        int value = -1;
        EXPECT_EQ(ParseXmlInt(c.text, value), c.fits) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    int value = -1;
    EXPECT_TRUE(ParseXmlInt(nullptr, value));
    EXPECT_EQ(value, 0);
}

TEST(LevelNumbers, DecimalIntsStopAtTheFirstOtherCharacter) {
    // Base 10 throughout: 010 is 10, and 0x10 stops at the x and gives 0.
    IntCase cases[] = {{"12abc", true, 12}, {"abc", true, 0},         {"0x10", true, 0}, {"010", true, 10},
                       {" \t-3", true, -3}, {"2147483648", false, 0}, {"", true, 0},     {"-0", true, 0}};
    for (const IntCase& c : cases) {
        int value = -1;
        EXPECT_EQ(ParseDecimalInt(c.text, value), c.fits) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(LevelNumbers, PointsAreTwoDecimalsAroundTheFirstSemicolon) {
    // Without a semicolon both parts are 0, even for 12. Text after a second semicolon is dropped,
    // and numbers too large are held at the limits of int instead of becoming 0.
    struct Case {
        const char* text;
        int x, y;
    } cases[] = {{"12;7", 12, 7},  {"12", 0, 0},
                 {";5", 0, 5},     {"0;-16", 0, -16},
                 {" 3 ; 4", 3, 4}, {"1;2;3", 1, 2},
                 {"a;b", 0, 0},    {"", 0, 0},
                 {"0x10;1", 0, 1}, {"99999999999;-99999999999", 2147483647, -2147483647 - 1}};
    for (const auto& c : cases) {
        Pine::Point point = ParsePoint(c.text);
        EXPECT_EQ(point.x, c.x) << c.text;
        EXPECT_EQ(point.y, c.y) << c.text;
    }
}

} // namespace
