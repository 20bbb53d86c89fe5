/*
 * Creates controls from an XML dialog description and checks the images, colours, sizes and
 * positions they end up with, then draws and clicks several of them. The fixture writes the
 * description to a file, lets XmlDialogManager read it, and Build passes one dialog's controls to
 * a container with TestDialog as the owner. Find fetches a control back by id and type. Images and
 * the font come from an in-memory resource manager, and TestDialog logs the callbacks it receives.
 */
#include "framework/controls/NButton.h"
#include "framework/controls/NCheckbox.h"
#include "framework/controls/NColumnPanel.h"
#include "framework/controls/NControl.h"
#include "framework/controls/NEdit.h"
#include "framework/controls/NImage.h"
#include "framework/controls/NList.h"
#include "framework/controls/NProgressBar.h"
#include "framework/controls/NSlider.h"
#include "framework/dialogs/IDialog.h"
#include "framework/dialogs/XmlDialogManager.h"
#include "framework/resources/ResourceManager.h"
#include "tests/framework/controls/ControlProbes.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <map>

#include <unistd.h>

using namespace controltest;
using namespace Pine;

namespace {

// Images and fonts by id without files: the images have a size and rows only.
class FakeResources : public ResourceManager {
  public:
    // An unknown id throws instead of giving null. The map keeps ownership through its unique_ptr,
    // and the reference is given just the raw pointer.
    SharedItemRef<PineImage> GetImageThrow(const std::wstring& id) override {
        auto found = images.find(id);
        if (found == images.end())
            throw ResourceManagerException(L"unknown image");
        return SharedItemRef<PineImage>(found->second.get(), false);
    }
    SharedItemRef<PineFont> GetFontThrow(const std::wstring& id) override {
        if (id != L"FONT_TEST")
            throw ResourceManagerException(L"unknown font");
        return SharedItemRef<PineFont>(&font, false);
    }

    std::map<std::wstring, std::unique_ptr<PineImage>> images;
    FixedFont font;
};

class ResourceApp : public PineAppBase {
  public:
    // The base class holds a pointer to the resources member. The destructor clears it first,
    // because members are destroyed before the base destructor runs and the pointer would then
    // dangle.
    ResourceApp() { resourceManager = &resources; }
    ~ResourceApp() override { resourceManager = nullptr; }
    FakeResources resources;
};

// Owner of the created controls. It logs button and checkbox callbacks in the order they arrive,
// so a test can compare the whole sequence.
class TestDialog : public IDialog {
  public:
    TestDialog() : IDialog("TestDlg", false) {}
    Widget* GetThis() override { return this; }
    void OnCommand(NControl*, const std::string&, const std::string&) override {}
    using Dialog::ButtonPress;
    // This override would hide the base class's other ButtonPress overloads; the using declaration
    // keeps them visible. The entry has no button name, unlike the one for the release.
    void ButtonPress(ButtonWidget*) override { log.push_back("press"); }
    void ButtonDepress(ButtonWidget* button) override { log.push_back("depress " + button->name); }
    void CheckboxChecked(Checkbox* box, bool checked) override {
        log.push_back(box->name + (checked ? " checked" : " unchecked"));
    }
    Strings log;
};

// Sizes given as "image" are taken from the images the fixture registers. "idMissing" has its type
// in a different case from the others on purpose of the lookup test, and "BadDlg" is kept apart so
// that its unknown image cannot stop the other controls from being created.
const char* const kDialogs = R"(<root>
<styles>
  <style name="redButton" label_justify="1"><font name="FONT_TEST" text_color="0xFF0000"/></style>
</styles>
<dialogs>
<dialog id="TestDlg"><controls>
  <control id="idOk" type="button" style="redButton" label_justify="2" hor_text_shift="3" snd_click="SND_NONE">
    <images multi_image="IMG_BUTTON2"/><rect x="10" y="20" w="image" h="image"/></control>
  <control id="idSeparate" type="button" nocrop_image="1"><images normal="IMG_BUTTON2" pressed="IMG_PLAIN"/></control>
  <control id="idBox" type="checkbox"><images multi_image="IMG_BOX4"/><rect x="5" y="6" w="image" h="image"/></control>
  <control id="idSlider" type="slider"><images track="IMG_TRACK" thumb="IMG_THUMB"/>
    <rect x="0" y="0" w="200" h="image"/></control>
  <control id="idPicture" type="image"><images image="IMG_PLAIN"/><rect x="0" y="0" w="100" h="100"/></control>
  <control id="idPanel" type="vpanel" gap="10" valign="0" halign="0"><rect x="300" y="100" w="100" h="200"/>
    <controls>
      <control id="idFirst" type="text"><rect w="40" h="30"/></control>
      <control id="idSecond" type="button"><rect w="60" h="50"/></control>
    </controls></control>
  <control id="idEdit" type="edit"><images image="IMG_PLAIN"/><font name="FONT_TEST" text_color="0xFF102030"/>
    <rect x="0" y="0" w="image" h="30"/></control>
  <control id="idList" type="list" margin_x="2"><images image="IMG_PLAIN"/><font name="FONT_TEST" bg_color="0x80FFFFFF"/>
    <rect x="0" y="0" w="image" h="image"/></control>
  <control id="idPlainList" type="list"><font name="FONT_TEST"/><rect w="50" h="50"/></control>
  <control id="idBar" type="pbar" textid="NO_SUCH_TEXT" hor_text_shift="4"><images multi_image="IMG_BAR"/>
    <rect x="20" y="30" w="image" h="image"/></control>
  <control id="idMissing" type="Button"/>
</controls></dialog>
<dialog id="BadDlg"><controls>
  <control id="idBad" type="button"><images normal="IMG_UNKNOWN"/></control>
</controls></dialog>
</dialogs>
</root>)";

