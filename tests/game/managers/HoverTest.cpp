#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/managers/InteractionManager.h"
#include "game/hud/Tooltip.h"
#include "game/resources/ResGenerator.h"
#include "game/transports/Rope.h"
#include "tests/game/board/LevelTestSupport.h"

// The mouse over the board: the hover mark's colour and place, the tooltip of an item or road
// section under the mouse with its timing, and the tooltip texts of the item base and the road.

namespace {

using Strings = std::vector<std::string>;

// The real context that also writes down the cel pictures drawn.
class MarkRecorder : public Pine::Graphics {
  public:
    struct Cel {
        Pine::PineImage* image;
        int x, y, cel;
    };
    MarkRecorder() : Pine::Graphics(nullptr) {}
    void DrawImageCel(Pine::PineImage* image, int x, int y, int cel) override {
        cels.push_back({image, x, y, cel});
        Pine::Graphics::DrawImageCel(image, x, y, cel);
    }
    std::vector<Cel> cels;
};

class Hover : public leveltest::BoardFixture {
  protected:
    // The fixture level, started, with the level's starting stock of food and wood.
    void StartLevel() {
        StartOnBoard(90, "90");
        Pine::Resources::GetInstance()->SetFood(5);
        Pine::Resources::GetInstance()->SetWood(20);
        Play();
    }
    Pine::InteractionManager& Interaction() {
        return *Board().GetManager(Pine::MANAGER_INTERACTION).staticCast<Pine::InteractionManager>();
    }
    std::vector<MarkRecorder::Cel> DrawMarks() {
        MarkRecorder g;
        Board().DrawSelection(&g);
        return g.cels;
    }
};

// The mark's colour: 2 possible, 1 resources short, 3 no idle worker, 0 not possible now; none
// for a building not marked for work while it can be reached.
TEST_F(Hover, TheMarksColourTellsWhetherTheWorkCanBeDone) {
    struct Case {
        const char* name;
        std::string type;
        bool checked;
        bool accessible;
        int foodNeed;
        int idleWorkers;
        int colour; // -1: no mark
    };
    const Case cases[] = {
        {"possible", "obstacle", true, true, 2, 1, 2},
        {"food short", "obstacle", true, true, 9, 1, 1},
        {"no idle worker", "obstacle", true, true, 2, 0, 3},
        {"short before idle", "obstacle", true, true, 9, 0, 1},
        {"unreachable", "obstacle", true, false, 2, 1, 0},
        {"unreachable and short", "obstacle", true, false, 9, 0, 0},
        {"not marked", "obstacle", false, true, 2, 1, -1},
        {"building not marked", "building", false, true, 2, 1, -1},
        {"building not marked, unreachable", "building", false, false, 2, 1, 0},
        {"building marked", "building", true, true, 9, 1, 1},
        {"animal", "animal", true, false, 9, 0, 2},
    };
    StartLevel();
    ItemPtr item = Tagged("t_obst");
    ASSERT_TRUE(item);
    ASSERT_EQ(item->selectionSize, Pine::LevelItem::SELECTION_MIDDLE);
    Pine::PineImage* middle = GetImageByName("IMAGE_II_SEL_MIDDLE", false);
    ASSERT_NE(middle, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item->type = c.type;
        item->checked = c.checked;
        item->accessible = c.accessible;
        item->needs.food = c.foodNeed;
        ownBoard->GetUnits().idle = c.idleWorkers;
        Board().SetHoveredItem(item);
        const std::vector<MarkRecorder::Cel> marks = DrawMarks();
        if (c.colour < 0) {
            EXPECT_TRUE(marks.empty());
            continue;
        }
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].image, middle);
        EXPECT_EQ(marks[0].cel, c.colour);
        EXPECT_EQ(marks[0].x, item->positionX + item->selectionPoint.x - middle->GetCelWidth() / 2);
        EXPECT_EQ(marks[0].y, item->positionY + item->selectionPoint.y - middle->GetCelHeight() / 2);
        EXPECT_EQ(Board().IsActionableHover(), c.colour == 2);
    }
    item->selectionSize = Pine::LevelItem::SELECTION_NONE;
    item->type = "obstacle";
    EXPECT_TRUE(DrawMarks().empty());
    Board().SetHoveredItem(nullptr);
    EXPECT_TRUE(DrawMarks().empty());
}

