#include "WidgetProbes.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

class InputDispatch : public ::testing::Test, public ManagerFixture {};

TEST_F(InputDispatch, PressCapturesThePointerUntilTheLastButtonIsReleased) {
    struct Session {
        const char* name;
        std::vector<Step> steps;
    };
    const Session sessions[] = {
        {"press on A, drag over B, release over B",
         {
             {MoveTo(150, 150), {"A enter", "A move 50,50"}},
             {Press(150, 150, 1), {"A down 50,50 b0 c1"}},
             {MoveTo(160, 150), {"A drag 60,50"}},
             // B is not entered while the button is held; A is left once the pointer is off it.
             {MoveTo(350, 150), {"A drag 250,50", "A leave"}},
             {MoveTo(360, 150), {"A drag 260,50"}},
             {MoveTo(150, 150), {"A drag 50,50", "A enter"}},
             {MoveTo(350, 150), {"A drag 250,50", "A leave"}},
             {Release(350, 150, 1), {"A up 250,50 b0 c1", "B enter", "B move 50,50"}},
             {MoveTo(360, 150), {"B move 60,50"}},
         }},
        {"a second button pressed while A holds the first goes to A",
         {
             {MoveTo(150, 150), {"A enter", "A move 50,50"}},
             {Press(150, 150, 1), {"A down 50,50 b0 c1"}},
             // Pressed away from A, the press still goes to A, with the point where it happened.
             {Press(500, 500, -1), {"A leave", "A down 500,500 b1 c1"}},
             {Release(150, 150, 1), {"A up 50,50 b0 c1", "A enter", "A move 50,50"}},
             {MoveTo(160, 150), {"A drag 60,50"}},
             {Release(160, 150, -1), {"A up 60,50 b1 c1"}},
             {MoveTo(170, 150), {"A move 70,50"}},
         }},
        {"a press on empty space holds the button without a widget",
         {
             {Press(500, 500, 1), {}},
             {MoveTo(150, 150), {}},
             {MoveTo(160, 150), {}},
             // Another button pressed on A makes A the capturing widget; it also gets the first release.
             {Press(150, 150, -1), {"A enter", "A move 50,50", "A down 50,50 b1 c1"}},
             {Release(150, 150, 1), {"A up 50,50 b0 c1"}},
             {Release(150, 150, -1), {"A up 50,50 b1 c1"}},
             {MoveTo(350, 150), {"A leave", "B enter", "B move 50,50"}},
         }},
        {"click counts and buttons",
         {
             {Press(150, 150, 2), {"A enter", "A move 50,50", "A down 50,50 b0 c2"}},
             {Release(150, 150, 1), {"A up 50,50 b0 c1"}},
             {Press(150, 150, -2), {"A down 50,50 b1 c2"}},
             {Release(150, 150, -1), {"A up 50,50 b1 c1"}},
             {Press(150, 150, 3), {"A down 50,50 b2 c1"}},
             {Release(150, 150, 3), {"A up 50,50 b2 c1"}},
             // A release nobody pressed for goes nowhere.
             {Release(150, 150, 1), {}},
         }},
    };
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        ManagerFixture fresh;
        fresh.Play(session.steps);
        EXPECT_EQ(fresh.manager.downButtons, 0);
        EXPECT_EQ(fresh.manager.lastDownWidget, nullptr);
    }
}

TEST_F(InputDispatch, KeysGoToTheFocusWidgetAndTabMovesTheFocus) {
    Probe c(log, "C", 500, 100, 100, 100);
    manager.AddWidget(&c);
    a.tabNext = &b;
    a.tabPrevious = &c;
    a.wantsFocus = true;
    log.Take();
    Play({
        {KeyPress(40), {}},
        {KeyRelease(40), {}},
        {Press(150, 150, 1), {"A enter", "A move 50,50", "A gotfocus", "A down 50,50 b0 c1"}},
        {Release(150, 150, 1), {"A up 50,50 b0 c1"}},
        {Character('x'), {"A char 120"}},
        {KeyPress(23), {"A keydown 23", "A lostfocus", "B gotfocus"}},
        {KeyRelease(23), {"B keyup 23"}},
    });
    manager.SetFocus(&a);
    log.Take();
    Play({
        {KeyPress(5), {"A keydown 5"}},
        {KeyPress(23), {"A keydown 23", "A lostfocus", "C gotfocus"}},
        {KeyRelease(5), {"C keyup 5"}},
        // Control+Tab: the release of Tab and the character 0x17 are not delivered.
        {KeyPress(9), {"C keydown 9"}},
        {KeyRelease(23), {}},
        {Character(0x17), {}},
        {Character('y'), {"C char 121"}},
        {KeyRelease(9), {"C keyup 9"}},
        {Character(0x17), {"C char 23"}},
    });
    EXPECT_TRUE(c.hasFocus);
    EXPECT_FALSE(a.hasFocus);
    // A widget that is not attached to this manager cannot take the focus.
    Probe detached(log, "D");
    manager.SetFocus(&detached);
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_EQ(log.Take(), (Strings{"C lostfocus"}));
    manager.RemoveWidget(&c);
}

