#include "framework/app/PineAppBase.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/RandomGenerator.h"
#include "game/items/ItemCast.h"
#include "game/anim/AnimOncePart.h"
#include "game/buildings/BlackSmith.h"
#include "game/buildings/Castle.h"
#include "game/buildings/Farm.h"
#include "game/buildings/Fisher.h"
#include "game/buildings/Fortress.h"
#include "game/buildings/Goldmine.h"
#include "game/buildings/Sawmill.h"
#include "game/buildings/Stonepit.h"
#include "game/buildings/Store.h"
#include "game/buildings/Workshop.h"
#include "tests/game/board/BoardTestSupport.h"
#include "tests/game/items/ItemFixture.h"

#include <algorithm>

// The producers' and the idle workers' buildings: the sound each kind makes when it starts to
// produce, the busy worker's sequences drawn from the seeded random source, the animations that
// stop and start with the building's status and state, where the copies of a flag or a
// fisherman go, the lit mine, the stone pit's dust and the store house's tooltip line.

namespace {

using Strings = std::vector<std::string>;
using Pine::BUILDING_STATE_BUILD;
using Pine::BUILDING_STATE_GENERATE;
using Pine::BUILDING_STATE_IDLE;
using Pine::BUILDING_STATE_REPAIR;
using Pine::BUILDING_STATUS_BROKEN;
using Pine::BUILDING_STATUS_NORMAL;
using Pine::BUILDING_STATUS_PLACE;

const Strings kGenerationSounds = {"SND_B_GEN_FARM", "SND_B_GEN_FISHER", "SND_B_GEN_SAWMILL",
                                   "SND_B_GEN_MINE"};

// Records the animated draws too, and every cel drawn through a transform as "transform".
class ProductionAnimRecorder : public boardtest::RecordingGraphics {
  public:
    void DrawImageAnim(Pine::PineImage* image, int x, int y, int timeMs) override {
        calls.push_back("anim " + Name(image) + " " + std::to_string(x) + "," + std::to_string(y) + " t" +
                        std::to_string(timeMs));
    }
};

class ProductionBuildings : public ItemFixture {
  protected:
    void SetUp() override {
        ItemFixture::SetUp();
        app->watchedSounds = kGenerationSounds;
        app->watchedSounds.push_back("SND_BLACKSMITH");
        app->watchedSounds.push_back("SND_WORKSHOP");
        Start(1, "01");
        app->sounds.clear();
    }
    ItemPtr Make(const std::string& name) {
        ItemPtr item = Board().CreateLevelItem(name);
        EXPECT_TRUE(item) << name;
        // Production starts only when a test says so.
        if (Pine::Building* building = ItemCast<Pine::Building>(item))
            building->startLatency = 1 << 30;
        return item;
    }
    Strings Sounds() { return std::exchange(app->sounds, {}); }
    // One update of the item, its clock included.
    static void Step(Pine::LevelItem& item, int elapsedMs = 10) {
        item.Update(elapsedMs);
        item.UpdateVisuals(elapsedMs);
    }
};

// Each producer sounds once as its production starts, and only then; the other kinds are silent.
TEST_F(ProductionBuildings, EachKindSoundsWhenItStartsToProduce) {
    const struct {
        const char* name;
        const char* className;
        const char* sound;
    } kinds[] = {
        {"farm_1", "Farm", "SND_B_GEN_FARM"},
        {"fisher_1", "Fisher", "SND_B_GEN_FISHER"},
        {"sawmill_1", "Sawmill", "SND_B_GEN_SAWMILL"},
        {"stonepit_1", "Stonepit", "SND_B_GEN_MINE"},
        {"goldmine_1", "Goldmine", "SND_B_GEN_MINE"},
        {"blacksmith_1", "BlackSmith", nullptr},
        {"workshop_1", "Workshop", nullptr},
        {"storehouse_1", "Store", nullptr},
        {"fortress_1", "Fortress", nullptr},
        {"fortress_wood_1", "Fortress", nullptr},
        {"castle_1", "Castle", nullptr},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ItemPtr item = Make(kind.name);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetName(), kind.className);
        Pine::Building& building = *ItemCast<Pine::Building>(item);
        app->sounds.clear();
        building.GetStateMachine().SetState(BUILDING_STATE_BUILD, 1000);
        Step(building);
        EXPECT_EQ(Sounds(), Strings{});
        building.GetStateMachine().SetState(BUILDING_STATE_GENERATE, 1000);
        for (int i = 0; i < 20; ++i)
            Step(building);
        Strings generation = Sounds();
        generation.erase(std::remove_if(generation.begin(), generation.end(),
                                        [](const std::string& s) {
                                            return std::find(kGenerationSounds.begin(),
                                                             kGenerationSounds.end(),
                                                             s) == kGenerationSounds.end();
                                        }),
                         generation.end());
        EXPECT_EQ(generation, kind.sound ? Strings{kind.sound} : Strings{});
    }
}

