#include "game/items/Probability.h"
#include "game/resources/ResGenerator.h"
#include "tests/game/items/ItemTestSupport.h"

// Resource generators on the demo level's board: the weighted choice, the set-up of lists and
// latency, the production cycle on a free cell, the bonus generator's switch and the bush.

namespace {

class Generators : public itemtest::DemoLevelItems {
  protected:
    // A generator of the template on a free cell of the east bank, entered in the board's lists.
    ptr::CountedPointer<Pine::ResGenerator> Generator(const std::string& name,
                                                      std::vector<std::pair<std::string, std::string>> values,
                                                      int column = 33, int row = 20,
                                                      bool interactive = true) {
        ItemPtr item = Place(name, column, row, values, interactive);
        if (item)
            Board().AddItem(item);
        return item.staticCast<Pine::ResGenerator>();
    }
    // The items the board holds on the cell, the generator left out.
    int ItemsOn(int column, int row) {
        int count = 0;
        for (const auto& item : Board().GetItems())
            if (item->cellColumn == column && item->cellRow == row && !item->IsKind("RES_GENERATOR"))
                ++count;
        return count;
    }
};

// The pick by the draw r: the first value wins r 0 to its weight, the running sum decides after
// that; weights of 0 give the first; nothing to choose gives the default.
TEST(Probability, PickByDraw) {
    struct Case {
        std::vector<int> weights;
        std::vector<std::string> values;
        int r;
        std::string picked;
    } cases[] = {
        {{3, 1}, {"a", "b"}, 0, "a"},
        {{3, 1}, {"a", "b"}, 3, "a"},
        {{3, 1}, {"a", "b"}, 4, "b"},
        {{0, 0}, {"a", "b"}, 0, "a"},
        {{}, {}, 0, ""},
        {{1, 1}, {"a", "b"}, 3, ""},
        {{2, 2}, {"a"}, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        Pine::Probability<std::string> chooser;
        chooser.Set(c.weights, c.values, "");
        EXPECT_EQ(chooser.Pick(c.r), c.picked);
    }
    // Weights 3 and 1 on a seeded source: the first in about 4 of 5 draws.
    RandomGenerator::Instance().Seed(7);
    Pine::Probability<std::string> chooser;
    chooser.Set({3, 1}, {"a", "b"}, "");
    int first = 0;
    for (int i = 0; i < 5000; ++i)
        first += chooser.Get() == "a" ? 1 : 0;
    EXPECT_NEAR(first, 4000, 150);
}

// The lists: empties dropped from the names, a trailing ',' adds a weight of 0; lists of different
// lengths are fatal and never read past the shorter.
TEST_F(Generators, ListsAndTheirMismatch) {
    struct Case {
        const char* resources;
        const char* probabilities;
        std::vector<std::string> names;
        std::vector<int> weights;
        bool fatal;
    } cases[] = {
        {"pile_food,pile_wood", "3,1", {"pile_food", "pile_wood"}, {3, 1}, false},
        {",pile_food,,", " 7x", {"pile_food"}, {7}, false},
        {"", "", {}, {}, false},
        {"a,b,", "10,20,", {"a", "b"}, {10, 20}, true},
        {"a", "", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resources) + " / " + c.probabilities);
        app->fatals.clear();
        auto generator = Generator("gen_1", {{"resources", c.resources}, {"probabilities", c.probabilities}});
        EXPECT_EQ(app->fatals,
                  c.fatal ? Strings{"\"resources\" and \"probabilities\" MUST have same elements count"}
                          : Strings{});
        EXPECT_EQ(generator->GetResources(), c.names);
        EXPECT_EQ(generator->GetProbabilities(), c.weights);
    }
    app->fatals.clear();
}

// The start latency: a maximum below the minimum gives the minimum; 100 ms or less starts the
// generator at once, and an ordinary one makes its first item during set-up.
TEST_F(Generators, StartLatency) {
    struct Case {
        const char* minimum;
        const char* maximum;
        int latency;
        bool started;
    } cases[] = {
        {"5000", "2000", 5000, false},
        {"100", "", 100, true},
        {"101", "", 101, false},
        {"0", "0", 0, true},
    };
    int column = 34;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.minimum) + "-" + c.maximum);
        const size_t pending = Board().GetPendingAdditions().size();
        auto generator = Generator(
            "gen_1", {{"start_latency_min", c.minimum}, {"start_latency_max", c.maximum}}, ++column, 20);
        EXPECT_EQ(generator->GetStartLatency(), c.latency);
        EXPECT_EQ(generator->IsStarted(), c.started);
        EXPECT_EQ(Board().GetPendingAdditions().size(), pending + (c.started ? 1 : 0));
        EXPECT_FALSE(generator->IsVisible());
    }
    // Drawn within the range.
    auto drawn = Generator("gen_1", {});
    EXPECT_GE(drawn->GetStartLatency(), 1000);
    EXPECT_LE(drawn->GetStartLatency(), 2000);
}

