/*
 * Checks how the manager places, replaces and deletes named dialogs, and how modal ones cut the
 * widgets below them off from pointer and focus. Tests create ProbeDialog objects on the heap and
 * hand them to AddNamedDialog, which takes ownership. Replacing or removing a dialog takes it out
 * of the tree at once, while its deletion waits for FlushDeferredDeletes. For modal dialogs the
 * earlier state is stacked, and the focus comes back when the last one closes.
 */
#include "WidgetProbes.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

class ModalAndDialogs : public ::testing::Test, public ManagerFixture {
  protected:
    // A dialog placed at (600, 400), 200 x 200, owned by the manager once registered.
    ProbeDialog* Placed(const std::string& dialogName, bool modal, bool* destroyed = nullptr) {
        auto* dialog = new ProbeDialog(log, dialogName, modal);
        // With a size already set, AddNamedDialog leaves the dialog where it is and does not ask
        // for a preferred height.
        dialog->Resize(600, 400, 200, 200);
        // The destructor writes to this flag, so a test that passes one must have the dialog
        // deleted before its local goes out of scope.
        dialog->destroyed = destroyed;
        return dialog;
    }
};

TEST_F(ModalAndDialogs, AnUnplacedDialogIsCentredInTheUpperPartOfTheScreen) {
    auto* dialog = new ProbeDialog(log, "menu", false, 120);
    manager.AddNamedDialog(dialog);
    // The dialog takes half of the 1024 width, which leaves (1024 - 512) / 2 = 256 on each side.
    // Centring on the full height would give (768 - 120) / 2 = 324; 153 puts it higher up.
    EXPECT_EQ(dialog->askedWidth, 512);
    EXPECT_EQ(dialog->x, 256);
    EXPECT_EQ(dialog->y, 153);
    EXPECT_EQ(dialog->width, 512);
    EXPECT_EQ(dialog->height, 120);
    EXPECT_TRUE(manager.HasWidget(dialog));
    EXPECT_EQ(manager.GetNamedDialog("menu"), dialog);
    EXPECT_EQ(manager.GetNamedDialog("other"), nullptr);

    ProbeDialog* placed = Placed("placed", false);
    manager.AddNamedDialog(placed);
    EXPECT_EQ(placed->askedWidth, -1);
    EXPECT_EQ(placed->x, 600);
}

TEST_F(ModalAndDialogs, ClosedAndReplacedDialogsAreDeletedAtTheEndOfThePass) {
    bool firstGone = false, secondGone = false, thirdGone = false, fourthGone = false;
    ProbeDialog* first = Placed("menu", false, &firstGone);
    ProbeDialog* second = Placed("menu", false, &secondGone);
    manager.AddNamedDialog(first);
    manager.AddNamedDialog(second);
    EXPECT_EQ(manager.GetNamedDialog("menu"), second);
    EXPECT_FALSE(manager.HasWidget(first));
    EXPECT_EQ(manager.registeredDialogs.size(), 1u);
    EXPECT_FALSE(firstGone);
    app.FlushDeferredDeletes();
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);

    // Registering the very same dialog again keeps it alive.
    manager.AddNamedDialog(second);
    // Had registering again queued the dialog as replaced, this flush would delete one that is
    // still in the tree.
    app.FlushDeferredDeletes();
    EXPECT_FALSE(secondGone);
    EXPECT_TRUE(manager.HasWidget(second));
    EXPECT_EQ(manager.children.size(), 3u);

    // A dialog closing itself from its own update: the pass goes on, the dialog lives until the flush.
    ProbeDialog* third = Placed("third", false, &thirdGone);
    manager.AddNamedDialog(third);
    // The callback is a member of the dialog it closes, so deletion on the spot would destroy the
    // function while it runs.
    third->onUpdate = [&] { manager.CloseDialog(third); };
    log.Take();
    manager.UpdateTick();
    EXPECT_EQ(log.Take(), (Strings{"A update", "B update", "menu update", "third update"}));
    EXPECT_FALSE(thirdGone);
    EXPECT_EQ(manager.GetNamedDialog("third"), nullptr);
    app.FlushDeferredDeletes();
    EXPECT_TRUE(thirdGone);

    EXPECT_FALSE(manager.RemoveNamedDialog("third"));
    ProbeDialog* fourth = Placed("fourth", false, &fourthGone);
    manager.AddNamedDialog(fourth);
    EXPECT_TRUE(manager.RemoveNamedDialog("fourth"));
    EXPECT_FALSE(manager.HasWidget(fourth));
    app.FlushDeferredDeletes();
    EXPECT_TRUE(fourthGone);

    // At shutdown every named dialog is removed and deleted at once.
    manager.RemoveAllNamedDialogs();
    EXPECT_TRUE(secondGone);
    EXPECT_TRUE(manager.namedDialogs.empty());
    EXPECT_TRUE(manager.registeredDialogs.empty());
    EXPECT_EQ(manager.children.size(), 2u);
}

