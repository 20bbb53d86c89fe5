#include "game/creatures/AnimalsManager.h"
#include "game/level/LevelData.h"
#include "game/managers/LevelManager.h"
#include "tests/game/board/BoardTestSupport.h"
#include "tests/game/items/ItemFixture.h"

#include <algorithm>

// What an item does on the board of the board tests' small level: its timed action and the
// events of it, its removal pictures, its tooltip, its cells, its hit box and its blink.

namespace {

const std::wstring kHead = L"^7a3000^";
const std::wstring kLines = L"^33291a^";

class LevelItemBehaviour : public ItemFixture {
  protected:
    void SetUp() override {
        ItemFixture::SetUp();
        StartOnBoard(90, "90");
    }
    // Where each id first appears in the entries, -1 when it does not.
    static int FirstIndex(const Strings& entries, const std::string& entry) {
        auto found = std::find(entries.begin(), entries.end(), entry);
        return found == entries.end() ? -1 : int(found - entries.begin());
    }
};

// Start (63 with the tag), the clock clamped to the action's length, finish (62), the task's
// progress once (61 with the tag) and reachability (19 with the tag), in that order.
TEST_F(LevelItemBehaviour, ActionCyclePostsItsEvents) {
    Play();
    // A pile: a tree ends its action itself when its fall ends.
    ItemPtr pile = Tagged("t_pile");
    pile->actionTime = 2000;
    Take({});
    EXPECT_TRUE(pile->IsFree());
    pile->StartAction();
    EXPECT_TRUE(pile->IsBusy());
    EXPECT_EQ(pile->actionBar.state, Pine::RoundBar::STATE_RUNNING);
    Ticks(150);
    EXPECT_EQ(pile->actionElapsed, 1500);
    Ticks(150);
    EXPECT_EQ(pile->actionElapsed, 2000);
    pile->FinishAction();
    EXPECT_TRUE(pile->IsDone());
    EXPECT_FALSE(pile->IsBusy());
    EXPECT_TRUE(pile->IsBusyOrDone());
    EXPECT_EQ(pile->actionBar.state, Pine::RoundBar::STATE_NONE);
    pile->NotifyTaskProgress();
    pile->NotifyTaskProgress();
    Board().ResetWave();
    Tick();
    Strings all = Take({19, 61, 62, 63});
    Strings mine;
    for (const std::string& entry : all)
        if (entry == "62" || entry.find(":t_pile") != std::string::npos)
            mine.push_back(entry);
    ASSERT_GE(mine.size(), 4u);
    EXPECT_EQ(Strings(mine.begin(), mine.begin() + 4),
              (Strings{"63:t_pile", "62", "61:t_pile", "19:t_pile"}));
    EXPECT_EQ(std::count(all.begin(), all.end(), "61:t_pile"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "63:t_pile"), 1);

    // Untagged: no 63 and no 61; not interactive: no 62.
    ItemPtr swamp = Board().FindItemByName("obst_swamp");
    ASSERT_TRUE(swamp);
    swamp->StartAction();
    swamp->NotifyTaskProgress();
    swamp->FinishAction();
    ItemPtr other = Tagged("t_tree");
    other->SetInteractive(false);
    other->StartAction();
    other->FinishAction();
    Tick();
    EXPECT_EQ(Take({61, 62, 63}), (Strings{"62", "63:t_tree"}));
}

// The picture an item keeps after its action, by its remove method and its second picture.
TEST_F(LevelItemBehaviour, RemoveMethodsChooseThePictureLeft) {
    struct Case {
        int method;
        bool withImage2;
        bool invisible;
        bool takesImage2;
        bool invisibleAfter;
    } cases[] = {
        {Pine::LevelItem::REMOVE_BOTTOM, true, true, true, false},
        {Pine::LevelItem::REMOVE_BOTTOM, false, true, false, true},
        {Pine::LevelItem::REMOVE_VISIBLE, true, true, true, true},
        {Pine::LevelItem::REMOVE_NONE, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + (c.withImage2 ? " image2" : ""));
        ItemPtr item = Board().CreateLevelItem("obst_wood");
        ASSERT_TRUE(item->image2);
        Pine::PineImage* first = item->image;
        Pine::PineImage* second = item->image2;
        if (!c.withImage2)
            item->image2 = nullptr;
        item->removeMethod = c.method;
        item->frame2 = 1;
        item->invisible = c.invisible;
        item->StartAction();
        item->FinishAction();
        EXPECT_EQ(item->image, c.takesImage2 ? second : first);
        EXPECT_EQ(item->frame, c.takesImage2 ? 1 : 0);
        EXPECT_EQ(item->invisible, c.invisibleAfter);
    }
    // The swamp of the level goes to the bottom without a second picture.
    EXPECT_EQ(Board().FindItemByName("obst_swamp")->removeMethod, Pine::LevelItem::REMOVE_BOTTOM);
}

// A finished action names the over-image to fade; the task's progress sends the comet of the goal
// of its tag once.
TEST_F(LevelItemBehaviour, FinishingFadesTheOverImageAndProgressClosesTheGoal) {
    ItemPtr cave = Board().CreateLevelItem("cave_1");
    ASSERT_EQ(cave->GetGameValue("over_tag"), "cave_ov");
    ptr::CountedPointer<Pine::OverImage> overImage(new Pine::OverImage());
    overImage->imageId = "cave_ov";
    overImage->tag = "cave_ov";
    Board().GetOverImages().Load({overImage});
    cave->StartAction();
    cave->FinishAction();
    EXPECT_TRUE(overImage->fading);

    const Pine::LevelManager& goals = *Board().GetLevelManager();
    ASSERT_EQ(goals.goals.size(), 1u);
    EXPECT_TRUE(goals.HasOpenGoal("t_pile"));
    Tagged("t_pile")->NotifyTaskProgress();
    // Its comet is on the way; the goal completes when the comet arrives.
    EXPECT_TRUE(goals.goals[0]->cometLaunched);
    EXPECT_FALSE(goals.goals[0]->done);
    EXPECT_FALSE(goals.HasOpenGoal("t_pile"));
}

// The tooltip: blocked reasons first when the order state is asked for, then the name with the
// needs, the gives, the shortage and the extra text, each under its rules.
TEST_F(LevelItemBehaviour, TooltipTexts) {
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    leveltest::WorkersBoard& board = *ownBoard;
    ItemPtr tree = Tagged("t_tree");
    ItemPtr obstacle = Tagged("t_obst");
    ItemPtr farTree = Tagged("t_far");
    ASSERT_TRUE(tree->IsAccessible());
    ASSERT_TRUE(obstacle->IsAccessible());
    ASSERT_FALSE(farTree->IsAccessible());
    farTree->workingNeeds.food = 3;
    ItemPtr cave = board.CreateLevelItem("cave_1");
    cave->SetAccessible(true);
    ItemPtr extra = board.CreateLevelItem("tree_1");
    extra->SetAttribute("extra_text", "GAME_WIN_TEXT");
    ItemPtr filled = board.CreateLevelItem("cave_1");
    filled->gameValues["filled_up_cave"] = "true";
    ItemPtr quiet = board.CreateLevelItem("tree_1");
    quiet->SetInteractive(false);
    ItemPtr custom = board.CreateLevelItem("tree_1");
    custom->SetTooltip(L"Just a tree");
    ItemPtr unchecked = board.CreateLevelItem("obst_wood");
    unchecked->SetChecked(false);

    const std::wstring treeGives = L"\n" + kLines + L"Gives:   5|IMG_II_WOOD|";
    const std::wstring needsFood = L"\n" + kLines + L"Needs:   2|IMG_II_FOOD|";
    const std::wstring shortFood = L"\n^ff0000^Not enough:   2|IMG_II_FOOD|";
    struct Case {
        const char* name;
        ItemPtr item;
        bool checkState;
        int food;
        int idle;
        bool animal;
        std::wstring text;
        int blocked;
    } cases[] = {
        {"tree", tree, false, 0, 1, false, kHead + L"Tree" + treeGives, 0},
        {"tree ordered", tree, true, 0, 1, false, kHead + L"Tree" + treeGives, 0},
        {"short", obstacle, false, 0, 1, false, kHead + L"Fallen trees" + needsFood + shortFood, 1},
        {"short ordered", obstacle, true, 0, 1, false, kLines + L"Not enough:\n^ff0000^   2|IMG_II_FOOD|", 1},
        {"enough", obstacle, false, 2, 1, false, kHead + L"Fallen trees" + needsFood, 0},
        {"unreachable wins", farTree, true, 0, 1, true, kLines + L"The way there is blocked.", 1},
        {"no worker", obstacle, true, 2, 0, true, kLines + L"No worker is free.", 1},
        {"animal", obstacle, true, 2, 1, true, kLines + L"Drive the animal away first!", 1},
        {"cave lists no gives", cave, false, 2, 1, false, kHead + L"Cave" + needsFood, 0},
        {"filled-up cave", filled, false, 2, 1, false, kHead + L"Filled-up cave" + needsFood, 0},
        {"extra text", extra, false, 0, 1, false,
         kHead + L"Tree" + treeGives + L"\n" + kLines + L"Well done!" + kLines +
             L"\nThe road is built and the level is won.",
         0},
        {"not interactive", quiet, false, 0, 1, false, L"Tree", 0},
        {"custom", custom, true, 0, 1, true, L"Just a tree", 0},
        {"unchecked", unchecked, true, 0, 1, false, kHead + L"Fallen trees" + needsFood, 0},
    };
    ptr::CountedPointer<Pine::AnimalsManager> animals = board.GetAnimalsManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stock.SetFood(c.food);
        board.GetUnits().idle = c.idle;
        animals->currentAnimal = c.animal ? tree : ItemPtr();
        Pine::ItemTooltip tip = c.item->GetTooltip(c.checkState);
        EXPECT_EQ(NarrowString(tip.text), NarrowString(c.text));
        EXPECT_EQ(tip.blocked, c.blocked);
    }
    animals->currentAnimal.reset();
}

