/*
 * Checks what buildings answer and draw by writing their public fields directly, calling one
 * method and comparing the result, with no time passing in between. A building is fetched from the
 * board by template name, and most tests then run a table of cases over that one object. Whatever
 * a case changes stays changed for the next, so a case must set each field its outcome rests on,
 * or the loop must restore it. The stock is a singleton and the bonus sits on the level manager,
 * so these are set from outside the building. The drawing tests compare recorded call strings
 * instead of pixels.
 */
#include "game/managers/LevelManager.h"
#include "game/workers/UserUnit.h"
#include "game/items/ItemCast.h"
#include "game/buildings/Building.h"
#include "game/buildings/Castle.h"
#include "tests/game/board/BoardTestSupport.h"
#include "tests/game/items/ItemFixture.h"

// What a building offers and tells, as tables over the demo level's buildings on a board of the
// test's own: the order button, the tooltip, the upgrade rule, the build time, the hit tests and
// where the pictures go.

namespace {

using Bar = Pine::ProgressButtonBar;
using Pine::Building;
using Strings = std::vector<std::string>;

// As activeBonus this halves the build time, as the rows of the build time test show: 5001 becomes
// 2500.
constexpr int kActionBoost = 5;

class BuildingTables : public ItemFixture {
  protected:
    void SetUp() override {
        ItemFixture::SetUp();
        StartOnBoard(1, "01");
    }
    // Returns the first match in board order. ADD_FAILURE marks the test failed but does not stop
    // it, so a missing template yields an empty pointer that must not reach Of.
    ItemPtr Named(const std::string& templateName) {
        for (const ItemPtr& entry : Board().GetItems())
            if (entry->templateName == templateName)
                return entry;
        ADD_FAILURE() << templateName;
        return ItemPtr();
    }
    // Needs a non-empty item that really is a building, as the cast's result is dereferenced
    // unchecked. The reference owns nothing; the board's own list keeps the building alive after
    // the pointer from Named is gone.
    Building& Of(const ItemPtr& item) { return *ItemCast<Building>(item); }
    Pine::Resources& Stock() { return *Pine::Resources::GetInstance(); }
    // Expected texts are looked up by the same ids the game uses, so rewording a string does not
    // break the tests.
    static std::wstring Text(const char* id) { return GetStringByName(id); }
};

// The button bar by order, state, status, stock, reachability and check: (bar state, frame, mode).
TEST_F(BuildingTables, TheButtonBarFollowsWhatCanBeOrdered) {
    // Status and state are plain numbers here: status 1 is a ruin, 2 a site, 3 a built house or
    // farm; state 0 is idle, 1 building, 2 repairing, 3 generating.
    struct Case {
        const char* name;
        bool upgrade;
        int status;
        int state;
        bool affordable;
        bool accessible;
        bool checked;
        // The frame follows the status: 0 for a site, 1 for an upgrade, 2 for a repair.
        int barState;
        // -1: not looked at.
        int frame;
        // 0 is a button that can be pressed, 2 one that is shown but refused, be it for reach,
        // price or an order already given.
        int mode;
    } cases[] = {
        {"nothing to order", false, 3, 0, true, true, true, Bar::MODE_HIDDEN, -1, -1},
        {"being upgraded", true, 3, 1, false, true, false, Bar::MODE_PROGRESS, -1, -1},
        {"being repaired", true, 1, 2, false, true, false, Bar::MODE_PROGRESS, -1, -1},
        {"built, orderable", true, 3, 0, true, true, true, Bar::MODE_BUTTON, 1, 0},
        {"site while generating", true, 2, 3, true, true, true, Bar::MODE_BUTTON, 0, 0},
        {"ruin, orderable", true, 1, 0, true, true, true, Bar::MODE_BUTTON, 2, 0},
        {"ruin out of reach", true, 1, 0, true, false, true, Bar::MODE_BUTTON, 2, 2},
        {"built out of reach", true, 3, 0, true, false, true, Bar::MODE_BUTTON, 1, 2},
        {"too dear", true, 3, 0, false, true, true, Bar::MODE_BUTTON, 1, 2},
        {"already ordered", true, 3, 0, true, true, false, Bar::MODE_BUTTON, 1, 2},
        {"ordered ruin the stock no longer covers", true, 1, 0, false, true, false, Bar::MODE_PROGRESS, 2, 2},
        {"ruin too dear", true, 1, 0, false, true, true, Bar::MODE_BUTTON, 2, 2},
    };
    Building& farm = Of(Named("farm_1"));
    // Only wood is asked for, so the 50 or 0 set below decides alone whether the order can be
    // paid.
    farm.workingNeeds = {0, 3, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        farm.nextLevel = c.upgrade ? "farm_1" : "";
        farm.status = c.status;
        farm.GetStateMachine().SetState(c.state, -1);
        Stock().SetWood(c.affordable ? 50 : 0);
        farm.accessible = c.accessible;
        farm.checked = c.checked;
        // Marker values no row expects, so a passing check proves that UpdateButtons wrote the
        // field and that nothing was left over from the row before.
        farm.buttonBar.buttonRow = farm.buttonBar.buttonState = -1;
        farm.buttonBar.fillValue = 0.5f;
        // The bar is worked out from the fields only at this call, so it has to come after all of
        // them are set.
        farm.UpdateButtons();
        EXPECT_EQ(farm.buttonBar.mode, c.barState);
        if (c.frame >= 0)
            EXPECT_EQ(farm.buttonBar.buttonRow, c.frame);
        if (c.mode >= 0)
            EXPECT_EQ(farm.buttonBar.buttonState, c.mode);
        // Only the ordered ruin gets here: it shows a progress bar while still idle, and as no
        // work has begun the bar must be empty instead of keeping the 0.5.
        if (c.barState == Bar::MODE_PROGRESS && c.state == 0)
            EXPECT_EQ(farm.buttonBar.fillValue, 0.0f);
    }
    // A building that is not the player's to order keeps its bar as it is.
    farm.SetInteractive(false);
    // The 7 is a marker: if the call went on to work out a mode, it would be overwritten.
    farm.buttonBar.mode = 7;
    farm.UpdateButtons();
    EXPECT_EQ(farm.buttonBar.mode, 7);
}

// The hovered building draws its button raised unless it cannot be ordered.
TEST_F(BuildingTables, AHoveredButtonIsRaisedOnlyWhenOrderable) {
    ItemPtr item = Named("castle_1");
    Building& castle = Of(item);
    boardtest::RecordingGraphics g;
    Board().SetHoveredItem(item);
    // Pairs of the building's own mode and the state the bar is drawn in: under the pointer 0 is
    // raised to 1, while a refused 2 stays 2.
    for (const auto& [mode, drawn] : {std::pair{0, 1}, std::pair{2, 2}}) {
        castle.buttonMode = mode;
        castle.DrawProgressBar(g, -1.0f);
        EXPECT_EQ(castle.buttonBar.buttonState, drawn) << mode;
    }
    // With the pointer gone the same mode 0 is drawn as 0 again, so the raise is decided at each
    // draw and does not stick.
    Board().SetHoveredItem(ItemPtr());
    castle.buttonMode = 0;
    castle.DrawProgressBar(g, -1.0f);
    EXPECT_EQ(castle.buttonBar.buttonState, 0);
}

// Orders need a next level below the highest; a ruin can always be repaired; the end of a chain
// offers nothing, not even as a ruin.
TEST_F(BuildingTables, AnUpgradeNeedsANextLevelBelowTheHighest) {
    // A highest level of 0 means no limit, which is why level 5 may still go up in the first row.
    // With a limit of 2, level 1 passes and level 2 does not, yet a ruin of level 3 does, because
    // repair skips the level check.
    struct Case {
        const char* next;
        int maxLevel;
        int level;
        int status;
        bool upgrade;
    } cases[] = {
        {"x", 0, 5, 3, true}, {"x", 2, 1, 3, true}, {"x", 2, 2, 3, false},
        {"x", 2, 3, 1, true}, {"", 0, 0, 1, false}, {"", 2, 1, 3, false},
    };
    Building& farm = Of(Named("farm_1"));
    for (const Case& c : cases) {
        farm.nextLevel = c.next;
        farm.maxLevel = c.maxLevel;
        farm.level = c.level;
        farm.status = c.status;
        EXPECT_EQ(farm.HasUpgrade(), c.upgrade) << c.next << " " << c.maxLevel << " " << c.level;
        // Nothing to offer: never counted as checked.
        farm.checked = true;
        EXPECT_EQ(farm.IsChecked(), c.upgrade);
    }
}

// The build time over the action factor, truncated; the worker keeps at it 10 ms longer.
TEST_F(BuildingTables, TheBuildTimeFollowsTheActionFactor) {
    Building& castle = Of(Named("castle_1"));
    Pine::LevelManager& level = *Board().GetLevelManager();
    // With the boost the time is divided by 2 and the fraction dropped: 5001 gives 2500, 2001
    // gives 1000, and 1 gives 0, so a scaled time of zero is a possible result.
    struct Case {
        int buildTime;
        int bonus;
        int scaled;
    } cases[] = {
        {5001, kActionBoost, 2500}, {5001, 0, 5001}, {2001, kActionBoost, 1000}, {1, kActionBoost, 0}};
    for (const Case& c : cases) {
        castle.buildTime = c.buildTime;
        // The scaled time is computed on each call, so a changed bonus counts at once and
        // buildTime itself stays as it was.
        level.activeBonus = c.bonus;
        EXPECT_EQ(castle.GetScaledBuildTime(), c.scaled) << c.buildTime << " " << c.bonus;
    }
}

// The tooltip's parts by building and situation.
TEST_F(BuildingTables, TheTooltipSaysWhatTheBuildingIsAndWhatItTakes) {
    const std::wstring head = Text("HEAD_COLOR");
    const std::wstring lines = Text("LINES_COLOR");
    // Plenty of everything, so that no row is refused for its price unless its prepare step
    // empties the stock.
    Stock().SetWood(100);
    Stock().SetFood(100);
    Stock().SetStones(100);
    struct Case {
        const char* name;
        const char* templateName;
        // A plain function pointer, so the lambdas in the rows cannot capture and get all they
        // change as arguments.
        void (*prepare)(Building& building, Pine::Resources& stock);
        bool click;
        // Exact text, or empty with the parts below.
        std::wstring exact;
        std::vector<std::wstring> has;
        std::vector<std::wstring> hasNot;
        // 1 when a click is turned down, for reach or for stock. Hovering over the same
        // unreachable castle gives 0 and the full description.
        int blocked;
    } cases[] = {
        {"clicked out of reach",
         "castle_1",
         [](Building& b, Pine::Resources&) { b.accessible = false; },
         true,
         lines + Text("GAME_PATH_BLOCKED"),
         {},
         {},
         1},
        {"hovered out of reach",
         "castle_1",
         [](Building& b, Pine::Resources&) { b.accessible = false; },
         false,
         L"",
         {head + Text("ITEM_CASTLE"), Text("GAME_TIP_BUILD_NEED_FOR_UPGRADE")},
         {},
         0},
        {"castle",
         "castle_1",
         [](Building&, Pine::Resources&) {},
         false,
         L"",
         {head + Text("ITEM_CASTLE"), L"\n" + lines + L"2 " + Text("GAME_CASTLE_WORKERS"),
          Text("GAME_TIP_BUILD_NEED_FOR_UPGRADE")},
         {Text("GAME_TIP_BUILD_GIVES")},
         0},
        {"site with the gives of its next level",
         "farm_0",
         [](Building&, Pine::Resources&) {},
         false,
         L"",
         {head + Text("ITEM_FARM"), Text("GAME_TIP_BUILD_NEED"),
          L"\n" + lines + Text("GAME_TIP_BUILD_GIVES") + L"  5|IMG_II_FOOD|"},
         {Text("GAME_TIP_BUILD_NEED_FOR_UPGRADE")},
         0},
        {"ruin",
         "farm_1",
         [](Building& b, Pine::Resources&) { b.Break(); },
         false,
         L"",
         {Text("GAME_TIP_BUILD_NEED_FOR_REPAIR")},
         {Text("GAME_TIP_BUILD_GIVES")},
         0},
        {"township gate",
         "gate_l_1",
         [](Building&, Pine::Resources&) {},
         false,
         head + Text("ITEM_GATE") + L" " + Text("GAME_PART_OF_TOWNSHIP"),
         {},
         {},
         0},
        {"township site",
         "gate_l_1",
         [](Building& b, Pine::Resources&) { b.status = Pine::BUILDING_STATUS_PLACE; },
         false,
         head + Text("ITEM_GATE") + L"\n" + Text("GAME_PART_OF_TOWNSHIP"),
         {},
         {},
         0},
        {"being built",
         "house_0",
         [](Building& b, Pine::Resources&) {
             // The row after this one uses the same site and needs it idle again, which the reset
             // in the loop takes care of.
             b.GetStateMachine().SetState(Pine::BUILDING_STATE_BUILD, 1000);
         },
         true,
         head + Text("ITEM_HOUSE") + L"\n" + lines + Text("GAME_IS_BUILDING"),
         {},
         {},
         0},
        {"clicked without the stock",
         "house_0",
         [](Building&, Pine::Resources& stock) { stock.SetWood(0); },
         true,
         L"",
         {lines + Text("GAME_NOT_ENOUGH_RESOURCES")},
         {head},
         1},
        {"a custom text",
         "house_0",
         [](Building& b, Pine::Resources&) { b.SetTooltip(L"own"); },
         true,
         L"own",
         {},
         {},
         0},
    };
    // The castle row expects the text to start with this number.
    ownBoard->GetUnits().workers = 2;
    // The order of the rows matters, because not everything is undone: Break gives the farm its
    // broken template, the gate keeps its site status and the custom text stays on the house site.
    // A new row for one of these belongs before the row that changes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemPtr item = Named(c.templateName);
        ASSERT_TRUE(item);
        Building& building = Of(item);
        // Reach and state are put back before prepare runs, so that the row's own changes win over
        // the defaults.
        building.accessible = true;
        building.GetStateMachine().SetState(Pine::BUILDING_STATE_IDLE, -1);
        c.prepare(building, Stock());
        const Pine::ItemTooltip tooltip = building.GetTooltip(c.click);
        // Rows with an exact text leave both part lists empty, so the loops below do nothing for
        // them.
        if (!c.exact.empty())
            EXPECT_EQ(tooltip.text, c.exact);
        for (const std::wstring& part : c.has)
            EXPECT_NE(tooltip.text.find(part), std::wstring::npos) << NarrowString(part);
        for (const std::wstring& part : c.hasNot)
            EXPECT_EQ(tooltip.text.find(part), std::wstring::npos) << NarrowString(part);
        EXPECT_EQ(tooltip.blocked, c.blocked);
        // Wood is the only stock a row takes away, so it alone is refilled.
        Stock().SetWood(100);
    }
}

