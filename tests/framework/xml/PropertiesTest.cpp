/*
 * Tests a store of typed values kept by id, the parser that fills it from a file and the writer
 * that saves it as XML or in a binary form. The file-based tests work in a temporary directory:
 * content goes in, is parsed into a store, and the getters or the parser's error text are compared
 * with what is expected. The round trip joins writer and parser, while the golden layouts pin the
 * exact bytes of both forms, so that a change made alike on both sides still shows.
 */
#include "framework/xml/PineProperties.h"
#include "framework/xml/PinePropertiesParser.h"
#include "framework/xml/PinePropertiesWriter.h"

#include "framework/util/Utils.h"
#include "engine/resource/KResource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

const std::string kBom = "\xEF\xBB\xBF";

struct ParseResult {
    bool ok;
    std::string error;
};

// The store belongs to the caller and is filled in place, so a test can still look at what a
// failed parse left behind. The error text is copied out because the parser is gone on return.
ParseResult parse(const testsupport::TempDir& dir, const std::string& name, const std::string& content,
                  Pine::PineProperties& store) {
    testsupport::writeFile(dir.file(name), content);
    Pine::PinePropertiesParser parser(&store);
    bool ok = parser.ParsePropertiesFile(WidenString(dir.file(name)));
    return {ok, NarrowString(parser.GetErrorText())};
}

TEST(Properties, XmlValuesAndErrors) {
    testsupport::TempDir dir;
    KResource::setUserFolder(dir.path().c_str()); // temporary files lie outside the data folder
    struct Case {
        std::string body;
        bool ok;
        std::string error; // without the file part
    } cases[] = {
        {"<Boolean id=\"b\">yes</Boolean><Boolean id=\"c\">On</Boolean>", true, ""},
        {"<Boolean id=\"b\">2</Boolean>", false, "Invalid Boolean Value: '2' on Line 1"},
        {"<Integer id=\"i\">0x1F</Integer><Integer id=\"j\">-12</Integer>", true, ""},
        {"<Integer id=\"i\">12a</Integer>", false, "Invalid Integer Value: '12a' on Line 1"},
        {"<Integer id=\"i\"></Integer>", false, "Invalid Integer Value: '' on Line 1"},
        {"<Double id=\"d\">1e3</Double>", false, "Invalid Double Value: '1e3' on Line 1"},
        {"<Double id=\"d\">.5</Double>", true, ""},
        {"<Other id=\"x\"/>", false, "Invalid Section 'Other' on Line 1"},
        {"loose", false, "Element Not Expected 'loose' on Line 1"},
        {"<String id=\"s\"><b/></String>", false, "Unexpected Section: 'b' on Line 1"},
        {"<StringArray id=\"v\">x</StringArray>", false, "Element Not Expected 'x' on Line 1"},
        {"\n<String id=\"s\">a</Strin>", false, "End 'Strin' Doesn't Match Start 'String' on Line 2"},
    };
    for (const Case& c : cases) {
        Pine::PineProperties store;
        // The upper-case extension must still lead to the XML form, and the byte order mark must
        // not count as text before the root. A new store for each case keeps values from leaking
        // into the next.
        ParseResult result = parse(dir, "p.XML", kBom + "<Properties>" + c.body + "</Properties>", store);
        EXPECT_EQ(result.ok, c.ok) << c.body;
        // The message ends with the full path, known only at run time, so it is added here and not
        // in the table.
        std::string expected = c.ok ? "" : c.error + " in File '" + dir.file("p.XML") + "'";
        EXPECT_EQ(result.error, expected) << c.body;
    }

    Pine::PineProperties store;
    // One file covers several rules: the id i serves an Integer and a String at once, and a second
    // Properties root adds to the same store.
    ASSERT_TRUE(parse(dir, "v.xml",
                      kBom + "<Properties><Integer id=\"i\">0x1F</Integer><String id=\"i\">&amp;lt;</String>"
                             "<Boolean id=\"b\">off</Boolean><Double id=\"d\">-2.25</Double>"
                             "<StringArray id=\"v\"><String>a</String><String>b c</String></StringArray>"
                             "</Properties><Properties><Integer id=\"k\">7</Integer></Properties>",
                      store)
                    .ok);
    // Hexadecimal digits are accepted: 0x1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(store.GetInteger(L"i"), 31);
    // The first pass turns &amp;lt; into &lt; and the second turns that into a bare less-than
    // sign.
    EXPECT_EQ(store.GetString(L"i"), L"<"); // decoded twice
    // The fallback is true, so false can only have come from the file.
    EXPECT_FALSE(store.GetBoolean(L"b", true));
    EXPECT_DOUBLE_EQ(store.GetDouble(L"d"), -2.25);
    EXPECT_EQ(store.GetStringVector(L"v"), (Pine::PineProperties::StringVector{L"a", L"b c"}));
    EXPECT_EQ(store.GetInteger(L"k"), 7);
    EXPECT_FALSE(store.HasString(L"k"));

    // Values before an error stay.
    Pine::PineProperties partial;
    EXPECT_FALSE(parse(dir, "e.xml",
                       "<Properties><Integer id=\"a\">1</Integer><Integer id=\"b\">x</Integer>"
                       "<Integer id=\"c\">3</Integer></Properties>",
                       partial)
                     .ok);
    EXPECT_TRUE(partial.HasInteger(L"a"));
    // Reading stops at b, whose value x is no integer, so c is never stored.
    EXPECT_FALSE(partial.HasInteger(L"c"));

    Pine::PineProperties missing;
    Pine::PinePropertiesParser parser(&missing);
    // A missing file gives false but no error, so callers tell it from a malformed one by
    // HasFailed. XMLParser used directly does report a failure here.
    EXPECT_FALSE(parser.ParsePropertiesFile(WidenString(dir.file("none.xml"))));
    EXPECT_FALSE(parser.HasFailed());
}