// Marks that depend on the item's kind, on the demo level: a bush growing its produce shows none
// (even when marked), a bush with produce ready the usual one, a rope a second one at its upper
// end, a ladder only its own.
TEST_F(Hover, ABushGrowingShowsNoMarkAndARopeMarksBothEnds) {
    StartOnBoard(1, "01");
    Play();
    ItemPtr bush = Board().FindItemByName("bush_1");
    ItemPtr rope = Board().FindItemByName("rope_1");
    ItemPtr ladder = Board().FindItemByName("ladder_1");
    ASSERT_TRUE(bush && rope && ladder);
    auto* generator = dynamic_cast<Pine::ResGenerator*>(bush.get());
    auto* ropeItem = dynamic_cast<Pine::Rope*>(rope.get());
    ASSERT_TRUE(generator && ropeItem);
    ASSERT_TRUE(generator->IsStarted());
    Pine::PineImage* small = GetImageByName("IMAGE_II_SEL_SMALL", false);
    ASSERT_NE(small, nullptr);
    const int halfWidth = small->GetCelWidth() / 2, halfHeight = small->GetCelHeight() / 2;
    auto at = [&](const ItemPtr& item) {
        return std::make_pair(item->positionX + item->selectionPoint.x - halfWidth,
                              item->positionY + item->selectionPoint.y - halfHeight);
    };
    const Pine::Point top = ropeItem->GetTopEndPos(rope->selectionPoint.x, rope->selectionPoint.y);
    using Places = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        ItemPtr item;
        void (*prepare)(Pine::LevelItem& item);
        Places places;
    };
    const Case cases[] = {
        // The demo level's bush starts with its produce.
        {"bush ready", bush, [](Pine::LevelItem&) {}, {at(bush)}},
        // Its produce taken, marked by hand while it grows the next: the growing wins.
        {"bush growing",
         bush,
         [](Pine::LevelItem& item) {
             item.FinishAction();
             item.checked = true;
         },
         {}},
        {"rope", rope, [](Pine::LevelItem&) {}, {at(rope), {top.x - halfWidth, top.y - halfHeight}}},
        {"ladder", ladder, [](Pine::LevelItem&) {}, {at(ladder)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.item->selectionSize, Pine::LevelItem::SELECTION_SMALL);
        c.prepare(*c.item);
        Board().SetHoveredItem(c.item);
        const std::vector<MarkRecorder::Cel> marks = DrawMarks();
        Places places;
        for (const MarkRecorder::Cel& mark : marks) {
            EXPECT_EQ(mark.image, small);
            EXPECT_EQ(mark.cel, marks[0].cel);
            places.emplace_back(mark.x, mark.y);
        }
        EXPECT_EQ(places, c.places);
    }
    // The two ends are apart.
    EXPECT_NE(top.y - halfHeight, at(rope).second);
}

// The mouse over an item: it becomes the hovered item and its tooltip fades in within 100 ms,
// stays 4 s and fades out; before the start nothing is hovered, and the board keeps the mouse's
// y only from moves that reach the running level.
TEST_F(Hover, AnItemUnderTheMouseGetsItsTooltipOnTheManualClock) {
    StartOnBoard(90, "90");
    ItemPtr tree = Tagged("t_tree");
    ASSERT_TRUE(tree);
    const int x = tree->hitCenterX, y = tree->hitCenterY;
    Board().MouseMove(x, y);
    EXPECT_FALSE(Board().GetHoveredItem());
    EXPECT_EQ(dynamic_cast<const Pine::Tooltip&>(Board().GetTooltip()).state, Pine::Tooltip::STATE_NONE);
    EXPECT_EQ(Board().GetLastMouseY(), 0);
    Play();
    Board().MouseMove(x, y);
    EXPECT_EQ(Board().GetLastMouseY(), y);
    EXPECT_EQ(Board().GetHoveredItem().get(), tree.get());
    EXPECT_EQ(Interaction().tooltipText, tree->GetTooltip(false).text);
    const Pine::Tooltip& tip = dynamic_cast<const Pine::Tooltip&>(Board().GetTooltip());
    EXPECT_EQ(tip.state, Pine::Tooltip::STATE_APPEARING);
    Ticks(9);
    EXPECT_EQ(tip.state, Pine::Tooltip::STATE_APPEARING);
    EXPECT_LT(tip.alpha, 255.0f);
    Ticks(2);
    EXPECT_EQ(tip.state, Pine::Tooltip::STATE_SHOWN);
    EXPECT_EQ(tip.alpha, 255.0f);
    Ticks(395);
    EXPECT_EQ(tip.state, Pine::Tooltip::STATE_SHOWN);
    Ticks(20);
    EXPECT_EQ(tip.state, Pine::Tooltip::STATE_HIDDEN);

    // Off the item and off the road: no hover, no tip.
    Board().MouseMove(2, 2);
    EXPECT_FALSE(Board().GetHoveredItem());
    EXPECT_TRUE(DrawMarks().empty());
    EXPECT_EQ(Board().GetLastMouseY(), 2);
    // A paused board keeps the last y it had.
    Board().SetPaused(true);
    Board().MouseMove(5, 40);
    EXPECT_EQ(Board().GetLastMouseY(), 2);
    Board().SetPaused(false);
}

