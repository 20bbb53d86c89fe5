/*
 * Checks the text, number, path and file helpers, mostly through tables of inputs and expected
 * results. The number and formatting tests run once for each locale, because the C library's own
 * conversions follow the locale's decimal sign. Text passes between UTF-8 and wide strings, and
 * invalid input in either direction yields an empty string. The user folder test starts a child
 * process for each case, since the first answer is kept for the life of the process.
 */
#include "framework/util/Utils.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

// Runs every table under the C locale and again under a German one, whose decimal comma must
// not leak into any conversion.
class LocaleTest : public ::testing::TestWithParam<const char*> {
  protected:
    // A missing locale skips the test instead of failing it. The comma check makes sure that the
    // second run really uses a different decimal sign and does not just repeat the first.
    void SetUp() override {
        const char* name = GetParam();
        if (!setlocale(LC_ALL, name))
            GTEST_SKIP() << "locale " << name << " is not installed";
        if (std::string(name) != "C")
            ASSERT_STREQ(localeconv()->decimal_point, ",") << name;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    void TearDown() override { setlocale(LC_ALL, "C"); }
};

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest, ::testing::Values("C", testsupport::kDecimalCommaLocale));

TEST_P(LocaleTest, StringToIntTable) {
    struct Case {
        // The sign and prefix rules are peculiar: a minus goes with x10 but not with 0x10, and a
        // bare 0x or minus counts as zero. Large values wrap to 32 bits, so 4294967297, which is
        // 2^32 + 1, gives 1.
        const wchar_t* text;
        bool ok;
        int value;
    } cases[] = {
        {L"42", true, 42},        {L"-42", true, -42},
        {L"0x1F", true, 31},      {L"0X1f", true, 31},
        {L"-0x10", false, 0},     {L"-x10", true, -16},
        {L"0x", true, 0},         {L"-", true, 0},
        {L"1 2", false, 0},       {L" 1", false, 0},
        {L"+1", false, 0},        {L"", false, 0},
        {L"12a", false, 0},       {L"0xFF808080", true, int(0xFF808080u)},
        {L"4294967297", true, 1},
    };
    for (const Case& c : cases) {
        // Starting from 77 shows that a failed conversion also writes 0 and does not leave the old
        // value.
        int value = 77;
        EXPECT_EQ(StringToInt(c.text, value), c.ok) << NarrowString(c.text);
        EXPECT_EQ(value, c.value) << NarrowString(c.text);
    }
}

TEST_P(LocaleTest, StringToDoubleTable) {
    struct Case {
        // Digits may be missing on one side of the point, but exponents, a leading plus, spaces
        // and commas are refused. The comma must fail even where the locale uses it.
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"-2.25", true, -2.25}, {"3.", true, 3.0},  {".5", true, 0.5},      {"0.1", true, 0.1},
        {"1e3", false, 0},      {" 1", false, 0},   {"+1", false, 0},       {"", false, 0},
        {"1,5", false, 0},      {"12", true, 12.0}, {"-0.75", true, -0.75}, {"1.2.3", false, 0},
    };
    for (const Case& c : cases) {
        // The narrow and wide overloads must agree; starting from 9 shows that failure stores 0 in
        // both.
        double narrowValue = 9, wideValue = 9;
        EXPECT_EQ(StringToDouble(std::string(c.text), narrowValue), c.ok) << c.text;
        EXPECT_EQ(StringToDouble(WidenString(c.text), wideValue), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(narrowValue, c.value) << c.text;
        EXPECT_DOUBLE_EQ(wideValue, c.value) << c.text;
    }
}

TEST_P(LocaleTest, FormatsWithPointWhateverTheLocale) {
    EXPECT_EQ(FormatString("%d-%s-%.2f", 7, "x", 0.5), "7-x-0.50");
    // 2.25 is exact in binary and lies halfway between 2.2 and 2.3, so it rounds to the even
    // digit.
    EXPECT_EQ(FormatWideString(L"%d %ls %.1f", 3, L"\u00e9t\u00e9", 2.25), L"3 \u00e9t\u00e9 2.2");
    // The sharp s stays as it is, because its usual capital form is two letters and the conversion
    // maps one character to one. Cyrillic letters must change even under the C locale.
    EXPECT_EQ(StringToUpper(L"stra\u00dfe \u0430\u0431\u0432"), L"STRA\u00dfE \u0410\u0411\u0412");
    EXPECT_EQ(StringToLower(L"\u0416\u0401 ABC"), L"\u0436\u0451 abc");
    EXPECT_EQ(NarrowString(L"\u00e9\u20ac"), "\xc3\xa9\xe2\x82\xac");
}