// The cycle: the latency counts first; an item stands on the cell until it is taken, with the
// countdown held; then the next comes after a fresh period. A won level makes nothing.
TEST_F(Generators, ProductionCycle) {
    auto generator = Generator("gen_1", {{"start_latency_min", "500"},
                                         {"start_latency_max", "0"},
                                         {"gen_time_min_ms", "1000"},
                                         {"gen_time_max_ms", "1000"},
                                         {"resources", "pile_food"},
                                         {"probabilities", "1"}});
    EXPECT_FALSE(generator->IsStarted());
    EXPECT_EQ(MsUntil([&] { return generator->IsStarted(); }, 2000), 500);
    // The period drawn at set-up has already run: the first item comes at once.
    EXPECT_EQ(MsUntil([&] { return ItemsOn(33, 20) == 1; }, 2000), 10);
    Ticks(300);
    EXPECT_EQ(ItemsOn(33, 20), 1);
    EXPECT_EQ(generator->GetCountdown(), 0);
    ItemPtr pile = Board().GetCell(33, 20)->item;
    ASSERT_TRUE(pile);
    EXPECT_EQ(pile->templateName, "pile_food");
    Board().RemoveItem(pile);
    const int next = MsUntil([&] { return ItemsOn(33, 20) == 1; }, 3000);
    EXPECT_GE(next, 1000);
    EXPECT_LE(next, 1030);

    Board().RemoveItem(Board().GetCell(33, 20)->item);
    Board().levelWon = true;
    Ticks(300);
    EXPECT_EQ(ItemsOn(33, 20), 0);
}

// A bonus generator waits for the bonus manager's switch; its item is announced with its tag.
TEST_F(Generators, BonusGeneratorWaitsForItsSwitch) {
    auto generator = Generator("bonusgen_1", {{"gen_time_min_ms", "300"}, {"gen_time_max_ms", "300"}});
    EXPECT_EQ(generator->bonusCount, 2);
    Ticks(200);
    EXPECT_EQ(ItemsOn(33, 20), 0);
    EXPECT_EQ(Take({49}), Strings{});
    generator->bonusActive = true;
    EXPECT_EQ(MsUntil([&] { return ItemsOn(33, 20) == 1; }, 2000), 300);
    Tick();
    EXPECT_EQ(Take({49}), Strings{"49:"});
    EXPECT_TRUE(Board().GetCell(33, 20)->item->IsKind("BONUS"));
}

// A generator off the interactive board makes nothing; a bush there still grows and says so.
TEST_F(Generators, NonInteractiveGenerators) {
    const size_t pending = Board().GetPendingAdditions().size();
    auto generator =
        Generator("gen_1", {{"start_latency_min", "0"}, {"gen_time_min_ms", "100"}}, 33, 20, false);
    generator->Generate(true);
    generator->Update(1000);
    generator->Update(1000);
    EXPECT_EQ(Board().GetPendingAdditions().size(), pending);

    auto bush = Generator("bush_1", {}, 34, 20, false);
    bush->FinishAction();
    bush->Generate(false);
    Tick();
    EXPECT_EQ(Take({81}), Strings{"81"});
}

// A bush: full and silent from the start, a worker's action empties it (the frame never below
// 0), its tooltip only while it holds produce, and it grows again after a period.
TEST_F(Generators, BushGrowsAndIsEmptied) {
    auto bush = Generator("bush_1", {{"gen_time_min_ms", "1000"}, {"gen_time_max_ms", "1000"}}, 34, 20);
    EXPECT_TRUE(bush->IsVisible());
    EXPECT_TRUE(bush->swayEnabled);
    EXPECT_EQ(bush->swayHeight, 32.0f);
    EXPECT_EQ(bush->swayMaximum, 2.5f);
    EXPECT_TRUE(bush->IsHolding());
    EXPECT_EQ(bush->frame, 1);
    EXPECT_TRUE(bush->IsChecked());
    EXPECT_FALSE(bush->GetTooltip(true).text.empty());
    EXPECT_EQ(bush->blinkPeriodsDone, bush->blinkPeriodsWanted);
    Ticks(300);
    EXPECT_EQ(bush->frame, 1);
    bush->StartAction();
    bush->FinishAction();
    EXPECT_FALSE(bush->IsHolding());
    EXPECT_EQ(bush->frame, 0);
    EXPECT_FALSE(bush->IsChecked());
    EXPECT_EQ(bush->GetTooltip(true).text, L"");
    bush->FinishAction();
    EXPECT_EQ(bush->frame, 0);
    EXPECT_EQ(MsUntil([&] { return bush->IsHolding(); }, 3000), 1000);
    EXPECT_EQ(bush->frame, 1);
    // Grown while the player watches, it flashes.
    EXPECT_EQ(bush->blinkPeriodsDone, 0);
}

} // namespace
