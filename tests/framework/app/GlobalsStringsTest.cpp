/*
 * Checks how global values, XML attributes and localized strings are read, above all what odd
 * input turns into. Most tests write small files into a temporary folder and make it the user
 * folder before loading them; the others read the shipped data through an application object.
 * Missing or malformed values give 0 or an empty string, not an error.
 */
#include "framework/app/GlobalValues.h"
#include "framework/app/PineAppBase.h"

#include "framework/util/PugiXml.h"
#include "framework/xml/PineProperties.h"
#include "framework/util/Utils.h"
#include "engine/resource/KResource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(GlobalValues, Conversions) {
    testsupport::TempDir dir;
    KResource::setUserFolder(dir.path().c_str()); // temporary files lie outside the data folder
    testsupport::writeFile(dir.file("g.xml"),
                           "<globals>"
                           "<Integer id=\"oct\" value=\"010\"/><Integer id=\"hex\" value=\"0x1F\"/>"
                           "<Integer id=\"tail\" value=\"12ab\"/><Integer id=\"none\" value=\"ab\"/>"
                           "<Integer id=\"neg\" value=\"-0x10\"/>"
                           "<Integer id=\"color\" value=\"0xFF808080\"/>"
                           "<Float id=\"f\" value=\"0.5\"/><Float id=\"e\" value=\"1e3\"/>"
                           "<WString id=\"w\" value=\"\xC3\xA9t\xC3\xA9\"/>"
                           "<String id=\"w\" value=\"narrow\"/><Integer id=\"w\" value=\"3\"/>"
                           "<Integer id=\"dup\" value=\"1\"/><Integer id=\"dup\" value=\"2\"/>"
                           "<Unknown id=\"u\" value=\"1\"/>"
                           "</globals>");
    GlobalValues globals;
    globals.ParseGlobalsFile(dir.file("g.xml"));
    // Integers follow the C prefixes, so "010" is octal 8, and reading stops at the first
    // character that does not fit: "12ab" gives 12 and "ab" gives 0. 0xFF808080 keeps its bits and
    // becomes a negative int. The id "w" exists in three types without a clash, and of two entries
    // with the same type and id the later one wins.
    struct Case {
        const char* id;
        int value;
    } integers[] = {{"oct", 8},  {"hex", 31},  {"tail", 12},
                    {"none", 0}, {"neg", -16}, {"color", int(0xFF808080u)},
                    {"w", 3},    {"dup", 2},   {"missing", 0}};
    for (const Case& c : integers)
        EXPECT_EQ(globals.GetInteger(c.id), c.value) << c.id;
    EXPECT_FLOAT_EQ(globals.GetFloat("f"), 0.5f);
    // An exponent is not accepted, and the value becomes 0, not the 1 before the e.
    EXPECT_FLOAT_EQ(globals.GetFloat("e"), 0.0f);
    EXPECT_EQ(globals.GetWString("w"), L"\u00e9t\u00e9");

    testsupport::writeFile(dir.file("g.xml"), "<globals><Integer id=\"hex\" value=\"5\"/></globals>");
    // Reload reads the last parsed path again and drops the old values first: "oct" is no longer
    // in the file and falls back to 0.
    globals.Reload();
    EXPECT_EQ(globals.GetInteger("oct"), 0);
    EXPECT_EQ(globals.GetInteger("hex"), 5);

    testsupport::writeFile(dir.file("other.xml"), "<values><Integer id=\"hex\" value=\"5\"/></values>");
    // A file with another root element still clears the old values but adds none, so "hex" goes
    // from 5 to 0.
    globals.ParseGlobalsFile(dir.file("other.xml"));
    EXPECT_EQ(globals.GetInteger("hex"), 0);
    globals.ParseGlobalsFile(dir.file("absent.xml"));
    EXPECT_EQ(globals.GetInteger("hex"), 0);
}

TEST(GlobalValues, ShippedFile) {
    Pine::PineAppBase app;
    app.GetGlobalValues()->ParseGlobalsFile(app.GetGlobalsPath());
    EXPECT_EQ(app.GetGlobalString("PROFILE_PATH_NAME"), L"Kelvara");
    EXPECT_FLOAT_EQ(app.GetGlobalFloat("BOAT_COEFF"), 0.5f);
}