TEST(Utils, FormatStringAroundTheFirstBuffer) {
    // Covers the empty text and lengths just below, at and above 160 and 320, where a missing
    // place for the terminator or a wrong retry size would cut the text.
    for (size_t length : {0u, 159u, 160u, 161u, 320u, 321u, 5000u}) {
        std::string text(length, 'a');
        EXPECT_EQ(FormatString("%s", text.c_str()), text) << length;
        std::wstring wide(length, L'b');
        EXPECT_EQ(FormatWideString(L"%ls", wide.c_str()), wide) << length;
    }
}

TEST(Utils, Utf8Conversions) {
    EXPECT_EQ(WidenString("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"),
              std::wstring(L"a\u00e9\u20ac\U0001F600"));
    EXPECT_EQ(NarrowString(std::wstring(L"x\U0001F600")), "x\xf0\x9f\x98\x80");
    // A pair of UTF-16 halves is joined.
    EXPECT_EQ(NarrowString(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xf0\x9f\x98\x80");
    // In order: a sequence cut short, a wrong second byte, an overlong slash, an encoded
    // surrogate, a byte that UTF-8 never uses, and good text before a cut sequence. The last shows
    // that one error discards the whole result.
    for (const char* bad : {"\xc3", "\xc3(", "\xc0\xaf", "\xed\xa0\x80", "\xff", "ab\xe2\x82"})
        EXPECT_EQ(WidenString(bad), L"") << bad;
    // A low half without its high half is an error, so the valid letter before it is dropped too.
    EXPECT_EQ(NarrowString(std::wstring{L'a', wchar_t(0xDC00)}), "");
    if constexpr (sizeof(wchar_t) == 4) // beyond Unicode: only a 32-bit wchar_t can hold it
        EXPECT_EQ(NarrowString(std::wstring{wchar_t(0x110000)}), "");
    EXPECT_EQ(ToWideString("q"), L"q");
    EXPECT_EQ(ToNarrowString(L"q"), "q");
    // The narrow form changes ASCII letters and leaves the two bytes of the accented capital
    // alone, so UTF-8 text stays intact.
    EXPECT_EQ(LowerCase(std::string("AbC\xc3\x89")), "abc\xc3\x89");
}

TEST(Utils, Entities) {
    struct Case {
        // An unknown or numeric entity shrinks to a bare ampersand, while an ampersand that starts
        // no entity stays. Decoding makes a single pass, so the text produced from &amp;lt; is not
        // decoded again.
        const wchar_t* text;
        const wchar_t* decoded;
    } cases[] = {
        {L"a &lt; b", L"a < b"},
        {L"&amp;&gt;&quot;&apos;", L"&>\"'"},
        {L"x&nbsp;&nbsp;y&cr;z", L"x  y\nz"},
        {L"&foo;bar", L"&bar"},
        {L"a & b", L"a & b"},
        {L"&#65;", L"&"},
        {L"&amp;lt;", L"&lt;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlDecodeEntities(c.text), c.decoded) << NarrowString(c.text);

    // The first space of a run stays plain and the following ones become entities, which keeps the
    // run's length.
    EXPECT_EQ(XmlEncodeEntities(L"   "), L" &nbsp;&nbsp;");
    EXPECT_EQ(XmlEncodeEntities(L"<a b=\"c\" & 'd'>\n"),
              L"&lt;a b=&quot;c&quot; &amp; &apos;d&apos;&gt;&cr;");
    // Includes texts that already look like entities, which must come back unchanged because their
    // ampersands are encoded first.
    for (const wchar_t* text : {L"a  b   c", L" lead", L"Tom&Jerry;", L"<&lt;>", L"x\ny \"q\""})
        EXPECT_EQ(XmlDecodeEntities(XmlEncodeEntities(text)), text) << NarrowString(text);
}

TEST(Utils, ReplaceAll) {
    struct Case {
        const wchar_t* text;
        // An empty search text matches nothing and leaves the text alone. The percent signs show
        // that neither text is treated as a format.
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* result;
    } cases[] = {
        {L"a.b.c", L".", L"/", L"a/b/c"},
        {L"aaa", L"a", L"aa", L"aaaaaa"}, // the replacement holds the searched text: still ends
        {L"abab", L"ab", L"ab", L"abab"},
        {L"xyz", L"", L"q", L"xyz"},
        {L"%s and %s", L"%s", L"", L" and "},
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        EXPECT_EQ(ReplaceAll(text, c.from, c.to), c.result);
    }
}

// String-table texts are data: only "%d" takes a number, and nothing else of the text is read as
// a conversion.
TEST(Utils, FormatTableText) {
    struct Case {
        const wchar_t* format;
        // Numbers are used up from left to right, and a conversion with no number left stays in
        // the text as written. Widths and zero padding work as in printf, where the minus sign
        // takes one place: -5 under %03d gives -05.
        std::initializer_list<int> numbers;
        const wchar_t* result;
    } cases[] = {
        {L"Episode %d, level %d", {2, 10}, L"Episode 2, level 10"},
        {L"level%02d", {7}, L"level07"},
        {L"%3d|%03d", {-5, -5}, L" -5|-05"},
        {L"100%% of %d", {41}, L"100% of 41"},
        {L"%s and %n %x %", {1}, L"%s and %n %x %"},
        {L"%d of %d", {3}, L"3 of %d"},
        {L"no numbers", {}, L"no numbers"},
        {L"%d", {}, L"%d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTableText(c.format, c.numbers), c.result) << NarrowString(c.format);
}

TEST(Utils, PathPieces) {
    // Both kinds of slash separate folders, even mixed in one path.
    EXPECT_EQ(GetFileName(L"a/b\\c.txt"), L"c.txt");
    EXPECT_EQ(GetFileName(L"a/b\\c.txt", true), L"c");
    // The dot belongs to the folder, so there is no extension to remove.
    EXPECT_EQ(GetFileName(L"a.dir/file", true), L"file");
    EXPECT_EQ(GetFileName(L"plain"), L"plain");
    EXPECT_EQ(GetFileExtension(L"archive.tar.gz"), L"gz");
    // A leading dot still starts an extension here, unlike in some path libraries.
    EXPECT_EQ(GetFileExtension(L".hidden"), L"hidden");
    EXPECT_EQ(GetFileExtension(L"dir.d/noext"), L"");
    EXPECT_EQ(GetFileDir(L"file.txt"), L"");
    EXPECT_EQ(GetFileDir(L"dir/sub/file"), L"dir/sub");
    // The flag keeps the trailing slash, ready for a name to be appended.
    EXPECT_EQ(GetFileDir(L"dir/sub/file", true), L"dir/sub/");
    EXPECT_EQ(RemoveTrailingSlash(L"a/b/"), L"a/b");
    EXPECT_EQ(RemoveTrailingSlash(L"a\\"), L"a");
    EXPECT_EQ(RemoveTrailingSlash(L"a"), L"a");
}

TEST(Utils, FilesAndFolders) {
    testsupport::TempDir dir;
    std::wstring deep = WidenString(dir.file("x/y/z"));
    MakeDirectories(deep);
    MakeDirectories(deep); // existing folders are fine
    std::wstring file = deep + L"/f.txt";
    EXPECT_FALSE(FileExists(file));
    testsupport::writeFile(NarrowString(file), "1");
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(RemoveFile(file));
    EXPECT_FALSE(FileExists(file));
    // Removing a file that is already gone reports failure.
    EXPECT_FALSE(RemoveFile(file));
}

// The folder cache is program-wide, so each case runs in its own process.
TEST(Utils, UserDataFolder) {
    testsupport::TempDir dir;
    struct Case {
        // Names that are empty, contain a slash of either kind or consist of dots could lead
        // outside the data folder, so they are replaced by the default name.
        const wchar_t* profileName;
        const char* expectedName;
    } cases[] = {
        {L"MyGame", "MyGame"}, {L"../escape", "Kelvara"},   {L"a/b", "Kelvara"}, {L"..", "Kelvara"},
        {L"", "Kelvara"},      {L"back\\slash", "Kelvara"}, {L".", "Kelvara"},
    };
    for (const Case& c : cases) {
        std::string home = dir.file(NarrowString(c.profileName).empty() ? "empty" : "h");
        auto result = testsupport::runInChild([&] {
            // The variable is set in the child, so the parent's environment stays as it was. Its
            // trailing slash must not be doubled in the result.
            setenv("XDG_DATA_HOME", (home + "/").c_str(), 1);
            SetProfileFolderName(c.profileName);
            std::wstring first = GetUserDataFolder();
            // A later change of name must not move the folder once it has been asked for.
            SetProfileFolderName(L"Other");
            if (GetUserDataFolder() != first)
                return 2;
            std::string expected = home + "/" + c.expectedName + "/";
            if (NarrowString(first) != expected) {
                fprintf(stderr, "got %s\n", NarrowString(first).c_str());
                return 3;
            }
            // Wine answers a folder's new access list with success but keeps none (see below).
            if (!testsupport::runningUnderWine() && !testsupport::isPrivateFolder(expected))
                return 4;
            return 0;
        });
        EXPECT_TRUE(result.exited) << result.output;
        // The exit codes 2, 3 and 4 tell which of the child's checks failed.
        EXPECT_EQ(result.exitCode, 0) << NarrowString(c.profileName) << " " << result.output;
    }
    if (testsupport::runningUnderWine())
        GTEST_SKIP() << "the folders' names were checked, not that the player alone may use them: Wine "
                        "accepts a folder's access list and keeps none";
}

} // namespace
