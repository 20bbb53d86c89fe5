/*
 * Checks the level map from the text of its XML file to what is drawn, clicked, logged and saved.
 * The first test gives text straight to NMapField::ReadMap; the others run a game, with map text
 * of their own through RunWith or without it through Run. Where a test needs progress on the map,
 * it sets the levels, then calls OpenMap, then reads the field that OpenMap returns. Sounds and
 * log lines pile up between checks, so tests empty or mark them before the step they are about.
 */
#include "tests/game/map/MapSupport.h"

#include "engine/system/KMiscTools.h"
#include "framework/util/PugiXml.h"
#include "game/items/Animation.h"
#include "game/items/LevelItem.h"
#include "game/screens/CheatKeys.h"
#include "tests/game/board/DrawOrderRecorder.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using maptest::FullMap;
using maptest::MapApp;
using Pine::LevelProgress;
using Pine::NMapField;
using Strings = std::vector<std::string>;
using flowtest::LogReader;

// The key is the map file's path without the "res/" that the log messages put before it.
const std::map<std::string, std::string> kFullMap = {{"xml/levels/map.xml", FullMap()}};

// The level indexes of the visible dots, in level order.
std::vector<int> VisibleDots(NMapField* field) {
    std::vector<int> visible;
    for (const NMapField::DotPtr& dot : field->GetDots())
        if (dot->visible)
            visible.push_back(dot->levelIndex);
    // The field's own list need not be in level order, so without the sort a comparison with an
    // ascending list would depend on how the field keeps its dots.
    std::sort(visible.begin(), visible.end());
    return visible;
}

// The index counts from 0, so the bonus level 41 is index 40, and the map must have that dot
// because the pointer is used unchecked. The tests expect cel 0 for an open level not yet
// finished, 1 for a won one, 2 for one won as an expert, 3 for one finished in relax mode and 4
// for the closed bonus.
int Cel(NMapField* field, int index) {
    return field->GetDot(index)->cel;
}

// No selection has to be -1, since 0 is the index of the first level.
int SelectedIndex(NMapField* field) {
    NMapField::DotPtr dot = field->GetSelectedDot();
    return dot ? dot->levelIndex : -1;
}

Strings CheatLines(LogReader& log) {
    Strings lines;
    // Searching backwards from position 0 can match at the start of the line alone, so this is a
    // prefix test and a line with the word further in is left out.
    for (const std::string& line : log.Lines())
        if (line.rfind("CHEAT:", 0) == 0)
            lines.push_back(line);
    return lines;
}

using MapFlow = maptest::MapFlow;

