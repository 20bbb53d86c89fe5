/*
 * Checks which top-level widgets become dirty when one of them is marked, hidden or moved, and
 * what a draw pass does with those flags. The fixture stacks four overlapping probes under one
 * manager; a marking test clears the flags, performs an action and compares the names that Dirty()
 * collects. The drawing tests set flags by hand, run DrawScreen on a recording context and check
 * the log, the recorded calls and the flags left behind.
 */
#include "WidgetProbes.h"

#include <gtest/gtest.h>

#include <set>

using namespace widgettest;
using Pine::Widget;

namespace {

// Top-level widgets, bottom to top: "back" covers the screen, "middle" (100, 100, 300 x 300) is opaque,
// "top" (150, 150, 50 x 50) lies inside it, "side" (350, 350, 100 x 100) overlaps the middle's corner.
class DirtyMarking : public ::testing::Test {
  public:
    // The probes share z-order 0, and a widget added among equals goes above them, so the order of
    // the AddWidget calls is the stacking order.
    DirtyMarking()
        : manager(&app), back(log, "back", 0, 0, 1024, 768), middle(log, "middle", 100, 100, 300, 300),
          top(log, "top", 150, 150, 50, 50), side(log, "side", 350, 350, 100, 100) {
        manager.Resize(Pine::Rect(0, 0, 1024, 768), Pine::Rect(0, 0, 1024, 768));
        for (Probe* probe : {&back, &middle, &top, &side})
            manager.AddWidget(probe);
    }
    // The probes are declared after the manager and so are destroyed before it; the tree has to
    // let go of them first.
    ~DirtyMarking() override { manager.RemoveAllWidgets(false, true); }

    // Resets the manager and its direct children only. A nested probe keeps its flag, so a test
    // that uses one has to reset it itself.
    void ClearDirty() {
        manager.dirty = false;
        for (Widget* widget : manager.children)
            widget->dirty = false;
    }
    std::set<std::string> Dirty() {
        std::set<std::string> names;
        for (Widget* widget : manager.children)
            if (widget->dirty)
                names.insert(widget->name);
        return names;
    }