// The castle counts its workers in words of their number.
TEST_F(BuildingTables, TheCastleCountsItsWorkers) {
    Building& castle = Of(Named("castle_1"));
    const std::wstring lines = Text("LINES_COLOR");
    // The rows sit on the borders of the three word forms: 1 has its own, 2 and 4 share one, and 0
    // goes with 5.
    const std::pair<int, const char*> cases[] = {{0, "GAME_CASTLE_WORKERS_MANY"},
                                                 {1, "GAME_CASTLE_WORKER"},
                                                 {2, "GAME_CASTLE_WORKERS"},
                                                 {4, "GAME_CASTLE_WORKERS"},
                                                 {5, "GAME_CASTLE_WORKERS_MANY"}};
    for (const auto& [count, word] : cases) {
        ownBoard->GetUnits().workers = count;
        // Starts empty for each count, so the comparison covers the castle's line alone, its
        // leading line break included.
        std::wstring text;
        castle.GetExtraTooltip(text, lines);
        EXPECT_EQ(text, L"\n" + lines + std::to_wstring(count) + L" " + Text(word)) << count;
    }
}

// The order button is a circle around the bar's point; a click on the generation bar counts only
// within 10 pixels while a pile waits at the door.
TEST_F(BuildingTables, HitTestsOfTheButtonAndTheGenerationBar) {
    Building& farm = Of(Named("farm_1"));
    // The farm needs an order to offer for its button to count; its own template name serves as
    // the next level.
    farm.nextLevel = "farm_1";
    const int radius =
        std::max(farm.buttonBar.buttonImage->GetCelWidth(), farm.buttonBar.buttonImage->GetCelHeight()) / 2;
    const int barX = farm.positionX + farm.barPoint.x;
    const int barY = farm.positionY + farm.barPoint.y;
    EXPECT_TRUE(farm.HitTest(barX + radius - 1, barY));
    // Outside by a clear margin: with a radius of 30 this point would be 50 away from the centre.
    EXPECT_FALSE(farm.HitTest(barX + radius, barY - 40));

    const int genX = farm.positionX + farm.genBarPoint.x;
    const int genY = farm.positionY + farm.genBarPoint.y;
    // The same point is hit further down, so here it is the missing pile that refuses it and not
    // the distance.
    EXPECT_FALSE(farm.HitTestGenBar(genX + 9, genY));
    ItemPtr pile = Board().CreateLevelItem("pile_food");
    // The start cell holds the row first while SetCell takes the column first, hence the swap.
    // Unswapped, the pile would lie on another cell and the farm would not see it as waiting.
    pile->SetCell(farm.startCell.second, farm.startCell.first);
    Board().AddItem(pile);
    pile->accessible = true;
    EXPECT_TRUE(farm.HasWaitingPile());
    EXPECT_TRUE(farm.HitTestGenBar(genX + 9, genY));
    // The limit is exclusive: 9 pixels hit and 10 miss.
    EXPECT_FALSE(farm.HitTestGenBar(genX + 10, genY));
    // The distance is measured in a straight line: 36 + 49 = 85 is below 100, so the point counts
    // although its two offsets add up to 13.
    EXPECT_TRUE(farm.HitTestGenBar(genX - 6, genY + 7));
}

