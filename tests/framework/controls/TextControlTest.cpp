/*
 * Checks how text controls are created from dialog descriptions, found by id, placed, laid out and
 * skipped by the mouse. Build loads an XML string through the fixture, fetches one dialog's data
 * and makes a BuiltDialog from it, whose constructor creates the controls. The layout test does
 * without a description: it sets up NText objects by hand and draws them into TextRecorder, which
 * notes the rectangle, font and colour of each text call.
 */
#include "framework/app/PineAppBase.h"
#include "framework/controls/NControl.h"
#include "framework/controls/NText.h"
#include "framework/dialogs/IDialog.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/xml/PineProperties.h"
#include "tests/framework/dialogs/DialogsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using dialogstest::DialogsFileFixture;
using Pine::NControl;
using Pine::NText;

// A dialog built from a description the way the game's dialogs are.
class BuiltDialog : public Pine::IDialog, public NControl {
  public:
    // The size is set before the controls are created, because values such as center_parent and
    // the screen positions are worked out from the dialog's rectangle.
    BuiltDialog(const ptr::CountedPointer<Pine::XmlDialogData>& data, int atX, int atY, int w, int h)
        : IDialog(data->GetId(), false), NControl(data, nullptr) {
        Resize(atX, atY, w, h);
        CreateChildControls(data->GetControls(), this);
    }
    Widget* GetThis() override { return this; }
    void OnCommand(NControl*, const std::string&, const std::string&) override {}
};

// Null for a control of another type and for an empty pointer.
NText* AsText(const NControl::ControlPtr& control) {
    return dynamic_cast<NText*>(control.get());
}

class Controls : public DialogsFileFixture {
  protected:
    // The string table has to exist before a dialog is built, since a textid is looked up in it.
    Controls() { app.LoadStringTable(); }

    std::unique_ptr<BuiltDialog> Build(const std::string& file, const std::string& id) {
        Load(file);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(fatals.empty());
        auto data = manager->GetDialog(id);
        EXPECT_TRUE(data);
        return std::make_unique<BuiltDialog>(data, 100, 50, 600, 400);
    }

    Pine::PineAppBase app;
};

TEST_F(Controls, TheFactoryMakesKnownTypesOnlyAndLookupsPreferDirectChildren) {
    auto dialog = Build(R"(<root><dialogs><dialog id="D"><controls>
        <control id="idA" type="text"/>
        <control id="idHolder" type="text"/>
        <control id="idA" type="text" halign="1"/>
        <control id="idCaps" type="Text"/>
        <control id="idNone"/>
        <control id="idOther" type="gauge"/>
    </controls></dialog></dialogs></root>)",
                        "D");
    // Of the six descriptions three become controls. "Text" in the wrong case, a missing type and
    // the unknown "gauge" are passed over without an error.
    ASSERT_EQ(dialog->controls.size(), 3u);
    // Both idA controls are in the list, but the id map has one entry for them, and it keeps the
    // first.
    EXPECT_EQ(dialog->controlsById.size(), 2u);
    NText* first = AsText(dialog->controls[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->horizontalAlignment, -1);
    EXPECT_EQ(AsText(dialog->controls[2])->horizontalAlignment, 1);
    EXPECT_EQ(dialog->FindControl("idA").get(), dialog->controls[0].get());
    EXPECT_FALSE(dialog->FindControl("idCaps"));
    EXPECT_FALSE(dialog->FindControl("idNone"));
    EXPECT_FALSE(dialog->FindControl("idOther"));
    EXPECT_EQ(first->GetOwner(), dialog.get());

    // A control deeper down is found through the dialog, but a direct child of the same id wins.
    NControl::ControlPtr holder = dialog->FindControl("idHolder");
    ASSERT_TRUE(holder);
    auto deepA = NControl::ControlPtr(new NText());
    auto deep = NControl::ControlPtr(new NText());
    // The holder now has its own idA one level further down, competing with the dialog's direct
    // child of that id.
    holder->RegisterControl(deepA, "idA");
    holder->RegisterControl(deep, "idDeep");
    EXPECT_EQ(dialog->FindControl("idDeep").get(), deep.get());
    EXPECT_EQ(dialog->FindControl("idA").get(), first);
    // The search starts at the control it is called on, so the holder finds its own child.
    EXPECT_EQ(holder->FindControl("idA").get(), deepA.get());

    // A null description is an error, unlike an unknown type.
    EXPECT_THROW(NControl::CreateControl(NControl::DescriptionPtr(), dialog.get()),
                 ptr::NullPointerException);
}