class NControlsTest : public ::testing::Test {
  protected:
    // The last argument is the number of rows, and a cel is one row high: IMG_BUTTON2 is 60 high
    // with 2 rows, so its cels are 80 by 30.
    NControlsTest() {
        AddImage(L"IMG_BUTTON2", 80, 60, 2);
        AddImage(L"IMG_PLAIN", 120, 40, 1);
        AddImage(L"IMG_BOX4", 20, 80, 4);
        AddImage(L"IMG_TRACK", 30, 10, 1);
        AddImage(L"IMG_THUMB", 20, 24, 1);
        AddImage(L"IMG_BAR", 200, 40, 2);
        // Data files are read relative to the working folder only, and cases run side by side
        // there: one file per process.
        const std::string file = "test_framework_controls_dialogs_" + std::to_string(getpid()) + ".xml";
        testsupport::writeFile(file, kDialogs);
        dialogs = std::make_unique<XmlDialogManager>(&app, file);
        // The file is gone once the manager is constructed, so later GetDialog calls cannot open
        // it again by name.
        std::remove(file.c_str());
        // The position is deliberately not zero: a control at x 10 must show up at 110 on screen,
        // so a missed offset is noticed.
        dialog.Resize(100, 50, 600, 400);
    }

    void AddImage(const std::wstring& id, int width, int height, int rows) {
        app.resources.images[id] = MakeImage(width, height, rows);
    }
    // For ids registered by AddImage. The map's operator[] adds an empty entry for any other id
    // and gives null.
    PineImage* Image(const std::wstring& id) { return app.resources.images[id].get(); }

    // Creates the dialog's controls the way a dialog does.
    void Build(const std::string& dialogId) {
        // A failed ASSERT leaves only this helper. The calling test goes on, with no controls in
        // the container.
        ptr::CountedPointer<XmlDialogData> data = dialogs->GetDialog(dialogId);
        ASSERT_TRUE(data);
        // The container holds the controls, while the dialog is the one they report to and are
        // placed against.
        container.CreateChildControls(data->GetControls(), &dialog);
    }
    // Gives null both for an unknown id and for a control of another type. The caller does not own
    // the result, which stays valid while the container holds the control.
    template <typename T> T* Find(const std::string& id) {
        NControl::ControlPtr control = container.FindControl(id);
        return dynamic_cast<T*>(control.get());
    }

    // Members are destroyed in reverse order: first the container, then the dialog its controls
    // point to, and the app with the images and the font last.
    ResourceApp app;
    std::unique_ptr<XmlDialogManager> dialogs;
    TestDialog dialog;
    NControl container;
};