TEST_F(InputDispatch, WheelGoesToTheFocusWidgetElseToTheWidgetUnderThePointer) {
    Play({
        {Wheel(2), {}},
        {MoveTo(350, 150), {"B enter", "B move 50,50"}},
        {Wheel(-1), {"B wheel -1"}},
    });
    manager.SetFocus(&a);
    log.Take();
    Play({{Wheel(3), {"A wheel 3"}}});
}

// While the fade veil is up, presses, the wheel, key presses and typed characters reach no
// widget; moves still keep the pointer-over state, and a press made before the veil rose gets its
// release. Once the veil is gone input flows again.
TEST_F(InputDispatch, NothingIsPressedOrTypedBehindTheFadeVeil) {
    manager.SetFocus(&a);
    log.Take();
    Play({{MoveTo(150, 150), {"A enter", "A move 50,50"}}, {Press(150, 150, 1), {"A down 50,50 b0 c1"}}});
    manager.fadeLevel = 0.5f;
    Play({
        {Release(150, 150, 1), {"A up 50,50 b0 c1"}},
        {Press(150, 150, 1), {}},
        {Release(150, 150, 1), {}},
        {Press(350, 150, 2), {"A leave", "B enter", "B move 50,50"}},
        {Release(350, 150, 1), {}},
        {Wheel(1), {}},
        {Input{Input::KeyDown, 0, 0, 40}, {}},
        {Input{Input::KeyUp, 0, 0, 40}, {"A keyup 40"}},
        {Input{Input::Char, 0, 0, 'x'}, {}},
        {MoveTo(360, 150), {"B move 60,50"}},
    });
    EXPECT_EQ(manager.downButtons, 0);
    EXPECT_EQ(manager.lastDownWidget, nullptr);
    manager.fadeLevel = 0.0f;
    Play({
        {Press(360, 150, 1), {"B down 60,50 b0 c1"}},
        {Release(360, 150, 1), {"B up 60,50 b0 c1"}},
        {Wheel(1), {"A wheel 1"}},
        {Input{Input::Char, 0, 0, 'x'}, {"A char 120"}},
    });
}

TEST_F(InputDispatch, HandCursorFollowsThePointerOverWidgetsThatAskForIt) {
    b.handCursor = true;
    Play({{MoveTo(350, 150), {"B enter", "B move 50,50"}}});
    EXPECT_EQ(app.GetCursorKind(), 1);
    Play({{MoveTo(150, 150), {"B leave", "A enter", "A move 50,50"}}});
    EXPECT_EQ(app.GetCursorKind(), 0);
}

TEST_F(InputDispatch, TreeChangesUnderThePointerUpdateTheOverWidget) {
    Play({{MoveTo(150, 150), {"A enter", "A move 50,50"}}});
    // Moving B under the resting pointer hands the pointer over at once.
    Probe c(log, "C", 120, 120, 50, 50);
    manager.AddWidget(&c);
    EXPECT_EQ(log.Take(), (Strings{"A leave", "C enter", "C move 30,30"}));
    c.SetVisible(false);
    EXPECT_EQ(log.Take(), (Strings{"C leave", "A enter", "A move 50,50"}));
    manager.RemoveWidget(&c);
    a.SetDisabled(true);
    EXPECT_EQ(log.Take(), (Strings{"A leave"}));
    Play({{MoveTo(151, 150), {}}});
    a.SetDisabled(false);
    EXPECT_EQ(log.Take(), (Strings{"A enter", "A move 51,50"}));
}

TEST_F(InputDispatch, RemovingOrDisablingTheCapturingWidgetEndsTheCaptureWithReleases) {
    a.wantsFocus = true;
    Play({
        {MoveTo(150, 150), {"A enter", "A move 50,50"}},
        {Press(150, 150, 1), {"A gotfocus", "A down 50,50 b0 c1"}},
        {Press(150, 150, 3), {"A down 50,50 b2 c1"}},
    });
    manager.RemoveWidget(&a);
    EXPECT_EQ(log.Take(), (Strings{"A leave", "A up 50,50 b0 c1", "A up 50,50 b2 c1", "A lostfocus"}));
    EXPECT_EQ(manager.downButtons, 0);
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_FALSE(a.isDown);
    // With the capture over, pointer moves are plain moves again.
    Play({{MoveTo(350, 150), {"B enter", "B move 50,50"}}});
    Play({{Press(350, 150, 1), {"B down 50,50 b0 c1"}}});
    b.SetDisabled(true);
    EXPECT_EQ(log.Take(), (Strings{"B leave", "B up 50,50 b0 c1"}));
    Play({{Release(350, 150, 1), {}}});
}

} // namespace
