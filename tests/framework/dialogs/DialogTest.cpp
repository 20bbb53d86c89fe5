#include "framework/app/PineAppBase.h"
#include "framework/dialogs/IDialog.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class PlainDialog : public Pine::IDialog {
  public:
    PlainDialog(const std::string& dialogName, bool isModal) : IDialog(dialogName, isModal) {}
    Widget* GetThis() override { return this; }
    void OnCommand(Pine::NControl*, const std::string&, const std::string&) override {}
};

TEST(FrameworkDialog, ANewDialogHasNoResultAndKeepsItsModalFlag) {
    PlainDialog modal("Prompt", true);
    PlainDialog plain("Menu", false);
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
    plain.ButtonDepress(nullptr);
    EXPECT_EQ(plain.GetResult(), "0x7FFFFFFF");
}

class Dragging : public ::testing::Test {
  protected:
    Dragging() : manager(&app), dialog("Drag", false) {
        manager.Resize(Pine::Rect(0, 0, 1024, 768), Pine::Rect(0, 0, 1024, 768));
        dialog.Resize(100, 100, 600, 200);
        manager.AddWidget(&dialog);
    }
    ~Dragging() override { manager.RemoveWidget(&dialog); }

    Pine::PineAppBase app;
    Pine::WidgetManager manager;
    PlainDialog dialog;
};

TEST_F(Dragging, TheDialogFollowsTheGripWithinEightPixelsOfTheScreen) {
    dialog.MouseDown(20, 30, 0, 1);
    EXPECT_TRUE(dialog.dragging);
    EXPECT_EQ(app.GetCursorKind(), 2);

    dialog.MouseDrag(70, 40);
    EXPECT_EQ(dialog.x, 150);
    EXPECT_EQ(dialog.y, 110);

    // Far right and down: 1024 - 600 + 8 and 768 - 200 + 8.
    dialog.MouseDrag(5000, 5000);
    EXPECT_EQ(dialog.x, 432);
    EXPECT_EQ(dialog.y, 576);
    // The grip stays inside the frame.
    EXPECT_EQ(dialog.dragGripX, 591);
    EXPECT_EQ(dialog.dragGripY, 191);

    dialog.MouseDrag(-5000, -5000);
    EXPECT_EQ(dialog.x, -8);
    EXPECT_EQ(dialog.y, -8);
    EXPECT_EQ(dialog.dragGripX, 8);
    EXPECT_EQ(dialog.dragGripY, 8);

    dialog.MouseUp(0, 0, 0, 1);
    EXPECT_FALSE(dialog.dragging);
    EXPECT_EQ(app.GetCursorKind(), 0);
    dialog.MouseDrag(300, 300);
    EXPECT_EQ(dialog.x, -8);
}

TEST_F(Dragging, ADoubleClickStartsNoDrag) {
    dialog.MouseDown(20, 30, 0, 2);
    EXPECT_FALSE(dialog.dragging);
    dialog.MouseDrag(200, 200);
    EXPECT_EQ(dialog.x, 100);
    dialog.MouseDown(20, 30, 1, 1);
    EXPECT_TRUE(dialog.dragging);
}

} // namespace