TEST_F(Controls, TheTextReadsItsValuesAndSitsAtScreenPositions) {
    // The string holds a backslash followed by an n, not a line break. The control turns the pair
    // into a real break when it takes the text.
    app.GetStringTable()->SetString(L"TWO_LINES", L"first\\nsecond");
    auto dialog = Build(R"(<root><dialogs><dialog id="D"><controls>
        <control id="idText" type="text" textid="TWO_LINES" halign="0" valign="1" hor_text_shift="4" ver_text_shift="0x10">
          <font text_color="0x80FF0000" header_color="0x00FF00"/>
          <rect x="center_parent" y="parent" w="200" h="30" anchor="bottom"/>
        </control>
        <control id="idDefault" type="text" halign="" valign="">
          <font text_color="0xFF00FF"/>
        </control>
        <control id="idBlack" type="text"/>
    </controls></dialog></dialogs></root>)",
                        "D");
    NText* text = AsText(dialog->FindControl("idText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->id, "idText");
    EXPECT_EQ(text->name, "idText");
    EXPECT_EQ(text->GetText(), L"first\nsecond");
    EXPECT_EQ(text->horizontalAlignment, 0);
    EXPECT_EQ(text->verticalAlignment, 1);
    EXPECT_EQ(text->horizontalShift, 4);
    // Numbers with 0x are read as hexadecimal: 0x10 is 16.
    EXPECT_EQ(text->verticalShift, 16);
    // With eight digits the first two are the alpha, 0x80 = 128. The six-digit header colour below
    // gets the full 255.
    EXPECT_EQ(text->textColor, Pine::Color(255, 0, 0, 128));
    EXPECT_EQ(text->GetColor(0), Pine::Color(0, 255, 0, 255));
    // (600 - 200) / 2 and 400 - 30, then moved by the dialog's position.
    EXPECT_EQ(text->x, 300);
    EXPECT_EQ(text->y, 420);
    EXPECT_EQ(text->width, 200);
    EXPECT_EQ(text->height, 30);
    // Being disabled and invisible to the mouse keeps the text from taking clicks meant for what
    // lies under it.
    EXPECT_TRUE(text->disabled);
    EXPECT_FALSE(text->mouseVisible);

    NText* plain = AsText(dialog->FindControl("idDefault"));
    // An empty attribute counts like a missing one and leaves the default -1.
    EXPECT_EQ(plain->horizontalAlignment, -1);
    EXPECT_EQ(plain->verticalAlignment, -1);
    EXPECT_EQ(plain->textColor, Pine::Color(255, 0, 255, 255));
    // Without a rectangle the control sits at the dialog's own corner.
    EXPECT_EQ(plain->x, 100);
    EXPECT_EQ(plain->y, 50);
    EXPECT_EQ(AsText(dialog->FindControl("idBlack"))->textColor, Pine::Color(0, 0, 0, 255));

    text->MoveBy(-10, 5);
    EXPECT_EQ(text->x, 290);
    EXPECT_EQ(text->y, 425);
    // Only a backslash followed by n is replaced; the single one at the end stays as it is.
    text->SetText(L"a\\nb\\");
    EXPECT_EQ(text->GetText(), L"a\nb\\");
}

// Records where the text control lays its text out.
class TextRecorder : public Pine::Graphics {
  public:
    // There is no target image, so nothing can really be drawn.
    TextRecorder() : Pine::Graphics(nullptr) {}
    int DrawStringWordWrapped(const Pine::Rect& rect, const std::wstring& text, int lineSpacing,
                              int justification, bool) override {
        // The colour, font and alpha are read from the context at the time of the call, which
        // shows what the control had set before drawing.
        calls.push_back({rect, justification, GetColor(), GetFont(), GetAlpha()});
        // The height still comes from the base class, but the last argument is always passed on as
        // false, as in the measuring call in the test below.
        return Graphics::DrawStringWordWrapped(rect, text, lineSpacing, justification, false);
    }
    struct Call {
        Pine::Rect rect;
        int justification;
        Pine::Color color;
        Pine::PineFont* font;
        int alpha;
    };
    std::vector<Call> calls;
};

TEST_F(Controls, TextOffsetsFollowTheAlignment) {
    Pine::PineFont font(L"res/fonts/DejaVuSans.ttf");
    font.SetSize(14);
    Pine::Graphics measure(nullptr);
    measure.SetFont(&font);
    // Measured with the same font, text and width as the controls use, so the expected rows do not
    // depend on the font's exact metrics.
    const int textHeight =
        measure.DrawStringWordWrapped(Pine::Rect(0, 0, 200, 100), L"Two\nlines", -1, -1, false);
    // With a height of 0 the expected rows would say nothing about the text's own height.
    ASSERT_GT(textHeight, 0);

    // Shift 3 moves the left edge. Right-aligned text also loses it from the width, 200 - 3 = 197,
    // so the right edge stays at 200. Shift 7 is added to the top, centred or bottom row alike.
    // Alignments outside -1 to 1 draw nothing.
    struct Case {
        int halign, valign;
        int rectX, rectY, rectWidth, justification;
        bool draws;
    } cases[] = {
        {-1, -1, 3, 7, 200, -1, true},
        {0, -1, 3, 7, 200, 0, true},
        {1, -1, 3, 7, 197, 1, true},
        {-1, 0, 3, 7 + (100 - textHeight) / 2, 200, -1, true},
        {-1, 1, 3, 7 + 100 - textHeight, 200, -1, true},
        {1, 1, 3, 7 + 100 - textHeight, 197, 1, true},
        {2, -1, 0, 0, 0, 0, false},
        {-2, 5, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        NText text;
        text.SetFont(&font);
        text.SetText(L"Two\\nlines");
        text.SetTextColor(Pine::Color(10, 20, 30, 40));
        text.horizontalAlignment = c.halign;
        text.verticalAlignment = c.valign;
        text.horizontalShift = 3;
        text.verticalShift = 7;
        text.Resize(0, 0, 200, 100);
        TextRecorder g;
        Pine::PineFont* before = nullptr;
        // Font and colour get known values that differ from the control's own, so the checks at
        // the end show whether they were put back.
        g.SetFont(before);
        g.SetColor(Pine::Color(1, 2, 3, 99));
        text.Draw(&g);
        // The call count must be right before the first entry is read, or the index below would go
        // out of range.
        ASSERT_EQ(g.calls.size(), c.draws ? 1u : 0u) << c.halign << " " << c.valign;
        if (c.draws) {
            const TextRecorder::Call& call = g.calls[0];
            EXPECT_EQ(call.rect.x, c.rectX);
            EXPECT_EQ(call.rect.y, c.rectY) << c.halign << " " << c.valign;
            EXPECT_EQ(call.rect.width, c.rectWidth);
            EXPECT_EQ(call.justification, c.justification);
            EXPECT_EQ(call.font, &font);
            // The colour was set with alpha 40, but the context's colour has 255 while the text is
            // drawn.
            EXPECT_EQ(call.color, Pine::Color(10, 20, 30, 255));
        }
        // The context is left as it was found.
        EXPECT_EQ(g.GetFont(), before);
        EXPECT_EQ(g.GetColor(), Pine::Color(1, 2, 3, 99));
    }
}

TEST_F(Controls, ClicksPassThroughTheTextToTheWidgetBelow) {
    auto dialog = Build(R"(<root><dialogs><dialog id="D"><controls>
        <control id="idText" type="text"><rect x="0" y="0" w="100" h="40"/></control>
    </controls></dialog></dialogs></root>)",
                        "D");
    Pine::WidgetManager widgets(&app);
    widgets.Resize(Pine::Rect(0, 0, 1024, 768), Pine::Rect(0, 0, 1024, 768));
    Pine::Widget below;
    // Covers 90 to 289 and 40 to 139, so the text at 100, 50 lies wholly within it.
    below.Resize(90, 40, 200, 100);
    NText* text = AsText(dialog->FindControl("idText"));
    widgets.AddWidget(&below);
    // Added later, so the text is above the other widget. The point 120, 60 is inside both, and
    // the lower one is still the answer.
    widgets.AddWidget(text);
    Pine::Point relative;
    EXPECT_EQ(widgets.GetWidgetAt(120, 60, &relative), &below);
    widgets.RemoveWidget(text);
    // This widget is declared after the manager and is destroyed before it, so it has to be taken
    // out first.
    widgets.RemoveWidget(&below);
}

} // namespace
