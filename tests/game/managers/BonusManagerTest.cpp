#include "game/managers/BonusManager.h"
#include "game/resources/ResGenerator.h"
#include "tests/game/board/LevelTestSupport.h"

// The bonus generators' turns on a real board: one generator at a time may produce, in the order
// of their index, the next once the bonus before has run out; spent generators leave the turns.

namespace {

using Strings = std::vector<std::string>;
using GeneratorPtr = ptr::CountedPointer<Pine::ResGenerator>;

class BonusTurns : public leveltest::BoardFixture {
  protected:
    BonusTurns() : BoardFixture({"level93"}) {}

    struct Generator {
        int index; // 0: the level file gives none
        int count;
        const char* resources;
    };
    // Level 93 with the generators added on free cells of its top row, then the bonus manager set
    // up again on its own, the only listener of the bus besides the test.
    std::vector<GeneratorPtr> PlaceGenerators(const std::vector<Generator>& wanted, bool relax) {
        StartOnBoard(93, "93");
        app->GetProfileManager()->SetMode(relax ? 0 : 1);
        std::vector<GeneratorPtr> made;
        int column = 2;
        for (const Generator& g : wanted) {
            GeneratorPtr generator(new Pine::ResGenerator());
            generator->type = "res_generator";
            generator->subtype = "bonusgen";
            generator->bonusGenerator = true;
            generator->bonusCount = g.count;
            if (g.index)
                generator->gameValues["index"] = std::to_string(g.index);
            generator->gameValues["resources"] = g.resources;
            generator->SetCell(column, 0);
            column += 2;
            Board().AddItem(generator);
            made.push_back(generator);
        }
        Pine::EventsManager::GetInstance()->Clear();
        Pine::EventsManager::GetInstance()->AddListener(&events);
        Manager().Init(&Board());
        return made;
    }
    Pine::BonusManager& Manager() {
        return *Board().GetManager(Pine::MANAGER_BONUS).staticCast<Pine::BonusManager>();
    }
    void Post(Pine::GameEventId id, void* sender = nullptr) {
        Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(id), sender, 0, 0);
        Pine::EventsManager::GetInstance()->DispatchEvents();
    }
    // The indexes of the generators that may produce now.
    static std::vector<int> Active(const std::vector<GeneratorPtr>& generators) {
        std::vector<int> active;
        for (const GeneratorPtr& generator : generators)
            if (generator->bonusActive)
                active.push_back(generator->GetGameValueInt("index"));
        return active;
    }
};

// Each round: the generator whose turn it is produces (49), all are barred, its bonus runs out
// (12) and the next may produce. The turns follow the indexes and skip spent generators.
TEST_F(BonusTurns, GeneratorsTakeTurnsByIndex) {
    struct Case {
        const char* name;
        bool relax;
        std::vector<Generator> generators;
        std::vector<int> expectedTurns;
    };
    const Case cases[] = {
        {"indexes 3, 1, 2",
         false,
         {{3, 2, "bonus_boots"}, {1, 2, "bonus_res"}, {2, 2, "bonus_road"}},
         {1, 2, 3, 1, 2, 3}},
        {"one bonus each", false, {{1, 1, "bonus_boots"}, {2, 3, "bonus_res"}}, {1, 2, 2, 2}},
        {"spent at the start", false, {{1, 0, "bonus_boots"}, {2, 1, "bonus_res"}}, {2}},
        {"relax mode without the clock", true, {{1, 2, "clock1"}, {2, 2, "bonus_res"}}, {2, 2}},
        {"normal mode with the clock", false, {{1, 1, "clock1"}, {2, 1, "bonus_res"}}, {1, 2}},
        {"no generators", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GeneratorPtr> generators = PlaceGenerators(c.generators, c.relax);
        ASSERT_EQ(app->fatals, Strings());
        // Nothing may produce before the level starts.
        EXPECT_EQ(Active(generators), std::vector<int>());
        Post(Pine::GameEventId::on_start);
        std::vector<int> turns;
        for (int round = 0; round < 10; ++round) {
            std::vector<int> active = Active(generators);
            if (active.empty())
                break;
            ASSERT_EQ(active.size(), 1u);
            turns.push_back(active.front());
            GeneratorPtr producer;
            for (const GeneratorPtr& generator : generators)
                if (generator->bonusActive)
                    producer = generator;
            Post(Pine::GameEventId::bonus_generated, producer.get());
            EXPECT_EQ(Active(generators), std::vector<int>());
            Post(Pine::GameEventId::bonus_expired);
        }
        EXPECT_EQ(turns, c.expectedTurns);
        EXPECT_TRUE(Manager().GetTurnQueue().empty());
        // A bonus that ends while no generator has bonuses left enables nothing.
        Post(Pine::GameEventId::bonus_expired);
        EXPECT_EQ(Active(generators), std::vector<int>());
    }
}

// A bonus from a generator out of turn bars that generator and changes nothing else.
TEST_F(BonusTurns, ProduceOutOfTurnOnlyBarsTheSender) {
    std::vector<GeneratorPtr> generators =
        PlaceGenerators({{1, 2, "bonus_boots"}, {2, 2, "bonus_res"}}, false);
    Post(Pine::GameEventId::on_start);
    generators[1]->bonusActive = true;
    Post(Pine::GameEventId::bonus_generated, generators[1].get());
    EXPECT_EQ(Active(generators), std::vector<int>{1});
    EXPECT_EQ(generators[1]->bonusCount, 2);
    EXPECT_EQ(Manager().GetTurnQueue().size(), 2u);
}

// A generator without an index is fatal, also one the relax mode leaves out.
TEST_F(BonusTurns, AGeneratorWithoutIndexIsFatal) {
    for (bool relax : {false, true}) {
        PlaceGenerators({{1, 1, "bonus_boots"}, {0, 1, "clock1"}}, relax);
        EXPECT_EQ(app->fatals, Strings{"One or more BonusGenerators has uninitialized field 'index'"});
        app->fatals.clear();
    }
}

} // namespace