// The draws of plain pictures too, one line each.
class PictureRecorder : public boardtest::RecordingGraphics {
  public:
    // Names come from the map the test fills in, so a picture has to be entered there before it is
    // drawn to be recognised in the record.
    void DrawImage(Pine::PineImage* image, int x, int y) override {
        calls.push_back("image " + Name(image) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

// Where the spot, the doors and the worker faces go.
TEST_F(BuildingTables, SpotDoorsAndFacesStandWhereTheyBelong) {
    PictureRecorder g;
    Building& farm = Of(Named("farm_1"));
    g.names = {{farm.spotImage, "spot"}, {farm.doorsImage, "doors"}};
    // The spot is centred on the lower right corner of the start cell.
    farm.startCell = {6, 4};
    // Two draws are expected, the building's own picture and then the spot on top of it. Row 6 and
    // column 4 with cells of 16 pixels put the corner at x = 5 * 16 = 80 and y = 7 * 16 = 112.
    farm.DrawImageTransformed(g, 0);
    const int spotWidth = farm.spotImage->GetCelWidth();
    const int spotHeight = farm.spotImage->GetCelHeight();
    ASSERT_EQ(g.calls.size(), 2u);
    EXPECT_EQ(g.calls[1], "image spot " + std::to_string(80 - spotWidth / 2) + "," +
                              std::to_string(112 - spotHeight / 2));
    g.calls.clear();
    // None for a ruin.
    farm.status = Pine::BUILDING_STATUS_BROKEN;
    farm.DrawImageTransformed(g, 0);
    // The one draw left is the building's picture.
    EXPECT_EQ(g.calls.size(), 1u);
    g.calls.clear();

    // Doors: closed, open, and the ruin's two; a site has none.
    const std::string doorsAt = std::to_string(farm.positionX + farm.imageOffset.x) + "," +
                                std::to_string(farm.positionY + farm.imageOffset.y);
    // The cel is 0 or 1 for closed or open, plus 2 for a ruin.
    struct Case {
        int status;
        bool open;
        const char* drawn;
    } doors[] = {{3, false, " #0"}, {3, true, " #1"}, {1, false, " #2"}, {1, true, " #3"}, {2, true, ""}};
    for (const Case& c : doors) {
        farm.status = c.status;
        farm.doorsOpen = c.open;
        farm.DrawDoors(g);
        // An empty string in the table stands for no draw at all, not for a draw without a cel.
        EXPECT_EQ(g.calls, c.drawn[0] ? Strings{"cel doors " + doorsAt + c.drawn} : Strings{}) << c.status;
        g.calls.clear();
    }

    // The faces of the castle's workers, the first right of the point, each next 10 pixels over
    // the one before.
    Building& castle = Of(Named("castle_1"));
    g.names = {{castle.workerFace, "face"}};
    // The castle holds the address of this local unit, so it must be removed again before the test
    // ends, as the castle outlives it.
    Pine::UserUnit extra;
    castle.AddUnit(&extra);
    const int count = int(castle.GetUnits().size());
    // With a single face the step from one to the next would go untested.
    ASSERT_GE(count, 2);
    const int width = castle.workerFace->GetCelWidth();
    castle.DrawWorkerFaces(g, 500, 300);
    // The faces run from right to left. With a width of 30 the first stands at 500 + 30 - 30 =
    // 500, and the next ones at 480 and 460, each a width less 10 further left.
    Strings expected;
    for (int i = 0; i < count; ++i)
        expected.push_back("image face " +
                           std::to_string(500 + (3 * width - 30) / 2 - width - i * (width - 10)) + ",300");
    EXPECT_EQ(g.calls, expected);
    castle.RemoveUnit(&extra);
}

} // namespace
