#include "game/creatures/AnimalsManager.h"
#include "game/creatures/BirdManager.h"
#include "game/creatures/FishManager.h"
#include "game/managers/LevelManager.h"
#include "game/creatures/Animal.h"
#include "game/items/Animation.h"
#include "game/tutorials/TutorialsManager.h"
#include "tests/game/board/DrawOrderRecorder.h"
#include "tests/game/board/LevelTestSupport.h"

#include <set>

// The animals manager's timing and spawning, and the bird and fish managers, on a small level of
// their own and on the demo level, loaded by the real loader onto the real board and run on the
// engine's clock with a seeded random source.

namespace {

using leveltest::BoardFixture;
using Strings = std::vector<std::string>;

class CreaturesManagers : public BoardFixture {
  protected:
    CreaturesManagers() : BoardFixture({"level39"}) {}
    void StartSmall() {
        StartOnBoard(39, "39");
        Play();
        events.entries.clear();
    }
    Pine::AnimalsManager& Animals() { return *Board().GetAnimalsManager(); }
    void DriveOff() {
        ptr::CountedPointer<Pine::Animal> animal = Animals().GetAnimal();
        ASSERT_TRUE(animal);
        animal->SetFraction(1.0f);
        for (int tick = 0; tick < 500 && Animals().GetCurrentAnimal(); ++tick)
            Tick();
        ASSERT_FALSE(Animals().GetCurrentAnimal());
    }
};

// The first animal comes latency + interval after the start (1000 + 2000 ms), the next an
// interval after the previous one has gone; only the reachable cell is used.
TEST_F(CreaturesManagers, AnimalsComeAtLatencyPlusInterval) {
    StartSmall();
    const int first = TicksUntil(71, 1000);
    EXPECT_GE(first, 298);
    EXPECT_LE(first, 302);
    ptr::CountedPointer<Pine::Animal> animal = Animals().GetAnimal();
    ASSERT_TRUE(animal);
    EXPECT_EQ(std::make_pair(animal->cellRow, animal->cellColumn), std::make_pair(9, 12));
    EXPECT_FALSE(Animals().generator.IsRunning());
    // Never two at once.
    Ticks(400);
    EXPECT_EQ(events.Of(71).size(), 1u);
    DriveOff();
    events.entries.clear();
    const int next = TicksUntil(71, 1000);
    EXPECT_GE(next, 198);
    EXPECT_LE(next, 202);
}

// Any end of the level stops the generator; an animal already there stays until driven off.
TEST_F(CreaturesManagers, TheEndOfTheLevelStopsTheAnimals) {
    for (Pine::GameEventId end : {Pine::GameEventId::goals_complete, Pine::GameEventId::level_won,
                                  Pine::GameEventId::level_lost, Pine::GameEventId::level_stopped}) {
        SCOPED_TRACE(Pine::ToInt(end));
        TearDown();
        SetUp();
        StartSmall();
        Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(end), nullptr, 0, 0);
        Tick();
        EXPECT_FALSE(Animals().generator.IsRunning());
        Animals().generator.Update(5000);
        EXPECT_FALSE(Animals().GetCurrentAnimal());
    }
}

// Where the animal goes and which way it faces: nowhere without a reachable cell (and no later
// animal either), facing the castle east of it, unmirrored in the castle's own column.
TEST_F(CreaturesManagers, CellsAndFacing) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> cells;
        bool spawns;
        int sequence;
    } cases[] = {
        {"walled in", {{1, 18}}, false, 0},
        {"east of the castle", {{9, 12}}, true, 0},
        {"west of the castle", {{10, 0}}, true, 1},
        {"the castle's column", {{10, 1}}, true, 0},
    };
    StartSmall();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animals().cells = c.cells;
        Animals().OnGenerate();
        ptr::CountedPointer<Pine::Animal> animal = Animals().GetAnimal();
        ASSERT_EQ(bool(animal), c.spawns);
        if (!c.spawns) {
            Animals().generator.Update(60000);
            EXPECT_FALSE(Animals().GetCurrentAnimal());
            continue;
        }
        EXPECT_EQ(std::make_pair(animal->cellRow, animal->cellColumn), c.cells.front());
        EXPECT_EQ(animal->GetSequence(), c.sequence);
        DriveOff();
    }
}