// Holds values that are easy to lose on the way through a file: a negative number, markup
// characters, both kinds of quotes, a line break, letters outside ASCII, an empty string and
// leading blanks.
Pine::PineProperties sampleStore() {
    Pine::PineProperties store;
    store.SetInteger(L"MusicVolume", 47);
    store.SetInteger(L"neg", -5);
    store.SetBoolean(L"Muted", true);
    store.SetBoolean(L"IsWindowed", false);
    store.SetDouble(L"ratio", 0.125);
    // Has no exact decimal form, so it shows how many digits each file form keeps.
    store.SetDouble(L"third", 1.0 / 3.0);
    store.SetString(L"UserName", L"Tom&Jerry; <\"q\"> 'a'  b\nc \u00e9\u0416");
    store.SetString(L"plain", L"x");
    // Text that already looks like entities must come back as it stands, not as the characters
    // they name.
    store.SetString(L"entity", L"&lt; &amp;");
    // The XML parser collapses blanks in plain text, so the empty item and the double blanks only
    // survive if the writer protects them.
    store.SetStringVector(L"list", {L"a&b", L"", L"  two  spaces"});
    return store;
}

// Runs under the C locale and a German one: the decimal comma must not reach the files.
class PropertiesRoundTrip : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // setlocale returns null for a locale the system lacks; the test is then skipped, since it
        // would otherwise pass without having tried the decimal comma.
        if (!setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << GetParam() << " not installed";
    }
    // The locale belongs to the whole process, so later tests would inherit it if it were not put
    // back.
    void TearDown() override { setlocale(LC_ALL, "C"); }
};

INSTANTIATE_TEST_SUITE_P(Locales, PropertiesRoundTrip,
                         ::testing::Values("C", testsupport::kDecimalCommaLocale));

TEST_P(PropertiesRoundTrip, BothForms) {
    testsupport::TempDir dir;
    KResource::setUserFolder(dir.path().c_str()); // temporary files lie outside the data folder
    Pine::PineProperties original = sampleStore();
    // The name decides the form: store.xml becomes text, while .bin and a name without an
    // extension become binary. Writer and parser must agree on this.
    for (const char* name : {"store.xml", "store.bin", "store"}) {
        std::wstring path = WidenString(dir.file(name));
        Pine::PinePropertiesWriter writer(&original);
        ASSERT_TRUE(writer.WriteXML(path)) << name;
        Pine::PineProperties copy;
        Pine::PinePropertiesParser parser(&copy);
        ASSERT_TRUE(parser.ParsePropertiesFile(path)) << name << NarrowString(parser.GetErrorText());
        EXPECT_EQ(copy.Integers(), original.Integers()) << name;
        EXPECT_EQ(copy.Booleans(), original.Booleans()) << name;
        EXPECT_EQ(copy.Strings(), original.Strings()) << name;
        EXPECT_EQ(copy.StringVectors(), original.StringVectors()) << name;
        EXPECT_DOUBLE_EQ(copy.GetDouble(L"ratio"), 0.125) << name;
        bool binary = std::string(name) != "store.xml";
        // XML keeps six decimals, so 1.0 / 3.0 returns as 0.333333, while the binary form keeps
        // the whole double. This is why doubles are compared by id and not as whole containers
        // like the other types.
        EXPECT_DOUBLE_EQ(copy.GetDouble(L"third"), binary ? 1.0 / 3.0 : 0.333333) << name;
    }
}

