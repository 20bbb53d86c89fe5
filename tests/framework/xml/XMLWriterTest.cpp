/*
 * Drives the XML writer through its calls and compares the file it leaves with the exact text
 * expected. Elements nest by StartElement and StopElement, and attributes can only be added while
 * the start tag of the innermost element is still open. The misuse cases check that the first
 * error sticks, blocks further elements and still lets the earlier output reach the file.
 */
#include "framework/xml/XMLWriter.h"

#include "framework/util/Utils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const std::string kWriterBom = "\xEF\xBB\xBF";

TEST(XMLWriter, GoldenOutput) {
    testsupport::TempDir dir;
    std::string path = dir.file("out.xml");
    {
        Pine::XMLWriter writer;
        ASSERT_TRUE(writer.Open(WidenString(path)));
        writer.StartElement(L"Properties");
        writer.StartElement(L"Integer");
        writer.WriteAttribute(L"id", L"a");
        // WriteText also ends its element, so Integer needs no StopElement and the next
        // StartElement opens a sibling.
        writer.WriteText(L"5");
        writer.StartElement(L"Empty");
        writer.StopElement();
        writer.StartElement(L"Quoted");
        writer.WriteAttribute(L"v", L"\"<&\u00e9");
        // Text goes out unescaped, unlike the attribute above, so callers must escape it
        // themselves.
        writer.WriteText(L"<raw>");
        writer.StartElement(L"Names");
        // Names the writer rejects are written all the same; a warning comment for each follows
        // the element, the last one added coming first.
        writer.WriteAttribute(L"bad-one", L"1");
        writer.WriteAttribute(L"bad two", L"2");
        writer.StopElement();
        writer.StartElement(L"Outer");
        writer.StartElement(L"Child");
        writer.StopElement();
        // Outer and Properties are still open here, and Close writes their end tags. Closing again
        // does nothing and still succeeds.
        EXPECT_TRUE(writer.Close());
        EXPECT_TRUE(writer.Close());
    }
    EXPECT_EQ(testsupport::readFile(path), kWriterBom + "<Properties>\n"
                                                  "\t<Integer id=\"a\">5</Integer>\n"
                                                  "\t<Empty/>\n"
                                                  "\t<Quoted v=\"&quot;&lt;&amp;\xC3\xA9\"><raw></Quoted>\n"
                                                  "\t<Names bad-one=\"1\" bad two=\"2\"/>\n"
                                                  "<!--  WARNING: bad two is an invalid Attribute Name. -->\n"
                                                  "<!--  WARNING: bad-one is an invalid Attribute Name. -->\n"
                                                  "\t<Outer>\n"
                                                  "\t\t<Child/>\n"
                                                  "\t</Outer>\n"
                                                  "</Properties>\n");
}

TEST(XMLWriter, Errors) {
    testsupport::TempDir dir;
    {
        Pine::XMLWriter writer;
        // Unlike a repeated Close, closing a writer that was never opened is an error.
        EXPECT_FALSE(writer.Close());
        EXPECT_EQ(NarrowString(writer.GetErrorText()), "File not Open");
    }
    struct Case {
        void (*misuse)(Pine::XMLWriter&);
        const char* error;
    } cases[] = {
        {[](Pine::XMLWriter& w) { w.StopElement(); }, "Stop Element Calls do not match StartElement Calls."},
        {[](Pine::XMLWriter& w) { w.WriteAttribute(L"x", L"1"); },
         "No Element Nodes Open for Writing Attributes."},
        {[](Pine::XMLWriter& w) {
             // WriteText ends b, so the attribute would go to a, whose start tag was closed when b
             // began. The error therefore names a.
             w.StartElement(L"a");
             w.StartElement(L"b");
             w.WriteText(L"t");
             w.WriteAttribute(L"x", L"1");
         },
         "Attributes Section already closed for a"},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string path = dir.file("e" + std::to_string(index++) + ".xml");
        Pine::XMLWriter writer;
        writer.Open(WidenString(path));
        // A complete element first, so that each misuse starts with nothing open and there is
        // earlier output to look for.
        writer.StartElement(L"root");
        writer.StopElement();
        c.misuse(writer);
        EXPECT_TRUE(writer.HasFailed());
        EXPECT_EQ(NarrowString(writer.GetErrorText()), c.error);
        // The error is final: later calls are refused, and Close returns false although it still
        // writes the file.
        EXPECT_FALSE(writer.StartElement(L"later"));
        EXPECT_FALSE(writer.Close());
        // What came before the error is still written.
        EXPECT_EQ(testsupport::readFile(path).substr(0, kWriterBom.size() + 8), kWriterBom + "<root/>\n");
    }
    {
        // Using a writer without Open, and then destroying it, must neither crash nor create a
        // file.
        Pine::XMLWriter unopened;
        unopened.StartElement(L"x");
    }
    EXPECT_NE(access(dir.file("x").c_str(), F_OK), 0);
}

} // namespace