// The busy worker's round: the work part n times, then the pause part m times, both counts drawn
// from the seeded random source with both ends included; the same seed draws the same round.
TEST_F(ProductionBuildings, WorkerRoundsAreDrawnFromTheSeededSource) {
    const struct {
        const char* name;
        const char* workImage; // null: the item's unit animation
        const char* sound;
        int soundFrame;
        int workMin;
        int workMax;
        const char* pauseImage;
    } kinds[] = {
        {"blacksmith_1", "EP01_WORKER_BLACK_SMITH_HIT", "SND_BLACKSMITH", 5, 3, 7,
         "EP01_WORKER_BLACK_SMITH_VIEW"},
        {"workshop_1", "EP01_WORKER_WORKSHOP_SHARP", "SND_WORKSHOP", 1, 3, 7, "EP01_WORKER_WORKSHOP_LOOK"},
        {"storehouse_1", "EP01_WORKER_STORE_WORK", "", -1, 3, 7, "EP01_WORKER_STORE_READ"},
        {"fortress_1", nullptr, "", -1, 2, 5, "EP01_WORKER_FORTRESS_GUARD_STAND"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ItemPtr item = Make(kind.name);
        ASSERT_TRUE(item);
        auto& building = *ItemCast<Pine::WorkerAnimatorBuilding>(item);
        Pine::PineImage* work =
            kind.workImage ? GetImageByName(kind.workImage, true) : building.unitAnimation;
        ASSERT_TRUE(work);
        // (work repeats, pause repeats) of the current round.
        auto round = [&] {
            const auto& parts = building.GetAnimator().GetParts();
            const auto firstPause = std::find_if(
                parts.begin(), parts.end(), [&](const auto& part) { return part.get() != parts[0].get(); });
            EXPECT_TRUE(std::all_of(firstPause, parts.end(),
                                    [&](const auto& part) { return part.get() == firstPause->get(); }));
            return std::make_pair(int(firstPause - parts.begin()), int(parts.end() - firstPause));
        };
        int workLow = 100, workHigh = 0, pauseLow = 100, pauseHigh = 0;
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            RandomGenerator::Instance().Seed(seed);
            building.BuildSequence();
            const auto [workCount, pauseCount] = round();
            workLow = std::min(workLow, workCount);
            workHigh = std::max(workHigh, workCount);
            pauseLow = std::min(pauseLow, pauseCount);
            pauseHigh = std::max(pauseHigh, pauseCount);
        }
        EXPECT_EQ(std::make_pair(workLow, workHigh), std::make_pair(kind.workMin, kind.workMax));
        EXPECT_EQ(std::make_pair(pauseLow, pauseHigh), std::make_pair(3, 7));
        RandomGenerator::Instance().Seed(77);
        building.BuildSequence();
        const auto first = round();
        RandomGenerator::Instance().Seed(77);
        building.BuildSequence();
        EXPECT_EQ(round(), first);

        const auto& parts = building.GetAnimator().GetParts();
        auto* workPart = dynamic_cast<Pine::AnimOncePart*>(parts.front().get());
        auto* pausePart = dynamic_cast<Pine::AnimOncePart*>(parts.back().get());
        ASSERT_TRUE(workPart && pausePart);
        EXPECT_EQ(workPart->GetImage(), work);
        EXPECT_EQ(workPart->GetRow(), 0);
        EXPECT_EQ(workPart->GetSoundName(), kind.sound);
        EXPECT_EQ(workPart->GetSoundFrame1(), kind.soundFrame);
        EXPECT_EQ(workPart->GetSoundFrame2(), -1);
        EXPECT_EQ(workPart->GetPauseTime(), 0);
        EXPECT_EQ(pausePart->GetImage(), GetImageByName(kind.pauseImage, true));
        EXPECT_EQ(pausePart->GetPauseFrame(), 5);
        EXPECT_EQ(pausePart->GetPauseTime(), 500);
        EXPECT_TRUE(building.GetAnimator().GetLoop());
    }
}