// The item base's tooltip texts, as hover and as click.
TEST_F(Hover, ItemTooltipTexts) {
    struct Case {
        const char* tag;
        bool click;
        int food; // the stock's food
        int idleWorkers;
        std::wstring text;
        int blocked;
    };
    const Case cases[] = {
        {"t_tree", false, 5, 1, L"^7a3000^Tree\n^33291a^Gives:   5|IMG_II_WOOD|", 0},
        {"t_pile", false, 5, 1, L"^7a3000^Wood\n^33291a^Gives:   10|IMG_II_WOOD|", 0},
        {"t_obst", false, 5, 1, L"^7a3000^Fallen trees\n^33291a^Needs:   2|IMG_II_FOOD|", 0},
        {"t_obst", false, 1, 1,
         L"^7a3000^Fallen trees\n^33291a^Needs:   2|IMG_II_FOOD|\n^ff0000^Not enough:   1|IMG_II_FOOD|", 1},
        {"t_obst", true, 5, 1, L"^7a3000^Fallen trees\n^33291a^Needs:   2|IMG_II_FOOD|", 0},
        {"t_obst", true, 1, 1, L"^33291a^Not enough:\n^ff0000^   1|IMG_II_FOOD|", 1},
        {"t_obst", true, 5, 0, L"^33291a^No worker is free.", 1},
        {"t_far", true, 5, 1, L"^33291a^The way there is blocked.", 1},
        {"t_far", false, 5, 1, L"^7a3000^Tree\n^33291a^Gives:   5|IMG_II_WOOD|", 0},
    };
    StartLevel();
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.click ? " click" : " hover") + " food " +
                     std::to_string(c.food));
        ItemPtr item = Tagged(c.tag);
        ASSERT_TRUE(item);
        stock.SetFood(c.food);
        ownBoard->GetUnits().idle = c.idleWorkers;
        const Pine::ItemTooltip tip = item->GetTooltip(c.click);
        EXPECT_EQ(tip.text, c.text);
        EXPECT_EQ(tip.blocked, c.blocked);
    }
}

// The road section under the mouse: its mark and its tooltip (costs 2 food, 3 wood, 1 stone).
TEST_F(Hover, ARoadSectionUnderTheMouse) {
    struct Case {
        int stones;
        int colour;
        std::wstring text;
    };
    const std::wstring head = L"^7a3000^Road section\n^33291a^Needs:   2|IMG_II_FOOD|,   3|IMG_II_WOOD|,   "
                              L"1|IMG_II_STONES|";
    const Case cases[] = {
        {0, 0, head + L"\n^ff0000^Not enough:   1|IMG_II_STONES|"},
        {1, 2, head},
    };
    StartLevel();
    ownBoard->GetUnits().canSend = true;
    Pine::Road& road = Board().GetRoad();
    const int index = road.FirstBuildableIndex();
    ASSERT_GE(index, 0);
    const SplinePoint middle = road.GetSectionMiddle(index);
    Pine::PineImage* mark = GetImageByName("IMAGE_II_SEL_MIDDLE", false);
    ASSERT_NE(mark, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stones);
        Pine::Resources::GetInstance()->SetStones(c.stones);
        Board().MouseMove(2, 2);
        Board().MouseMove(int(middle.x), int(middle.y));
        EXPECT_FALSE(Board().GetHoveredItem());
        EXPECT_TRUE(Board().IsHighlightShown());
        EXPECT_EQ(Interaction().tooltipText, c.text);
        const std::vector<MarkRecorder::Cel> marks = DrawMarks();
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].image, mark);
        EXPECT_EQ(marks[0].cel, c.colour);
        EXPECT_EQ(marks[0].x, int(middle.x) - mark->GetCelWidth() / 2);
    }
    Board().MouseMove(2, 2);
    EXPECT_FALSE(Board().IsHighlightShown());
    EXPECT_TRUE(DrawMarks().empty());
}

TEST_F(Hover, ResourceLines) {
    StartLevel();
    Pine::Resources::GetInstance()->Add(0, 5, 0, 3);
    ASSERT_EQ(Pine::Resources::GetInstance()->GetFood(), 5);
    struct Case {
        int food, wood, gold, stones;
        std::wstring lines, missing;
    };
    const int stockWood = Pine::Resources::GetInstance()->GetWood();
    const Case cases[] = {
        {0, 5, 0, 3, L"\n^33291a^H   5|IMG_II_WOOD|,   3|IMG_II_STONES|", L""},
        {1, 0, 2, 0, L"\n^33291a^H   1|IMG_II_FOOD|,   2|IMG_II_GOLD|", L"\n^ff0000^H   2|IMG_II_GOLD|"},
        {0, stockWood + 4, 0, 5,
         L"\n^33291a^H   " + std::to_wstring(stockWood + 4) + L"|IMG_II_WOOD|,   5|IMG_II_STONES|",
         L"\n^ff0000^H   4|IMG_II_WOOD|,   2|IMG_II_STONES|"},
        {0, 0, 0, 0, L"\n^33291a^H", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Board().FormatResourcesText(c.food, c.wood, c.gold, c.stones, L"H"), c.lines);
        EXPECT_EQ(Board().GetResourcesText(c.food, c.wood, c.gold, c.stones, L"H"), c.lines);
        EXPECT_EQ(Board().FormatMissingResources(c.food, c.wood, c.gold, c.stones, L"H"), c.missing);
    }
}

} // namespace
