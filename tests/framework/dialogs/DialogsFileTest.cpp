/*
 * Checks how the dialogs XML becomes styles, dialogs and nested controls, and how a style turns
 * into a rectangle and typed values. The first two tests load an XmlStyle straight from a pugixml
 * node. The others go through the fixture, whose Load writes the text to a new file and builds a
 * manager from it. Fatal errors do not stop the process there but collect in fatals, so a test
 * must look at that list, and clear it before provoking the next error.
 */
#include "framework/widgets/Widget.h"
#include "tests/framework/dialogs/DialogsTestSupport.h"

#include <pugixml.hpp>

#include <algorithm>
#include <functional>

namespace {

using dialogstest::CelImage;
using dialogstest::DialogsFileFixture;
using Pine::XmlDialogManager;
using Pine::XmlStyle;

struct RectCase {
    const char* rect; // attributes of the "rect" element
    bool withParent;  // a parent 600 x 400
    int imageCel;     // the sizing image's cel width and height; 0 for none
    // The expected result of CalcRect.
    int x, y, w, h;
};

TEST(Placement, RectangleCases) {
    // The screen is 1024 x 768. Positions are found first, then the anchor shifts them by the
    // size: x="parent" gives 600, less 40 for top_right, so 560. Centring halves the free space
    // and drops the fraction: (1024 - 101) / 2 is 461. A size one larger than the parent centres
    // at 0, not -1. Numbers follow C prefixes, so 0x10 is 16 and 010 is 8, and bottom gives 16 - 7
    // = 9. Parent and image words yield 0 when there is no parent or image.
    const RectCase cases[] = {
        {R"(x="parent" w="40" anchor="top_right")", true, 0, 560, 0, 40, 0},
        {R"(y="center_screen" h="image")", false, 100, 0, 334, 0, 100},
        {R"(y="screen" h="50" anchor="bottom")", false, 0, 0, 718, 0, 50},
        {R"(w="image")", false, 0, 0, 0, 0, 0},
        {R"(w="image" h="image")", false, 30, 0, 0, 30, 30},
        {R"(x="center_parent" w="100")", false, 0, 0, 0, 100, 0},
        {R"(x="center_parent" w="100")", true, 0, 250, 0, 100, 0},
        {R"(x="center_parent" w="601" y="center_parent" h="401")", true, 0, 0, 0, 601, 401},
        {R"(x="center_screen" w="101")", false, 0, 461, 0, 101, 0},
        {R"(w="screen" h="parent")", true, 0, 0, 0, 1024, 400},
        {R"(w="parent" h="parent")", false, 0, 0, 0, 0, 0},
        {R"(x="screen" y="parent")", true, 0, 1024, 400, 0, 0},
        {R"(x="12" y="0x10" w="010" h="7" anchor="bottom")", false, 0, 12, 9, 8, 7},
        {R"(x="100" w="30" anchor="top_left")", false, 0, 100, 0, 30, 0},
        {R"(x="100" y="50" w="30" h="20" anchor="top_right")", false, 0, 70, 50, 30, 20},
    };
    Pine::Widget parent;
    // The parent's own position must not enter the results: x="parent" gives 600 and not 637.
    parent.Resize(37, 21, 600, 400);
    for (const RectCase& c : cases) {
        pugi::xml_document document;
        const std::string text = std::string("<style name=\"s\"><rect ") + c.rect + "/></style>";
        ASSERT_TRUE(document.load_string(text.c_str()));
        // A fresh style for each case, so that no key is left over from the one before.
        XmlStyle style;
        ASSERT_TRUE(style.Load(document.first_child()));
        CelImage image(c.imageCel, c.imageCel);
        // Starting from -1 shows that CalcRect writes all four values, including those expected to
        // be 0.
        int x = -1, y = -1, w = -1, h = -1;
        // A cel size of 0 stands for no image, so null is passed instead of an empty image.
        style.CalcRect(c.withParent ? &parent : nullptr, c.imageCel ? &image : nullptr, x, y, w, h);
        EXPECT_EQ(x, c.x) << c.rect;
        EXPECT_EQ(y, c.y) << c.rect;
        EXPECT_EQ(w, c.w) << c.rect;
        EXPECT_EQ(h, c.h) << c.rect;
    }
}

TEST(TypedReads, IntUnsignedAndBoolReadings) {
    pugi::xml_document document;
    ASSERT_TRUE(
        document.load_string(R"(<style name="s" a="010" b="0x20" c="" d="abc" e="-5" f="12px" g="0xFF00FF00"
        t1="yes" t2="true" t3="1" t4="Y" t5="Tx" f1="on" f2="0" f3="" f4="no" f5=" yes"/>)"));
    XmlStyle style;
    ASSERT_TRUE(style.Load(document.first_child()));
    // The prefix picks the base, so "010" is octal 8 and "0x20" is 32. Reading stops at the first
    // character that does not fit, which makes "12px" 12, and text without digits gives 0.
    const std::pair<const char*, int> ints[] = {{"a", 8}, {"b", 32}, {"c", 0},
                                                {"d", 0}, {"e", -5}, {"f", 12}};
    for (const auto& [key, value] : ints)
        EXPECT_EQ(style.GetAttributeInt(key), value) << key;
    // This value is too large for a signed 32-bit int, hence the unsigned reading.
    EXPECT_EQ(style.GetAttribute("g")->AsUInt(), 0xFF00FF00u);
    // The first character decides: "Tx" is true although it is no word, while " yes" further down
    // is false because it begins with a space.
    for (const char* key : {"t1", "t2", "t3", "t4", "t5"})
        EXPECT_TRUE(style.GetAttributeBool(key)) << key;
    for (const char* key : {"f1", "f2", "f3", "f4", "f5"})
        EXPECT_FALSE(style.GetAttributeBool(key)) << key;

    // Missing keys read neutral and are not added.
    const size_t count = style.GetAttributes().size();
    EXPECT_FALSE(style.HasAttribute("missing"));
    EXPECT_FALSE(style.GetAttribute("missing"));
    EXPECT_EQ(style.GetAttributeString("missing"), "");
    EXPECT_EQ(style.GetAttributeInt("missing"), 0);
    EXPECT_FALSE(style.GetAttributeBool("missing"));
    EXPECT_EQ(style.GetImageName("missing"), "");
    EXPECT_EQ(style.GetFontString("missing"), "");
    EXPECT_EQ(style.GetRectString("missing"), "");
    // A lookup that inserted its key, as operator[] of a map does, would make this count grow.
    EXPECT_EQ(style.GetAttributes().size(), count);
    // The name is kept apart and read with GetName, so it does not show up among the general
    // attributes.
    EXPECT_FALSE(style.HasAttribute("name"));
}

// The style and its users deliberately clash on some keys and differ on others, in the attributes,
// images, font and rectangle. The three controls cover a style with own values, own values alone,
// and a style alone.
const char* const kMergeFile = R"(<root>
  <styles>
    <style name="base" halign="1" shared="style">
      <images bg="IMG_STYLE" over="IMG_OVER"/>
      <font name="FONT_STYLE"/>
      <rect x="10" w="200"/>
    </style>
  </styles>
  <dialogs>
    <dialog id="Merged" style="base" modal="1" halign="0">
      <images bg="IMG_OWN"/>
      <rect x="99" y="5"/>
      <controls>
        <control id="idStyled" type="text" style="base" halign="-1" valign="1">
          <font name="FONT_OWN" text_color="0xFF00FF00"/>
          <rect x="1" y="2" h="30"/>
        </control>
        <control id="idPlain" type="text" halign="-1">
          <rect x="3"/>
        </control>
        <control id="idOnlyStyle" type="text" style="base"/>
      </controls>
    </dialog>
  </dialogs>
</root>)";

TEST_F(DialogsFileFixture, TheStyleWinsAndOwnValuesOnlyAddMissingKeys) {
    XmlDialogManager& dialogs = Load(kMergeFile);
    ASSERT_TRUE(fatals.empty());
    auto dialog = dialogs.GetDialog("Merged");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetType(), "dialog");
    const XmlStyle& dialogStyle = *dialog->GetStyle();
    EXPECT_EQ(dialogStyle.GetName(), "base");
    EXPECT_EQ(dialogStyle.GetImageName("bg"), "IMG_STYLE");
    // Both give x, and the style's 10 beats the dialog's 99. The y of 5 is in the dialog alone, so
    // it is added.
    EXPECT_EQ(dialogStyle.GetRectString("x"), "10");
    EXPECT_EQ(dialogStyle.GetRectString("y"), "5");
    EXPECT_EQ(dialogStyle.GetAttributeInt("halign"), 1);
    EXPECT_TRUE(dialogStyle.GetAttributeBool("modal"));
    // The dialog's own id and style are general attributes too.
    EXPECT_EQ(dialogStyle.GetAttributeString("id"), "Merged");
    EXPECT_EQ(dialogStyle.GetAttributeString("style"), "base");