// Left alone, the smith and the craftsman work through the same round again and again, sounding
// once per blow at their sound frame; the round is not drawn anew at the loop.
TEST_F(ProductionBuildings, TheRoundRepeatsWithASoundPerBlow) {
    for (const auto& [name, sound] :
         {std::pair{"blacksmith_1", "SND_BLACKSMITH"}, {"workshop_1", "SND_WORKSHOP"}}) {
        SCOPED_TRACE(name);
        ItemPtr item = Make(name);
        auto& building = *ItemCast<Pine::WorkerAnimatorBuilding>(item);
        Pine::MultiAnimObject& animator = building.GetAnimator();
        const std::vector<Pine::MultiAnimObject::PartPointer> round = animator.GetParts();
        const int blows = int(std::count(round.begin(), round.end(), round.front()));
        Sounds();
        int loops = 0;
        int previous = 0;
        Strings firstLoop;
        for (int tick = 0; tick < 10000 && loops < 2; ++tick) {
            Step(building);
            if (animator.GetCurrentIndex() < previous && ++loops == 1)
                firstLoop = Sounds();
            previous = animator.GetCurrentIndex();
        }
        ASSERT_EQ(loops, 2);
        EXPECT_EQ(firstLoop, Strings(size_t(blows), sound));
        EXPECT_EQ(Sounds(), Strings(size_t(blows), sound));
        EXPECT_EQ(animator.GetParts(), round);
    }
}

// The busy worker plays only while the building is built and idle: an upgrade, a repair or a ruin
// stops him where he was, and he goes on from there once the building is idle again; the
// animation clock and the smith's sparks follow him.
TEST_F(ProductionBuildings, TheBusyWorkerFollowsStatusAndState) {
    ItemPtr item = Make("blacksmith_1");
    auto& smith = *ItemCast<Pine::BlackSmith>(item);
    EXPECT_EQ(smith.sparks->GetPath(), "res/fx/Blacksmith.pyro");
    Step(smith);
    Pine::MultiAnimObject& animator = smith.GetAnimator();
    EXPECT_TRUE(animator.IsActive());
    EXPECT_TRUE(smith.clockOn);
    EXPECT_TRUE(smith.sparks->IsSpawning());
    EXPECT_EQ(smith.sparks->x, float(smith.positionX + 63));
    EXPECT_EQ(smith.sparks->y, float(smith.positionY + 30));
    for (int i = 0; i < 130; ++i)
        Step(smith);
    const int index = animator.GetCurrentIndex();
    const int frame = animator.GetCurrentPart()->GetCurrentFrame();

    const struct {
        const char* what;
        int status;
        int state;
    } stops[] = {
        {"an upgrade", BUILDING_STATUS_NORMAL, BUILDING_STATE_BUILD},
        {"a repair", BUILDING_STATUS_BROKEN, BUILDING_STATE_REPAIR},
        {"a ruin", BUILDING_STATUS_BROKEN, BUILDING_STATE_IDLE},
        {"a production", BUILDING_STATUS_NORMAL, BUILDING_STATE_GENERATE},
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.what);
        smith.status = stop.status;
        smith.GetStateMachine().SetState(stop.state, -1);
        for (int i = 0; i < 50; ++i)
            Step(smith);
        EXPECT_FALSE(animator.IsActive());
        EXPECT_FALSE(smith.clockOn);
        EXPECT_EQ(smith.animationClock, 0);
        EXPECT_FALSE(smith.sparks->IsSpawning());
        EXPECT_EQ(animator.GetCurrentIndex(), index);
        EXPECT_EQ(animator.GetCurrentPart()->GetCurrentFrame(), frame);

        smith.status = BUILDING_STATUS_NORMAL;
        smith.GetStateMachine().SetState(BUILDING_STATE_IDLE, -1);
        Step(smith, 0);
        EXPECT_TRUE(animator.IsActive());
        EXPECT_TRUE(smith.clockOn);
        EXPECT_TRUE(smith.sparks->IsSpawning());
        EXPECT_EQ(animator.GetCurrentIndex(), index);
        EXPECT_EQ(animator.GetCurrentPart()->GetCurrentFrame(), frame);
    }
}

