/*
 * Takes a Resources stock through additions, payments, sets and resets, and checks both the
 * amounts left and the change events that follow. Events wait on an EventsManager until it
 * dispatches, when a listener notes them as short strings, so a table row fills the stock, drains
 * the bus, makes one change and dispatches again. A second table holds the different cost checks
 * against the same expected shortfalls. The last test follows the shared instance as one stock
 * replaces another.
 */
#include "game/resources/Resources.h"

#include "framework/events/EventsManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using Pine::Resources;

// The change events of one dispatch, as "id:amount".
class StockEvents : public Pine::EventListener {
  public:
    // param1 carries the new amount, not the change: adding 50 food to 980 is seen as "7:999". The
    // tables use id 7 for food, 8 for gold, 9 for wood and 10 for stones.
    void OnEvent(Pine::Event& event) override {
        seen.push_back(std::to_string(event.id) + ":" + std::to_string(event.param1));
        senders.push_back(event.sender);
        EXPECT_EQ(event.param2, 0);
    }
    std::vector<std::string> seen;
    // Filled in step with seen, so both describe the same dispatch.
    std::vector<void*> senders;
};

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The bus and its listener are in place before the stock is created, and the closing
        // Dispatch drains whatever that posted, so a test starts with nothing pending.
        bus = new Pine::EventsManager();
        bus->AddListener(&events);
        stock = Resources::CreateInstance();
        Dispatch();
    }
    void TearDown() override {
        Resources::ReleaseInstance();
        bus->Clear();
    }
    // Clears the notes first, so the result holds just what was posted since the previous
    // dispatch. The list is returned by value and outlives the next call.
    std::vector<std::string> Dispatch() {
        events.seen.clear();
        events.senders.clear();
        bus->DispatchEvents();
        return events.seen;
    }
    // Food, wood, gold, stones.
    void Fill(int food, int wood, int gold, int stones) {
        // Uses the setters because they have no cap and accept negative amounts, which lets a row
        // start in debt. The Dispatch at the end swallows the events of the filling itself, so
        // they do not mix with those of the change under test.
        stock->SetFood(food);
        stock->SetWood(wood);
        stock->SetGold(gold);
        stock->SetStones(stones);
        Dispatch();
    }
    std::string Amounts() const {
        return std::to_string(stock->GetFood()) + " " + std::to_string(stock->GetWood()) + " " +
               std::to_string(stock->GetGold()) + " " + std::to_string(stock->GetStones());
    }

    Pine::EventsManager* bus = nullptr;
    StockEvents events;
    ptr::CountedPointer<Resources> stock;
};