    const auto& controls = dialog->GetControls();
    ASSERT_EQ(controls.size(), 3u);
    // The same rule for a control: x and w come from the style, y and h from the control, since
    // the style lacks them.
    const XmlStyle& styled = *controls[0]->GetStyle();
    EXPECT_EQ(controls[0]->GetId(), "idStyled");
    EXPECT_EQ(controls[0]->GetType(), "text");
    EXPECT_EQ(styled.GetRectString("x"), "10");
    EXPECT_EQ(styled.GetRectString("y"), "2");
    EXPECT_EQ(styled.GetRectString("w"), "200");
    EXPECT_EQ(styled.GetRectString("h"), "30");
    EXPECT_EQ(styled.GetFontString("name"), "FONT_STYLE");
    EXPECT_EQ(styled.GetFontString("text_color"), "0xFF00FF00");
    EXPECT_EQ(styled.GetAttributeInt("halign"), 1);
    EXPECT_EQ(styled.GetAttributeInt("valign"), 1);
    EXPECT_EQ(styled.GetAttributeString("shared"), "style");
    EXPECT_EQ(styled.GetImageName("over"), "IMG_OVER");

    // A control without a style attribute does not inherit the style of its dialog, so the shared
    // key is missing and its own halign of -1 holds.
    const XmlStyle& plain = *controls[1]->GetStyle();
    EXPECT_EQ(plain.GetName(), "");
    EXPECT_EQ(plain.GetRectString("x"), "3");
    EXPECT_EQ(plain.GetAttributeInt("halign"), -1);
    EXPECT_FALSE(plain.HasAttribute("shared"));