// What the idle-worker kinds show: the worker while built and idle; the building's still picture
// while under works above level 0 and as a ruin at rest; nothing otherwise. A cheering worker
// replaces the busy one (the smith and the craftsman keep their still picture beside him), but
// the fortress's guard keeps his post.
TEST_F(ProductionBuildings, TheIdleWorkerKindsShowTheWorkerOrTheStillPicture) {
    Pine::PineImage* still = GetImageByName("IMG_EP01_FARM_ANIM", true);
    const struct {
        const char* name;
        int status;
        int state;
        int level;
        bool happy;
        Strings expected; // "worker", "still", "spot", "overlay"
    } cases[] = {
        {"blacksmith_1", BUILDING_STATUS_NORMAL, BUILDING_STATE_IDLE, 1, false, {"worker"}},
        {"blacksmith_1", BUILDING_STATUS_NORMAL, BUILDING_STATE_BUILD, 1, false, {"still"}},
        {"workshop_1", BUILDING_STATUS_NORMAL, BUILDING_STATE_BUILD, 1, false, {"still"}},
        {"workshop_1", BUILDING_STATUS_PLACE, BUILDING_STATE_BUILD, 0, false, {}},
        {"storehouse_1", BUILDING_STATUS_BROKEN, BUILDING_STATE_REPAIR, 1, false, {"still"}},
        {"storehouse_1", BUILDING_STATUS_BROKEN, BUILDING_STATE_IDLE, 1, false, {"still"}},
        {"storehouse_1", BUILDING_STATUS_BROKEN, BUILDING_STATE_GENERATE, 1, false, {"still"}},
        {"storehouse_1", BUILDING_STATUS_NORMAL, BUILDING_STATE_GENERATE, 1, false, {}},
        {"storehouse_1", BUILDING_STATUS_PLACE, BUILDING_STATE_IDLE, 0, false, {}},
        {"blacksmith_1", BUILDING_STATUS_NORMAL, BUILDING_STATE_IDLE, 1, true, {"spot", "still"}},
        {"workshop_1", BUILDING_STATUS_NORMAL, BUILDING_STATE_IDLE, 1, true, {"spot", "still"}},
        {"storehouse_1", BUILDING_STATUS_NORMAL, BUILDING_STATE_IDLE, 1, true, {"spot"}},
        {"fortress_1", BUILDING_STATUS_NORMAL, BUILDING_STATE_IDLE, 1, false, {"worker", "overlay"}},
        {"fortress_1", BUILDING_STATUS_NORMAL, BUILDING_STATE_IDLE, 1, true, {"worker", "overlay"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " status " + std::to_string(c.status) + " state " +
                     std::to_string(c.state) + (c.happy ? " happy" : ""));
        ItemPtr item = Make(c.name);
        auto& building = *ItemCast<Pine::WorkerAnimatorBuilding>(item);
        building.animation = still;
        // A cheering worker where the store keeper has none of his own.
        building.unitAnimation = GetImageByName("IMG_EP01_WORKER_FARM", true);
        Step(building);
        building.status = c.status;
        building.level = c.level;
        building.happyWorker = c.happy;
        building.GetStateMachine().SetState(c.state, -1);
        ProductionAnimRecorder g;
        g.names = {{still, "still"}, {building.unitAnimation, "spot"}};
        building.DrawOverlayImages(g);
        const int x = building.positionX + building.animationOffset.x - still->GetCelWidth() / 2;
        const int y = building.positionY + building.animationOffset.y - still->GetCelHeight() / 2;
        Strings seen;
        for (const std::string& call : g.calls) {
            if (call.rfind("transform ", 0) == 0)
                seen.push_back("worker");
            else if (call == "cel still " + std::to_string(x) + "," + std::to_string(y) + " #0")
                seen.push_back("still");
            else if (call.rfind("anim spot ", 0) == 0)
                seen.push_back("spot");
            else if (call.rfind("anim still ", 0) == 0)
                seen.push_back("overlay");
            else
                seen.push_back(call);
        }
        EXPECT_EQ(seen, c.expected);
    }
}

// The farm's and the fisher's workers are seen, and their clocks run, only while they produce;
// each new production starts the clock from 0. The first pass runs at once, then the worker rests
// on his pause frame.
TEST_F(ProductionBuildings, ProducersShowTheirWorkerOnlyWhileProducing) {
    for (const auto& [name, pauseFrame] : {std::pair{"farm_1", 0}, {"fisher_1", 15}}) {
        SCOPED_TRACE(name);
        ItemPtr item = Make(name);
        auto& building = *ItemCast<Pine::Building>(item);
        Pine::AnimObject& worker = ItemCast<Pine::Farm>(item) ? ItemCast<Pine::Farm>(item)->worker
                                                              : ItemCast<Pine::Fisher>(item)->worker;
        EXPECT_EQ(worker.GetImage(), building.unitAnimation);
        EXPECT_EQ(worker.GetPauseFrame(), pauseFrame);
        EXPECT_EQ(worker.GetPauseTime(), 1500);
        EXPECT_EQ(worker.GetPauseElapsed(), 1505);
        ProductionAnimRecorder g;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            building.GetStateMachine().SetState(BUILDING_STATE_IDLE, -1);
            Step(building);
            EXPECT_FALSE(worker.IsPlaying());
            EXPECT_FALSE(building.clockOn);
            EXPECT_EQ(building.animationClock, 0);
            g.calls.clear();
            building.DrawOverlayImages(g);
            EXPECT_EQ(g.calls, Strings{});

            building.GetStateMachine().SetState(BUILDING_STATE_GENERATE, 3000);
            building.Update(10);
            EXPECT_TRUE(worker.IsPlaying());
            EXPECT_EQ(building.animationClock, 0);
            for (int i = 0; i < 30; ++i)
                Step(building);
            EXPECT_EQ(building.animationClock, 300);
            EXPECT_GT(worker.GetTotalElapsed(), 0);
            g.calls.clear();
            building.DrawOverlayImages(g);
            ASSERT_FALSE(g.calls.empty());
            EXPECT_EQ(g.calls[0].rfind("transform ", 0), 0u) << g.calls[0];
        }
    }
}