TEST(Properties, WriterLayouts) {
    testsupport::TempDir dir;
    KResource::setUserFolder(dir.path().c_str()); // temporary files lie outside the data folder
    Pine::PineProperties store;
    store.SetInteger(L"MusicVolume", 47);
    store.SetBoolean(L"Muted", false);
    store.SetDouble(L"d", 0.5);
    // Escaped twice to match the two decoding passes of the parser: a&b becomes a&amp;b, then
    // a&amp;amp;b.
    store.SetString(L"s", L"a&b");
    store.SetStringVector(L"v", {L"x"});
    Pine::PinePropertiesWriter writer(&store);
    ASSERT_TRUE(writer.WriteXML(WidenString(dir.file("golden.xml"))));
    EXPECT_EQ(testsupport::readFile(dir.file("golden.xml")),
              kBom + "<Properties>\n"
                     "\t<Integer id=\"MusicVolume\">47</Integer>\n"
                     "\t<Boolean id=\"Muted\">false</Boolean>\n"
                     "\t<Double id=\"d\">0.500000</Double>\n"
                     "\t<String id=\"s\">a&amp;amp;b</String>\n"
                     "\t<StringArray id=\"v\">\n"
                     "\t\t<String>x</String>\n"
                     "\t</StringArray>\n"
                     "</Properties>\n");

    Pine::PineProperties small;
    // 258 is 1 * 256 + 2, so its bytes 02 01 00 00 show that the low byte comes first.
    small.SetInteger(L"i", 258);
    small.SetBoolean(L"b", true);
    Pine::PinePropertiesWriter binaryWriter(&small);
    ASSERT_TRUE(binaryWriter.WriteXML(WidenString(dir.file("small.dat"))));
    // A block is a four-byte type, a four-byte count and the entries, each with a two-byte id
    // length, the id and the value. The integer block thus takes 4 + 4 + 2 + 1 + 4 = 15 bytes and
    // the boolean one 12; empty blocks are still written, with 8 bytes each. The length is passed
    // explicitly because the literal would otherwise end at its first zero byte.
    std::string expected("skbp"
                         "\x02\0\0\0\x01\0\0\0\x01\0i\x02\x01\0\0"
                         "\x01\0\0\0\x01\0\0\0\x01\0b\x01"
                         "\x03\0\0\0\0\0\0\0"
                         "\0\0\0\0\0\0\0\0"
                         "\x04\0\0\0\0\0\0\0",
                         4 + 15 + 12 + 8 + 8 + 8);
    EXPECT_EQ(testsupport::readFile(dir.file("small.dat")), expected);

    // A null store is reported when writing, not when the writer is constructed.
    Pine::PinePropertiesWriter none(nullptr);
    EXPECT_FALSE(none.WriteXML(WidenString(dir.file("n.xml"))));
    EXPECT_EQ(NarrowString(none.GetErrorText()), "Error: Cannot write NULL Properties Pointer.");
}

TEST(Properties, BinaryEdges) {
    testsupport::TempDir dir;
    KResource::setUserFolder(dir.path().c_str()); // temporary files lie outside the data folder
    auto parseBinary = [&](const std::string& bytes, Pine::PineProperties& store) {
        testsupport::writeFile(dir.file("b.dat"), bytes);
        Pine::PinePropertiesParser parser(&store);
        return parser.ParsePropertiesFile(WidenString(dir.file("b.dat")));
    };
    // Shared by all the calls below, so each check uses an id that no earlier input has set.
    Pine::PineProperties store;
    // The four-byte signature alone is a valid file without blocks; one wrong letter in it is an
    // error.
    EXPECT_TRUE(parseBinary("skbp", store));
    EXPECT_FALSE(parseBinary("skbq", store));
    // A count that runs past the end stops there, keeping what was read.
    EXPECT_TRUE(parseBinary(std::string("skbp\x02\0\0\0\xff\xff\0\0\x01\0k\x09\0\0\0", 19), store));
    // The count announces 65535 entries but the data ends after the first, which must be kept.
    EXPECT_EQ(store.GetInteger(L"k"), 9);
    // Unknown block types are skipped four bytes at a time.
    EXPECT_TRUE(parseBinary(std::string("skbp\x07\0\0\0\x01\0\0\0\x01\0\0\0\x01\0b\x01", 20), store));
    // After type 7 the next four bytes are read as a new type, 1, followed by its count and the
    // entry b. Were a count skipped along with the unknown type, the block would be misread.
    EXPECT_TRUE(store.GetBoolean(L"b", false));
}

TEST(Properties, StoreGetters) {
    Pine::PineProperties store;
    // Each type has its own set of ids, so the second call must not replace the first value.
    store.SetInteger(L"same", 1);
    store.SetString(L"same", L"text");
    EXPECT_TRUE(store.HasInteger(L"same"));
    EXPECT_TRUE(store.HasString(L"same"));
    EXPECT_FALSE(store.HasBoolean(L"same"));
    // A missing id yields the caller's fallback, or zero or an empty value when none is given.
    EXPECT_EQ(store.GetInteger(L"missing", 5), 5);
    EXPECT_EQ(store.GetInteger(L"missing"), 0);
    EXPECT_EQ(store.GetString(L"missing"), L"");
    EXPECT_TRUE(store.GetStringVector(L"missing").empty());
    store.Clear();
    EXPECT_FALSE(store.HasString(L"same"));
}

} // namespace