// Food, wood, gold and stones before, the change, the amounts after and the events in their order.
TEST_F(ResourcesTest, ChangesAndTheirEvents) {
    // Additions are capped and payments are not: 980 + 50 stops at 999, while 5 - 8 leaves -3. The
    // two huge rows sit at the limits of int, where a plain sum would overflow: 500 + INT_MAX must
    // give 999 and -5 + INT_MIN must stay at INT_MIN. Add posts in the order food, wood, gold,
    // stones, which is why its ids run 7, 9, 8, 10.
    struct Case {
        const char* what;
        int food, wood, gold, stones;
        std::function<void(Resources&)> change;
        std::string after;
        std::vector<std::string> posted;
    } cases[] = {
        {"cap at 999", 980, 0, 0, 0, [](Resources& r) { r.AddFood(50); }, "999 0 0 0", {"7:999"}},
        {"exactly the cap", 0, 990, 0, 0, [](Resources& r) { r.AddWood(9); }, "0 999 0 0", {"9:999"}},
        {"adding at the cap still posts",
         999,
         0,
         0,
         0,
         [](Resources& r) { r.AddFood(1); },
         "999 0 0 0",
         {"7:999"}},
        {"zero posts nothing", 5, 5, 5, 5, [](Resources& r) { r.AddGold(0); }, "5 5 5 5", {}},
        {"one change, one event", 0, 0, 0, 0, [](Resources& r) { r.Add(0, 5, 0, 0); }, "0 5 0 0", {"9:5"}},
        {"food, wood, gold, stones",
         1,
         1,
         1,
         1,
         [](Resources& r) { r.Add(1, 2, 3, 4); },
         "2 3 4 5",
         {"7:2", "9:3", "8:4", "10:5"}},
        {"paying never clamps at zero",
         0,
         5,
         0,
         0,
         [](Resources& r) { r.Add(0, -8, 0, 0); },
         "0 -3 0 0",
         {"9:-3"}},
        {"paying with a mixed bill",
         10,
         10,
         10,
         10,
         [](Resources& r) { r.Add(-10, -5, 0, -1); },
         "0 5 10 9",
         {"7:0", "9:5", "10:9"}},
        {"a huge addition stops at the cap",
         500,
         0,
         0,
         0,
         [](Resources& r) { r.AddFood(INT_MAX); },
         "999 0 0 0",
         {"7:999"}},
        {"a huge payment does not wrap round",
         -5,
         0,
         0,
         0,
         [](Resources& r) { r.AddFood(INT_MIN); },
         std::to_string(INT_MIN) + " 0 0 0",
         {"7:" + std::to_string(INT_MIN)}},
        {"set posts the new value", 0, 0, 0, 0, [](Resources& r) { r.SetStones(7); }, "0 0 0 7", {"10:7"}},
        {"set to the same value posts nothing",
         3,
         3,
         3,
         3,
         [](Resources& r) { r.SetGold(3); },
         "3 3 3 3",
         {}},
        {"set has no cap", 0, 0, 0, 0, [](Resources& r) { r.SetFood(1500); }, "1500 0 0 0", {"7:1500"}},
        {"reset posts only what changes",
         4,
         0,
         6,
         0,
         [](Resources& r) { r.Reset(); },
         "0 0 0 0",
         {"7:0", "8:0"}},
        {"reset posts in stock order",
         1,
         2,
         3,
         4,
         [](Resources& r) { r.Reset(); },
         "0 0 0 0",
         {"7:0", "9:0", "8:0", "10:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(c.food, c.wood, c.gold, c.stones);
        c.change(*stock);
        EXPECT_EQ(Amounts(), c.after);
        EXPECT_EQ(Dispatch(), c.posted);
        // Has to come after Dispatch, which refills senders with the events of this row.
        for (void* sender : events.senders)
            EXPECT_EQ(sender, stock.get());
    }
}

TEST_F(ResourcesTest, ResetClearsScoreAndCountersEvenWithoutEvents) {
    // The amounts are still zero here, so Reset has no amount to change and posts nothing, yet
    // these three fields must be cleared all the same.
    stock->score = 250;
    stock->builtSites = 2;
    stock->foundArtefacts = 1;
    stock->Reset();
    EXPECT_TRUE(Dispatch().empty());
    EXPECT_EQ(stock->score, 0);
    EXPECT_EQ(stock->builtSites, 0);
    EXPECT_EQ(stock->foundArtefacts, 0);
}

// An item's needs in the order of its record: food, wood, stones, gold.
struct Needs {
    // Stones come before gold here, the reverse of the stock's columns. All are plain ints, so a
    // swapped pair compiles without complaint.
    int food, wood, stones, gold;
};
// Offers only GetNeeds(), which is enough for GetItemShortfall and CanAfford to work on it.
struct FakeItem {
    Needs needs;
    Needs GetNeeds() const { return needs; }
};

// A shortfall is the need minus the stock, never below zero: a need of 3 stones against 2 in stock
// gives 1, and a need of 1 food against -4 gives 5. HasEnough leaves food out, so that last row
// passes it, while CanAfford counts food and refuses.
TEST_F(ResourcesTest, ChecksOfWhatTheStockCovers) {
    struct Case {
        int food, wood, gold, stones; // stock
        Needs needs;
        bool hasEnough;        // gold, wood, stones only
        const char* shortfall; // food wood gold stones
        bool canAfford;
    } cases[] = {
        {0, 0, 0, 0, {0, 0, 0, 0}, true, "0 0 0 0", true},
        {0, 5, 5, 5, {3, 5, 5, 5}, true, "3 0 0 0", false}, // food is the caller's business
        {10, 4, 9, 9, {0, 5, 0, 0}, false, "0 1 0 0", false},
        {10, 9, 9, 2, {0, 0, 3, 0}, false, "0 0 0 1", false},
        {10, 9, 1, 9, {0, 0, 0, 2}, false, "0 0 1 0", false},
        {20, 20, 20, 20, {1, 2, 3, 4}, true, "0 0 0 0", true},
        {0, -3, 0, 0, {0, 0, 0, 0}, false, "0 3 0 0", false}, // a debt is missing too
        {-4, 0, 0, 0, {1, 0, 0, 0}, true, "5 0 0 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.food << " " << c.wood << " " << c.gold << " " << c.stones);
        Fill(c.food, c.wood, c.gold, c.stones);
        // Each check has its own argument order: HasEnough takes gold, wood, stones; GetShortfall
        // takes food, wood, gold, stones; CanAfford takes food, wood, stones, gold.
        EXPECT_EQ(stock->HasEnough(c.needs.gold, c.needs.wood, c.needs.stones), c.hasEnough);
        // No expected shortfall is negative, so a -1 left over shows an output the call did not
        // write.
        int food = -1, wood = -1, gold = -1, stones = -1;
        stock->GetShortfall(c.needs.food, c.needs.wood, c.needs.gold, c.needs.stones, food, wood, gold,
                            stones);
        EXPECT_EQ(std::to_string(food) + " " + std::to_string(wood) + " " + std::to_string(gold) + " " +
                      std::to_string(stones),
                  c.shortfall);
        FakeItem item{c.needs};
        int itemFood = -1, itemWood = -1, itemGold = -1, itemStones = -1;
        stock->GetItemShortfall(&item, itemFood, itemWood, itemGold, itemStones);
        EXPECT_EQ(std::to_string(itemFood) + " " + std::to_string(itemWood) + " " + std::to_string(itemGold) +
                      " " + std::to_string(itemStones),
                  c.shortfall);
        EXPECT_EQ(stock->CanAfford(&item), c.canAfford);
        EXPECT_EQ(stock->CanAfford(c.needs.food, c.needs.wood, c.needs.stones, c.needs.gold), c.canAfford);
    }
    EXPECT_TRUE(Dispatch().empty()) << "checks post nothing";
}

TEST(ResourcesInstance, OneStockAtATime) {
    auto* bus = new Pine::EventsManager();
    // Drops any instance an earlier test may have left, so that the first GetInstance has nothing
    // to return and throws.
    Resources::ReleaseInstance();
    EXPECT_THROW(Resources::GetInstance(), ptr::NullPointerException);
    ptr::CountedPointer<Resources> first = Resources::CreateInstance();
    // Marks the first stock, so that the zero wood read from the second one shows it starts
    // afresh.
    first->AddWood(5);
    EXPECT_EQ(Resources::GetInstance().get(), first.get());
    ptr::CountedPointer<Resources> second = Resources::CreateInstance();
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(Resources::GetInstance().get(), second.get());
    EXPECT_EQ(second->GetWood(), 0);
    // A count of 1 means that only the local pointer still holds the old stock; CreateInstance
    // gave up the shared reference when it replaced it.
    EXPECT_EQ(first.useCount(), 1) << "the replaced stock lives only as long as its holders";
    Resources::ReleaseInstance();
    EXPECT_THROW(Resources::GetInstance(), ptr::NullPointerException);
    bus->Clear();
}

} // namespace