// The birds: none on the first episode's fifth level and in the second episode; a flight starts
// after the start latency, crosses from its side at 48 x 32 px a second, smoothed over the last
// frames whatever fraction of a frame each update brings, and ends past the screen's edge with
// room for the shadow.
TEST_F(CreaturesManagers, BirdsFlyAcrossTheScreen) {
    StartOnBoard(39, "39");
    const struct {
        const char* episode;
        int level;
        bool bird;
    } episodes[] = {{"EP01", 5, false}, {"EP01", 4, true}, {"EP02", 1, false}, {"EP03", 2, true}};
    for (const auto& e : episodes) {
        SCOPED_TRACE(std::string(e.episode) + " " + std::to_string(e.level));
        ownBoard->SetEpisode(e.episode, e.level);
        Pine::BirdManager birds;
        birds.Init(ownBoard.get());
        EXPECT_EQ(birds.HasBird(), e.bird);
    }
    ownBoard->SetEpisode("EP01", 39);
    Pine::BirdManager birds;
    birds.Init(ownBoard.get());
    ASSERT_TRUE(birds.HasBird());
    EXPECT_EQ(birds.GetPause(), 8000);
    // Fractions of a 10 ms frame as the board hands them over.
    const int steps[] = {10, 7, 16, 10, 3};
    int waited = 0;
    for (int i = 0; !birds.IsFlying() && i < 5000; ++i) {
        birds.Update(steps[i % 5]);
        waited += birds.IsFlying() ? 0 : steps[i % 5];
    }
    ASSERT_TRUE(birds.IsFlying());
    EXPECT_GE(waited, 8000);
    EXPECT_LT(waited, 8016);

    // A bird sets off just outside the screen, a picture's width away; it flies 48 pixels a
    // second across and 32 up or down.
    Pine::PineImage* bird = GetImageByName("IMG_EP01_BIRD", true);
    const float width = float(bird->GetCelWidth()), height = float(bird->GetCelHeight());
    struct Flight {
        int direction;
        float x;
        int minY, maxY;
        float vx, vy;
    } flights[] = {
        {0, -width, 0, 359, 48, 32},
        {1, 1024 + width, 0, 359, -48, 32},
        {2, -width, 359, 718, 48, -32},
        {3, 1024 + width, 359, 718, -48, -32},
    };
    for (const Flight& f : flights) {
        SCOPED_TRACE(f.direction);
        birds.StartFlight(f.direction);
        EXPECT_EQ(birds.GetX(), f.x);
        EXPECT_GE(birds.GetY(), f.minY);
        EXPECT_LE(birds.GetY(), f.maxY);
        EXPECT_EQ(birds.GetVelocityX(), f.vx);
        EXPECT_EQ(birds.GetVelocityY(), f.vy);
        const float startY = birds.GetY();
        birds.Update(20);
        EXPECT_FLOAT_EQ(birds.GetX(), f.x + f.vx * 0.02f);
        // The mean of 20 and 10 ms.
        birds.Update(10);
        EXPECT_FLOAT_EQ(birds.GetY(), startY + f.vy * 0.02f + f.vy * 0.015f);
        float lastY = birds.GetY();
        int updates = 0;
        for (; birds.IsFlying() && updates < 200000; ++updates) {
            lastY = birds.GetY();
            birds.Update(steps[updates % 5]);
        }
        EXPECT_LE(birds.GetFrameTimes().size(), 41u);
        if (f.vy > 0)
            EXPECT_LE(lastY, 718 + height);
        else
            EXPECT_GE(lastY, -153 - height);
        EXPECT_FALSE(birds.IsFlying());
        EXPECT_GE(birds.GetPause(), 15000);
        EXPECT_LE(birds.GetPause(), 30000);
        EXPECT_EQ(birds.GetWaited(), 0);
    }
}

