/*
 * Runs the list control through line storage, sorting, mouse highlighting, scrolling, drawing and
 * linked columns. The fixture puts one list into a widget manager, so mouse input takes the
 * manager's route to the list. The listener turns notifications into strings, and Take hands them
 * over and empties the log, so each check sees only what happened since the last one.
 */
#include "framework/controls/ListWidget.h"

#include "tests/framework/controls/ControlProbes.h"

using namespace controltest;
using Pine::ListWidget;

namespace {

class ListWidgetTest : public ManagerFixture {
  protected:
    ListWidgetTest() : list("idList", &font, &listener) {
        // Lines 16 high, starting 4 below the top: line i spans y 104 + 16 i .. 119 + 16 i.
        list.Resize(100, 100, 200, 108);
        manager.AddWidget(&list);
    }

    Strings Lines(ListWidget& which) {
        Strings lines;
        for (int i = 0; i < which.GetLineCount(); ++i)
            lines.push_back(Narrow(which.GetStringAt(i)));
        return lines;
    }

    ListWidget list;
};

TEST_F(ListWidgetTest, SortedAdditionsInsertBeforeTheFirstGreaterLine) {
    std::vector<int> returned;
    // With "b" in the list, "a" goes in before it at 0, and "c" finds no greater line and lands at
    // the end, index 2.
    for (const wchar_t* line : {L"b", L"a", L"c"})
        returned.push_back(list.AddLine(line, true));
    EXPECT_EQ(returned, (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(Lines(list), (Strings{"a", "b", "c"}));

    ListWidget other("other", &font, nullptr);
    other.AddLine(L"a", false);
    other.AddLine(L"b", false);
    // An equal line is not greater, so the new "b" goes after the old one at index 2. Then "ab"
    // goes in at 1, and the unsorted "0" is appended at 4 although it would sort first.
    EXPECT_EQ(other.AddLine(L"b", true), 2);
    EXPECT_EQ(other.AddLine(L"ab", true), 1);
    EXPECT_EQ(other.AddLine(L"0", false), 4);
    EXPECT_EQ(Lines(other), (Strings{"a", "ab", "b", "b", "0"}));
    // "b" now stands at 2 and 3, and the lookup gives the first of them. No match gives -1.
    EXPECT_EQ(other.FindLine(L"b"), 2);
    EXPECT_EQ(other.FindLine(L"x"), -1);
}

TEST_F(ListWidgetTest, SortsByPaddedKeysKeepingColoursWithTheirLines) {
    // Digits are padded with zeros to three places, so "7" compares as "007" and "12" as "012",
    // and text order becomes numeric order.
    list.maxNumericPlaces = 3;
    for (const wchar_t* line : {L"12", L"7", L"100", L"7"})
        list.AddLine(line, false);
    // Marks the first "7", so that the two equal lines can be told apart after sorting.
    list.SetLineColor(1, Pine::Color(255, 0, 0));
    EXPECT_EQ(list.GetSortKey(1), L"007");

    list.Sort(true);
    EXPECT_EQ(Lines(list), (Strings{"7", "7", "12", "100"}));
    EXPECT_EQ(list.lineColors[0], Pine::Color(255, 0, 0));
    list.Sort(false);
    EXPECT_EQ(Lines(list), (Strings{"100", "12", "7", "7"}));
    // Equal keys keep their order.
    EXPECT_EQ(list.lineColors[2], Pine::Color(255, 0, 0));

    // Without padding the text order puts "100" first.
    list.maxNumericPlaces = 0;
    // Ascending once more, so the result differs from the padded ascending order only because the
    // keys are now the plain strings.
    list.Sort(true);
    EXPECT_EQ(Lines(list), (Strings{"100", "12", "7", "7"}));
}

TEST_F(ListWidgetTest, OperationsWithABadIndexAreIgnored) {
    list.AddLine(L"a", false);
    list.AddLine(L"b", false);
    // One index below the range, one equal to the line count and one far beyond it.
    for (int bad : {-1, 2, 99}) {
        list.RemoveLine(bad);
        list.SetLine(bad, L"x");
        list.SetLineColor(bad, Pine::Color(1, 2, 3));
        EXPECT_EQ(list.GetStringAt(bad), L"") << bad;
    }
    list.SetColor(L"missing", Pine::Color(1, 2, 3));
    EXPECT_EQ(Lines(list), (Strings{"a", "b"}));
    // The colour calls above, by bad index and by unknown text, must leave the existing lines at
    // black.
    for (const Pine::Color& c : list.lineColors)
        EXPECT_EQ(c, Pine::Color(0, 0, 0));
    list.RemoveLine(0);
    list.SetLine(0, L"z");
    EXPECT_EQ(Lines(list), (Strings{"z"}));
}

TEST_F(ListWidgetTest, MouseHighlightsLinesAndClicksLeaveTheSelectionToTheOwner) {
    for (const wchar_t* line : {L"one", L"two", L"three"})
        list.AddLine(line, false);
    struct Step {
        std::function<void()> input;
        Strings expected;
    };
    const std::vector<Step> steps = {
        {[&] { Move(150, 110); }, {"hilite idList -1->0"}},
        {[&] { Move(150, 115); }, {}},
        {[&] { Move(150, 140); }, {"hilite idList 0->2"}},
        {[&] { Press(150, 140, 2); }, {"clicked idList 2 2"}},
        {[&] { Release(150, 140); }, {}},
        // Below the last line: nothing highlighted.
        {[&] { Move(150, 160); }, {"hilite idList 2->-1"}},
        {[&] { Press(150, 160); }, {}},
        {[&] { Release(150, 160); }, {}},
        {[&] { Move(150, 125); }, {"hilite idList -1->1"}},
        {[&] { Move(600, 125); }, {"hilite idList 1->-1"}},
    };
    // The steps depend on their order: each expected "hilite" names the line that the step before
    // left highlighted.
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].input();
        EXPECT_EQ(listener.Take(), steps[i].expected) << "step " << i;
    }
    EXPECT_EQ(list.selectIdx, -1);
    list.SetSelect(1);
    EXPECT_EQ(list.selectIdx, 1);
    // Removing the lines also resets the selection, which would otherwise name a line that is
    // gone.
    list.RemoveAll();
    EXPECT_EQ(list.selectIdx, -1);
    EXPECT_EQ(list.GetLineCount(), 0);

    manager.RemoveWidget(&list);
    EXPECT_EQ(listener.Take(), (Strings{"closed idList"}));
}

TEST_F(ListWidgetTest, ScrollingMovesTheLinesUnderTheMouseAndTheLinesDrawn) {
    for (int i = 0; i < 20; ++i)
        list.AddLine(L"L" + std::to_wstring(i), false);
    // (108 - 8) / 16 lines fit.
    EXPECT_DOUBLE_EQ(list.pageSize, 6.25);
    list.ScrollPosition("scroll", 10);
    Move(150, 110);
    EXPECT_EQ(listener.Take(), (Strings{"hilite idList -1->10"}));

    RecordingGraphics g;
    // With outline and background off, the recorded draws hold text calls alone.
    list.drawOutline = false;
    list.drawBackground = false;
    list.Draw(&g);
    Strings texts;
    // Cuts off the position, leaving just which line was drawn.
    for (const std::string& call : g.Draws())
        texts.push_back(call.substr(0, call.find(" at")));
    // From the first visible line to one past the last whole one.
    EXPECT_EQ(texts, (Strings{"text 'L10'", "text 'L11'", "text 'L12'", "text 'L13'", "text 'L14'",
                              "text 'L15'", "text 'L16'", "text 'L17'"}));
}

TEST_F(ListWidgetTest, DrawsBackgroundSelectionHighlightAndOutline) {
    // A height of 44 leaves the third line, drawn from y 36 to 52, partly below the edge, yet it
    // is drawn.
    list.Resize(100, 100, 100, 44);
    list.AddLine(L"ab", false);
    list.AddLine(L"cd", false);
    list.AddLine(L"ef", false);
    list.SetLineColor(2, Pine::Color(9, 9, 9));
    list.SetSelect(1);
    // Highlight, selection and a line's own colour each fall on a different line, so each text
    // colour below has a single cause.
    Move(150, 110); // highlights line 0
    RecordingGraphics g;
    list.Draw(&g);
    EXPECT_EQ(g.Draws(), (Strings{"fill 0,0 100x44 255,255,255,255", "text 'ab' at 2,4 0,192,0,255",
                                  "fill 0,20 100x16 0,0,128,255", "text 'cd' at 2,20 255,255,255,255",
                                  "text 'ef' at 2,36 9,9,9,255", "rect 0,0 99x43 255,255,255,255"}));

    // Right-justified with margins and an alpha override on the background.
    list.justify = 2;
    list.marginX = 3;
    // The fill's alpha drops from 255 to 20, while the outline keeps 255.
    list.backgroundAlphaOverride = true;
    list.SetSelect(-1);
    RecordingGraphics g2;
    list.Draw(&g2);
    EXPECT_EQ(g2.Draws()[0], "fill 0,0 100x44 255,255,255,20");
    EXPECT_EQ(g2.Draws()[1], "text 'ab' at 71,4 0,192,0,255");
    // The outline loses a margin of 3 on both sides: 99 - 2 * 3 = 93.
    EXPECT_EQ(g2.Draws().back(), "rect 0,0 93x43 255,255,255,255");
}

TEST_F(ListWidgetTest, WithoutAFontTheMouseHighlightsNothing) {
    ListWidget bare("bare", nullptr, &listener);
    bare.Resize(400, 100, 100, 100);
    bare.AddLine(L"a", false);
    manager.AddWidget(&bare);
    // Without a font there is no row height, and -1 stands for that. The mouse cannot be matched
    // to a line, so neither a highlight nor a click is reported.
    EXPECT_EQ(bare.itemHeight, -1);
    Move(450, 110);
    Press(450, 110);
    Release(450, 110);
    EXPECT_EQ(listener.Take(), Strings{});
    // The list is local to this test and must leave the manager before it is destroyed.
    manager.RemoveWidget(&bare);
    listener.Take();
}

TEST_F(ListWidgetTest, ChainedListsShareLinesHighlightSelectionAndOrder) {
    // This second list is not added to the manager; what it reports about the mouse reaches it
    // through the link to the first list.
    ListWidget scores("idScores", &font, &listener);
    list.childList = &scores;
    scores.parentList = &list;
    list.AddLine(L"bob", false);
    // Adding "bob" to the parent has already made row 0 here, so the row only needs its text.
    scores.SetLine(0, L"30");
    list.AddLine(L"amy", false);
    scores.SetLine(1, L"10");
    // Works the other way too: a line added to the child gives the parent a "-" as filler, which
    // keeps the row counts equal.
    scores.AddLine(L"5", false);
    EXPECT_EQ(Lines(list), (Strings{"bob", "amy", "-"}));
    EXPECT_EQ(Lines(scores), (Strings{"30", "10", "5"}));

    // Sorting on the child's column reorders both.
    scores.Sort(true);
    // The keys are not padded here, so "5" sorts after "30".
    EXPECT_EQ(Lines(scores), (Strings{"10", "30", "5"}));
    EXPECT_EQ(Lines(list), (Strings{"amy", "bob", "-"}));

    Move(150, 110);
    EXPECT_EQ(listener.Take(), (Strings{"hilite idList -1->0", "hilite idScores -1->0"}));
    scores.SetSelect(2);
    EXPECT_EQ(list.selectIdx, 2);
    list.RemoveLine(0);
    EXPECT_EQ(Lines(scores), (Strings{"30", "5"}));
    // The fixture's list outlives the local child, so the link has to be cut before the child is
    // destroyed.
    list.childList = nullptr;
}

} // namespace