// Occupying marks the item's cells occupied and remembers what lay under them; an item already
// done occupies nothing.
TEST_F(LevelItemBehaviour, OccupyingCellsKeepsWhatLayUnder) {
    struct Case {
        int kind;
        bool done;
        int kindAfter;
        int baseAfter;
    } cases[] = {
        {LevelCell::KIND_FREE, false, LevelCell::KIND_OCCUPIED, LevelCell::KIND_FREE},
        {LevelCell::KIND_BLOCKED, false, LevelCell::KIND_OCCUPIED, LevelCell::KIND_BLOCKED},
        {LevelCell::KIND_TRANSFER, false, LevelCell::KIND_OCCUPIED, LevelCell::KIND_TRANSFER},
        {LevelCell::KIND_STATION, false, LevelCell::KIND_OCCUPIED, LevelCell::KIND_FREE},
        {LevelCell::KIND_FREE, true, LevelCell::KIND_FREE, LevelCell::KIND_FREE},
    };
    int column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.done ? " done" : ""));
        ItemPtr pile = Board().CreateLevelItem("pile_food");
        pile->SetCell(column, 11);
        LevelCell& cell = *Board().GetCell(column, 11);
        cell.kind = c.kind;
        cell.baseKind = LevelCell::KIND_FREE;
        pile->done = c.done;
        pile->OccupyCells(pile);
        EXPECT_EQ(cell.kind, c.kindAfter);
        EXPECT_EQ(cell.baseKind, c.baseAfter);
        EXPECT_EQ(cell.item.get(), c.done ? nullptr : pile.get());
        ++column;
    }
}

