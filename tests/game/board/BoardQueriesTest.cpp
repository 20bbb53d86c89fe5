#include "game/creatures/AnimalsManager.h"
#include "game/effects/EffectsLayer.h"
#include "game/managers/LevelManager.h"
#include "game/level/LevelData.h"
#include "tests/game/board/LevelTestSupport.h"

#include <algorithm>

// The board's item lists and queues, and the questions items, workers and managers ask it, on
// the small fixture level: a castle, trees, a pile and obstacles west of a river, a tree and a
// landing east of it.

namespace {

using leveltest::BoardFixture;
using leveltest::WorkersBoard;

class BoardQueries : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        StartOnBoard(90, "90");
    }
    WorkersBoard& Own() { return *ownBoard; }
};

// An item of the level's templates that counts its hand-over to the board and can act from its
// own update.
class Probe : public Pine::LevelItem {
  public:
    void OnAddedToBoard() override { ++added; }
    void Update(int elapsedMs) override {
        Pine::LevelItem::Update(elapsedMs);
        if (onUpdate) {
            auto act = onUpdate;
            onUpdate = nullptr;
            act();
        }
    }
    int added = 0;
    std::function<void()> onUpdate;
};

ptr::CountedPointer<Probe> MakeProbe(Pine::LevelBoard& board, const LevelData& level, const std::string& name,
                                     int column, int row) {
    ptr::CountedPointer<ItemTemplate> record(new ItemTemplate());
    record->name = name;
    record->attributes["x"] = std::to_string(column);
    record->attributes["y"] = std::to_string(row);
    ptr::CountedPointer<Probe> probe(new Probe());
    probe->SetBoard(&board);
    probe->Init(level.GetTemplates(), record);
    return probe;
}

TEST_F(BoardQueries, FindingItems) {
    Pine::LevelBoard& board = Board();
    ItemPtr tree = Tagged("t_tree");
    ItemPtr obstacle = Tagged("t_obst");
    ItemPtr farTree = Tagged("t_far");
    ItemPtr stranger = board.CreateLevelItem("tree_1");
    EXPECT_EQ(board.FindItem(tree.get()), tree);
    EXPECT_FALSE(board.FindItem(stranger.get()));
    EXPECT_FALSE(board.FindItemByTag("nothing"));
    EXPECT_EQ(board.FindItemByName("obst_swamp")->templateName, "obst_swamp");
    EXPECT_FALSE(board.FindItemByName("castle"));
    // The main list is sorted by row: the tree of row 3 comes first.
    EXPECT_EQ(board.FindItemByType("tree", ""), tree);
    EXPECT_EQ(board.FindItemByType("obstacle", "wood"), obstacle);
    EXPECT_FALSE(board.FindItemByType("tree", "palm"));
    EXPECT_FALSE(board.FindItemByType("Tree", ""));
    // The far tree is beyond the river: found by type, never among the reachable ones.
    ASSERT_FALSE(farTree->IsAccessible());
    for (const auto& item : board.GetItems())
        if (item->IsType("tree") && item.get() != farTree.get())
            item->accessible = false;
    EXPECT_TRUE(board.FindItemByType("tree", ""));
    EXPECT_FALSE(board.FindAccessibleItem("tree", ""));
    board.ResetWave();
    EXPECT_EQ(board.FindAccessibleItem("tree", ""), tree);

    // By point: the centre of the hit box, with an open edge, of any or of one type.
    const auto& items = board.GetItems();
    EXPECT_EQ(board.FindItemAtPoint(items, tree->hitCenterX, tree->hitCenterY, ""), tree);
    EXPECT_EQ(board.FindItemAtPoint(items, tree->hitCenterX, tree->hitCenterY, "tree"), tree);
    EXPECT_FALSE(board.FindItemAtPoint(items, tree->hitCenterX, tree->hitCenterY, "obstacle"));
    EXPECT_FALSE(board.FindItemAtPoint(items, tree->hitCenterX + tree->hitHalfWidth, tree->hitCenterY, ""));

    // The main castle, cached, and its picture's centre.
    ItemPtr castle = Tagged("castle");
    EXPECT_EQ(board.GetMainCastle(), castle);
    float centreX = 0;
    float centreY = 0;
    board.GetMainCastleCentre(centreX, centreY);
    EXPECT_EQ(centreX, float(castle->positionX + castle->imageOffset.x + castle->image->GetCelWidth() / 2));
    EXPECT_EQ(centreY, float(castle->positionY + castle->imageOffset.y + castle->image->GetCelHeight() / 2));
    EXPECT_EQ(castle->imageOffset.y, -32);

    EXPECT_TRUE(board.GetTemplate("tree_1"));
    EXPECT_FALSE(board.GetTemplate("nothing"));
    board.ClearLevel();
    EXPECT_THROW(board.GetTemplate("tree_1"), ptr::NullPointerException);
}

