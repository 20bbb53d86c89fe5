/*
 * Exercises dialogs without a running game: construction defaults, the font fallback, dragging by
 * the frame and the built-in buttons. The first tests use small subclasses of the abstract dialog,
 * while the button tests build Pine::Dialog directly through MakeDialog. Mouse and button events
 * are delivered by calling the handlers by hand, so the order of calls in a test is the order of
 * events the dialog sees. Where a WidgetManager takes part, it holds plain pointers to dialogs
 * owned by the test, which are taken out again before they die.
 */
#include "framework/app/PineAppBase.h"
#include "framework/dialogs/DialogButton.h"
#include "framework/dialogs/DialogListener.h"
#include "framework/dialogs/IDialog.h"
#include "framework/graphics/FontManager.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Supplies the overrides needed to create a dialog and adds no behaviour, so what the tests
// observe comes from the base classes.
class PlainDialog : public Pine::IDialog {
  public:
    PlainDialog(const std::string& dialogName, bool isModal) : IDialog(dialogName, isModal) {}
    Widget* GetThis() override { return this; }
    void OnCommand(Pine::NControl*, const std::string&, const std::string&) override {}
};

TEST(FrameworkDialog, ANewDialogHasNoResultAndKeepsItsModalFlag) {
    PlainDialog modal("Prompt", true);
    PlainDialog plain("Menu", false);
    // The result is text, not a number. This value stands until a button has given an answer.
    EXPECT_EQ(modal.GetResult(), "0x7FFFFFFF");
    EXPECT_TRUE(modal.IsModal());
    EXPECT_FALSE(plain.IsModal());
    EXPECT_EQ(modal.name, "Prompt");
    // Only the content insets: no header, lines, footer or buttons.
    EXPECT_EQ(plain.GetPreferredHeight(500), 48);
    EXPECT_TRUE(plain.hasTransparencies);
    EXPECT_EQ(plain.GetColor(Pine::Dialog::COLOR_LINES), Pine::Color(255, 255, 0));
    // Without a button image the button texts are black.
    EXPECT_EQ(plain.GetColor(Pine::Dialog::COLOR_BUTTON_TEXT), Pine::Color(0, 0, 0));
    // The listener parts allow everything and react to nothing.
    EXPECT_TRUE(plain.AllowKey("id", 7));
    EXPECT_TRUE(plain.AllowChar("id", L'x'));
    EXPECT_TRUE(plain.AllowText("id", L"text"));
    // A null button is accepted and leaves the result as it was.
    plain.ButtonDepress(nullptr);
    EXPECT_EQ(plain.GetResult(), "0x7FFFFFFF");
}

// An application with a font cache, and a dialog that shows which fonts it fell back to.
class FontsApp : public Pine::PineAppBase {
  public:
    // The base class holds the font manager as a plain pointer, so this class both creates and
    // deletes it.
    FontsApp() { fontManager = new Pine::FontManager(); }
    ~FontsApp() override {
        delete fontManager;
        // The base destructor runs after this one, so the pointer is cleared to keep it from
        // seeing a deleted manager.
        fontManager = nullptr;
    }
};

// The using declarations make EnsureFonts callable from a test and take over the constructor. The
// two accessors hand out the bare font pointers, which stay owned by the dialog.
class FontsDialog : public PlainDialog {
  public:
    using Pine::Dialog::EnsureFonts;
    using PlainDialog::PlainDialog;
    Pine::PineFont* Header() { return headerFont.GetObject(); }
    Pine::PineFont* Lines() { return linesFont.GetObject(); }
};

// A system fonts folder may lack the fonts a dialog would take from it: the game's data has them.
TEST(FrameworkDialog, WithoutFontsSetTheDialogTakesTheDataFonts) {
    // Declared before the dialog so that the font manager outlives the dialog and the fonts it
    // refers to.
    FontsApp app;
    FontsDialog dialog("Fonts", false);
    dialog.EnsureFonts();
    // These two stop the test on a missing font, because the lines below dereference the pointers.
    ASSERT_TRUE(dialog.Header());
    ASSERT_TRUE(dialog.Lines());
    EXPECT_EQ(dialog.Header()->GetPath(), L"res/fonts/DejaVuSans.ttf");
    EXPECT_EQ(dialog.Lines()->GetPath(), L"res/fonts/DejaVuSans.ttf");
    EXPECT_EQ(dialog.Header()->GetSize(), 14);
    EXPECT_EQ(dialog.Lines()->GetSize(), 12);
    // Path and size alone would not prove that the file was read; a text face and a width above
    // zero do.
    EXPECT_NE(dialog.Header()->GetTextFace(), nullptr) << "the data font did not load";
    EXPECT_GT(dialog.Header()->StringWidth(L"Title"), 0);
}