TEST_F(NControlsTest, ButtonsReadImagesCelsLabelFontAndPlacement) {
    Build("TestDlg");
    NButton* ok = Find<NButton>("idOk");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->name, "idOk");
    // Two rows: over is cel 1, pressed and disabled fall back to cel 0.
    EXPECT_EQ(ok->buttonImage, Image(L"IMG_BUTTON2"));
    EXPECT_EQ(ok->disabledImage, Image(L"IMG_BUTTON2"));
    EXPECT_EQ((std::vector<int>{ok->normalCel, ok->overCel, ok->downCel, ok->disabledCel}),
              (std::vector<int>{0, 1, 0, 0}));
    // The style wins over the element's own attribute.
    EXPECT_EQ(ok->labelJustify, 1);
    EXPECT_EQ(ok->textOffsetX, 3);
    EXPECT_EQ(ok->font, &app.resources.font);
    EXPECT_EQ(ok->GetColor(ButtonWidget::COLOR_LABEL), Color(255, 0, 0));
    // The description names SND_NONE, which leaves the button with -1 as its sound id.
    EXPECT_EQ(ok->clickSoundId, -1);
    EXPECT_TRUE(ok->clip);
    // Relative to the dialog, sized from a cel, in screen coordinates.
    EXPECT_EQ(Rect(ok->x, ok->y, ok->width, ok->height).x, 110);
    // 50 of the dialog plus 20 of the control.
    EXPECT_EQ(ok->y, 70);
    EXPECT_EQ(ok->width, 80);
    // One cel of the two-row image: 60 / 2 = 30.
    EXPECT_EQ(ok->height, 30);
    // A dialog has several listener bases, so the cast selects the one the button stores.
    EXPECT_EQ(ok->listener, static_cast<ButtonListener*>(&dialog));

    NButton* separate = Find<NButton>("idSeparate");
    ASSERT_NE(separate, nullptr);
    EXPECT_EQ(separate->buttonImage, Image(L"IMG_BUTTON2"));
    // Separate images do not stand in for each other: the description gives none for the mouse
    // being over the button, and the pointer stays null.
    EXPECT_EQ(separate->overImage, nullptr);
    EXPECT_EQ(separate->downImage, Image(L"IMG_PLAIN"));
    // Switched off by nocrop_image="1"; the first button, without that attribute, has it on.
    EXPECT_FALSE(separate->clip);

    // Type names are case sensitive, so "Button" creates no control and the id is unknown.
    EXPECT_FALSE(container.FindControl("idMissing"));
}

TEST_F(NControlsTest, AnUnknownImageRaisesTheResourceError) {
    // The exception from the resource manager passes through the creation of the controls to the
    // caller.
    EXPECT_THROW(Build("BadDlg"), ResourceManagerException);
}

TEST_F(NControlsTest, CheckboxSliderAndImage) {
    Build("TestDlg");
    NCheckbox* box = Find<NCheckbox>("idBox");
    ASSERT_NE(box, nullptr);
    // With four rows the checked state uses cel 0 and the unchecked state cel 2. Each cel is 80 /
    // 4 = 20 high.
    EXPECT_EQ(box->checkedCel, 0);
    EXPECT_EQ(box->uncheckedCel, 2);
    EXPECT_EQ(box->checkedRect.width, 20);
    EXPECT_EQ(box->checkedRect.height, 20);
    EXPECT_EQ(box->width, 20);
    RecordingGraphics g;
    g.names = {{Image(L"IMG_BOX4"), "box"}};
    box->Draw(&g);
    // The box starts unchecked, so cel 2 is drawn, stretched into its rectangle.
    EXPECT_EQ(g.Draws(), (Strings{"cel box:2 into 0,0 20x20"}));

    NSlider* slider = Find<NSlider>("idSlider");
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->horizontal);
    EXPECT_EQ(slider->height, 24); // the thumb's cel is taller than the track's
    EXPECT_EQ(slider->width, 200);

    NImage* picture = Find<NImage>("idPicture");
    ASSERT_NE(picture, nullptr);
    RecordingGraphics g2;
    g2.names = {{Image(L"IMG_PLAIN"), "plain"}};
    picture->Draw(&g2);
    // The picture is centred even where it is larger than the control: (100 - 120) / 2 = -10
    // across and (100 - 40) / 2 = 30 down.
    EXPECT_EQ(g2.Draws(), (Strings{"cel plain:0 at -10,30"}));
}