// The map file's reading: points from the first "point" on, whatever the names after it; items
// of any name; numbers read without the locale and kept within reach.
TEST(MapFile, ReadsPointsAndItemsAsTheFileGivesThem) {
    // Numbers that are not plain decimals read as 0: "1,5", "abc" and also "1e3". A point's
    // coordinate beyond reach is held at the limit, -99999999 becoming -100000, while an item's
    // cell number too large for an int, such as 99999999999, becomes 0. A point without attributes
    // still counts, at 0, 0.
    struct Case {
        const char* text;
        std::vector<std::pair<float, float>> points;
        std::vector<std::string> items; // "column,row,name"
        // True when ReadMap returns no problem text. An unusable file must also give empty lists,
        // which is checked as well.
        bool usable;
    } cases[] = {
        {"<map><dots><x x='9' y='9'/><point x='1.5' y='2'/><other x='3' y='4'/><!-- note -->"
         "<point x='5' y='-6' type='9'/></dots></map>",
         {{1.5f, 2.0f}, {3.0f, 4.0f}, {5.0f, -6.0f}},
         {},
         true},
        {"<map><dots><point x='1,5' y='abc'/><point x='1e3' y='-99999999'/><point/></dots></map>",
         {{0.0f, 0.0f}, {0.0f, -100000.0f}, {0.0f, 0.0f}},
         {},
         true},
        {"<map><items><item x='3' y='4' name='map_tree'/>text<tree x='-2' y='99999999999' name='b'/>"
         "</items></map>",
         {},
         {"3,4,map_tree", "-2,0,b"},
         true},
        {"<map/>", {}, {}, true},
        {"<level><dots><point x='1' y='1'/></dots></level>", {}, {}, false},
        {"", {}, {}, false},
        {"<map><dots><point x='1'", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pugi::xml_document document;
        // After a failed parse pugixml keeps the part of the tree it had built, so the cut-off
        // "<map><dots><point x='1'" may still hold a map element. ReadMap therefore needs the
        // parse result beside the document.
        const pugi::xml_parse_result parsed = document.load_string(c.text);
        NMapField::MapContents contents;
        const std::string problem = NMapField::ReadMap(document, parsed, contents);
        // An empty map element is usable though it gives no points; a missing "map" root is not.
        EXPECT_EQ(problem.empty(), c.usable) << problem;
        std::vector<std::pair<float, float>> points;
        for (const NMapField::MapPoint& point : contents.points)
            points.emplace_back(point.x, point.y);
        EXPECT_EQ(points, c.points);
        std::vector<std::string> items;
        for (const NMapField::ItemPlace& item : contents.items)
            items.push_back(std::to_string(item.column) + "," + std::to_string(item.row) + "," + item.name);
        EXPECT_EQ(items, c.items);
    }

    // A point for every level at most.
    std::string many = "<map><dots>";
    // The x of a point is its place in the file. With 45 points for 41 levels, a last x of 40
    // proves that the surplus is dropped from the end.
    for (int i = 0; i < 45; ++i)
        many += "<point x='" + std::to_string(i) + "' y='1'/>";
    pugi::xml_document document;
    NMapField::MapContents contents;
    EXPECT_EQ(NMapField::ReadMap(document, document.load_string((many + "</dots></map>").c_str()), contents),
              "");
    // Stops here on a wrong count, because back() on an empty list would be undefined.
    ASSERT_EQ(contents.points.size(), 41u);
    EXPECT_EQ(contents.points.back().x, 40.0f);
}

// A new player's map: the first level and the closed bonus level, the arrow on the first, no
// ribbon, Back in the middle, no valleys.
TEST_F(MapFlow, AFreshProfileShowsTheFirstLevelAndTheClosedBonus) {
    RunWith(kFullMap, [](MapApp& app, LogReader& log) {
        NMapField* field = app.OpenMap();
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(log.Has("Open Map"));
        // The checks below reach dots 0 and 40 directly, so a shorter list has to end the run
        // here.
        ASSERT_EQ(field->GetDots().size(), 41u);
        EXPECT_EQ(VisibleDots(field), (std::vector<int>{0, 40}));
        EXPECT_EQ(Cel(field, 0), 0);
        EXPECT_EQ(Cel(field, 40), 4);
        EXPECT_TRUE(field->GetDot(40)->IsBlockedBonus());
        // Level 1's point is (80, 120); the map keeps y below its 54-pixel top frame.
        EXPECT_EQ(field->GetMapPoints()[0].y, 174.0f);
        // The dot's corner is its point less 28 across and 48 down: (80, 174) gives (52, 126). The
        // arrow stands one pixel right of the point and one above it, at (81, 173).
        EXPECT_EQ(field->GetDot(0)->x, 80 - 28);
        EXPECT_EQ(field->GetDot(0)->y, 174 - 48);
        EXPECT_EQ(field->GetArrowX(), 81);
        EXPECT_EQ(field->GetArrowY(), 173);
        EXPECT_TRUE(field->GetArrow().shown);
        EXPECT_EQ(SelectedIndex(field), 0);
        EXPECT_FALSE(field->GetRibbon().visible);
        // The cast gives null both for a control that is not there and for one of another type, so
        // the one assertion below covers both.
        auto* back = dynamic_cast<Pine::NButton*>(app.Map()->FindControl("idBack").get());
        auto* valleys = dynamic_cast<Pine::NButton*>(app.Map()->FindControl("idValleys").get());
        ASSERT_TRUE(back && valleys);
        EXPECT_EQ(back->x, (1024 - back->width) / 2);
        EXPECT_FALSE(valleys->visible);
        // The summary is stored with the player.
        EXPECT_EQ(app.Table().wonLevelsCount, 0);
    });
}

// What the map shows for a player's progress in either mode.
TEST_F(MapFlow, ProgressAndTheRelaxRules) {
    struct Case {
        const char* name;
        bool relax;
        int expertUpTo; // levels 1 to this finished as an expert...
        int wonUpTo;    // ...and the following ones up to this finished
        // 0 leaves the bonus level unfinished and 1 makes it won, which is what moves the ribbon
        // from 40 to 41.
        int bonusState; // of level 41
        std::vector<int> visible;
        std::vector<int> cels; // of levels 1 to 4 and the bonus level
        const char* ribbon;    // "" when hidden
        int arrow;             // the level index under the arrow, -1 when it is hidden
        // Kept apart from the arrow because the two can differ: with everything won in normal mode
        // there is no next level to point at, yet the bonus level stays selected. In relax mode
        // with 40 finished, nothing is.
        int selected;          // -1: none
        // Not simply the opposite of the valleys button: in relax mode with all 40 finished that
        // button is hidden and Back is still off centre.
        bool backCentred;
        bool valleys;
    } cases[] = {
        {"normal, three finished",
         false,
         1,
         3,
         0,
         {0, 1, 2, 3, 40},
         {2, 1, 1, 0, 4},
         "Levels finished: 3 of 41",
         3,
         3,
         false,
         true},
        {"normal, all 40 as expert",
         false,
         40,
         40,
         0,
         {},
         {2, 2, 2, 2, 0},
         "Levels finished: 40 of 41",
         40,
         40,
         false,
         true},
        {"normal, everything won",
         false,
         40,
         40,
         1,
         {},
         {2, 2, 2, 2, 1},
         "Levels finished: 41 of 41",
         -1,
         40,
         false,
         true},
        {"relax, three finished",
         true,
         1,
         3,
         0,
         {0, 1, 2, 3},
         {3, 3, 3, 0, 4},
         "Levels finished: 3 of 40",
         3,
         3,
         false,
         true},
        {"relax, all 40 finished",
         true,
         0,
         40,
         0,
         {},
         {3, 3, 3, 3, 4},
         "Levels finished: 40 of 40",
         -1,
         -1,
         false,
         false},
        {"relax, nothing finished", true, 0, 0, 0, {0}, {0, 0, 0, 0, 4}, "", 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunWith(kFullMap, [&](MapApp& app, LogReader&) {
            // Mode and levels have to be in place before OpenMap, as the dots, the ribbon and the
            // arrow are read right after it with no refresh in between.
            if (c.relax)
                app.SetRelaxMode();
            // Three finished with one expert means levels 1 to 1 as expert and 2 to 3 as won. The
            // ranges may be empty: no experts gives 1 to 0 here, and 40 experts give 41 to 40 on
            // the next line.
            app.SetLevels(1, c.expertUpTo, LevelProgress::kWonExpert);
            app.SetLevels(c.expertUpTo + 1, c.wonUpTo, LevelProgress::kWon);
            app.SetLevels(41, 41, c.bonusState);
            NMapField* field = app.OpenMap();
            ASSERT_NE(field, nullptr);
            std::vector<int> visible = c.visible;
            // An empty list in the table stands for the mode's full set: indexes 0 to 40 in normal
            // mode, 0 to 39 in relax mode, where the bonus level has no visible dot.
            if (visible.empty()) {
                for (int i = 0; i < 41; ++i)
                    if (!c.relax || i < 40)
                        visible.push_back(i);
            }
            EXPECT_EQ(VisibleDots(field), visible);
            EXPECT_EQ((std::vector<int>{Cel(field, 0), Cel(field, 1), Cel(field, 2), Cel(field, 3),
                                        Cel(field, 40)}),
                      c.cels);
            // Made into a string so that the texts are compared and not the addresses of two
            // literals.
            EXPECT_EQ(field->GetRibbon().visible, std::string(c.ribbon) != "");
            if (field->GetRibbon().visible)
                EXPECT_EQ(NarrowString(field->GetRibbon().text), c.ribbon);
            EXPECT_EQ(field->GetArrow().shown, c.arrow >= 0);
            // Looked at only when an arrow is due, since -1 turned into a size_t would index far
            // outside the points.
            if (c.arrow >= 0)
                EXPECT_EQ(field->GetArrowX(), int(field->GetMapPoints()[size_t(c.arrow)].x) + 1);
            EXPECT_EQ(SelectedIndex(field), c.selected);
            auto* back = dynamic_cast<Pine::NButton*>(app.Map()->FindControl("idBack").get());
            auto* valleys = dynamic_cast<Pine::NButton*>(app.Map()->FindControl("idValleys").get());
            ASSERT_TRUE(back && valleys);
            // Both sides are truth values, so one line checks that Back is centred in some rows
            // and that it is not in the others.
            EXPECT_EQ(back->x == (1024 - back->width) / 2, c.backCentred);
            EXPECT_EQ(valleys->visible, c.valleys);
        });
    }
}

// The tooltip texts, line by line, with their colour codes and "\r\n" line ends.
TEST_F(MapFlow, TooltipsGiveTheLevelItsStateTimeAndScore) {
    // A line's colour code comes at its start, so the joint holds the end of one line and the code
    // of the next. The first line has the head colour and no joint.
    const std::string head = "^7a3000^", line = "\r\n^33291a^";
    RunWith(kFullMap, [&](MapApp& app, LogReader&) {
        // The last two arguments are score and milliseconds. 60000 shows as "1 min " with the zero
        // seconds left out and the space kept, 98000 as "1 min 38 s", 5999 as "5 s" because the
        // rest is cut and not rounded, and 0 leaves nothing after "Time: ".
        app.SetLevels(1, 1, LevelProgress::kWon, 500, 60000);
        app.SetLevels(2, 2, LevelProgress::kWonExpert, 3100, 98000);
        app.SetLevels(3, 3, LevelProgress::kWon, 10, 5999);
        app.SetLevels(4, 4, LevelProgress::kWon, 7, 0);
        NMapField* field = app.OpenMap();
        ASSERT_NE(field, nullptr);
        const struct {
            // Ten levels make an episode: index 10 is episode 2, level 1, and index 39 is episode
            // 4, level 10. Index 40 falls outside that count and has the bonus texts.
            int index;
            std::string text;
        } cases[] = {
            {0, head + "Episode 1" + line + "Level 1" + line + "Time: 1 min " + line + "Score: 500"},
            {1, head + "Episode 1" + line + "Level 2" + line + "Finished as an expert" + line +
                    "Time: 1 min 38 s" + line + "Score: 3100"},
            {2, head + "Episode 1" + line + "Level 3" + line + "Time: 5 s" + line + "Score: 10"},
            {3, head + "Episode 1" + line + "Level 4" + line + "Time: " + line + "Score: 7"},
            {4, head + "Episode 1" + line + "Level 5" + line + "Not finished yet"},
            {10, head + "Episode 2" + line + "Level 1" + line + "Not finished yet"},
            {39, head + "Episode 4" + line + "Level 10" + line + "Not finished yet"},
            {40, head + "Bonus level" + line + "Finish every level as an expert to open it"},
        };
        for (const auto& c : cases) {
            // Hidden first, so that the text read below comes from this dot and is not left over
            // from the one before.
            field->HideDotTooltip();
            field->ShowDotTooltip(field->GetDot(c.index));
            EXPECT_EQ(NarrowString(field->GetTooltipText()), c.text) << c.index;
        }

        // An open bonus level says only its name until it is won.
        app.SetLevels(1, 40, LevelProgress::kWonExpert);
        // The map is not opened again after the levels change, so the tooltip has to follow the
        // player's progress as it stands when it is shown.
        field->HideDotTooltip();
        field->ShowDotTooltip(field->GetDot(40));
        EXPECT_EQ(NarrowString(field->GetTooltipText()), head + "Bonus level");
        app.SetLevels(41, 41, LevelProgress::kWon, 9, 1000);
        field->HideDotTooltip();
        field->ShowDotTooltip(field->GetDot(40));
        EXPECT_EQ(NarrowString(field->GetTooltipText()),
                  head + "Bonus level" + line + "Time: 1 s" + line + "Score: 9");
    });
}

// A level's tooltip opens with a line in the head colour, on the tooltips' background picture:
// the two differ in luminance by at least 4.5 to 1, so the line can be read.
TEST_F(MapFlow, TheTooltipsFirstLineCanBeReadOnItsBackground) {
    Run([](MapApp&, LogReader&) {
        const std::string code = NarrowString(GetResString("HEAD_COLOR"));
        // The code is a caret, six hex digits and a caret, as in "^7a3000^". The cut and the
        // conversion below rely on that shape, and stoul throws when it finds no digits.
        ASSERT_EQ(code.size(), 8u);
        ASSERT_EQ(code.front(), '^');
        const uint32_t head = uint32_t(std::stoul(code.substr(1, 6), nullptr, 16));
        Pine::PineImage* background = GetResImage("IMG_II_TIPS_BG");
        ASSERT_NE(background, nullptr);
        const uint32_t* bits = background->GetBits();
        ASSERT_NE(bits, nullptr);
        // The mean colour of the picture, whose pixels hold red in the low byte.
        double sum[3] = {0, 0, 0};
        const size_t count = size_t(background->GetWidth()) * size_t(background->GetHeight());
        // Shifts of 0, 8 and 16 bits pick red, green and blue in turn; the top byte is not
        // counted.
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                sum[c] += double((bits[i] >> (8 * c)) & 0xFF);
        // Turns a stored sRGB channel of 0 to 255 into linear light: a straight line for the
        // darkest values, a power curve above. A red of 122 is 0.478 of full scale and comes out
        // near 0.195.
        auto linear = [](double value) {
            value /= 255.0;
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        // The three weights add up to 1, so black gives 0 and white gives 1.
        auto luminance = [&](double red, double green, double blue) {
            return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
        };
        const double ground =
            luminance(sum[0] / double(count), sum[1] / double(count), sum[2] / double(count));
        // The text code has red in the high byte, the reverse of the picture's pixels, hence the
        // shifts in the other order: 7a3000 gives 122, 48 and 0.
        const double text =
            luminance(double((head >> 16) & 0xFF), double((head >> 8) & 0xFF), double(head & 0xFF));
        // The lighter one goes on top, so it does not matter which of the two that is, and the
        // 0.05 keeps black from dividing by zero. For 7a3000, with a luminance near 0.063, the
        // background needs about 0.456 to reach 4.5.
        const double contrast = (std::max(ground, text) + 0.05) / (std::min(ground, text) + 0.05);
        EXPECT_GE(contrast, 4.5) << code;
    });
}

// The pointer over a level shows its tooltip above it and rings it, with one sound per level
// entered; leaving it hides the tooltip.
TEST_F(MapFlow, PointingAtLevelsRingsThemOnceAndShowsTheirTooltip) {
    RunWith(kFullMap, [](MapApp& app, LogReader&) {
        app.SetLevels(1, 2, LevelProgress::kWon);
        NMapField* field = app.OpenMap();
        ASSERT_NE(field, nullptr);
        // Takes away what opening the map played; the lists that follow then hold just what the
        // pointer causes.
        app.TakeSounds();
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_TRUE(app.DotCentre(0, &x0, &y0) && app.DotCentre(1, &x1, &y1));

        app.MoveTo(x0, y0);
        EXPECT_EQ(app.TakeSounds(), Strings{"SND_MAP_POINT_SEL"});
        EXPECT_TRUE(field->GetDot(0)->hovered);
        const std::wstring first = field->GetTooltipText();
        EXPECT_NE(first.find(L"Level 1"), std::wstring::npos);
        // Still inside the same dot, so this move must not count as entering it again.
        app.MoveTo(x0 + 2, y0 + 1);
        EXPECT_EQ(app.TakeSounds(), Strings{});
        // The field has its text at once, but the tooltip itself needs some ticks to reach its
        // shown state, and likewise to be hidden further down.
        app.Ticks(20);
        Pine::Tooltip& tooltip = field->GetTooltipField()->GetTooltip();
        EXPECT_EQ(tooltip.state, Pine::Tooltip::STATE_SHOWN);
        EXPECT_EQ(tooltip.text, first);
        // The tooltip's lower edge stays above the dot's centre.
        EXPECT_LT(tooltip.shownY + tooltip.height, y0);

        app.MoveTo(x1, y1);
        EXPECT_EQ(app.TakeSounds(), Strings{"SND_MAP_POINT_SEL"});
        EXPECT_FALSE(field->GetDot(0)->hovered);
        EXPECT_TRUE(field->GetDot(1)->hovered);
        EXPECT_NE(field->GetTooltipText().find(L"Level 2"), std::wstring::npos);

        // Far enough down to be over no dot, so the level is left without another being entered.
        app.MoveTo(x1, 700);
        EXPECT_EQ(app.TakeSounds(), Strings{});
        EXPECT_FALSE(field->GetDot(1)->hovered);
        EXPECT_EQ(field->GetTooltipText(), L"");
        app.Ticks(20);
        EXPECT_EQ(tooltip.state, Pine::Tooltip::STATE_HIDDEN);
        // The sound belongs to entering and not to the first visit: coming back to a level already
        // rung plays it again.
        app.MoveTo(x1, y1);
        EXPECT_EQ(app.TakeSounds(), Strings{"SND_MAP_POINT_SEL"});
    });
}

// Clicks: one selects a level, two load it, Play loads the selected one; a closed bonus level
// takes no click.
TEST_F(MapFlow, ClicksSelectAndDoubleClicksLoadTheLevel) {
    RunWith(kFullMap, [](MapApp& app, LogReader& log) {
        app.SetLevels(1, 2, LevelProgress::kWon);
        NMapField* field = app.OpenMap();
        ASSERT_NE(field, nullptr);
        int x = 0, y = 0;
        ASSERT_TRUE(app.DotCentre(0, &x, &y));
        app.TakeSounds();
        app.Press(x, y, 1);
        // The press lands on a dot the pointer was not over, so it first counts as entering and
        // then as a click, in that order.
        EXPECT_EQ(app.TakeSounds(), (Strings{"SND_MAP_POINT_SEL", "SND_MAP_POINT_CLICK"}));
        EXPECT_EQ(SelectedIndex(field), 0);
        EXPECT_FALSE(field->GetArrow().shown) << "the arrow shows only while the next level is selected";
        EXPECT_FALSE(log.Has("Open loading level dialog (level=1)"));

        int bonusX = 0, bonusY = 0;
        ASSERT_TRUE(app.DotCentre(40, &bonusX, &bonusY));
        app.DoubleClick(bonusX, bonusY);
        // The selection made before has to survive the refused double click, and no dialog may be
        // waiting.
        EXPECT_EQ(SelectedIndex(field), 0);
        EXPECT_EQ(app.Dialogs().GetPendingDialog(), nullptr);

        app.DoubleClick(x, y);
        EXPECT_TRUE(log.Has("Open loading level dialog (level=1)"));
        // The log line comes with the click, while the dialog takes until the screens have
        // settled. The stack then holds the loading dialog alone, so the map is gone.
        app.Settle();
        ASSERT_NE(app.Named("LoadLevelMenu"), nullptr);
        EXPECT_EQ(app.Stack(), "LoadLevelMenu:6");

        // Back on the map, Play loads the level selected: the next one, 3.
        app.OpenMap();
        // From the mark on, the log gives just the new lines, which is why the whole list can be
        // compared with the single line Play writes.
        log.Mark();
        ASSERT_TRUE(app.Click("MapMenu", "idStartGame"));
        EXPECT_EQ(log.Lines(), Strings{"Open loading level dialog (level=3)"});
    });
}

// The arrow over the next level is drawn again when the player picks another level and then the
// next one again: hidden, it keeps its picture's last cel, a row that its picture must have.
TEST_F(MapFlow, TheArrowIsDrawnAgainOnceTheNextLevelIsPickedAgain) {
    RunWith(kFullMap, [](MapApp& app, LogReader&) {
        app.SetLevels(1, 2, LevelProgress::kWon);
        NMapField* field = app.OpenMap();
        ASSERT_NE(field, nullptr);
        // A reference, so the checks after each press see the arrow's present state.
        const Pine::SignEffect& arrow = field->GetArrow();
        ASSERT_NE(arrow.image, nullptr);
        // Draws one frame into a new recorder and counts the calls that use the arrow's picture.
        // The recorder is made afresh each time, or earlier frames would be counted too.
        auto arrowDraws = [&] {
            leveltest::DrawOrderRecorder recorder;
            field->Draw(&recorder);
            return std::count_if(
                recorder.calls.begin(), recorder.calls.end(),
                [&](const leveltest::DrawOrderRecorder::Call& call) { return call.image == arrow.image; });
        };
        ASSERT_TRUE(arrow.shown);
        EXPECT_GT(arrowDraws(), 0);

        int x = 0, y = 0;
        ASSERT_TRUE(app.DotCentre(0, &x, &y));
        app.Press(x, y, 1);
        EXPECT_FALSE(arrow.shown);
        EXPECT_EQ(arrowDraws(), 0);

        // With two levels won the next one is level 3, index 2; selecting it brings the arrow
        // back.
        ASSERT_TRUE(app.DotCentre(2, &x, &y));
        app.Press(x, y, 1);
        EXPECT_EQ(SelectedIndex(field), 2);
        ASSERT_TRUE(arrow.shown);
        // Rows count from 0, so a cel equal to the number of rows is already one past the last row
        // that can be drawn.
        EXPECT_LT(arrow.cel, arrow.image->GetNumRows()) << "the arrow draws row " << arrow.cel;
        EXPECT_GT(arrowDraws(), 0);
    });
}

// Where two levels' boxes overlap, the one lower on the screen takes the pointer.
TEST_F(MapFlow, OverlappingLevelsGoToTheLowerOne) {
    const std::string map = "<map><dots><point x='300' y='300'/><point x='306' y='310'/></dots></map>";
    RunWith({{"xml/levels/map.xml", map}}, [](MapApp& app, LogReader&) {
        // With level 1 won, level 2 is the next one and shows too; a new player would see the
        // first dot alone and nothing would overlap.
        app.SetLevels(1, 1, LevelProgress::kWon);
        NMapField* field = app.OpenMap();
        ASSERT_NE(field, nullptr);
        NMapField::DotPtr upper = field->GetDot(0), lower = field->GetDot(1);
        // The spot is 4 right of and 6 below the upper centre, and 2 left of and 4 above the lower
        // one. Both boxes must hold it, or the choice below would prove nothing.
        ASSERT_TRUE(upper->Contains(upper->centreX + 4, upper->centreY + 6));
        ASSERT_TRUE(lower->Contains(upper->centreX + 4, upper->centreY + 6));
        EXPECT_EQ(field->DotAt(upper->centreX + 4, upper->centreY + 6).get(), lower.get());
        // 15 left and 20 up from the upper centre is 21 and 30 away from the lower one, outside
        // its box, so the upper dot answers.
        EXPECT_EQ(field->DotAt(upper->centreX - 15, upper->centreY - 20).get(), upper.get());
        // The box is open-edged.
        EXPECT_EQ(field->DotAt(upper->centreX - upper->halfWidth, upper->centreY).get(), nullptr);
    });
}

// The map's hidden keys work once the cheat sequence has been typed, in upper case only.
TEST_F(MapFlow, CheatKeysShowAndCompleteLevels) {
    RunWith(kFullMap, [](MapApp& app, LogReader& log) {
        NMapField* field = app.OpenMap();
        ASSERT_NE(field, nullptr);
        // Typed before the sequence, the same keys must do nothing; the lower-case ones after it
        // must do nothing either.
        app.Type(L"AZN");
        EXPECT_EQ(CheatLines(log), Strings{});
        app.Type(L"QMTW57");
        EXPECT_TRUE(app.IsCheatMode());
        app.Type(L"azn");
        EXPECT_EQ(CheatLines(log), Strings{});
        app.TakeSounds();

        app.Type(L"A");
        EXPECT_EQ(VisibleDots(field).size(), 41u);
        app.Type(L"Z");
        // Record n belongs to level n, one more than the dot's index. Z also fills record 0, and
        // leaves record 41, the bonus level, for N to complete.
        for (int record = 0; record <= 40; ++record)
            EXPECT_EQ(app.Table().levels[record].state, LevelProgress::kWonExpert) << record;
        EXPECT_EQ(app.Table().levels[41].state, LevelProgress::kNotWon);
        app.Type(L"N");
        EXPECT_EQ(app.Table().levels[41].state, LevelProgress::kWonExpert);
        EXPECT_EQ(CheatLines(log),
                  (Strings{"CHEAT: show all levels (A)", "CHEAT: complete all levels except one (Z)",
                           "CHEAT: complete one next level (N)"}));
        EXPECT_EQ(app.TakeSounds(), (Strings{"SND_BONUS_ON_PANEL", "SND_RES_GENERATED"}));
        // Saved: the player's file has it, and the map shows it when it opens again.
        EXPECT_TRUE(app.Profiles().LoadProfile());
        EXPECT_EQ(app.Table().levels[40].state, LevelProgress::kWonExpert);
        // Opening the map gives a field of its own, so the pointer is taken again before the cel
        // is read.
        field = app.OpenMap();
        EXPECT_EQ(Cel(field, 40), 2);
    });
}

// A map file that cannot be used leaves a map without levels and a line in the log; nothing
// breaks and Back still leads to the menu. An unknown decoration is a fault of the game's data.
TEST_F(MapFlow, AMapFileThatCannotBeUsedShowsNoLevels) {
    const std::string prefix = "NMapField::LoadPoints : ERROR : res/xml/levels/map.xml ";
    const struct {
        const char* name;
        // maptest::kMissing stands for no file at all and "" for a file with nothing in it; the
        // two are logged differently.
        std::string text;
        std::string logged;
    } cases[] = {
        {"missing", maptest::kMissing, prefix + "cannot be used: the file was not found"},
        {"empty", "", prefix + "cannot be used: it is not XML: No document element found"},
        {"cut short", "<map><dots><point x='1' y='2'",
         prefix + "cannot be used: it is not XML: Error parsing element attribute"},
        {"another root", "<dots><point x='1' y='2'/></dots>",
         prefix + "cannot be used: it has no \"map\" element"},
        {"no points", "<map><items/></map>", prefix + "has no level points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunWith({{"xml/levels/map.xml", c.text}}, [&](MapApp& app, LogReader& log) {
            NMapField* field = app.OpenMap();
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(field->GetDots().empty());
            EXPECT_TRUE(field->GetMapItems().empty());
            EXPECT_FALSE(field->GetArrow().shown);
            // The lines are joined so that text may stand before the message, while the line end
            // added to the search makes sure that nothing follows it.
            std::string written;
            for (const std::string& line : log.Lines())
                written += line + "\n";
            EXPECT_NE(written.find(c.logged + "\n"), std::string::npos) << written;
            int x = 0, y = 0;
            // Single and double presses on a map without dots have nothing to select or load and
            // must simply pass.
            app.Press(500, 400, 1);
            app.Press(500, 400, 2);
            EXPECT_FALSE(app.DotCentre(0, &x, &y));
            // Play has no level selected here and must leave the map open, since Back is clicked
            // on that same map next.
            ASSERT_TRUE(app.Click("MapMenu", "idStartGame"));
            ASSERT_TRUE(app.Click("MapMenu", "idBack"));
            app.Settle();
            EXPECT_NE(app.Named("MainMenu"), nullptr);
        });
    }

    const std::string unknown =
        "<map><dots><point x='1' y='2'/></dots><items><item x='1' y='1' name='nosuch'/>"
        "</items></map>";
    // The list after the body holds the message that the name "nosuch" raises. The maps above pass
    // no such list: their problems are plain log lines.
    RunWith({{"xml/levels/map.xml", unknown}},
            [](MapApp& app, LogReader&) {
                NMapField* field = app.OpenMap();
                ASSERT_NE(field, nullptr);
                EXPECT_TRUE(field->GetMapItems().empty());
            },
            {"NMapField::LoadPoints Invalid LevelItem in XML"});
}

// The demo map: the demo episode's eight levels with their decorations, read without complaint;
// the ribbon counts the map's levels in either mode, and the decorations are in their small form
// and move on by 10 ms an update.
TEST_F(MapFlow, TheDemoMapHasTheFirstEpisode) {
    for (bool relax : {false, true}) {
        SCOPED_TRACE(relax ? "relax" : "normal");
        Run([&](MapApp& app, LogReader& log) {
            if (relax)
                app.SetRelaxMode();
            // One level is won because the ribbon stays hidden while nothing is finished.
            app.SetLevels(1, 1, LevelProgress::kWon);
            NMapField* field = app.OpenMap();
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->GetDots().size(), 8u); // one for each level of the demo episode
            EXPECT_TRUE(field->GetRibbon().visible);
            EXPECT_EQ(NarrowString(field->GetRibbon().text), "Levels finished: 1 of 8");
            ASSERT_EQ(field->GetMapItems().size(), 8u);
            for (const std::string& line : log.Lines())
                EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
            // The items are drawn in their rows' order.
            for (size_t i = 1; i < field->GetMapItems().size(); ++i)
                EXPECT_LE(field->GetMapItems()[i - 1]->cellRow, field->GetMapItems()[i]->cellRow);
            for (const NMapField::ItemPtr& item : field->GetMapItems()) {
                EXPECT_EQ(item->drawScale, 0.5f) << item->templateName;
                EXPECT_FALSE(item->fullSize) << item->templateName;
            }
            const NMapField::ItemPtr& decoration = field->GetMapItems().front();
            // Switched on by hand so that the item's clock runs during the updates, which then add
            // 3 times 10 ms.
            decoration->clockOn = true;
            const int before = decoration->animationClock;
            for (int i = 0; i < 3; ++i)
                field->Update();
            EXPECT_EQ(decoration->animationClock, before + 30);
        });
    }
}

// A jumping fish is drawn once a frame, though it is one of the map's items too.
TEST_F(MapFlow, EachJumpingFishIsDrawnOnce) {
    Run([](MapApp& app, LogReader&) {
        NMapField* field = app.OpenMap();
        ASSERT_NE(field, nullptr);
        std::vector<Pine::Animation*> fish;
        for (const NMapField::ItemPtr& item : field->GetMapItems())
            if (item->IsTypeAndSubtype("animation", "fishes"))
                if (auto* jumping = dynamic_cast<Pine::Animation*>(item.get()))
                    fish.push_back(jumping);
        ASSERT_EQ(fish.size(), 2u);
        // Replay gives both fish a current picture to be recognised by; the pictures are collected
        // after it and before the frame, with no update in between that could change them.
        for (Pine::Animation* jumping : fish)
            jumping->Replay();
        std::vector<Pine::PineImage*> pictures;
        for (Pine::Animation* jumping : fish) {
            ASSERT_TRUE(jumping->GetCurrent());
            pictures.push_back(jumping->GetCurrent());
        }
        leveltest::DrawOrderRecorder recorder;
        field->Draw(&recorder);
        // A call counts once even if the two fish share a picture, so two fish drawn once give 2,
        // and fish drawn a second time as ordinary items would give 4.
        const auto drawn = std::count_if(recorder.calls.begin(), recorder.calls.end(),
                                         [&](const leveltest::DrawOrderRecorder::Call& call) {
                                             return std::find(pictures.begin(), pictures.end(), call.image) !=
                                                    pictures.end();
                                         });
        EXPECT_EQ(drawn, 2);
    });
}

} // namespace