// Puts a 600 x 200 dialog at 100, 100 on a 1024 x 768 screen. The members are declared in the
// order they need each other: the manager takes the app's address, and the dialog goes first when
// they are destroyed.
class Dragging : public ::testing::Test {
  protected:
    Dragging() : manager(&app), dialog("Drag", false) {
        manager.Resize(Pine::Rect(0, 0, 1024, 768), Pine::Rect(0, 0, 1024, 768));
        dialog.Resize(100, 100, 600, 200);
        manager.AddWidget(&dialog);
    }
    // Runs before the members are destroyed, so the manager is still alive and lets go of the
    // dialog in time.
    ~Dragging() override { manager.RemoveWidget(&dialog); }

    Pine::PineAppBase app;
    Pine::WidgetManager manager;
    PlainDialog dialog;
};

TEST_F(Dragging, TheDialogFollowsTheGripWithinEightPixelsOfTheScreen) {
    // The position is relative to the dialog and becomes the grip, here 20, 30. The last argument
    // is the click count.
    dialog.MouseDown(20, 30, 0, 1);
    EXPECT_TRUE(dialog.dragging);
    EXPECT_EQ(app.GetCursorKind(), 2);

    // The dialog moves by the pointer's distance from the grip: 70 - 20 = 50 and 40 - 30 = 10,
    // which takes it from 100, 100 to 150, 110.
    dialog.MouseDrag(70, 40);
    EXPECT_EQ(dialog.x, 150);
    EXPECT_EQ(dialog.y, 110);

    // Far right and down: 1024 - 600 + 8 and 768 - 200 + 8.
    dialog.MouseDrag(5000, 5000);
    EXPECT_EQ(dialog.x, 432);
    EXPECT_EQ(dialog.y, 576);
    // The grip stays inside the frame.
    EXPECT_EQ(dialog.dragGripX, 591);
    // 591 is 600 - 8 - 1 and 191 is 200 - 8 - 1. Together with the 8, 8 reached below, this keeps
    // the grip 8 pixels away from the dialog's edges.
    EXPECT_EQ(dialog.dragGripY, 191);

    dialog.MouseDrag(-5000, -5000);
    EXPECT_EQ(dialog.x, -8);
    EXPECT_EQ(dialog.y, -8);
    EXPECT_EQ(dialog.dragGripX, 8);
    EXPECT_EQ(dialog.dragGripY, 8);

    dialog.MouseUp(0, 0, 0, 1);
    EXPECT_FALSE(dialog.dragging);
    EXPECT_EQ(app.GetCursorKind(), 0);
    // Once the button is up, a drag has no grip to follow and the dialog stays at -8.
    dialog.MouseDrag(300, 300);
    EXPECT_EQ(dialog.x, -8);
}

TEST_F(Dragging, ADoubleClickStartsNoDrag) {
    dialog.MouseDown(20, 30, 0, 2);
    EXPECT_FALSE(dialog.dragging);
    dialog.MouseDrag(200, 200);
    EXPECT_EQ(dialog.x, 100);
    // The same spot with a single click does start a drag, so it was the click count and not the
    // position that prevented it.
    dialog.MouseDown(20, 30, 1, 1);
    EXPECT_TRUE(dialog.dragging);
}

} // namespace