// A farm built from its site has no worker picture at first; the built level brings its worker.
TEST_F(ProductionBuildings, AFarmBuiltFromItsSiteGetsItsWorker) {
    ItemPtr item = Make("farm_0");
    auto& farm = *ItemCast<Pine::Farm>(item);
    EXPECT_EQ(farm.worker.GetImage(), nullptr);
    farm.ApplyNextLevel();
    ASSERT_EQ(farm.templateName, "farm_1");
    EXPECT_EQ(farm.worker.GetImage(), GetImageByName("IMG_EP01_WORKER_FARM", true));
    EXPECT_EQ(farm.worker.GetPauseFrame(), 0);
    EXPECT_EQ(farm.worker.GetPauseTime(), 1500);
}

// The copies: a castle of level 3 flies three flags, each (height - 10) lower; a producing fisher
// of level 3 has three fishermen, each (width - 55) further right and 5 lower; each copy is 10
// ms later in its animation. A gold mine shows its lit picture of its level while it produces.
TEST_F(ProductionBuildings, CopiesAndTheLitMineStandWhereTheyShould) {
    Pine::PineImage* flag = GetImageByName("IMG_EP01_FISHER_ANIM", true);
    const struct {
        const char* name;
        int level;
        // Offsets of copy i from the first as (dx, dy) per copy, given the picture's cel size.
        std::pair<int, int> (*step)(int width, int height);
    } kinds[] = {
        {"castle_1", 3,
         [](int, int height) {
             return std::pair{0, height - 10};
         }},
        {"fisher_1", 3,
         [](int width, int) {
             return std::pair{width - 55, 5};
         }},
        {"fisher_1", 1,
         [](int width, int) {
             return std::pair{width - 55, 5};
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(std::string(kind.name) + " level " + std::to_string(kind.level));
        ItemPtr item = Make(kind.name);
        auto& building = *ItemCast<Pine::Building>(item);
        if (!building.animation)
            building.animation = flag;
        building.level = kind.level;
        building.GetStateMachine().SetState(BUILDING_STATE_GENERATE, 3000);
        Step(building);
        building.animationTime = 40;
        ProductionAnimRecorder g;
        g.names = {{building.animation, "copy"}};
        building.DrawOverlayImages(g);
        const int width = building.animation->GetCelWidth();
        const int height = building.animation->GetCelHeight();
        const auto [dx, dy] = kind.step(width, height);
        const int x = building.positionX + building.animationOffset.x - width / 2;
        const int y = building.positionY + building.animationOffset.y - height / 2;
        Strings copies;
        for (const std::string& call : g.calls)
            if (call.rfind("anim copy ", 0) == 0)
                copies.push_back(call);
        Strings expected;
        for (int i = 0; i < kind.level; ++i)
            expected.push_back("anim copy " + std::to_string(x + i * dx) + "," + std::to_string(y + i * dy) +
                               " t" + std::to_string(40 + 10 * i));
        EXPECT_EQ(copies, expected);
    }

    const struct {
        int status;
        int state;
        int level;
        int frame;
        int cel;
    } mines[] = {
        {BUILDING_STATUS_NORMAL, BUILDING_STATE_GENERATE, 1, 0, 10},
        {BUILDING_STATUS_NORMAL, BUILDING_STATE_GENERATE, 2, 0, 11},
        {BUILDING_STATUS_NORMAL, BUILDING_STATE_IDLE, 2, 1, 1},
        {BUILDING_STATUS_NORMAL, BUILDING_STATE_BUILD, 1, -1, 0},
        {BUILDING_STATUS_BROKEN, BUILDING_STATE_GENERATE, 1, 2, 2},
    };
    ItemPtr item = Make("goldmine_1");
    auto& mine = *ItemCast<Pine::Goldmine>(item);
    EXPECT_TRUE(mine.clockOn);
    for (const auto& m : mines) {
        SCOPED_TRACE("level " + std::to_string(m.level) + " state " + std::to_string(m.state));
        mine.status = m.status;
        mine.level = m.level;
        mine.frame = m.frame;
        mine.GetStateMachine().SetState(m.state, -1);
        ProductionAnimRecorder g;
        g.names = {{mine.image, "mine"}};
        mine.DrawImage(g, false);
        ASSERT_FALSE(g.calls.empty());
        EXPECT_EQ(g.calls[0], "cel mine " + std::to_string(mine.positionX + mine.imageOffset.x) + "," +
                                  std::to_string(mine.positionY + mine.imageOffset.y) + " #" +
                                  std::to_string(m.cel));
    }
}

// The sawmill's saw stands still unless the mill cuts; then the item's own overlays run on a
// clock started from 0.
TEST_F(ProductionBuildings, TheSawTurnsOnlyWhileTheMillCuts) {
    ItemPtr item = Make("sawmill_1");
    auto& mill = *ItemCast<Pine::Sawmill>(item);
    ASSERT_EQ(mill.sawImage, GetImageByName("EP01_BUILDING_SAWMILL_SAW_STAT", true));
    Step(mill);
    EXPECT_FALSE(mill.clockOn);
    ProductionAnimRecorder g;
    g.names = {{mill.sawImage, "saw"}, {mill.unitAnimation, "worker"}};
    mill.DrawOverlayImages(g);
    EXPECT_EQ(
        g.calls,
        Strings{"anim saw " +
                std::to_string(mill.positionX + mill.animationOffset.x - mill.sawImage->GetCelWidth() / 2) +
                "," +
                std::to_string(mill.positionY + mill.animationOffset.y - mill.sawImage->GetCelHeight() / 2) +
                " t0"});
    mill.GetStateMachine().SetState(BUILDING_STATE_GENERATE, 3000);
    for (int i = 0; i < 5; ++i)
        Step(mill);
    EXPECT_TRUE(mill.clockOn);
    EXPECT_EQ(mill.animationClock, 50);
    g.calls.clear();
    mill.DrawOverlayImages(g);
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0].rfind("anim worker ", 0), 0u) << g.calls[0];
    mill.status = BUILDING_STATUS_BROKEN;
    g.calls.clear();
    mill.DrawOverlayImages(g);
    EXPECT_EQ(g.calls, Strings{});
}