    // Without own values the merged result equals the style itself.
    const XmlStyle& onlyStyle = *controls[2]->GetStyle();
    const XmlStyle& base = *dialogs.GetStyle("base");
    EXPECT_EQ(onlyStyle.GetImages(), base.GetImages());
    EXPECT_EQ(onlyStyle.GetRectString("x"), "10");
    EXPECT_EQ(onlyStyle.GetFontString("name"), "FONT_STYLE");
    EXPECT_EQ(onlyStyle.GetAttributeInt("halign"), 1);
}

TEST_F(DialogsFileFixture, ElementsWithoutTheirKeyOrOfTheWrongKindAreSkipped) {
    XmlDialogManager& dialogs = Load(R"(<root>
  <styles>
    <style halign="1"/>
    <look name="wrong"/>
    <style name="first" tag="1"/>
    <style name="first" tag="2"/>
    <!-- a comment between styles -->
    <style name="second"/>
  </styles>
  <dialogs>
    <dialog style="first"/>
    <dialog id="D" type="button" tag="1">
      <controls>
        <control type="text"/>
        <control id="a" type="text"/>
        <button id="b" type="button"/>
        <dialog id="c"/>
        <control id="d">
          <controls><control id="e" type="text"/><control type="text"/></controls>
        </control>
      </controls>
    </dialog>
    <dialog id="D" tag="2"/>
    <panel id="P"/>
  </dialogs>
</root>)");
    // Skipping an element is silent and does not count as a fatal error.
    EXPECT_TRUE(fatals.empty());
    // Five elements leave two styles: the one without a name and the wrong element are dropped,
    // and the second "first" does not replace the earlier one.
    ASSERT_EQ(dialogs.GetStyles().size(), 2u);
    EXPECT_EQ(dialogs.GetStyle("first")->GetAttributeString("tag"), "1");
    EXPECT_TRUE(dialogs.HasStyle("second"));
    ASSERT_EQ(dialogs.GetDialogs().size(), 1u);
    auto dialog = dialogs.GetDialog("D");
    ASSERT_TRUE(dialog);
    // For a repeated dialog id the earlier element is kept too.
    EXPECT_EQ(dialog->GetStyle()->GetAttributeString("tag"), "1");
    // The type attribute in the file says "button", but a dialog's type is fixed.
    EXPECT_EQ(dialog->GetType(), "dialog");
    const auto& controls = dialog->GetControls();
    // An id and the element name "control" are required. A type is not, so "d" stays with an empty
    // one.
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0]->GetId(), "a");
    EXPECT_EQ(controls[1]->GetId(), "d");
    EXPECT_EQ(controls[1]->GetType(), "");
    // Nested controls are held to the same rule, so the inner one without an id is gone.
    ASSERT_EQ(controls[1]->GetControls().size(), 1u);
    EXPECT_EQ(controls[1]->GetControls()[0]->GetId(), "e");

    // Unknown keys give nothing and leave the tables as they are.
    EXPECT_FALSE(dialogs.GetDialog("nope"));
    EXPECT_FALSE(dialogs.GetStyle("nope"));
    EXPECT_FALSE(dialogs.HasStyle("nope"));
    EXPECT_EQ(dialogs.GetDialogs().size(), 1u);
    EXPECT_EQ(dialogs.GetStyles().size(), 2u);
}

