#include "game/effects/ELParticle.h"
#include "game/effects/EffectsLayer.h"
#include "game/items/Artefakt.h"
#include "game/items/Bonus.h"
#include "game/items/EffectItem.h"
#include "tests/game/items/ItemTestSupport.h"

// Bonuses, artefacts and effect items of the demo level on the real board.

namespace {

using itemtest::AlphaGraphics;

class Pickups : public itemtest::DemoLevelItems {};

// The five bonuses of the demo level by kind, and a subtype differing only in case; picking one up
// takes no time, its tag is told when it has one, and its comet leaves the picture's middle.
TEST_F(Pickups, BonusKindsPickUpAndComet) {
    struct Case {
        int column;
        const char* subtype;
        int kind;
        const char* tagEvent;
    } cases[] = {
        {1, "boots", 1, nullptr},      {3, "clock", 2, "63:bonus1"},    {10, "res_boost", 3, nullptr},
        {6, "road_boost", 4, nullptr}, {8, "action_boost", 5, nullptr}, {8, "Action_boost", 0, nullptr},
        {8, "gold", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        ItemPtr item = itemtest::ItemAt(Board(), c.column, 33);
        auto& bonus = dynamic_cast<Pine::Bonus&>(*item);
        bonus.subtype = c.subtype;
        EXPECT_EQ(bonus.GetBonusKind(), c.kind);
        bonus.done = false;
        bonus.StartAction();
        EXPECT_FALSE(bonus.IsBusy());
        EXPECT_TRUE(bonus.IsDone());
        EXPECT_EQ(bonus.actionBar.state, Pine::RoundBar::STATE_NONE);
        Tick();
        EXPECT_EQ(Take({63}), c.tagEvent ? Strings{c.tagEvent} : Strings{});
        Pine::MoveableItemsArray& comets =
            dynamic_cast<Pine::EffectsLayer&>(*Board().GetEffectsLayer()).comets;
        const int before = comets.Count();
        bonus.SendToPanel();
        ASSERT_EQ(comets.Count(), before + 1);
        Tick();
        Pine::ELParticle* comet = nullptr;
        for (Pine::IMoveItem* entry : comets.GetItems())
            if (auto* flying = dynamic_cast<Pine::ELParticle*>(entry); flying && flying->isBonus)
                comet = flying;
        ASSERT_NE(comet, nullptr);
        EXPECT_EQ(comet->bonusKind, c.kind);
        // The layer lies over the panel: board points reach it lower down.
        EXPECT_EQ(comet->startX, float(bonus.GetImageCenterX()));
        EXPECT_EQ(comet->startY, float(bonus.GetImageCenterY()) + Pine::EffectsLayer::kBoardOffsetY);
        comets.Clear();
    }
}

// The fade starts so as to end with the work, at once for work shorter than the fade; found, the
// flower vanishes while other artefacts show their second cel; the tooltip only while waiting.
TEST_F(Pickups, ArtefactsFadeAndShowFound) {
    struct Case {
        const char* subtype;
        int actionMs;
        int fadeStartMs;
        bool visibleWhenFound;
    } cases[] = {
        {"edelweiss", 3000, 2000, false},
        {"edelweiss", 500, 10, false},
        {"stone", 3000, 2000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.subtype) + " " + std::to_string(c.actionMs));
        ItemPtr item = Place("art_edel", 3, 25);
        auto& artefakt = dynamic_cast<Pine::Artefakt&>(*item);
        Board().QueueItemAdd(item);
        Tick();
        artefakt.subtype = c.subtype;
        ASSERT_TRUE(artefakt.IsFading());
        ASSERT_EQ(artefakt.GetFadeTime(), 1000.0f);
        EXPECT_FALSE(artefakt.GetTooltip(true).text.empty());
        artefakt.actionTime = c.actionMs;
        artefakt.StartAction();
        EXPECT_EQ(MsUntil([&] { return artefakt.GetFadeEffect().active; }, 4000), c.fadeStartMs);
        artefakt.FinishAction();
        EXPECT_EQ(artefakt.IsVisible(), c.visibleWhenFound);
        EXPECT_EQ(artefakt.frame, 1);
        EXPECT_FALSE(artefakt.IsChecked());
        artefakt.checked = true;
        EXPECT_EQ(artefakt.GetTooltip(true).text, L"");
    }
}

// While fading the spot shows beneath, and the artefact's alpha never rises again.
TEST_F(Pickups, ArtefactAlphaOnlyFalls) {
    ItemPtr item = Tagged("t_art");
    auto& artefakt = dynamic_cast<Pine::Artefakt&>(*item);
    artefakt.actionTime = 1000;
    artefakt.StartAction();
    Tick();
    ASSERT_TRUE(artefakt.GetFadeEffect().active);
    AlphaGraphics g;
    g.names = {{artefakt.image, "flower"}, {artefakt.image2, "spot"}};
    std::vector<int> seen;
    for (int step = 0; step < 6; ++step) {
        g.calls.clear();
        g.alphas.clear();
        artefakt.DrawImage(g, false);
        EXPECT_EQ(g.Count("cel spot"), 1);
        seen.push_back(g.alphas.back());
        Ticks(10);
        if (step == 2)
            artefakt.GetFadeEffect().alpha = 255.0f;
    }
    EXPECT_LT(seen.back(), 255);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i], seen[i - 1]) << i;
    artefakt.FinishAction();
    Tick();
    EXPECT_EQ(Take({61}), Strings{"61:t_art"});
}

