#include "framework/effects/IMoveItem.h"
#include "framework/effects/NPyroEffect.h"
#include "game/items/ActiveItemsArray.h"
#include "game/items/MoveableItemsArray.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

// The two containers of transient things: moving items dropped once finished, particle effects
// pooled and reused.

namespace {

using Strings = std::vector<std::string>;

// A moving item that writes its calls and deletion to a shared log.
class Mover : public Pine::IMoveItem {
  public:
    Mover(Strings& log, std::string name, int lifetime)
        : log(log), name(std::move(name)), lifetime(lifetime) {}
    ~Mover() override { log.push_back("delete " + name); }
    void Draw(Pine::Graphics*) override { log.push_back("draw " + name); }
    void Update(int elapsedMs) override {
        log.push_back("update " + name);
        lifetime -= elapsedMs;
        if (onUpdate)
            onUpdate();
        onUpdate = nullptr;
    }
    bool IsActive() override { return lifetime > 0; }
    void Start() override {}

    Strings& log;
    std::string name;
    int lifetime;
    std::function<void()> onUpdate;
};

// Finished entries become free slots that later additions take; additions find no free slot
// wait for the next update, which merges them first; drawing never deletes.
TEST(MoveableItems, SlotsArePendingAndReused) {
    Strings log;
    Pine::MoveableItemsArray array;
    array.Add(new Mover(log, "a", 10));
    array.Add(new Mover(log, "b", 30));
    EXPECT_EQ(array.Count(), 2);
    array.Update(10);
    EXPECT_EQ(log, (Strings{"update a", "update b"}));
    log.clear();
    // a is finished but still drawn nowhere and deleted only by the next update.
    array.Draw(nullptr);
    EXPECT_EQ(log, Strings{"draw b"});
    log.clear();
    array.Update(10);
    EXPECT_EQ(log, (Strings{"delete a", "update b"}));
    log.clear();
    // c takes a's slot and is updated in the same pass when the slot lies ahead of the walk.
    array.Add(new Mover(log, "c", 50));
    array.Draw(nullptr);
    EXPECT_EQ(log, (Strings{"draw c", "draw b"}));
    log.clear();
    // An item added from an update while every slot is taken waits for the next update.
    auto* b = static_cast<Mover*>(nullptr);
    (void)b;
    Mover* adder = new Mover(log, "d", 100);
    Pine::MoveableItemsArray other;
    other.Add(adder);
    adder->onUpdate = [&] { other.Add(new Mover(log, "e", 100)); };
    other.Update(10);
    EXPECT_EQ(log, (Strings{"update d"}));
    EXPECT_EQ(other.Count(), 2);
    log.clear();
    other.Update(10);
    EXPECT_EQ(log, (Strings{"update d", "update e"}));
    log.clear();
    array.Clear();
    EXPECT_EQ(log, (Strings{"delete c", "delete b"}));
    EXPECT_EQ(array.Count(), 0);
}

// The pool hands out a stopped effect again and grows only while all run.
TEST(ActiveItems, PoolReusesStoppedEffects) {
    Pine::ActiveItemsArray<Pine::NPyroEffect> pool;
    std::vector<Pine::NPyroEffect*> handed;
    for (int i = 0; i < 3; ++i) {
        Pine::NPyroEffect* effect = pool.GetFreeItem();
        effect->running = true;
        handed.push_back(effect);
    }
    EXPECT_EQ(pool.GetItems().size(), 3u);
    Pine::NPyroEffect* fourth = pool.GetFreeItem();
    EXPECT_EQ(pool.GetItems().size(), 4u);
    fourth->running = true;
    handed[1]->running = false;
    EXPECT_EQ(pool.GetFreeItem(), handed[1]);
    EXPECT_EQ(pool.GetItems().size(), 4u);
    pool.Clear();
    EXPECT_TRUE(pool.GetItems().empty());
}

} // namespace
