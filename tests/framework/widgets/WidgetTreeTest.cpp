#include "WidgetProbes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace widgettest;
using Pine::Rect;
using Pine::Widget;

namespace {

Strings Names(const Pine::WidgetContainer& container) {
    Strings names;
    for (Widget* child : container.children)
        names.push_back(child->name);
    return names;
}

TEST(WidgetTree, ZOrderMovesKeepTheChildrenSorted) {
    enum Op { Add, Front, Back, Behind, InFront, AddTwice, RemoveStranger };
    struct Case {
        const char* name;
        Op op;
        int newZ;
        const char* reference;
        Strings expected;
    };
    // Existing children: "p" z 0, "q" z 5, "r" z 5, "s" z 9; the moved widget is "n".
    const Case cases[] = {
        {"added among equals goes above them", Add, 5, nullptr, {"p", "q", "r", "n", "s"}},
        {"added below everything", Add, -1, nullptr, {"n", "p", "q", "r", "s"}},
        {"added above everything", Add, 12, nullptr, {"p", "q", "r", "s", "n"}},
        {"brought to the back of its equals", Back, 5, nullptr, {"p", "n", "q", "r", "s"}},
        {"brought to the front of its equals", Front, 5, nullptr, {"p", "q", "r", "n", "s"}},
        {"put behind an equal", Behind, 5, "r", {"p", "q", "n", "r", "s"}},
        {"put in front of an equal", InFront, 5, "q", {"p", "q", "n", "r", "s"}},
        {"put behind a higher one stays with its equals", Behind, 5, "s", {"p", "q", "r", "n", "s"}},
        {"put in front of a lower one stays below higher ones", InFront, 3, "p", {"p", "n", "q", "r", "s"}},
        {"put behind a stranger starts at the end", Behind, 5, "x", {"p", "q", "r", "n", "s"}},
        {"added twice is listed once", AddTwice, 5, nullptr, {"p", "q", "r", "n", "s"}},
        {"removing a stranger changes nothing", RemoveStranger, 5, nullptr, {"p", "q", "r", "n", "s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventLog log;
        Pine::PineAppBase app;
        Pine::WidgetManager manager(&app);
        Probe p(log, "p", 0, 0, 10, 10, 0), q(log, "q", 0, 0, 10, 10, 5), r(log, "r", 0, 0, 10, 10, 5),
            s(log, "s", 0, 0, 10, 10, 9), n(log, "n", 0, 0, 10, 10, c.newZ), stranger(log, "x");
        for (Probe* probe : {&p, &q, &r, &s})
            manager.AddWidget(probe);
        Probe* byName[] = {&p, &q, &r, &s, &stranger};
        Probe* reference = nullptr;
        for (Probe* probe : byName)
            if (c.reference && probe->name == c.reference)
                reference = probe;
        if (c.op != Add)
            manager.AddWidget(&n);
        log.Take();
        switch (c.op) {
        case Add:
            manager.AddWidget(&n);
            break;
        case Front:
            manager.BringToFront(&n);
            break;
        case Back:
            manager.BringToBack(&n);
            break;
        case Behind:
            manager.PutBehind(&n, reference);
            break;
        case InFront:
            manager.PutInFront(&n, reference);
            break;
        case AddTwice:
            manager.AddWidget(&n);
            break;
        case RemoveStranger:
            manager.RemoveWidget(&stranger);
            break;
        }
        EXPECT_EQ(Names(manager), c.expected);
        const bool moved = c.op == Front || c.op == Back || c.op == Behind || c.op == InFront;
        EXPECT_EQ(log.Take(), moved ? Strings{"n zorder"} : Strings{});
        // A move of a widget that is not a child does nothing.
        manager.BringToFront(&stranger);
        EXPECT_TRUE(log.Take().empty());
        manager.RemoveAllWidgets(false, false);
    }
}

class Tree : public ::testing::Test, public ManagerFixture {};

TEST_F(Tree, HitTestFindsTheTopmostEnabledWidgetWithThePointRelativeToIt) {
    // A holds a child "c" with a 10-pixel mouse inset; B holds an invisible child "h" and a child "m"
    // that is not mouse visible; "g" under "h" belongs to it.
    Probe c(log, "c", 10, 10, 50, 50);
    c.mouseInsets = Pine::Insets{10, 10, 10, 10};
    Probe h(log, "h", 0, 0, 100, 100);
    Probe g(log, "g", 0, 0, 100, 100);
    Probe m(log, "m", 50, 50, 50, 50);
    m.mouseVisible = false;
    Probe top(log, "top", 180, 180, 40, 40, 3);
    a.AddWidget(&c);
    h.AddWidget(&g);
    b.AddWidget(&h);
    b.AddWidget(&m);
    h.SetVisible(false);
    manager.AddWidget(&top);

    struct Case {
        int x, y;
        const char* widget;
        int relX, relY;
    };
    const Case cases[] = {
        {130, 130, "c", 20, 20},   // inside the child's inset rectangle
        {115, 115, "A", 15, 15},   // in the child's margin: the parent gets it
        {149, 149, "c", 39, 39},   // last pixel of the inset rectangle
        {150, 150, "A", 50, 50},   // first pixel past it
        {100, 100, "A", 0, 0},     // top-left corner is inside
        {200, 150, nullptr, 0, 0}, // the right edge is outside
        {310, 110, "B", 10, 10},   // an invisible child and its children are never found
        {380, 380, nullptr, 0, 0}, // nothing there
        {370, 170, "B", 70, 70},   // a child that is not mouse visible lets its parent take the point
        {190, 190, "top", 10, 10}, // higher z-order wins where they overlap
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(Probe::Pos(k.x, k.y));
        Pine::Point relative;
        Widget* found = manager.GetWidgetAt(k.x, k.y, &relative);
        if (!k.widget) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name, k.widget);
        EXPECT_EQ(relative.x, k.relX);
        EXPECT_EQ(relative.y, k.relY);
    }

    // A disabled widget is not returned, and it hides what lies below it.
    top.SetDisabled(true);
    EXPECT_EQ(manager.GetWidgetAt(190, 190, nullptr), nullptr);
    // A subtree whose flags take the mouse away is skipped.
    top.flagModifier.removeFlags = Pine::WIDGETFLAGS_ALLOW_MOUSE;
    ASSERT_NE(manager.GetWidgetAt(190, 190, nullptr), nullptr);
    EXPECT_EQ(manager.GetWidgetAt(190, 190, nullptr)->name, "A");
    manager.RemoveWidget(&top);
    a.RemoveWidget(&c);
    h.RemoveWidget(&g);
    b.RemoveAllWidgets(false, false);
}

TEST_F(Tree, AbsolutePositionsAndContainment) {
    Probe c(log, "c", 10, 20, 30, 30);
    Probe d(log, "d", 5, 5, 10, 10);
    a.AddWidget(&c);
    c.AddWidget(&d);
    EXPECT_EQ(d.GetAbsPos().x, 115);
    EXPECT_EQ(d.GetAbsPos().y, 125);
    EXPECT_TRUE(manager.IsBelow(&a, &d));
    EXPECT_TRUE(manager.IsBelow(&d, &b));
    EXPECT_FALSE(manager.IsBelow(&b, &d));
    Probe stranger(log, "x");
    EXPECT_FALSE(manager.IsBelow(&stranger, &a));
    EXPECT_TRUE(manager.IsBelow(&a, &stranger));
    EXPECT_TRUE(c.Contains(10, 20));
    EXPECT_FALSE(c.Contains(40, 20));
    EXPECT_TRUE(a.Intersects(&a));
    EXPECT_FALSE(a.Intersects(&b));
    a.RemoveAllWidgets(false, true);
}

TEST(WidgetBasics, ResizeColoursDigitsAndClickCounts) {
    EventLog log;
    Probe w(log, "w", 1, 2, 30, 40);
    w.Resize(5, 6, -1, -1);
    EXPECT_EQ(w.x, 5);
    EXPECT_EQ(w.y, 6);
    EXPECT_EQ(w.width, 30);
    EXPECT_EQ(w.height, 40);
    w.ResizeToRect(Rect(7, 8, 0, 9));
    EXPECT_EQ(w.width, 0);
    EXPECT_EQ(w.height, 9);

    const Pine::Color c(10, 20, 30, 40);
    w.SetColor(3, c);
    ASSERT_EQ(w.colors.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(w.GetColor(i) != Pine::Color(0, 0, 0, 255));
    EXPECT_FALSE(w.GetColor(3) != c);
    EXPECT_FALSE(w.GetColor(9) != Pine::Color(0, 0, 0, 255));
    EXPECT_FALSE(w.GetColorOrDefault(9, c) != c);
    const int rgb[] = {1, 2, 3, 4, 5, 6};
    w.SetColorsRGB(rgb, 2);
    ASSERT_EQ(w.colors.size(), 2u);
    EXPECT_FALSE(w.GetColor(1) != Pine::Color(4, 5, 6, 255));
    const int rgba[] = {1, 2, 3, 4};
    w.SetColorsRGBA(rgba, 1);
    ASSERT_EQ(w.colors.size(), 1u);
    EXPECT_FALSE(w.GetColor(0) != Pine::Color(1, 2, 3, 4));

    const std::pair<int, int> digits[] = {{0, 1},   {9, 1},     {10, 2},         {99, 2},
                                          {100, 3}, {99999, 5}, {2147483647, 10}};
    for (auto [number, count] : digits)
        EXPECT_EQ(w.GetNumDigits(number), count) << number;

    const std::pair<int, const char*> clicks[] = {
        {1, "w down 1,1 b0 c1"},  {2, "w down 1,1 b0 c2"}, {-1, "w down 1,1 b1 c1"},
        {-2, "w down 1,1 b1 c2"}, {3, "w down 1,1 b2 c1"},
    };
    for (auto [count, expected] : clicks) {
        w.OnMouseDown(1, 1, count);
        EXPECT_EQ(log.Take(), Strings{expected});
    }
}

TEST_F(Tree, UpdatePassesReachEveryWidgetOnceEvenWhenTheTreeChanges) {
    Probe c(log, "C", 0, 0, 10, 10);
    Probe d(log, "D", 0, 0, 10, 10);
    Probe e(log, "E", 0, 0, 10, 10);
    manager.AddWidget(&c);
    b.AddWidget(&d);
    b.AddWidget(&e);
    b.SetVisible(false); // hidden widgets and their children still update
    log.Take();
    manager.UpdateTick();
    EXPECT_EQ(log.Take(), (Strings{"A update", "B update", "D update", "E update", "C update"}));

    // B removes itself while it is being updated: the pass goes on with the next child.
    b.onUpdate = [&] { manager.RemoveWidget(&b); };
    // A moves itself to the top: it is visited again there but updates only once per tick.
    a.onUpdate = [&] { manager.BringToFront(&a); };
    manager.UpdateTick();
    EXPECT_EQ(log.Take(), (Strings{"A update", "A zorder", "B update", "C update"}));
    EXPECT_EQ(Names(manager), (Strings{"C", "A"}));
    a.onUpdate = nullptr;
    b.onUpdate = nullptr;

    // A subtree whose flags switch updating off is skipped, its children included.
    manager.AddWidget(&b);
    b.flagModifier.removeFlags = Pine::WIDGETFLAGS_UPDATE;
    manager.UpdateTick();
    EXPECT_EQ(log.Take(), (Strings{"C update", "A update"}));
    b.flagModifier.removeFlags = 0;
    manager.UpdateFraction(0.5f);
    EXPECT_EQ(log.Take(), (Strings{"C updatef 0.50", "A updatef 0.50", "B updatef 0.50", "D updatef 0.50",
                                   "E updatef 0.50"}));
    b.RemoveAllWidgets(false, false);
    manager.RemoveWidget(&c);
}

TEST_F(Tree, UpdateFractionStepsTheTweenerByWholeMilliseconds) {
    float value = 0.0f;
    tween::TweenerParam param(100.0f, tween::LINEAR, tween::EASE_IN);
    param.addProperty(&value, 100.0f);
    manager.tweener.addTween(param);
    manager.UpdateFraction(1.29f); // 12 ms
    EXPECT_FLOAT_EQ(value, 12.0f);
    manager.UpdateFraction(0.05f); // 0 ms
    EXPECT_FLOAT_EQ(value, 12.0f);
}

} // namespace