// The stone pit's dust rises from the middle of its picture at every production, wherever the
// pit stands by then, and settles when the production is over.
TEST_F(ProductionBuildings, TheStonePitsDustRisesAtEachProduction) {
    ItemPtr item = Make("stonepit_1");
    auto& pit = *ItemCast<Pine::Stonepit>(item);
    EXPECT_EQ(pit.dust->GetPath(), "res/fx/DustStonepit.pyro");
    Step(pit);
    EXPECT_FALSE(pit.dust->IsRunning());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pit.SetCell(4 + 6 * round, 20);
        pit.GetStateMachine().SetState(BUILDING_STATE_GENERATE, 3000);
        Step(pit);
        Step(pit);
        EXPECT_TRUE(pit.dust->IsSpawning());
        EXPECT_EQ(pit.dust->x, float(pit.GetImageCenterX()));
        EXPECT_EQ(pit.dust->y, float(pit.GetImageCenterY()));
        pit.GetStateMachine().SetState(BUILDING_STATE_IDLE, -1);
        Step(pit);
        EXPECT_FALSE(pit.dust->IsSpawning());
        int settled = 0;
        while (pit.dust->IsRunning() && settled < 3000) {
            Step(pit);
            ++settled;
        }
        EXPECT_LT(settled, 3000);
    }
}