TEST(PugiXml, LoadAndFloat) {
    testsupport::TempDir dir;
    KResource::setUserFolder(dir.path().c_str()); // temporary files lie outside the data folder
    pugi::xml_document document;
    // A missing file is told apart by its status, while the malformed one below is only checked to
    // convert to false.
    EXPECT_EQ(LoadXmlDocument(document, dir.file("none.xml")).status, pugi::status_file_not_found);
    testsupport::writeFile(dir.file("bad.xml"), "<a><b></a>");
    EXPECT_FALSE(LoadXmlDocument(document, dir.file("bad.xml")));
    testsupport::writeFile(dir.file("ok.xml"), "<a x=\"2.5\" y=\"1e3\" z=\"\" w=\"1,5\"/>");
    ASSERT_TRUE(LoadXmlDocument(document, dir.file("ok.xml")));
    pugi::xml_node a = document.child("a");
    EXPECT_FLOAT_EQ(XmlAttributeAsFloat(a.attribute("x")), 2.5f);
    // The whole text has to be a plain decimal number. An exponent, an empty text or a decimal
    // comma gives 0, so "1,5" does not become 1, unlike integers in the globals file, which keep
    // their leading digits.
    EXPECT_FLOAT_EQ(XmlAttributeAsFloat(a.attribute("y")), 0.0f);
    EXPECT_FLOAT_EQ(XmlAttributeAsFloat(a.attribute("z")), 0.0f);
    EXPECT_FLOAT_EQ(XmlAttributeAsFloat(a.attribute("w")), 0.0f);
    EXPECT_FLOAT_EQ(XmlAttributeAsFloat(a.attribute("missing")), 0.0f);
}

TEST(StringTable, DefaultAndRussian) {
    {
        // The lookup functions take no application argument, so each language gets its own scope
        // and the first application is gone before the second one is created.
        Pine::PineAppBase app;
        EXPECT_EQ(GetStringByName("TITLE_TEXT"), L""); // no table yet
        ASSERT_TRUE(app.LoadStringTable());
        EXPECT_EQ(GetStringByName("TITLE_TEXT"), L"Kelvara");
        EXPECT_EQ(GetStringByName("LOADING_TEXT"), L"Loading... ");
        EXPECT_EQ(GetStringByName("NO_SUCH_ID"), L"");
    }
    {
        Pine::PineAppBase app;
        // The switch has to be read before the table is loaded, because it selects the language.
        app.ReadCommandLineSwitches("game -window -rus");
        ASSERT_TRUE(app.LoadStringTable());
        EXPECT_EQ(GetStringByName("TITLE_TEXT"), L"\u041a\u0435\u043b\u044c\u0432\u0430\u0440\u0430");
        EXPECT_EQ(GetStringByWideName(L"BTN_CANCEL"), L"\u041e\u0442\u043c\u0435\u043d\u0430");
    }
}

// One pair of enclosing quotes is removed, which lets a string keep blanks at its ends: "\" a \""
// shows as " a ". An opening quote without a closing one stays, as do quotes inside the text, but
// a lone quote character gives an empty string.
TEST(StringTable, Quotes) {
    testsupport::TempDir dir;
    KResource::setUserFolder(dir.path().c_str()); // temporary files lie outside the data folder
    Pine::PineAppBase app;
    app.LoadStringTable();
    struct Case {
        const wchar_t* stored;
        const wchar_t* shown;
    } cases[] = {
        {L"\" a \"", L" a "}, {L"\"\"", L""},           {L"\"", L""},
        {L"\"abc", L"\"abc"}, {L"a\"b\"c", L"a\"b\"c"}, {L"plain", L"plain"},
    };
    for (const Case& c : cases) {
        app.GetStringTable()->SetString(L"K", c.stored);
        EXPECT_EQ(GetStringByWideName(L"K"), c.shown);
    }
}

} // namespace
