/*
 * Feeds small documents to the pull parser and compares the elements it returns, or the error and
 * line at which it stops. A helper writes the content to a file, opens it and flattens each
 * element into one line of text, so that a whole document can be checked against a short list.
 * NextElement returns false both at the end and on an error, so the tests also ask HasFailed which
 * of the two it was.
 */
#include "framework/xml/XMLParser.h"

#include "framework/util/Utils.h"
#include "engine/resource/KResource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One line per element: type, section, value, then attributes in stored order.
std::vector<std::string> readAll(const std::string& content, Pine::XMLParser& parser,
                                 const testsupport::TempDir& dir) {
    std::string path = dir.file("doc.xml");
    testsupport::writeFile(path, content);
    std::vector<std::string> out;
    if (!parser.OpenFile(WidenString(path)))
        return out;
    // One element is reused for the whole document, so NextElement has to clear what the previous
    // one left; an attribute that lingered would show up in the following line.
    XMLElement element;
    while (parser.NextElement(&element)) {
        std::string line = std::to_string(element.type) + "|" + NarrowString(element.section) + "|" +
                           NarrowString(element.value);
        // A name written twice is listed twice, but the map holds only the last value: k="1" k="2"
        // gives k=2 for both entries.
        for (const std::wstring& name : element.attributeOrder)
            line += "|" + NarrowString(name) + "=" + NarrowString(element.attributes[name]);
        if (!element.instruction.empty())
            line += "|{" + NarrowString(element.instruction) + "}";
        out.push_back(line);
    }
    return out;
}

using Lines = std::vector<std::string>;

// In the expected lines type 1 is a start, 2 an end, 3 text and 4 an instruction. The section is
// the path of open elements, which leaves out the element itself at its start but includes it at
// its end: a inside r gives 1|r|a, then 2|r/a|a. An empty element yields both lines.
TEST(XMLParser, Grammar) {
    struct Case {
        const char* name;
        // A std::string and not a char pointer, because the UTF-16 cases contain zero bytes and
        // need their length of 10 given.
        std::string content;
        Lines expected;
    } cases[] = {
        {"bom and inner FEFF", "\xEF\xBB\xBF<a>x\xEF\xBB\xBFy</a>", {"1||a", "3|a|xy", "2|a|a"}},
        {"utf16le", std::string("\xFF\xFE<\0b\0/\0>\0", 10), {"1||b", "2|b|b"}},
        {"utf16be", std::string("\xFE\xFF\0<\0b\0/\0>", 10), {"1||b", "2|b|b"}},
        {"single quotes keep", "<a y='2'/>", {"1||a|y='2'|y='2'", "2|a|a"}},
        {"slash in quoted value", "<a href=\"x/\">", {"1||a|href=x|href=x", "2|a|a"}},
        {"empty forms",
         "<r><a/><a /><a b=\"1\"/></r>",
         {"1||r", "1|r|a", "2|r/a|a", "1|r|a", "2|r/a|a", "1|r|a|b=1|b=1", "2|r/a|a", "2|r|r"}},
        {"comment dropped", "<!-- note --><a/>", {"1||a", "2|a|a"}},
        {"comment without blank", "<!--note-->", {"1||!--note--"}},
        {"instruction", "<?xml version=\"1.0\"?>", {"4||xml|{ version=\"1.0\"}"}},
        {"text blanks", "<t>  a   b  </t>", {"1||t", "3|t|a b", "2|t|t"}},
        {"quoted text", "<t>\"  a < b \"</t>", {"1||t", "3|t|\"  a < b \"", "2|t|t"}},
        {"duplicate attribute", "<a k=\"1\" k=\"2\">", {"1||a|k=2|k=2"}},
        {"entities", "<a n=\"&lt;&amp;\">&quot;x&gt;</a>", {"1||a|n=<&", "3|a|\"x>", "2|a|a"}},
        {"spaced attributes", "<a b = \"1\" c d=\"\">", {"1||a|b=1|c=|d="}},
        {"trailing blanks", "<a></a>  \n ", {"1||a", "2|a|a"}},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        KResource::setUserFolder(dir.path().c_str()); // temporary files lie outside the data folder
        Pine::XMLParser parser;
        EXPECT_EQ(readAll(c.content, parser, dir), c.expected) << c.name;
        // Some cases leave their element open at the end of the file, which must not count as a
        // failure.
        EXPECT_FALSE(parser.HasFailed()) << c.name << ": " << NarrowString(parser.GetErrorText());
    }
}

TEST(XMLParser, ErrorsWithLines) {
    struct Case {
        std::string content;
        const char* error;
        // The line on which the parser stops, counted from 1: in the third case two line breaks
        // come before the stray sign, hence 3.
        int line;
    } cases[] = {
        {"<a></a>\ntext", "Unexpected End of File", 2},
        {"<a\n<b>", "Unexpected '<'", 2},
        {"<a>\n\nx>", "Unexpected '>'", 3},
        {"<a>\x01</a>", "Illegal Character", 1},
        {"</a>", "Unexpected End", 1},
        {"<a>\n</b>", "End 'b' Doesn't Match Start 'a'", 2},
        {"<a", "Unexpected End of File", 1},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        KResource::setUserFolder(dir.path().c_str()); // temporary files lie outside the data folder
        Pine::XMLParser parser;
        // The elements read before the error are of no interest here, so the result is dropped.
        readAll(c.content, parser, dir);
        EXPECT_TRUE(parser.HasFailed()) << c.content;
        // The text names neither line nor file; they are fetched separately. The properties
        // parser's messages show the same wording with both added.
        EXPECT_EQ(NarrowString(parser.GetErrorText()), c.error) << c.content;
        EXPECT_EQ(parser.GetCurrentLineNum(), c.line) << c.content;
        EXPECT_EQ(parser.GetFileName(), dir.file("doc.xml"));
    }
}

TEST(XMLParser, MissingOrEmptyFile) {
    testsupport::TempDir dir;
    KResource::setUserFolder(dir.path().c_str()); // temporary files lie outside the data folder
    Pine::XMLParser parser;
    EXPECT_FALSE(parser.OpenFile(WidenString(dir.file("none.xml"))));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(NarrowString(parser.GetErrorText()), "Unable to open file " + dir.file("none.xml"));
    // Zero means that no line was ever read.
    EXPECT_EQ(parser.GetCurrentLineNum(), 0);
    testsupport::writeFile(dir.file("empty.xml"), "");
    // A new parser, so that the failure of the first one cannot make this check pass. An empty
    // file already fails on opening.
    Pine::XMLParser second;
    EXPECT_FALSE(second.OpenFile(WidenString(dir.file("empty.xml"))));
    EXPECT_TRUE(second.HasFailed());

    XMLElement element;
    element.attributes[L"x"] = L"1";
    // The attribute was put in the map but not in attributeOrder, so the lookup must go by the
    // map. A null element counts as having no attributes.
    EXPECT_TRUE(ElementHasAttribute(&element, L"x"));
    EXPECT_FALSE(ElementHasAttribute(&element, L"y"));
    EXPECT_FALSE(ElementHasAttribute(nullptr, L"x"));
}

} // namespace