namespace {

// Turns each call into one line of text, so a test can compare the kind, order and arguments of
// the calls in one go. The button must not be null, since its name is read.
class RecordingListener : public Pine::DialogListener {
  public:
    void DialogButtonPress(const std::string& dialogName, Pine::ButtonWidget* button) override {
        calls.push_back("press " + dialogName + " " + button->name);
    }
    void DialogButtonDepress(const std::string& dialogName, Pine::ButtonWidget* button) override {
        calls.push_back("depress " + dialogName + " " + button->name);
    }
    std::vector<std::string> calls;
};

// Returns a new modal dialog that the caller must own. Its texts are empty, so its height comes
// from the insets and buttons. The tests show mode 0 without buttons, 1 with yes and no, 2 with OK
// and cancel, and 3 with a single button labelled with the footer text.
Pine::Dialog* MakeDialog(int mode, const std::wstring& footer = L"") {
    return new Pine::Dialog(nullptr, nullptr, "Built", true, L"", L"", footer, mode);
}

TEST(BuiltInButtons, ModesGiveTheirButtonsLaidOutAlongTheBottom) {
    std::unique_ptr<Pine::Dialog> none(MakeDialog(0));
    EXPECT_EQ(none->GetYesButton(), nullptr);
    EXPECT_EQ(none->GetNoButton(), nullptr);

    std::unique_ptr<Pine::Dialog> yesNo(MakeDialog(1));
    ASSERT_TRUE(yesNo->GetYesButton() && yesNo->GetNoButton());
    EXPECT_EQ(yesNo->GetYesButton()->name, "ID_YES");
    EXPECT_EQ(yesNo->GetNoButton()->name, "ID_NO");
    EXPECT_EQ(yesNo->GetYesButton()->label, L"YES");
    EXPECT_EQ(yesNo->GetNoButton()->label, L"NO");
    // The dialog listens to its own buttons, which is how a click ends up in its ButtonPress and
    // ButtonDepress.
    EXPECT_EQ(yesNo->GetYesButton()->listener, yesNo.get());
    // Content insets and the buttons with 8 pixels below them.
    EXPECT_EQ(yesNo->GetPreferredHeight(400), 48 + 24 + 8);
    yesNo->Resize(100, 50, 400, 300);
    // (400 - 48 - 8) / 2 wide, resting on the bottom content inset.
    const Pine::Widget* yes = yesNo->GetYesButton();
    const Pine::Widget* no = yesNo->GetNoButton();
    // With insets of 24, yes starts at 100 + 24 = 124, and no follows at 124 + 172 + 8 = 304. The
    // top is 50 + 300 - 24 - 24 = 302.
    EXPECT_EQ(std::vector<int>({yes->x, yes->y, yes->width, yes->height}),
              std::vector<int>({124, 302, 172, 24}));
    EXPECT_EQ(std::vector<int>({no->x, no->y, no->width, no->height}), std::vector<int>({304, 302, 172, 24}));

    std::unique_ptr<Pine::Dialog> okCancel(MakeDialog(2));
    EXPECT_EQ(okCancel->GetYesButton()->label, L"OK");
    EXPECT_EQ(okCancel->GetNoButton()->label, L"CANCEL");

    // The footer button takes the place of the yes button, and the no button stays null.
    std::unique_ptr<Pine::Dialog> footer(MakeDialog(3, L"Close"));
    ASSERT_TRUE(footer->GetYesButton());
    EXPECT_EQ(footer->GetNoButton(), nullptr);
    EXPECT_EQ(footer->GetYesButton()->name, "ID_FOOTER");
    EXPECT_EQ(footer->GetYesButton()->label, L"Close");
    footer->Resize(100, 50, 400, 300);
    const Pine::Widget* only = footer->GetYesButton();
    // A lone button gets the full content width, 400 - 48 = 352.
    EXPECT_EQ(std::vector<int>({only->x, only->y, only->width, only->height}),
              std::vector<int>({124, 302, 352, 24}));

    // Button text colours reach the buttons.
    yesNo->SetColor(Pine::Dialog::COLOR_BUTTON_TEXT, Pine::Color(1, 2, 3));
    yesNo->SetColor(Pine::Dialog::COLOR_BUTTON_TEXT_HILITE, Pine::Color(4, 5, 6));
    // A button numbers its colours itself: 0 is the normal text and 1 the highlighted one. One
    // colour is checked on each button.
    EXPECT_EQ(yesNo->GetNoButton()->GetColor(0), Pine::Color(1, 2, 3));
    EXPECT_EQ(yesNo->GetYesButton()->GetColor(1), Pine::Color(4, 5, 6));
}

TEST(BuiltInButtons, TheButtonsJoinAndLeaveTheManagerWithTheDialog) {
    Pine::PineAppBase app;
    Pine::WidgetManager manager(&app);
    std::unique_ptr<Pine::Dialog> dialog(MakeDialog(1));
    // Adding the dialog is enough; it brings its buttons along.
    manager.AddWidget(dialog.get());
    EXPECT_TRUE(manager.HasWidget(dialog->GetYesButton()));
    EXPECT_TRUE(manager.HasWidget(dialog->GetNoButton()));
    manager.BringToFront(dialog.get());
    // The buttons must stay above the dialog after it is raised, or it would cover them.
    EXPECT_TRUE(manager.IsBelow(dialog.get(), dialog->GetYesButton()));
    manager.RemoveWidget(dialog.get());
    EXPECT_FALSE(manager.HasWidget(dialog->GetYesButton()));
    EXPECT_FALSE(manager.HasWidget(dialog->GetNoButton()));
}

TEST(BuiltInButtons, AReleasedYesOrNoButtonIsTheResultOnlyWithADialogListener) {
    std::unique_ptr<Pine::Dialog> dialog(MakeDialog(1));
    // No dialog listener is set yet, so this full click leaves the result unchanged.
    dialog->ButtonPress(dialog->GetYesButton(), 1);
    dialog->ButtonDepress(dialog->GetYesButton());
    EXPECT_EQ(dialog->GetResult(), "0x7FFFFFFF");

    RecordingListener listener;
    dialog->dialogListener = &listener;
    dialog->ButtonPress(dialog->GetNoButton(), 1);
    dialog->ButtonDepress(dialog->GetNoButton());
    EXPECT_EQ(dialog->GetResult(), "ID_NO");
    // The button is recognised by its name and not by its address, so one the dialog did not
    // create counts as well.
    Pine::DialogButton other(nullptr, "ID_YES", nullptr);
    dialog->ButtonDepress(&other);
    EXPECT_EQ(dialog->GetResult(), "ID_YES");
    // A name other than the built-in ones changes nothing and is not passed on, which is why it is
    // absent from the recorded calls.
    Pine::DialogButton unrelated(nullptr, "idOk", nullptr);
    dialog->ButtonDepress(&unrelated);
    EXPECT_EQ(dialog->GetResult(), "ID_YES");
    EXPECT_EQ(listener.calls,
              (std::vector<std::string>{"press Built ID_NO", "depress Built ID_NO", "depress Built ID_YES"}));
}

} // namespace