// The fish: stopped until their turn, then one of them plays once after a pause drawn from the
// "fishes1" bounds; in the fire episode a burst instead at the fish's cell, after half a pause;
// without fish nothing ever plays.
TEST_F(CreaturesManagers, FishTakeTurns) {
    struct Case {
        const char* episode;
        bool withFish;
        int minPause, maxPause;
        bool bursts;
    } cases[] = {
        {"EP01", true, 2000, 4000, false},
        {"EP04", true, 1000, 2000, true},
        {"EP01", false, 2000, 4000, false},
    };
    StartOnBoard(39, "39");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.episode) + (c.withFish ? " with fish" : " without fish"));
        ownBoard->SetEpisode(c.episode, 39);
        Pine::FishManager fishManager;
        if (c.withFish) {
            fishManager.Init(ownBoard.get());
        } else {
            fishManager.InitFromItems(Board().GetLevelData(), {});
        }
        ASSERT_EQ(fishManager.GetFish().size(), c.withFish ? 2u : 0u);
        EXPECT_EQ(fishManager.IsFireMode(), c.bursts);
        for (const auto& item : fishManager.GetFish()) {
            auto* fish = dynamic_cast<Pine::Animation*>(item.get());
            ASSERT_TRUE(fish);
            EXPECT_FALSE(fish->active);
        }
        std::set<int> pauses;
        int turns = 0;
        for (int tick = 0; tick < 6000; ++tick) {
            const int before = fishManager.GetWaited();
            fishManager.Update(10);
            if (fishManager.GetWaited() == 0 && before > 0) {
                ++turns;
                pauses.insert(fishManager.GetPause());
            }
        }
        if (!c.withFish) {
            EXPECT_EQ(turns, 0);
            continue;
        }
        EXPECT_GT(turns, 10);
        EXPECT_GE(*pauses.begin(), c.minPause);
        EXPECT_LE(*pauses.rbegin(), c.maxPause);
        size_t played = 0;
        for (const auto& item : fishManager.GetFish())
            played += dynamic_cast<Pine::Animation*>(item.get())->active ||
                      dynamic_cast<Pine::Animation*>(item.get())->GetCurrent();
        EXPECT_EQ(fishManager.GetBursts().GetItems().empty(), !c.bursts);
        if (c.bursts)
            EXPECT_EQ(fishManager.GetBursts().GetItems().front()->GetPath(), "res/fx/FireFish.pyro");
        else
            EXPECT_GT(played, 0u);
    }
}

// The demo level headless: the bear comes at one of its cells, blocks the workers while it
// stands there, is kicked off with four clicks and leaves, and the level can still be won.
class DemoBear : public BoardFixture {};

TEST_F(DemoBear, TheBearComesIsDrivenOffAndTheLevelIsWon) {
    Start(1, "01");
    ASSERT_NO_FATAL_FAILURE(StartAfterIntro());
    Take({});
    Pine::AnimalsManager& animals = *Board().GetAnimalsManager();
    int ticks = 0;
    while (!Board().IsAnimalOnMap() && ticks++ < 5000)
        Tick();
    ASSERT_TRUE(Board().IsAnimalOnMap());
    // latency 10 s + 20 to 30 s, and the animal's arrival.
    EXPECT_GE(ticks, 3000);
    EXPECT_LE(ticks, 4100);
    ptr::CountedPointer<Pine::Animal> bear = animals.GetAnimal();
    ASSERT_TRUE(bear);
    EXPECT_TRUE(bear->IsSubtype("bear"));
    const auto cell = std::make_pair(bear->cellRow, bear->cellColumn);
    EXPECT_TRUE(cell == std::make_pair(40, 6) || cell == std::make_pair(38, 14));
    EXPECT_EQ(Take({71}), Strings{"71"});

    // No worker is sent while it stands there.
    ItemPtr key = Tagged("key");
    EXPECT_FALSE(Board().IsItemClickable(key.get()));
    Board().MouseDown(key->hitCenterX, key->hitCenterY, 0, 1);
    EXPECT_FALSE(key->IsBusy());

    for (int kick = 0; kick < 4; ++kick)
        Board().MouseDown(bear->hitCenterX, bear->hitCenterY, 0, 1);
    ticks = 0;
    while (animals.GetCurrentAnimal() && ticks++ < 500)
        Tick();
    EXPECT_FALSE(animals.GetCurrentAnimal());
    EXPECT_FALSE(Board().IsAnimalOnMap());
    EXPECT_EQ(Take({62, 72, 73}), (Strings{"62", "72", "73"}));
    EXPECT_TRUE(Board().IsItemClickable(key.get()));

    Pine::Resources& stock = *Pine::Resources::GetInstance();
    Tagged("t_bridge")->NotifyTaskProgress();
    Ticks(50);
    Tagged("t_art")->NotifyTaskProgress();
    Ticks(50);
    stock.AddGold(30);
    for (ticks = 0; events.Of(Pine::ToInt(Pine::GameEventId::level_won)).empty() && ticks < 3000; ++ticks)
        Tick();
    EXPECT_TRUE(Board().IsWon());
}

