#include "framework/events/EventsManager.h"
#include "game/board/GameEventId.h"
#include "game/items/ItemCast.h"
#include "game/level/LevelData.h"
#include "game/buildings/Building.h"
#include "game/buildings/Castle.h"
#include "game/effects/FloatingUpResEffect.h"
#include "game/obstacles/Gate.h"
#include "game/resources/ResourceItem.h"
#include "tests/game/board/BoardTestSupport.h"
#include "tests/game/items/ItemFixture.h"

// What the kinds add to the building base, and the piles: the castle's flags per level, the
// house's plain look, the gate's flags rising once the township is complete, the happy worker,
// the "+n" over a building, and the piles' sparkle, flash and reports.

namespace {

using Strings = std::vector<std::string>;

// Records the animated draws too.
class AnimRecorder : public boardtest::RecordingGraphics {
  public:
    void DrawImageAnim(Pine::PineImage* image, int x, int y, int timeMs) override {
        calls.push_back("anim " + Name(image) + " " + std::to_string(x) + "," + std::to_string(y) + " t" +
                        std::to_string(timeMs));
    }
};

class BuildingKinds : public ItemFixture {
  protected:
    void SetUp() override {
        ItemFixture::SetUp();
        Start(1, "01");
    }
    ItemPtr Make(const std::string& name) { return Board().CreateLevelItem(name); }
};

// One flag per castle level, each (height - 10) lower and 10 ms later than the one above.
TEST_F(BuildingKinds, TheCastleWavesAFlagPerLevel) {
    ItemPtr item = Make("castle_1");
    Pine::Castle& castle = *ItemCast<Pine::Castle>(item);
    castle.level = 3;
    castle.animationTime = 7;
    AnimRecorder g;
    g.names = {{castle.animation, "flag"}};
    castle.DrawOverlayImages(g);
    const int width = castle.animation->GetCelWidth();
    const int height = castle.animation->GetCelHeight();
    const int x = castle.positionX + castle.animationOffset.x - width / 2;
    const int y = castle.positionY + castle.animationOffset.y - height / 2;
    Strings expected;
    for (int i = 0; i < 3; ++i)
        expected.push_back("anim flag " + std::to_string(x) + "," + std::to_string(y + i * (height - 10)) +
                           " t" + std::to_string(7 + 10 * i));
    EXPECT_EQ(g.calls, expected);
    // Its animation clock runs from the start and keeps running.
    EXPECT_TRUE(castle.clockOn);
}

// A house draws no overlays; a building of no kind of its own, built, shows the first frame of
// its animation while idle and runs both animations while it works.
TEST_F(BuildingKinds, OverlaysFollowTheKindAndTheWork) {
    ItemPtr houseItem = Make("house_1");
    AnimRecorder g;
    ItemCast<Pine::Building>(houseItem)->DrawOverlayImages(g);
    EXPECT_TRUE(g.calls.empty());

    ItemPtr farmItem(new Pine::Building());
    farmItem->SetBoard(&Board());
    farmItem->SetInteractive(true);
    farmItem->Init(Board().GetLevelData()->GetTemplates(), Board().GetTemplate("farm_1"));
    Pine::Building& farm = *ItemCast<Pine::Building>(farmItem);
    g.names = {{farm.animation, "anim"}, {farm.unitAnimation, "worker"}};
    farm.animationTime = 33;
    farm.DrawOverlayImages(g);
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0].substr(0, 9), "anim anim");
    EXPECT_EQ(g.calls[0].substr(g.calls[0].size() - 3), " t0");
    g.calls.clear();
    farm.GetStateMachine().SetState(Pine::BUILDING_STATE_GENERATE, 1000);
    farm.DrawOverlayImages(g);
    ASSERT_EQ(g.calls.size(), 2u);
    EXPECT_EQ(g.calls[0].substr(0, 11), "anim worker");
    EXPECT_EQ(g.calls[1].substr(g.calls[1].size() - 4), " t33");
    g.calls.clear();
    // A ruin shows none.
    farm.status = Pine::BUILDING_STATUS_BROKEN;
    farm.DrawOverlayImages(g);
    EXPECT_TRUE(g.calls.empty());
}

// The township's completion opens the gates: their flags fade in by a quarter of the elapsed
// time per update, and a closed gate shows none.
TEST_F(BuildingKinds, GatesRaiseTheirFlagsWhenTheTownshipIsComplete) {
    std::vector<Pine::Gate*> gates;
    for (const ItemPtr& item : Board().GetItems())
        if (Pine::Gate* gate = ItemCast<Pine::Gate>(item))
            gates.push_back(gate);
    ASSERT_EQ(gates.size(), 2u);
    AnimRecorder g;
    gates[0]->DrawOverlayImages(g);
    EXPECT_TRUE(g.calls.empty());
    gates[0]->ShowHappyWorker();
    EXPECT_FALSE(gates[0]->happyWorker);

    Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::township_done), nullptr, 0,
                                                  0);
    Tick();
    for (Pine::Gate* gate : gates) {
        EXPECT_TRUE(gate->opened);
        EXPECT_GE(gate->timeSkew, -1);
        EXPECT_LE(gate->timeSkew, 1);
    }
    Pine::Gate& gate = *gates[0];
    gate.overlayAlpha = 0;
    for (int i = 0; i < 50; ++i)
        gate.Update(20);
    EXPECT_EQ(gate.overlayAlpha, 250);
    gate.Update(20);
    EXPECT_EQ(gate.overlayAlpha, 255);
    gate.Update(20);
    EXPECT_EQ(gate.overlayAlpha, 255);
    gate.DrawOverlayImages(g);
    EXPECT_FALSE(g.calls.empty());
}