// Sums, producers and the largest open cost, over the reachable items.
TEST_F(BoardQueries, SumsOverReachableItems) {
    Pine::LevelBoard& board = Board();
    ResourceAmounts gives;
    ResourceAmounts needs;
    board.SumClearableResources(gives, needs);
    // Two reachable trees (one hidden) give wood; obstacles that give nothing do not count.
    EXPECT_EQ(gives, (ResourceAmounts{0, 10, 0, 0}));
    EXPECT_EQ(needs, (ResourceAmounts{}));
    EXPECT_EQ(board.SumFreeResourcePiles(), (ResourceAmounts{0, 10, 0, 0}));
    // The castle's upgrade needs wood, the obstacles food (and the swamp wood).
    EXPECT_EQ(board.GetMaxPendingCost(), (ResourceAmounts{2, 5, 0, 0}));
    Tagged("castle")->StartAction();
    EXPECT_EQ(board.GetMaxPendingCost(), (ResourceAmounts{2, 2, 0, 0}));
    board.FindItemByName("obst_swamp")->StartAction();
    EXPECT_EQ(board.GetMaxPendingCost(), (ResourceAmounts{2, 0, 0, 0}));
    EXPECT_EQ(board.SumPendingBushYield(), 0);

    EXPECT_FALSE(board.HasFoodBuilding());
    EXPECT_FALSE(board.HasSawmill());
    struct Producer {
        const char* name;
        bool (Pine::LevelBoard::*query)() const;
        bool built;
    } producers[] = {
        {"farm_0", &Pine::LevelBoard::HasFoodBuilding, false},
        {"farm_1", &Pine::LevelBoard::HasFoodBuilding, true},
        {"fisher_1", &Pine::LevelBoard::HasFoodBuilding, true},
        {"sawmill_1", &Pine::LevelBoard::HasSawmill, true},
        {"stonepit_1", &Pine::LevelBoard::HasStonepit, true},
        {"goldmine_1", &Pine::LevelBoard::HasGoldmine, true},
    };
    for (const Producer& producer : producers) {
        SCOPED_TRACE(producer.name);
        ItemPtr building = board.CreateLevelItem(producer.name);
        building->SetCell(4, 5);
        board.AddItem(building);
        board.ResetWave();
        ASSERT_TRUE(building->IsAccessible());
        EXPECT_EQ((board.*producer.query)(), producer.built);
        board.RemoveItem(building);
    }
}

// The state of a road section, row by row of its rules.
TEST_F(BoardQueries, SectionStates) {
    WorkersBoard& board = Own();
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    ASSERT_EQ(board.GetRoad().GetSectionCount(), 2);
    // What the units manager does at the level's start.
    board.GetRoad().Refresh();
    ptr::CountedPointer<Pine::RoadSection> section = board.GetRoad().GetSection(1);
    ASSERT_EQ(section->state, Pine::RoadSection::STATE_BUILDABLE);
    ASSERT_TRUE(section->frontier);
    ptr::CountedPointer<Pine::AnimalsManager> animals = board.GetAnimalsManager();
    struct Case {
        const char* name;
        int food, wood, stones;
        bool canSend, busy, animal, notFrontier, occupied, farAway;
        int state;
        int expected;
    } cases[] = {
        {"short of food", 1, 3, 1, true, false, false, false, false, false, 2, 1},
        {"short of wood", 2, 2, 1, true, false, false, false, false, false, 2, 1},
        {"buildable now", 2, 3, 1, true, false, false, false, false, false, 2, 0},
        {"no worker", 2, 3, 1, false, false, false, false, false, false, 2, 2},
        {"busy", 0, 0, 0, false, true, true, false, false, false, 2, 0},
        {"animal", 0, 0, 0, false, false, true, false, false, false, 2, 3},
        {"bridge", 2, 3, 1, true, false, false, false, false, false, 4, 3},
        {"not next", 2, 3, 1, false, false, false, true, false, false, 2, 4},
        {"built", 2, 3, 1, true, false, false, false, false, false, 3, 4},
        {"cell taken", 2, 3, 1, true, true, false, false, true, false, 2, 5},
        {"not reached", 2, 3, 1, true, true, false, false, false, true, 2, 3},
    };
    const int workRow = section->workRow;
    const int workColumn = section->workColumn;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stock.SetFood(c.food);
        stock.SetWood(c.wood);
        stock.SetStones(c.stones);
        board.GetUnits().canSend = c.canSend;
        section->busy = c.busy;
        section->state = c.state;
        section->frontier = !c.notFrontier;
        animals->currentAnimal = c.animal ? Tagged("t_tree") : ItemPtr();
        section->workRow = workRow;
        section->workColumn = c.farAway ? 17 : workColumn;
        LevelCell& cell = *board.GetCell(workColumn, workRow);
        cell.kind = c.occupied ? LevelCell::KIND_OCCUPIED : LevelCell::KIND_FREE;
        EXPECT_EQ(board.GetSectionState(section), c.expected);
        cell.kind = LevelCell::KIND_FREE;
    }
    animals->currentAnimal.reset();
}