// Recorded as found: found at once and never fades. The fire flower burns until found.
TEST_F(Pickups, FoundArtefactsAndTheFireFlower) {
    ItemPtr found = Place("art_edel", 3, 25, {{"action_complete", "true"}});
    auto& artefakt = dynamic_cast<Pine::Artefakt&>(*found);
    EXPECT_FALSE(artefakt.IsFading());
    EXPECT_FALSE(artefakt.IsVisible());
    EXPECT_EQ(artefakt.frame, 1);
    artefakt.actionTime = 100;
    artefakt.StartAction();
    artefakt.Update(200);
    EXPECT_FALSE(artefakt.GetFadeEffect().active);

    ItemPtr fire = itemtest::ItemAt(Board(), 13, 7);
    auto& flower = dynamic_cast<Pine::Artefakt&>(*fire);
    ASSERT_NE(flower.GetFlames(), nullptr);
    EXPECT_EQ(flower.GetFlames()->x, float(flower.GetImageCenterX()));
    EXPECT_EQ(flower.GetFlames()->running, true);
    flower.FinishAction();
    EXPECT_FALSE(flower.GetFlames()->running);
    EXPECT_FALSE(flower.IsVisible());
}

// The bursts of an effect item by its two intervals: at most one per update, the leftover
// dropped; without values on every update; a maximum below the minimum counts as the minimum.
TEST_F(Pickups, EffectItemBurstIntervals) {
    struct Case {
        const char* minimum;
        const char* maximum;
        int updateMs;
        int updates;
        int bursts;
    } cases[] = {
        {"500", "500", 10, 100, 2}, {"500", "500", 30, 40, 2},  {"", "", 10, 7, 7},
        {"500", "100", 10, 100, 2}, {"500", "500", 5000, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.minimum) + "/" + c.maximum + " every " + std::to_string(c.updateMs));
        ItemPtr item = Place("geyser_1", 16, 29,
                             {{"effect_gen_time_min", c.minimum}, {"effect_gen_time_max", c.maximum}});
        auto& geyser = dynamic_cast<Pine::EffectItem&>(*item);
        int bursts = 0;
        for (int i = 0; i < c.updates; ++i) {
            geyser.Update(c.updateMs);
            bursts += geyser.GetElapsed() == 0 ? 1 : 0;
        }
        EXPECT_EQ(bursts, c.bursts);
    }
}

// The burst starts at the picture's top-left corner on the board's layer; the item is never hit
// and has nothing to say.
TEST_F(Pickups, EffectItemBurstsAtItsCornerAndIsNeverHit) {
    ItemPtr item = Place("geyser_1", 16, 29, {{"effect_gen_time_min", "0"}, {"effect_gen_time_max", "0"}});
    Pine::MoveableItemsArray& blasts = dynamic_cast<Pine::EffectsLayer&>(*Board().GetEffectsLayer()).blasts;
    blasts.Clear();
    item->Update(10);
    Board().GetEffectsLayer()->UpdateLayer(0);
    ASSERT_EQ(blasts.Count(), 1);
    auto* burst = dynamic_cast<Pine::NPyroEffect*>(blasts.GetItems().front());
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->x, float(16 * 16 + item->imageOffset.x));
    EXPECT_EQ(burst->y, float(29 * 16 + item->imageOffset.y));
    item->accessible = true;
    for (int dx : {-8, 0, 8})
        EXPECT_FALSE(item->HitTest(item->hitCenterX + dx, item->hitCenterY));
    EXPECT_EQ(item->GetTooltip(true).text, L"");
    EXPECT_EQ(item->GetTooltip(true).blocked, 0);
}

} // namespace