TEST_F(NControlsTest, ColumnPanelStacksItsChildrenInsideTheDialog) {
    Build("TestDlg");
    NColumnPanel* panel = Find<NColumnPanel>("idPanel");
    ASSERT_NE(panel, nullptr);
    // The panel is in screen coordinates, 100 + 300 and 50 + 100, while its children below are
    // relative to the dialog.
    EXPECT_EQ(panel->x, 400);
    EXPECT_EQ(panel->y, 150);
    Widget* first = NControl::AsWidget(container.FindControl("idFirst").get());
    Widget* second = NControl::AsWidget(container.FindControl("idSecond").get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // 200 high, 30 + 10 + 50 of children, centred: 55 and 95 below the panel's top, inside the dialog.
    EXPECT_EQ(first->y, 100 + 55);
    EXPECT_EQ(second->y, 100 + 95);
    // Each child is centred by its own width: (100 - 40) / 2 = 30 for this one and (100 - 60) / 2
    // = 20 for the next.
    EXPECT_EQ(first->x, 300 + 30);
    EXPECT_EQ(second->x, 300 + 20);

    WidgetManager manager(&app);
    manager.Resize(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
    manager.AddWidget(&dialog);
    manager.AddWidget(panel);
    // Adding the panel to the manager puts its children into the dialog, not into the manager or
    // the panel.
    EXPECT_TRUE(dialog.HasWidget(first));
    EXPECT_TRUE(dialog.HasWidget(second));
    // The panel lies over its children but a click reaches them.
    const int clickX = dialog.x + second->x + 10;
    // The children are placed relative to the dialog, so its position is added to get a screen
    // point. The result is 430, 255, which lies inside both the panel and the second child.
    const int clickY = dialog.y + second->y + 10;
    manager.MouseMove(clickX, clickY);
    manager.MouseDown(clickX, clickY, 1);
    manager.MouseUp(clickX, clickY, 1);
    EXPECT_EQ(dialog.log, (Strings{"press", "depress idSecond"}));
    // The children follow by the same distance: x 330 + 5 = 335 and y 155 - 5 = 150.
    panel->Move(panel->x + 5, panel->y - 5);
    EXPECT_EQ(first->x, 335);
    EXPECT_EQ(first->y, 150);
    // Taking the panel out also takes its children out of the dialog.
    manager.RemoveWidget(panel);
    EXPECT_FALSE(dialog.HasWidget(first));
    manager.RemoveWidget(&dialog);
}

TEST_F(NControlsTest, EditReadsFontColoursAndSizingImage) {
    Build("TestDlg");
    NEdit* edit = Find<NEdit>("idEdit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->font, &app.resources.font);
    // Eight digits are read as alpha, red, green, blue.
    EXPECT_EQ(edit->GetColor(EditWidget::COLOR_TEXT), Color(0x10, 0x20, 0x30, 255));
    // The description sets no colour for highlighted text, so this one is white.
    EXPECT_EQ(edit->GetColor(EditWidget::COLOR_HILITE_TEXT), Color(255, 255, 255));
    // The width comes from the image, 120, and the height from the number in the rectangle, not
    // from the image's 40.
    EXPECT_EQ(edit->width, 120);
    EXPECT_EQ(edit->height, 30);
    EXPECT_EQ(edit->listener, static_cast<EditListener*>(&dialog));
}

TEST_F(NControlsTest, ListsReadBackgroundColoursAndReportSelection) {
    Build("TestDlg");
    NList* list = Find<NList>("idList");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->drawBackground);
    // The leading 0x80 is the alpha, which shows up as 128 in the fill drawn below.
    EXPECT_EQ(list->GetColor(ListWidget::COLOR_BKG), Color(255, 255, 255, 0x80));
    EXPECT_EQ(list->itemHeight, 16);
    EXPECT_EQ(list->marginX, 2);
    EXPECT_EQ(list->width, 120);
    // With nothing selected the text is empty, so no index check is needed before asking.
    EXPECT_EQ(list->GetSelectedText(), L"");
    list->AddLine(L"one", false);
    list->AddLine(L"two", false);
    list->SetSelect(1);
    EXPECT_EQ(list->GetSelectedText(), L"two");
    RecordingGraphics g;
    g.names = {{Image(L"IMG_PLAIN"), "plain"}};
    list->drawOutline = false;
    list->SetSelect(-1);
    // The order counts: the image goes down first, the half-transparent fill covers it, and the
    // lines come on top.
    list->Draw(&g);
    EXPECT_EQ(g.Draws(), (Strings{"image plain at 0,0", "fill 0,0 120x40 255,255,255,128",
                                  "text 'one' at 4,4 0,0,0,255", "text 'two' at 4,20 0,0,0,255"}));

    NList* plain = Find<NList>("idPlainList");
    ASSERT_NE(plain, nullptr);
    // This list has neither an image nor a bg_color, and then no background is drawn.
    EXPECT_FALSE(plain->drawBackground);
}

TEST_F(NControlsTest, ProgressBarFillsTheLeftPartOfItsFillCel) {
    Build("TestDlg");
    NProgressBar* bar = Find<NProgressBar>("idBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->x, 120);
    EXPECT_EQ(bar->width, 200);
    // One of the two rows of the 40 high image. Row 0 is the background and row 1, starting at y
    // 20, is the fill.
    EXPECT_EQ(bar->height, 20);
    // The bar's x of 120 plus hor_text_shift 4.
    EXPECT_EQ(bar->GetLabel()->x, 124);
    EXPECT_FALSE(bar->mouseVisible);
    struct Case {
        float progress;
        Strings expected;
    };
    // The fill is cut to progress times the width: 0.5 * 200 = 100. Values above 1 draw the full
    // 200, and values of 0 or below draw no fill at all.
    const Case cases[] = {
        {0.5f, {"cel bar:0 at 0,0", "image bar at 0,0 from 0,20 100x20"}},
        {0.0f, {"cel bar:0 at 0,0"}},
        {1.5f, {"cel bar:0 at 0,0", "image bar at 0,0 from 0,20 200x20"}},
        {-1.0f, {"cel bar:0 at 0,0"}},
    };
    for (const Case& c : cases) {
        bar->SetProgress(c.progress);
        RecordingGraphics g;
        g.names = {{Image(L"IMG_BAR"), "bar"}};
        bar->Draw(&g);
        EXPECT_EQ(g.Draws(), c.expected) << c.progress;
    }
    // A background cel of -1 leaves the background out, so just the fill remains, 0.25 * 200 = 50
    // wide.
    bar->backgroundCel = -1;
    bar->SetProgress(0.25f);
    RecordingGraphics g;
    g.names = {{Image(L"IMG_BAR"), "bar"}};
    bar->Draw(&g);
    EXPECT_EQ(g.Draws(), (Strings{"image bar at 0,0 from 0,20 50x20"}));

    // The label is a widget of its own beside the bar and moves with it.
    WidgetManager manager(&app);
    manager.AddWidget(bar);
    EXPECT_TRUE(manager.HasWidget(bar->GetLabel()));
    // The bar moves from 120 to 130, so its label goes from 124 to 134.
    bar->Move(130, 40);
    EXPECT_EQ(bar->GetLabel()->x, 134);
    manager.RemoveWidget(bar);
    EXPECT_FALSE(manager.HasWidget(bar->GetLabel()));
}

TEST_F(NControlsTest, ControlsReportToTheirDialog) {
    Build("TestDlg");
    WidgetManager manager(&app);
    manager.Resize(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
    NButton* ok = Find<NButton>("idOk");
    NCheckbox* box = Find<NCheckbox>("idBox");
    manager.AddWidget(ok);
    manager.AddWidget(box);
    // 120, 80 is inside the button, which starts at 110, 70. The second point, 110, 60, is inside
    // the box, which covers 105 to 124 and 56 to 75, and is above the button.
    manager.MouseMove(120, 80);
    manager.MouseDown(120, 80, 1);
    manager.MouseUp(120, 80, 1);
    manager.MouseMove(110, 60);
    manager.MouseDown(110, 60, 1);
    manager.MouseUp(110, 60, 1);
    EXPECT_EQ(dialog.log, (Strings{"press", "depress idOk", "idBox checked"}));
    // The container still owns the controls, so they are taken out before the local manager is
    // destroyed.
    manager.RemoveAllWidgets(false, true);
}

} // namespace
