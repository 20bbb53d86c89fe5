#include "game/effects/EffectsLayer.h"

#include "framework/effects/NPyroEffect.h"
#include "game/effects/ELParticle.h"
#include "game/board/GameEventId.h"
#include "tests/game/scenery/VisualsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Pine::EffectsLayer;
using Pine::ELParticle;
using Pine::GameEventId;
using Pine::ToInt;

// The layer over the demo data's pictures and effects, in the game's 10 ms ticks, with the bus
// dispatched after each tick as the board does.
class EffectsLayerTest : public visualstest::VisualsFixture {
  protected:
    void TearDown() override {
        // The effects go before the particle library.
        layer.comets.Clear();
        layer.blasts.Clear();
        VisualsFixture::TearDown();
    }
    void Tick() {
        layer.UpdateLayer(10);
        Pine::EventsManager::GetInstance()->DispatchEvents();
    }
    // The comet the last launch added: added items wait for the next update.
    ELParticle* Launched() {
        Tick();
        ELParticle* found = nullptr;
        for (Pine::IMoveItem* item : layer.comets.GetItems())
            if (item)
                found = dynamic_cast<ELParticle*>(item);
        return found;
    }
    EffectsLayer layer;
};

// Comets leave towards the screen's middle: down from above it, up from below it.
TEST_F(EffectsLayerTest, CometsLeaveTowardsTheMiddleOfTheScreen) {
    struct Case {
        float y;
        bool down;
    };
    for (const Case& c : {Case{300, true}, Case{325, true}, Case{326, false}, Case{400, false}})
        for (int i = 0; i < 20; i++) {
            SCOPED_TRACE(testing::Message() << "from y " << c.y << ", launch " << i);
            EffectsLayer fresh;
            fresh.LaunchTaskComet("t", 500, c.y, 100, 20);
            fresh.comets.Update(0);
            ELParticle* comet = nullptr;
            for (Pine::IMoveItem* item : fresh.comets.GetItems())
                if (item)
                    comet = dynamic_cast<ELParticle*>(item);
            ASSERT_NE(comet, nullptr);
            EXPECT_FLOAT_EQ(comet->startY, c.y + 58);
            EXPECT_EQ(comet->startVY >= 0, c.down);
            const float speed = std::hypot(comet->startVX, comet->startVY);
            EXPECT_GE(speed, 350 - 0.01f);
            EXPECT_LE(speed, 525 + 0.01f);
            EXPECT_EQ(comet->steering, 1500.0f);
            EXPECT_FLOAT_EQ(comet->damping, 0.98f);
            EXPECT_EQ(comet->wobbleAmplitude, 16.0f);
        }
}

// A task comet flies from the board to its goal: on arrival it counts the goal once (event 60
// with its tag, from the layer), bursts at the target and hands its trail to the effects, where
// the trail's last particles play out.
TEST_F(EffectsLayerTest, ATaskCometArrivesOnceAndCountsItsGoal) {
    visualstest::EventLog events;
    layer.LaunchTaskComet("road", 600, 500, 120, 30);
    ELParticle* comet = Launched();
    ASSERT_NE(comet, nullptr);
    EXPECT_TRUE(comet->isTask);
    EXPECT_EQ(comet->tag, "road");
    ASSERT_NE(comet->attached, nullptr);
    auto* trail = dynamic_cast<Pine::NPyroEffect*>(comet->attached);
    ASSERT_NE(trail, nullptr);
    EXPECT_TRUE(trail->IsSpawning());
    EXPECT_NE(trail->GetPath().find("CometTask"), std::string::npos);
    int ticks = 1;
    while (!comet->dead && ticks < 1000) {
        Tick();
        ticks++;
        if (!comet->dead)
            ASSERT_EQ(events.Count(ToInt(GameEventId::task_delivered)), 0) << "before it arrives";
    }
    ASSERT_TRUE(comet->dead) << "arrives within 10 s";
    EXPECT_LE(std::hypot(comet->x - 120, comet->y - 30), 50.0f);
    EXPECT_EQ(comet->attached, nullptr) << "the trail went to the effects";
    EXPECT_FALSE(trail->spawning);
    Tick();
    EXPECT_EQ(layer.comets.Count(), 0) << "the dead comet is gone";
    ASSERT_EQ(events.Count(ToInt(GameEventId::task_delivered)), 1);
    for (size_t i = 0; i < events.ids.size(); i++)
        if (events.ids[i] == ToInt(GameEventId::task_delivered)) {
            EXPECT_EQ(events.texts[i], "road");
            EXPECT_EQ(events.senders[i], &layer);
        }
    EXPECT_EQ(layer.blasts.Count(), 2) << "the trail and the burst";
    for (int i = 0; i < 500; i++)
        Tick();
    EXPECT_EQ(layer.blasts.Count(), 0) << "both play out";
    EXPECT_EQ(events.Count(ToInt(GameEventId::task_delivered)), 1);
}

// A bonus comet takes the bonus's picture to the bonus bar and activates it there.
TEST_F(EffectsLayerTest, ABonusCometFliesToTheBarAndActivatesItsBonus) {
    visualstest::EventLog events;
    layer.LaunchBonusComet(2, 300, 300);
    ELParticle* comet = Launched();
    ASSERT_NE(comet, nullptr);
    EXPECT_TRUE(comet->isBonus);
    EXPECT_EQ(comet->bonusKind, 2);
    EXPECT_EQ(comet->cel, 2);
    EXPECT_NE(comet->image, nullptr);
    EXPECT_EQ(comet->targetX, 875.0f);
    EXPECT_EQ(comet->targetY, 24.0f);
    for (int i = 0; i < 1000 && !comet->dead; i++)
        Tick();
    ASSERT_TRUE(comet->dead);
    Tick();
    ASSERT_EQ(events.Count(ToInt(GameEventId::bonus_activated)), 1);
    EXPECT_EQ(events.Count(ToInt(GameEventId::bonus_collected)), 1);
    for (size_t i = 0; i < events.ids.size(); i++) {
        if (events.ids[i] == ToInt(GameEventId::bonus_activated))
            EXPECT_EQ(events.firsts[i], 2);
        if (events.ids[i] == ToInt(GameEventId::bonus_collected))
            EXPECT_EQ(events.senders[i], &layer);
    }
}

// One-shot effects play at their point and leave when done; the layer takes no clicks.
TEST_F(EffectsLayerTest, OneShotEffectsPlayOutAndTheLayerTakesNoClicks) {
    Pine::NPyroEffect* effect = layer.AddPyroEffect("ExplosionTask", 40, 50);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsSpawning());
    EXPECT_EQ(effect->x, 40.0f);
    EXPECT_EQ(effect->y, 50.0f);
    for (int i = 0; i < 500; i++)
        Tick();
    EXPECT_EQ(layer.blasts.Count(), 0);
    EXPECT_FALSE(layer.mouseVisible);
    EXPECT_EQ(layer.GetRect().width, 1024);
    EXPECT_EQ(layer.GetRect().height, 768);
}

} // namespace