// On the demo level the bear comes out in the township, on its two cells, and here also right
// under the castle, whose picture reaches over the bear's. Wherever it stands it is drawn after the
// buildings whose pictures reach over its own, a click at its drawn centre reaches it before them
// and kicks it (four kicks drive it off), and a click on an order it blocks points an arrow at it,
// which goes with the bear.
TEST_F(DemoBear, TheBearIsDrawnAndClickedAboveTheBuildingsAroundIt) {
    Start(1, "01");
    ASSERT_NO_FATAL_FAILURE(StartAfterIntro());
    Pine::AnimalsManager& animals = *Board().GetAnimalsManager();
    std::vector<std::pair<int, int>> cells = animals.cells;
    ASSERT_EQ(cells.size(), 2u);
    const ItemPtr castle = Tagged("castle");
    ASSERT_TRUE(castle);
    cells.emplace_back(castle->cellRow + 2, castle->cellColumn + 1);
    int covered = 0;
    for (const std::pair<int, int>& cell : cells) {
        SCOPED_TRACE(testing::Message() << "row " << cell.first << ", column " << cell.second);
        animals.cells = {cell};
        animals.OnGenerate();
        for (int tick = 0; tick < 200 && !Board().IsAnimalOnMap(); ++tick)
            Tick();
        ASSERT_TRUE(Board().IsAnimalOnMap());
        ptr::CountedPointer<Pine::Animal> bear = animals.GetAnimal();
        ASSERT_TRUE(bear);
        const int x = bear->GetImageCenterX(), y = bear->GetImageCenterY();

        // Every item whose picture overlaps the bear's is drawn before the bear.
        const int bearLeft = bear->positionX + bear->imageOffset.x,
                  bearTop = bear->positionY + bear->imageOffset.y;
        const int bearRight = bearLeft + bear->image->GetCelWidth(),
                  bearBottom = bearTop + bear->image->GetCelHeight();
        leveltest::DrawOrderRecorder recorder;
        Board().Draw(&recorder);
        size_t bearDrawn = recorder.calls.size();
        for (size_t i = 0; i < recorder.calls.size(); ++i)
            if (recorder.calls[i].image == bear->image)
                bearDrawn = i;
        ASSERT_LT(bearDrawn, recorder.calls.size());
        int covering = 0;
        for (const ItemPtr& item : Board().GetItems()) {
            if (item.get() == bear.get() || !item->image || !item->IsVisible())
                continue;
            const int left = item->positionX + item->imageOffset.x,
                      top = item->positionY + item->imageOffset.y;
            if (bearRight <= left || bearBottom <= top || bearLeft >= left + item->image->GetCelWidth() ||
                bearTop >= top + item->image->GetCelHeight())
                continue;
            ++covering;
            for (size_t i = bearDrawn + 1; i < recorder.calls.size(); ++i)
                EXPECT_NE(recorder.calls[i].image, item->image)
                    << item->templateName << " drawn over the bear";
        }
        covered += covering;

        // A blocked order: the worker stays in, and an arrow points at the bear.
        ItemPtr pile = Tagged("key");
        Board().MouseDown(pile->hitCenterX, pile->hitCenterY, 0, 1);
        EXPECT_FALSE(pile->IsBusy());
        Pine::TutorialsManager& tutorials =
            *Board().GetManager(Pine::MANAGER_TUTORIALS).staticCast<Pine::TutorialsManager>();
        auto pointing = [&] {
            for (int slot = 0; slot < Pine::TutorialsManager::kArrowSlots; ++slot)
                if (tutorials.GetArrowTag(slot) == "animal" && tutorials.GetArrow(slot))
                    return true;
            return false;
        };
        EXPECT_TRUE(pointing());

        // The clicks where the bear is seen kick it.
        Take({});
        for (int kick = 0; kick < bear->GetShots(); ++kick) {
            Board().MouseDown(x, y, 0, 1);
            EXPECT_GT(bear->GetFraction(), 0.0f) << "kick " << kick;
        }
        for (int tick = 0; tick < 500 && animals.GetCurrentAnimal(); ++tick)
            Tick();
        EXPECT_FALSE(animals.GetCurrentAnimal());
        EXPECT_EQ(Take({72, 73}), (Strings{"72", "73"}));
        EXPECT_FALSE(pointing());
    }
    EXPECT_GT(covered, 0) << "the bear stood where a building's picture reaches over its own";
}

} // namespace