// Additions and removals wait in their queues for the end of a running update; an added item
// takes its cells at once; the same removal twice is one.
TEST_F(BoardQueries, QueuesApplyAtTheEndOfARunningUpdate) {
    Pine::LevelBoard& board = Board();
    const LevelData& level = *app->GetLevelData();
    ptr::CountedPointer<Probe> pile = MakeProbe(board, level, "pile_food", 2, 11);
    board.QueueItemAdd(pile);
    EXPECT_EQ(board.GetItemAtCell(11, 2).get(), pile.get());
    EXPECT_FALSE(board.FindItem(pile.get()));
    EXPECT_EQ(pile->added, 0);
    // Before the start nothing is applied.
    Ticks(3);
    EXPECT_FALSE(board.FindItem(pile.get()));
    Play();
    EXPECT_EQ(board.FindItem(pile.get()), pile);
    EXPECT_EQ(pile->added, 1);
    EXPECT_TRUE(pile->IsAccessible());
    EXPECT_EQ(board.GetPendingAdditions().size(), 0u);

    // A removal queued twice, and one of an item the board does not list, are one and none.
    board.QueueItemRemove(pile.get());
    board.QueueItemRemove(pile.get());
    ptr::CountedPointer<Probe> stranger = MakeProbe(board, level, "pile_food", 3, 11);
    board.QueueItemRemove(stranger.get());
    EXPECT_EQ(board.GetPendingRemovals().size(), 1u);
    board.SetHoveredItem(pile);
    Take({});
    Tick();
    EXPECT_FALSE(board.FindItem(pile.get()));
    EXPECT_FALSE(board.GetItemAtCell(11, 2));
    EXPECT_EQ(board.GetCell(2, 11)->kind, LevelCell::KIND_FREE);
    EXPECT_FALSE(board.GetHoveredItem());
    EXPECT_FALSE(pile->IsVisible());
    EXPECT_EQ(Take({48}), Strings{"48"});

    // An item that removes itself and adds another from its own update: both at the end of it.
    ptr::CountedPointer<Probe> actor = MakeProbe(board, level, "pile_wood", 4, 11);
    board.QueueItemAdd(actor);
    Tick();
    ASSERT_TRUE(board.FindItem(actor.get()));
    ptr::CountedPointer<Probe> spawned = MakeProbe(board, level, "pile_stones", 5, 11);
    actor->onUpdate = [&] {
        board.QueueItemRemove(actor.get());
        board.QueueItemAdd(spawned);
    };
    Tick();
    EXPECT_FALSE(board.FindItem(actor.get()));
    EXPECT_EQ(board.FindItem(spawned.get()), spawned);
    EXPECT_EQ(spawned->added, 1);

    // A swamp goes to the bottom: drawn flat, never updated, off the main list.
    ItemPtr swamp = board.FindItemByName("obst_swamp");
    board.QueueItemRemove(swamp.get());
    Tick();
    EXPECT_FALSE(board.FindItem(swamp.get()));
    ASSERT_EQ(board.GetRemains().size(), 1u);
    EXPECT_EQ(board.GetRemains()[0], swamp);
    EXPECT_TRUE(swamp->IsVisible());
}