// The store house: the second code "STORE", the faces a little lower, and the tooltip line of
// its "add_value".
TEST_F(ProductionBuildings, TheStoreHouseTellsWhatItAdds) {
    ItemPtr item = Make("storehouse_1");
    auto& store = *ItemCast<Pine::Store>(item);
    EXPECT_TRUE(store.IsSpecialKind("STORE"));
    EXPECT_EQ(store.facesOffset, -80);
    const std::wstring lines = L"<lines>";
    const struct {
        const char* value;
        std::wstring expected;
    } values[] = {
        {"0", L""},
        {"1", L"\n<lines>" + GetStringByName("GAME_STOREHOUSE_ADD_1")},
        {"2", L"\n<lines>" + GetStringByName("GAME_STOREHOUSE_ADD_2")},
        {"3", L"\n<lines>" + GetStringByName("GAME_STOREHOUSE_ADD_3")},
        {"4", L"\n<lines>"},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.value);
        store.gameValues["add_value"] = v.value;
        std::wstring text;
        store.GetExtraTooltip(text, lines);
        EXPECT_EQ(text, v.expected);
    }
    EXPECT_NE(GetStringByName("GAME_STOREHOUSE_ADD_3"), L"GAME_STOREHOUSE_ADD_3");
}

// A board of the test's own: a second-episode level, and the valley.
class ProductionOnOwnBoard : public ItemFixture {
  protected:
    void SetUp() override {
        ItemFixture::SetUp();
        StartOnBoard(1, "01");
    }
};

// In the second episode the fisherman casts a net, a little lower and to the left, rests on his
// net's frame 10, and stands alone whatever the hut's level.
TEST_F(ProductionOnOwnBoard, TheSecondEpisodesFisherCastsANet) {
    ownBoard->SetEpisode("EP02", 1);
    ItemPtr item = Board().CreateLevelItem("fisher_1");
    auto& fisher = *ItemCast<Pine::Fisher>(item);
    Pine::PineImage* net = GetImageByName("EP01_WORKER_FISHER_NET", true);
    EXPECT_EQ(fisher.unitAnimation, net);
    EXPECT_EQ(fisher.worker.GetImage(), net);
    EXPECT_EQ(fisher.worker.GetPauseFrame(), 10);
    EXPECT_EQ(fisher.workerOffset.x, -1);
    EXPECT_EQ(fisher.workerOffset.y, 15);
    fisher.level = 3;
    fisher.animation = GetImageByName("IMG_EP01_FISHER_ANIM", true);
    fisher.GetStateMachine().SetState(BUILDING_STATE_GENERATE, 3000);
    fisher.Update(10);
    ProductionAnimRecorder g;
    fisher.DrawOverlayImages(g);
    ASSERT_EQ(g.calls.size(), 1u);
    const int centreX = fisher.positionX + fisher.unitAnimationOffset.x - 1;
    const int centreY = fisher.positionY + fisher.unitAnimationOffset.y + 15;
    EXPECT_EQ(fisher.worker.GetX(), float(centreX));
    EXPECT_EQ(fisher.worker.GetY(), float(centreY));
}

// The valley's store house has no tooltip line of its own.
TEST_F(ProductionOnOwnBoard, TheValleysStoreHouseAddsNoLine) {
    ItemPtr item = Board().CreateLevelItem("storehouse_2");
    auto& store = *ItemCast<Pine::Store>(item);
    std::wstring text;
    store.GetExtraTooltip(text, L"<lines>");
    EXPECT_EQ(text, L"\n<lines>" + GetStringByName("GAME_STOREHOUSE_ADD_2"));
    ownBoard->SetValley(true);
    text.clear();
    store.GetExtraTooltip(text, L"<lines>");
    EXPECT_EQ(text, L"");
}

} // namespace