// When the level is won a producer's worker cheers at its door; the castle keeps its look.
TEST_F(BuildingKinds, TheHappyWorkerShowsAtBuiltBuildings) {
    ItemPtr farmItem = Make("farm_1");
    Pine::Building& farm = *ItemCast<Pine::Building>(farmItem);
    farm.ShowHappyWorker();
    EXPECT_TRUE(farm.happyWorker);
    EXPECT_EQ(farm.unitAnimation, GetImageByName("EP01_WORKER_HAPPY", true));
    ItemPtr ruinItem = Make("farm_1_broken");
    Pine::Building& ruin = *ItemCast<Pine::Building>(ruinItem);
    ruin.unitAnimation = farm.unitAnimation;
    ruin.ShowHappyWorker();
    EXPECT_FALSE(ruin.happyWorker);
}

// A "+n" rises from the building for each delivery; finished ones are used again.
TEST_F(BuildingKinds, GainsRiseOverTheBuilding) {
    ItemPtr item = Make("castle_1");
    Pine::Building& castle = *ItemCast<Pine::Building>(item);
    castle.ShowResourceGain(0, 5);
    castle.ShowResourceGain(2, 3);
    const Pine::MultiEffects<Pine::FloatingUpResEffect>& gains =
        dynamic_cast<Pine::FloatingUpResEffects&>(*castle.floatingGains).effects;
    ASSERT_EQ(gains.GetCount(), 2u);
    EXPECT_EQ(gains.GetEffect(0)->GetKind(), 0);
    EXPECT_EQ(gains.GetEffect(0)->GetAmount(), 5);
    EXPECT_EQ(gains.GetEffect(1)->GetKind(), 2);
    EXPECT_TRUE(gains.GetEffect(1)->active);
    for (int i = 0; i < 200; ++i)
        castle.Update(10);
    EXPECT_FALSE(gains.GetEffect(0)->active);
    castle.ShowResourceGain(1, 2);
    EXPECT_EQ(gains.GetCount(), 2u);
}

// The piles: a new one flashes and sparkles where its picture is; a cave does not flash but
// reports its goal when opened; a floating pile has no sparkle and tells nobody it appeared.
TEST_F(BuildingKinds, PilesFlashSparkleAndReport) {
    ItemPtr pileItem = Make("pile_food");
    Pine::ResourceItem& pile = *ItemCast<Pine::ResourceItem>(pileItem);
    EXPECT_LT(pile.blinkPeriodsDone, pile.blinkPeriodsWanted);
    EXPECT_TRUE(pile.particle->initialised);
    EXPECT_EQ(pile.particle->GetPath(), "res/fx/ResourceBorn.pyro");
    pile.SetCell(4, 6);
    pile.StartItemParticle();
    EXPECT_EQ(pile.particle->x, float(pile.GetImageCenterX()));
    EXPECT_EQ(pile.particle->y, float(pile.GetImageCenterY()));
    EXPECT_TRUE(pile.particle->IsRunning());

    ItemPtr caveItem = Make("cave_1");
    Pine::ResourceItem& cave = *ItemCast<Pine::ResourceItem>(caveItem);
    EXPECT_TRUE(cave.IsCave());
    EXPECT_EQ(cave.blinkPeriodsDone, cave.blinkPeriodsWanted);
    EXPECT_EQ(cave.dialogText, "CAVE_DIALOG_TEXT");
    EXPECT_EQ(cave.dialogImage, "IMG_EP01_CAVE_DIALOG");
    EXPECT_EQ(cave.dialogFrame, 0);
    cave.tag = "t_cave";
    Take({});
    cave.FinishAction();
    Tick();
    EXPECT_EQ(Take({61}), Strings{"61:t_cave"});

    ItemPtr floatingItem = Make("floating_1");
    Pine::ResourceItem& floating = *ItemCast<Pine::ResourceItem>(floatingItem);
    floating.StartItemParticle();
    EXPECT_FALSE(floating.particle->initialised);
    EXPECT_FALSE(floating.particle->IsRunning());
    EXPECT_EQ(floating.blinkPeriodsDone, floating.blinkPeriodsWanted);

    // Only piles the player does not order announce that they appeared.
    for (Pine::ResourceItem* item : {&pile, &floating}) {
        item->SetInteractive(false);
        item->OnAddedToBoard();
    }
    pile.SetInteractive(true);
    pile.OnAddedToBoard();
    Tick();
    EXPECT_EQ(Take({82}), Strings{"82"});
}

} // namespace