// Effects the board starts for the items and managers.
TEST_F(BoardQueries, EffectRequests) {
    WorkersBoard& board = Own();
    board.AddCrossEffect(100, 120);
    ASSERT_EQ(board.GetCrossEffects().GetCount(), 1u);
    EXPECT_TRUE(board.GetCrossEffects().GetEffect(0)->shown);
    board.AddCrossEffect(30, 40);
    EXPECT_EQ(board.GetCrossEffects().GetCount(), 2u);

    Pine::NPyroEffect* effect = board.AddPyroEffect("BuildProgress", 10.0f, 20.0f);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->x, 10.0f);
    EXPECT_EQ(effect->y, 20.0f);
    EXPECT_EQ(dynamic_cast<Pine::EffectsLayer&>(*board.GetEffectsLayer()).blasts.Count(), 1);

    ptr::CountedPointer<Pine::OverImage> cave(new Pine::OverImage());
    cave->imageId = "cave_ov";
    cave->tag = "cave_ov";
    board.GetOverImages().Load({cave});
    board.HideOverImage("other");
    EXPECT_FALSE(cave->fading);
    board.HideOverImage("cave_ov");
    EXPECT_TRUE(cave->fading);
}

// The fog's tooltip and the episode tests, by episode.
TEST_F(BoardQueries, EpisodeAnswers) {
    WorkersBoard& board = Own();
    struct Case {
        const char* episode;
        int level;
        const char* title;
        bool episode2, episode4, valley41;
    } cases[] = {
        {"EP01", 1, "Fog", false, false, false},  {"EP02", 11, "Deep water", true, false, false},
        {"EP03", 21, "Fog", false, false, false}, {"EP04", 31, "Fire", false, true, false},
        {"EPV", 41, "Fog", false, false, true},   {"EPV", 40, "Fog", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.episode);
        board.SetEpisode(c.episode, c.level);
        std::wstring text;
        int style = 0;
        board.GetFogTooltip(text, style);
        EXPECT_EQ(style, 1);
        EXPECT_EQ(text.rfind(L"^7a3000^" + WidenString(c.title) + L"\n^33291a^", 0), 0u)
            << NarrowString(text);
        EXPECT_EQ(board.IsEpisode2(), c.episode2);
        EXPECT_EQ(board.IsEpisode4(), c.episode4);
        EXPECT_EQ(board.IsValleyLevel41(), c.valley41);
    }
}

// The nearest reachable source of a resource, by the length of the way from the workers' start;
// its blink restarts when the stock falls short.
TEST_F(BoardQueries, SourcesOfResources) {
    Pine::LevelBoard& board = Board();
    // Wood: the pile of subtype "wood" first.
    EXPECT_EQ(board.FindSourceOf(1), Tagged("t_pile"));
    Tagged("t_pile")->SetVisible(false);
    // Then the nearest visible tree of no subtype; the far one cannot be reached, the hidden one
    // is not visible.
    EXPECT_EQ(board.FindSourceOf(1), Tagged("t_tree"));
    EXPECT_FALSE(board.FindSourceOf(0));
    EXPECT_FALSE(board.FindSourceOf(2));
    EXPECT_FALSE(board.FindSourceOf(3));
    // A stone obstacle gives stones but no gold: never the gold source.
    ItemPtr stones = board.CreateLevelItem("obst_res");
    stones->SetCell(2, 6);
    board.AddItem(stones);
    EXPECT_EQ(board.FindSourceOf(3), stones);
    EXPECT_FALSE(board.FindSourceOf(2));
    // Two trees: the nearer to the castle's door wins.
    ItemPtr nearTree = board.CreateLevelItem("tree_1");
    nearTree->SetCell(3, 9);
    board.AddItem(nearTree);
    EXPECT_EQ(board.FindSourceOf(1), nearTree);

    nearTree->blinkPeriodsDone = 2;
    nearTree->idleBlinkTimer = 500;
    stones->blinkPeriodsDone = 2;
    board.HintResourceSources(0, 5, 0, 0);
    EXPECT_EQ(nearTree->blinkPeriodsDone, 0);
    EXPECT_EQ(nearTree->idleBlinkTimer, 0);
    EXPECT_EQ(stones->blinkPeriodsDone, 2);
    board.HintResourceSources(0, 0, 1, 2);
    EXPECT_EQ(stones->blinkPeriodsDone, 0);
}

} // namespace