TEST_F(ModalAndDialogs, AModalDialogTakesPointerAndFocusFromTheWidgetsBelowIt) {
    a.wantsFocus = true;
    Play({
        {MoveTo(150, 150), {"A enter", "A move 50,50"}},
        {Press(150, 150, 1), {"A gotfocus", "A down 50,50 b0 c1"}},
        {Release(150, 150, 1), {"A up 50,50 b0 c1"}},
    });
    ProbeDialog* modal = Placed("modal", true);
    manager.AddNamedDialog(modal);
    EXPECT_EQ(log.Take(), (Strings{"A leave", "A lostfocus"}));
    EXPECT_EQ(manager.baseModalWidget, modal);
    // The press at (151, 150) falls on A, outside the dialog, and reaches no probe. ProbeDialog
    // does not log moves or keys, so only entering and leaving show up for it.
    Play({
        {MoveTo(151, 150), {}},
        {Press(151, 150, 1), {}},
        {Release(151, 150, 1), {}},
        {KeyPress(40), {}},
        {MoveTo(650, 450), {"modal enter"}},
        {MoveTo(350, 150), {"modal leave"}},
    });
    // Widgets below still update, and the modal dialog draws with the full flags.
    manager.UpdateTick();
    EXPECT_EQ(log.Take(), (Strings{"A update", "B update", "modal update"}));

    manager.CloseDialog(modal);
    // The pointer rests at (350, 150), over B, but closing reports only the focus change; B is
    // entered with the next move.
    EXPECT_EQ(log.Take(), (Strings{"A gotfocus"}));
    EXPECT_EQ(manager.baseModalWidget, nullptr);
    EXPECT_TRUE(manager.preModalStack.empty());
    Play({{MoveTo(352, 150), {"B enter", "B move 52,50"}}});
}

TEST_F(ModalAndDialogs, AModalDialogOpeningEndsACaptureBelowItWithReleases) {
    Play({
        {MoveTo(150, 150), {"A enter", "A move 50,50"}},
        {Press(150, 150, 1), {"A down 50,50 b0 c1"}},
        {Press(150, 150, -1), {"A down 50,50 b1 c1"}},
    });
    manager.AddNamedDialog(Placed("modal", true));
    // The held buttons are released in the order b0, b1 at the last pointer position. A never
    // asked for the focus, so no lostfocus follows.
    EXPECT_EQ(log.Take(), (Strings{"A leave", "A up 50,50 b0 c1", "A up 50,50 b1 c1"}));
    EXPECT_EQ(manager.downButtons, 0);
    EXPECT_EQ(manager.lastDownWidget, nullptr);
    Play({{MoveTo(160, 150), {}}, {Release(160, 150, 1), {}}});
}

TEST_F(ModalAndDialogs, ModalDialogsClosedOutOfOrderUnwindTogether) {
    manager.SetFocus(&a);
    ProbeDialog* first = Placed("first", true);
    ProbeDialog* second = Placed("second", true);
    manager.AddNamedDialog(first);
    manager.AddNamedDialog(second);
    EXPECT_EQ(manager.preModalStack.size(), 2u);
    log.Take();

    // Closing the older one changes nothing while the newer one is open.
    manager.CloseDialog(first);
    EXPECT_EQ(manager.baseModalWidget, second);
    // The older dialog's entry stays stacked until the newer one closes, so pointer and focus
    // remain blocked below.
    EXPECT_EQ(manager.preModalStack.size(), 2u);
    EXPECT_EQ(manager.belowModalModifier.removeFlags,
              Pine::WIDGETFLAGS_ALLOW_MOUSE | Pine::WIDGETFLAGS_ALLOW_FOCUS);
    EXPECT_TRUE(log.Take().empty());

    manager.CloseDialog(second);
    EXPECT_EQ(manager.baseModalWidget, nullptr);
    EXPECT_TRUE(manager.preModalStack.empty());
    EXPECT_EQ(manager.belowModalModifier.removeFlags, 0);
    // Both entries unwind at once, back to the focus from before the first dialog opened.
    EXPECT_EQ(manager.focusWidget, &a);
    EXPECT_EQ(log.Take(), (Strings{"A gotfocus"}));
}

TEST_F(ModalAndDialogs, AWidgetGivenTheFocusBelowAModalKeepsItWhenTheModalCloses) {
    ProbeDialog* modal = Placed("modal", true);
    manager.AddNamedDialog(modal);
    manager.SetFocus(&b);
    // A lies below the open dialog, yet a direct SetFocus() is honoured.
    manager.SetFocus(&a);
    log.Take();
    manager.RemoveWidget(&b);
    manager.CloseDialog(modal);
    // Nothing to restore over an existing focus widget.
    EXPECT_EQ(manager.focusWidget, &a);
    EXPECT_TRUE(log.Take().empty());
}

} // namespace
