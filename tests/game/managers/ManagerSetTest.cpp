/*
 * Checks the order in which a ManagerSet calls and releases its managers, and how it treats empty
 * slots and shared ownership. The fixture fills each slot with a Probe, which writes its name to
 * one shared list when it is updated, drawn or destroyed. A test calls the set, then takes the
 * list through Calls() and compares it with the expected order.
 */
#include "game/managers/ManagerSet.h"

#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pine::BaseManager;
using Pine::ManagerSet;

std::vector<std::string> g_calls;

class Probe : public BaseManager {
  public:
    explicit Probe(std::string name) : name(std::move(name)) {}
    ~Probe() override { g_calls.push_back("~" + name); }
    void Update(int elapsedMs) override { g_calls.push_back(name + " " + std::to_string(elapsedMs)); }
    void Draw(Pine::Graphics*) override { g_calls.push_back("draw " + name); }
    std::string name;
};

// Indexed by enManager value, so the order must match that enum and there must be a name for each
// slot below MANAGER_COUNT.
const char* const kNames[] = {"animals",   "interaction", "bonus",     "buildings", "units", "level",
                              "resources", "help",        "tutorials", "broke",     "fish",  "bird"};

class ManagerSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The previous test's set dies after its body, and the probes still in it add their "~"
        // entries then.
        g_calls.clear();
        for (int slot = 0; slot < Pine::MANAGER_COUNT; ++slot)
            set.Set(Pine::enManager(slot), ptr::CountedPointer<BaseManager>(new Probe(kNames[slot])));
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        // The swap leaves the shared list empty, so each check sees just the calls made since the
        // last one.
        calls.swap(g_calls);
        return calls;
    }
    ManagerSet set;
};

TEST_F(ManagerSetTest, UpdatesAndDrawsRunInTheLevelsOrder) {
    set.UpdateAmbient(10);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"fish 10", "animals 10"}));
    set.UpdateRunning(20);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"interaction 20", "buildings 20", "units 20", "level 20",
                                        "resources 20", "tutorials 20", "help 20", "bonus 20", "broke 20"}));
    set.UpdateWon(30);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"units 30"}));
    set.DrawUnderItems(nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"draw fish"}));
    set.DrawOverBoard(nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"draw bird", "draw help", "draw tutorials"}));

    set.Clear();
    std::vector<std::string> released(std::rbegin(kNames), std::rend(kNames));
    for (std::string& name : released)
        name = "~" + name;
    EXPECT_EQ(Calls(), released) << "the last created goes first";
}

TEST_F(ManagerSetTest, AValleyHasNoAnimalsAndAMissingManagerThrows) {
    set.Set(Pine::MANAGER_ANIMALS, nullptr);
    // Drops the "~animals" entry left by emptying the slot.
    Calls();
    set.UpdateAmbient(10);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"fish 10"}));

    set.Set(Pine::MANAGER_LEVEL, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"~level"}));
    EXPECT_THROW(set.UpdateRunning(10), ptr::NullPointerException);
    // The managers ahead of the empty level slot have already run when the exception comes.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"interaction 10", "buildings 10", "units 10"}));
}

TEST_F(ManagerSetTest, HandsOutCountedCopiesAsTheManagersClass) {
    ptr::CountedPointer<Probe> units = set.GetAs<Probe>(Pine::MANAGER_UNITS);
    EXPECT_EQ(units->name, "units");
    // One count is the set's, the other this local copy's.
    EXPECT_EQ(units.useCount(), 2);
    set.Clear();
    EXPECT_EQ(units.useCount(), 1) << "a copy outlives the set";
    EXPECT_FALSE(set.Get(Pine::MANAGER_UNITS));
}

} // namespace