    EventLog log;
    Pine::PineAppBase app;
    Pine::WidgetManager manager;
    Probe back, middle, top, side;
};

TEST_F(DirtyMarking, MarkingSpreadsToOverlappingWidgetsUnlessAnOpaqueOneCoversTheArea) {
    enum Action { Mark, MarkFull, Hide, MoveTop };
    struct Case {
        const char* name;
        Action action;
        Probe DirtyMarking::*target;
        bool middleTransparent;
        bool topAlpha;
        std::set<std::string> expected;
    };
    // Middle spans 100 to 400 on both axes. Top, 150 to 200, lies wholly inside it, so a full mark
    // of top ends at middle and back stays clean; middle's own mark then reaches side, which
    // starts at 350. Side runs on to 450, beyond middle, so its full mark reaches back as well.
    const Case cases[] = {
        {"mark: only what lies above and overlaps",
         Mark,
         &DirtyMarking::middle,
         false,
         false,
         {"middle", "top", "side"}},
        {"mark the top one: nothing above it", Mark, &DirtyMarking::top, false, false, {"top"}},
        // The covering widget is marked as a plain mark, which spreads to what lies above it.
        {"full mark stops at an opaque widget covering the area",
         MarkFull,
         &DirtyMarking::top,
         false,
         false,
         {"top", "middle", "side"}},
        {"a transparent widget lets the marking through",
         MarkFull,
         &DirtyMarking::top,
         true,
         false,
         {"top", "middle", "back", "side"}},
        {"alpha turns a plain mark into a full one",
         Mark,
         &DirtyMarking::top,
         false,
         true,
         {"top", "middle", "side"}},
        {"the side widget is not covered by the middle",
         MarkFull,
         &DirtyMarking::side,
         false,
         false,
         {"side", "middle", "top", "back"}},
        {"hiding marks the area it covered",
         Hide,
         &DirtyMarking::top,
         false,
         false,
         {"top", "middle", "side"}},
        {"moving marks the area left behind",
         MoveTop,
         &DirtyMarking::top,
         false,
         false,
         {"top", "middle", "side"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        middle.hasTransparencies = c.middleTransparent;
        top.hasAlpha = c.topAlpha;
        ClearDirty();
        Probe& target = this->*c.target;
        switch (c.action) {
        case Mark:
            target.MarkDirty();
            break;
        case MarkFull:
            target.MarkDirtyFull();
            break;
        case Hide:
            target.SetVisible(false);
            break;
        case MoveTop:
            // At (500, 500) top overlaps nothing but back, which the expected set leaves out: the
            // marks on middle and side come from the old position.
            target.Move(500, 500);
            break;
        }
        EXPECT_EQ(Dirty(), c.expected);
        EXPECT_TRUE(manager.dirty);
        // Undoes Hide and MoveTop for the next case, whose ClearDirty() wipes the marks this
        // makes.
        top.SetVisible(true);
        top.Move(150, 150);
    }
}

TEST_F(DirtyMarking, MarkingInsideAWidgetMarksItsTopLevelWidget) {
    Probe inner(log, "inner", 10, 10, 20, 20);
    Probe innermost(log, "innermost", 1, 1, 5, 5);
    top.AddWidget(&inner);
    inner.AddWidget(&innermost);
    ClearDirty();
    inner.dirty = false;
    innermost.dirty = false;
    innermost.MarkDirty();
    EXPECT_TRUE(innermost.dirty);
    EXPECT_TRUE(inner.dirty);
    EXPECT_EQ(Dirty(), (std::set<std::string>{"top"}));
    // Already dirty: nothing spreads again.
    ClearDirty();
    // innermost still has its flag from the first call, because ClearDirty() reset only the
    // top-level widgets.
    innermost.MarkDirty();
    EXPECT_EQ(Dirty(), std::set<std::string>{});
    manager.MarkAllDirty();
    EXPECT_EQ(Dirty(), (std::set<std::string>{"back", "middle", "top", "side"}));
    top.RemoveAllWidgets(false, true);
}

TEST_F(DirtyMarking, DrawScreenDrawsOnlyDirtyTopLevelWidgetsAndTheVeilOverThem) {
    RecordingGraphics g;
    // The fraction is dropped: the veil is filled with alpha 128, not 129.
    manager.fadeLevel = 128.9f;
    ClearDirty();
    // Nothing dirty: nothing drawn, not even the veil.
    EXPECT_FALSE(manager.DrawScreen(&g));
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(g.calls, (Strings{"push", "pop"}));

    Probe inner(log, "inner", 10, 20, 5, 5);
    middle.AddWidget(&inner);
    ClearDirty();
    // Set directly, since MarkDirty() would spread to top and side too.
    middle.dirty = true;
    g.calls.clear();
    EXPECT_TRUE(manager.DrawScreen(&g));
    EXPECT_EQ(log.Take(), (Strings{"middle draw at 100,100", "inner draw at 110,120"}));
    // Clip coordinates are relative to the translation in force, so each widget clips from 0,0
    // with its own size. The veil's fill comes last, and six pops match the six pushes.
    EXPECT_EQ(g.calls,
              (Strings{"push", "push", "push", "clip 0,0 300x300", "push", "pop", "push", "clip 0,0 5x5",
                       "pop", "pop", "push", "fill 0,0 1024x768 alpha 128 colorized", "pop", "pop", "pop"}));
    EXPECT_FALSE(middle.dirty);
    EXPECT_FALSE(inner.dirty);

    // A dirty but hidden widget is not drawn; the veil still is, and the answer is false.
    middle.SetVisible(false);
    ClearDirty();
    middle.dirty = true;
    g.calls.clear();
    EXPECT_FALSE(manager.DrawScreen(&g));
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(g.calls, (Strings{"push", "push", "push", "fill 0,0 1024x768 alpha 128 colorized", "pop", "pop",
                                "pop"}));
    middle.RemoveWidget(&inner);
}

TEST_F(DirtyMarking, DrawFlagsAndTheDestinationOffsetShapeTheDrawPass) {
    RecordingGraphics g;
    // The first rectangle's corner is taken off each position: top at (150, 150) is drawn at 150 -
    // 32 = 118 and 150 - 16 = 134. The manager's own size comes from the second rectangle.
    manager.Resize(Pine::Rect(32, 16, 960, 736), Pine::Rect(0, 0, 1024, 768));
    EXPECT_EQ(manager.width, 1024);
    EXPECT_EQ(manager.height, 768);
    ClearDirty();
    top.dirty = true;
    side.dirty = true;
    side.clip = false;
    side.flagModifier.removeFlags = Pine::WIDGETFLAGS_DRAW;
    EXPECT_TRUE(manager.DrawScreen(&g));
    // Drawing is shifted by the destination's offset; a subtree without the draw flag draws nothing.
    EXPECT_EQ(log.Take(), (Strings{"top draw at 118,134"}));
    // The pass clears the flag even though side drew nothing.
    EXPECT_FALSE(side.dirty);
}

} // namespace