// The hit box has open edges, and a hidden item is hit only once it can be reached.
TEST_F(LevelItemBehaviour, HitTestEdges) {
    ItemPtr pile = Board().CreateLevelItem("pile_food");
    pile->SetCell(2, 11);
    ASSERT_EQ(pile->hitCenterX, 40);
    ASSERT_EQ(pile->hitCenterY, 184);
    struct Case {
        int x;
        int y;
        bool hidden;
        bool accessible;
        bool hit;
    } cases[] = {
        {33, 191, false, false, true},  {32, 184, false, false, false}, {48, 184, false, false, false},
        {40, 176, false, false, false}, {47, 177, false, false, true},  {40, 184, true, false, false},
        {40, 184, true, true, true},    {40, 184, false, true, true},   {100000, 184, false, false, false},
    };
    for (const Case& c : cases) {
        pile->hidden = c.hidden;
        pile->accessible = c.accessible;
        EXPECT_EQ(pile->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y << " hidden " << c.hidden;
    }
}

// An item that blinks on access and stays reachable, open and affordable flashes two periods
// after every ten seconds; one already done never does.
TEST_F(LevelItemBehaviour, BlinksAfterTenSecondsOfBeingOrderable) {
    Play();
    ItemPtr tree = Tagged("t_tree");
    ASSERT_TRUE(tree->blinkOnAccess);
    ASSERT_TRUE(tree->IsAccessible());
    int start = tree->idleBlinkTimer;
    Ticks((10000 - start) / 10 - 1);
    EXPECT_EQ(tree->blinkPeriodsDone, 2);
    Tick();
    EXPECT_EQ(tree->blinkPeriodsDone, 0);
    EXPECT_EQ(tree->idleBlinkTimer, 0);
    Ticks(80);
    EXPECT_LT(tree->blinkPeriodsDone, 2);
    Ticks(20);
    EXPECT_EQ(tree->blinkPeriodsDone, 2);
    tree->SetChecked(false);
    int idle = tree->idleBlinkTimer;
    Ticks(10);
    EXPECT_EQ(tree->idleBlinkTimer, idle);

    ptr::CountedPointer<ItemTemplate> record(new ItemTemplate());
    record->name = "tree_1";
    record->gameValues["action_complete"] = "true";
    ItemPtr done = app->GetLevelData()->CreateItem(&Board(), true, record);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->IsDone());
    EXPECT_FALSE(done->blinkOnAccess);
}

// The picture: none without an image; an effect's offset moves it only once the effect scales or
// turns it; a busy item's bar stands at its hit centre.
TEST_F(LevelItemBehaviour, DrawsThroughTheEffectsTransform) {
    boardtest::RecordingGraphics g;
    ItemPtr pile = Board().CreateLevelItem("pile_food");
    pile->SetCell(2, 11);
    g.names.push_back({pile->image, "pile"});
    // A new pile's first flash is over.
    pile->blinkPeriodsDone = pile->blinkPeriodsWanted;
    pile->effect.x = 20.0f;
    pile->Draw(g);
    EXPECT_EQ(g.calls, Strings{"cel pile " + std::to_string(32 + pile->imageOffset.x) + "," +
                               std::to_string(176 + pile->imageOffset.y) + " #0"});
    g.calls.clear();
    pile->effect.scaleX = 1.01f;
    pile->Draw(g);
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0].rfind("transform pile", 0), 0u) << g.calls[0];
    g.calls.clear();
    pile->image = nullptr;
    pile->StartAction();
    pile->Draw(g);
    pile->DrawTopLayer(g);
    EXPECT_EQ(g.calls, Strings());
}

} // namespace