TEST_F(DialogsFileFixture, MissingSectionsGiveEmptyTables) {
    XmlDialogManager& dialogs = Load("<root><other/></root>");
    EXPECT_TRUE(fatals.empty());
    EXPECT_TRUE(dialogs.GetStyles().empty());
    EXPECT_TRUE(dialogs.GetDialogs().empty());
    // Constructing a manager also makes it the one GetInstance returns.
    EXPECT_EQ(XmlDialogManager::GetInstance(), &dialogs);
}

TEST_F(DialogsFileFixture, BrokenFilesAndUnknownStylesAreFatal) {
    Load("<root><styles></root>");
    // The reason in quotes is pugixml's own description of the parse result. The file name is
    // fixed text, as Load wrote to a numbered file.
    EXPECT_EQ(fatals, std::vector<std::string>{"dialogs.xml parse error: 'Start-end tags mismatch'"});
    EXPECT_TRUE(manager->GetDialogs().empty());

    // The messages add up over loads, and the comparison below is with the whole list.
    fatals.clear();
    // Built directly, because Load would create the file that has to be absent here.
    manager = std::make_unique<XmlDialogManager>(nullptr, folder.file("absent.xml"));
    EXPECT_EQ(fatals, std::vector<std::string>{"dialogs.xml parse error: 'File was not found'"});

    fatals.clear();
    XmlDialogManager& dialogs = Load(R"(<root><styles><style name="known"/></styles><dialogs>
        <dialog id="A" style="nope"/>
        <dialog id="B"><controls>
          <control id="x" type="text" style="missing"/>
          <control id="y" type="text" style="known"/>
        </controls></dialog>
    </dialogs></root>)");
    // The messages come in file order, and loading goes on after the first one.
    EXPECT_EQ(fatals, (std::vector<std::string>{"Control style 'nope' was not found",
                                                "Control style 'missing' was not found"}));
    // Where the fatal handler lets the program go on, what named the missing style is left out.
    EXPECT_FALSE(dialogs.GetDialog("A"));
    // A missing style costs dialog B just the control that named it, whereas dialog A named one
    // itself and is gone.
    ASSERT_TRUE(dialogs.GetDialog("B"));
    ASSERT_EQ(dialogs.GetDialog("B")->GetControls().size(), 1u);
    EXPECT_EQ(dialogs.GetDialog("B")->GetControls()[0]->GetId(), "y");
}

TEST_F(DialogsFileFixture, TheDemoDialogsFileLoadsCleanly) {
    // Reads the file shipped with the demo instead of text written by the test.
    manager = std::make_unique<XmlDialogManager>(nullptr, "res/xml/dialogs.xml");
    EXPECT_TRUE(fatals.empty());
    auto dialog = manager->GetDialog("ControlsTestMenu");
    ASSERT_TRUE(dialog);
    std::vector<std::string> types;
    // A std::function with a name is needed because the lambda calls itself for nested controls.
    // It captures by reference, so it sees the finished function object.
    std::function<void(const Pine::XmlControl::ControlList&)> collect = [&](const auto& controls) {
        for (const auto& control : controls) {
            types.push_back(control->GetType());
            collect(control->GetControls());
        }
    };
    collect(dialog->GetControls());
    // The order and depth do not matter; a type has to occur somewhere in the tree.
    for (const char* type :
         {"button", "checkbox", "slider", "text", "image", "vpanel", "edit", "list", "progressbar"})
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
}

} // namespace
