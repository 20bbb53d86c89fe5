#include "framework/effects/XmlEffectAction.h"
#include "game/creatures/AnimalsManager.h"
#include "game/scenery/Fog.h"
#include "game/level/LevelCell.h"
#include "game/creatures/Animal.h"
#include "game/items/Animation.h"
#include "game/obstacles/Guard.h"
#include "game/obstacles/IdolGuard.h"
#include "game/creatures/Octopus.h"
#include "tests/game/items/ItemFixture.h"

#include <cmath>
#include <limits>
#include <set>

// The animals, the octopus, the guards and the ambient animations on a small level of their
// own, loaded by the real loader onto the real board and run on the engine's clock.

namespace {

using Strings = std::vector<std::string>;

class Creatures : public leveltest::BoardFixture {
  protected:
    Creatures() : leveltest::BoardFixture({"level39"}) {}
    void SetUp() override {
        leveltest::BoardFixture::SetUp();
        StartOnBoard(39, "39");
        Play();
        events.entries.clear();
    }
    Pine::AnimalsManager& Animals() { return *Board().GetAnimalsManager(); }
    // The animal the manager sends, once it has come onto the map.
    ptr::CountedPointer<Pine::Animal> Spawn(int shots, const std::string& name = "bear_1") {
        Animals().shotsCount = shots;
        Animals().animalName = name;
        Animals().OnGenerate();
        ptr::CountedPointer<Pine::Animal> animal = Animals().GetAnimal();
        EXPECT_TRUE(animal);
        return animal;
    }
    // Ticks until the animal is on the map; the ticks taken, -1 past the limit.
    int UntilOnMap(int limit = 200) {
        for (int tick = 1; tick <= limit; ++tick) {
            Tick();
            if (Board().IsAnimalOnMap())
                return tick;
        }
        return -1;
    }
    template <typename Item> ptr::CountedPointer<Item> As(const std::string& tag) {
        ptr::CountedPointer<Item> item = Tagged(tag).dynamicCast<Item>();
        EXPECT_TRUE(item) << tag;
        return item;
    }
};

// Kicks fill the bar by one share of the shot count; at 0.9 the animal waits 50 ms, finishes
// (62), flies off (72) and, when its flight ends (73), the manager takes it off the board.
TEST_F(Creatures, KicksDriveTheAnimalOff) {
    struct Case {
        int shots;
        int kicks;
        float after; // the fraction right after the kicks
        bool leaves;
    } cases[] = {
        {4, 3, 0.75f, false},
        {4, 4, 1.0f, true},
        {10, 9, 0.9f, true},
        // No shot count: the first kick is enough.
        {0, 1, std::numeric_limits<float>::infinity(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shots) + " shots, " + std::to_string(c.kicks) + " kicks");
        ptr::CountedPointer<Pine::Animal> animal = Spawn(c.shots);
        ASSERT_GT(UntilOnMap(), 0);
        EXPECT_EQ(animal->GetShots(), c.shots);
        Take({});
        for (int i = 0; i < c.kicks; ++i)
            Board().MouseDown(animal->hitCenterX, animal->hitCenterY, 0, 1);
        if (std::isinf(c.after))
            EXPECT_EQ(animal->GetFraction(), c.after);
        else
            EXPECT_NEAR(animal->GetFraction(), c.after, 1e-5f);
        int ticks = 0;
        while (Animals().GetCurrentAnimal() && ticks < 500) {
            Tick();
            ++ticks;
        }
        if (!c.leaves) {
            EXPECT_TRUE(Board().IsAnimalOnMap());
            EXPECT_EQ(Take({62, 72, 73}), Strings());
            EXPECT_LT(animal->GetFraction(), c.after);
            // Kicked off for the next case.
            animal->SetFraction(1.0f);
            while (Animals().GetCurrentAnimal())
                Tick();
            continue;
        }
        ASSERT_LT(ticks, 500);
        EXPECT_EQ(Take({62, 72, 73}), (Strings{"62", "72", "73"}));
        EXPECT_TRUE(animal->IsDone());
        EXPECT_FALSE(Board().IsAnimalOnMap());
        EXPECT_FALSE(Board().FindItem(animal.get()));
    }
}

// The bar drains at 0.12 a second and stops at 0; the kick bar hangs at the bar point.
TEST_F(Creatures, TheBarDrains) {
    ptr::CountedPointer<Pine::Animal> animal = Spawn(4);
    ASSERT_GT(UntilOnMap(), 0);
    animal->SetFraction(0.5f);
    Ticks(200);
    EXPECT_NEAR(animal->GetFraction(), 0.26f, 1e-4f);
    Ticks(216);
    EXPECT_GT(animal->GetFraction(), 0.0f);
    Ticks(2);
    EXPECT_EQ(animal->GetFraction(), 0.0f);
    EXPECT_EQ(animal->GetBarPoint().y, -30);
}

// Until "animal_in" has stopped a click does not hit the animal and the board does not count it
// on the map; its tooltip never says it is blocked.
TEST_F(Creatures, TheAnimalBlocksOnlyOnceItHasCome) {
    ptr::CountedPointer<Pine::Animal> animal = Spawn(4);
    EXPECT_TRUE(Board().FindItem(animal.get()));
    Tick();
    EXPECT_EQ(Take({71}), Strings{"71"});
    EXPECT_FALSE(animal->HitTest(animal->hitCenterX, animal->hitCenterY));
    EXPECT_FALSE(Board().IsAnimalOnMap());
    Board().MouseDown(animal->hitCenterX, animal->hitCenterY, 0, 1);
    EXPECT_EQ(animal->GetFraction(), 0.0f);
    ASSERT_GT(UntilOnMap(), 10);
    EXPECT_TRUE(animal->HitTest(animal->hitCenterX, animal->hitCenterY));
    EXPECT_EQ(animal->GetTooltip(true).blocked, 0);
    // The only reachable cell; the castle stands west of it, so the animal faces west.
    EXPECT_EQ(animal->cellRow, 9);
    EXPECT_EQ(animal->cellColumn, 12);
    EXPECT_EQ(animal->GetSequence(), 0);
}

// The animal flies off toward the nearer side edge of the screen.
TEST_F(Creatures, TheAnimalFliesToTheNearerEdge) {
    const struct {
        int left; // position x + image offset x
        float to;
    } cases[] = {{511, -1224.0f}, {512, 1224.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        ptr::CountedPointer<Pine::Animal> animal = Spawn(4);
        ASSERT_GT(UntilOnMap(), 0);
        Pine::PineImage* standing = animal->image;
        animal->imageOffset.x = c.left - animal->positionX;
        animal->DriveOut();
        EXPECT_NE(animal->image, standing);
        ASSERT_EQ(animal->effect.GetAction("rotate_out")->toValues.size(), 2u);
        EXPECT_EQ(animal->effect.GetAction("rotate_out")->toValues[0], c.to);
        while (Animals().GetCurrentAnimal())
            Tick();
    }
}

// The octopus is on the map from the start and can be kicked while it surfaces; it then swims
// ("anim_normal") and dives ("anim_hide") when driven off.
TEST_F(Creatures, TheOctopusSurfacesSwimsAndDives) {
    ptr::CountedPointer<Pine::Animal> animal = Spawn(2, "octo_1");
    auto* octopus = dynamic_cast<Pine::Octopus*>(animal.get());
    ASSERT_TRUE(octopus);
    EXPECT_TRUE(Board().IsAnimalOnMap());
    EXPECT_EQ(octopus->GetAnimation().GetName(), "anim_show");
    Board().MouseDown(animal->hitCenterX, animal->hitCenterY, 0, 1);
    EXPECT_NEAR(animal->GetFraction(), 0.5f, 1e-5f);
    int ticks = 0;
    while (octopus->GetAnimation().GetName() == "anim_show" && ticks++ < 300)
        Tick();
    EXPECT_EQ(octopus->GetAnimation().GetName(), "anim_normal");
    Take({});
    Board().MouseDown(animal->hitCenterX, animal->hitCenterY, 0, 1);
    Board().MouseDown(animal->hitCenterX, animal->hitCenterY, 0, 1);
    Tick();
    EXPECT_EQ(octopus->GetAnimation().GetName(), "anim_hide");
    EXPECT_FALSE(Board().IsAnimalOnMap());
    ticks = 0;
    while (Animals().GetCurrentAnimal() && ticks++ < 300)
        Tick();
    EXPECT_EQ(Take({62, 72, 73}), (Strings{"62", "72", "73"}));
    EXPECT_FALSE(Board().FindItem(animal.get()));
}

// The idol blocks its cell and keeps the fog until the offering: then the cell is free, the fog
// lifts, the way past it opens and a done idol cannot be hit.
TEST_F(Creatures, TheIdolFreesItsCellAndLiftsTheFog) {
    ptr::CountedPointer<Pine::IdolGuard> idol = As<Pine::IdolGuard>("t_idol");
    EXPECT_TRUE(idol->IsKind("GUARD"));
    EXPECT_TRUE(idol->IsSpecialKind("IDOL"));
    EXPECT_EQ(idol->GetIdolCell(), std::make_pair(5, 11));
    EXPECT_EQ(Board().CellAt(5, 11)->kind, LevelCell::KIND_BLOCKED);
    EXPECT_TRUE(Board().IsCellFogged(2, 16));
    EXPECT_TRUE(idol->HitTest(idol->hitCenterX, idol->hitCenterY));
    idol->StartAction();
    idol->OnWorkDone();
    EXPECT_TRUE(idol->IsDone());
    EXPECT_EQ(Board().CellAt(5, 11)->kind, LevelCell::KIND_FREE);
    EXPECT_FALSE(Board().IsCellFogged(2, 16));
    EXPECT_TRUE(Board().GetWaveChecker().IsReached(5, 11));
    EXPECT_FALSE(idol->HitTest(idol->hitCenterX, idol->hitCenterY));
    Tick();
    EXPECT_EQ(Take({61, 62}), (Strings{"61:t_idol", "62"}));
}

// "show_tip": the base tooltip for "true" or nothing, an empty one for any other text.
TEST_F(Creatures, ShowTipHidesTheTooltip) {
    const struct {
        const char* value;
        bool shown;
    } cases[] = {{"true", true}, {"", true}, {"false", false}, {"yes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ptr::CountedPointer<ItemTemplate> record(new ItemTemplate());
        record->name = "idol_1";
        record->attributes["x"] = "2";
        record->attributes["y"] = "2";
        record->gameValues["show_tip"] = c.value;
        Pine::IdolGuard idol;
        idol.SetBoard(&Board());
        idol.Init(Board().GetLevelData()->GetTemplates(), record);
        EXPECT_EQ(idol.ShowsTip(), c.shown);
        EXPECT_EQ(idol.GetTooltip(false).text.empty(), !c.shown);
    }
}

// An idol already done in the level file starts with its cell free and the fog lifted.
TEST_F(Creatures, ADoneIdolStartsOpen) {
    ptr::CountedPointer<ItemTemplate> record(new ItemTemplate());
    record->name = "idol_1";
    record->attributes["x"] = "10";
    record->attributes["y"] = "5";
    record->gameValues["action_complete"] = "true";
    Pine::IdolGuard idol;
    idol.SetBoard(&Board());
    idol.Init(Board().GetLevelData()->GetTemplates(), record);
    EXPECT_TRUE(idol.IsDone());
    EXPECT_EQ(Board().CellAt(5, 11)->kind, LevelCell::KIND_FREE);
    EXPECT_FALSE(Board().IsCellFogged(2, 16));
}

// The barbarian idles with 9 to 12 runs of its picture and then its idle picture (image3 with no
// image2); paid, it fades out and then leaves the board, done.
TEST_F(Creatures, TheBarbarianIdlesAndLeavesWhenPaid) {
    ptr::CountedPointer<Pine::Guard> barbarian = As<Pine::Guard>("t_barb");
    EXPECT_TRUE(barbarian->IsKind("GUARD"));
    EXPECT_TRUE(barbarian->IsSpecialKind("BARBARIAN"));
    ASSERT_EQ(barbarian->GetIdleImages().size(), 1u);
    std::set<size_t> counts;
    for (int i = 0; i < 40; ++i) {
        barbarian->StartIdleSequence();
        const auto& parts = barbarian->GetAnimation().GetParts();
        ASSERT_GE(parts.size(), 10u);
        EXPECT_EQ(parts.back()->GetImage(), barbarian->GetIdleImages().front());
        EXPECT_EQ(parts.front().get(), parts[parts.size() - 2].get());
        counts.insert(parts.size() - 1);
    }
    EXPECT_EQ(counts, (std::set<size_t>{9, 10, 11, 12}));

    barbarian->StartAction();
    barbarian->OnWorkDone();
    EXPECT_FALSE(barbarian->IsDone());
    ASSERT_EQ(barbarian->GetAnimation().GetParts().size(), 1u);
    const auto fading = barbarian->GetAnimation().GetParts().front();
    EXPECT_EQ(fading->GetName(), "barbarian_last_anim");
    int ticks = 0;
    int lowestAlpha = 255;
    while (Board().FindItem(barbarian.get()) && ticks++ < 500) {
        Tick();
        lowestAlpha = std::min(lowestAlpha, int(fading->GetAlpha()));
    }
    EXPECT_LT(ticks, 500);
    EXPECT_LT(lowestAlpha, 255);
    EXPECT_TRUE(barbarian->IsDone());
}

// The ambient scheduler: the item's own picture anim_count times, then a random alternative
// its repeat count times with its sound on the first run only, then the own picture again.
TEST_F(Creatures, AmbientAnimationsTakeTurns) {
    struct Case {
        const char* tag;
        // What PlayNext puts on: 'o' the own picture, 'a' the alternative; uppercase with sound.
        const char* runs;
        std::pair<int, int> soundFrames;
        bool tooltip;
    } cases[] = {
        {"a_birds", "ooAaooAa", {3, -1}, false},
        {"a_zero", "aaoaa", {-1, -1}, false},
        {"a_three", "oAaaoAaa", {1, -1}, false},
        // A sound without frames is never heard; a pause with only a minimum keeps the own picture.
        {"a_quiet", "ooAaooAa", {-1, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ptr::CountedPointer<Pine::Animation> item = As<Pine::Animation>(c.tag);
        ASSERT_EQ(item->GetImages().size(), 1u);
        EXPECT_EQ(item->GetSoundFrames().front(), c.soundFrames);
        EXPECT_EQ(item->GetTooltip(false).text.empty(), !c.tooltip);
        EXPECT_EQ(item->GetPause(), 0);
        ASSERT_TRUE(item->image);
        // Init has put on the first run.
        std::string seen;
        for (size_t i = 0; i < std::string(c.runs).size(); ++i) {
            if (i > 0)
                item->PlayNext();
            const bool own = item->GetCurrent() == item->image;
            const bool sound = !item->GetAnimation().GetSoundName().empty();
            seen += own ? (sound ? 'O' : 'o') : (sound ? 'A' : 'a');
        }
        EXPECT_EQ(seen, c.runs);
    }
}

// Without a picture of its own the item rests unseen for a pause drawn from its bounds between
// its alternatives; played once, it stops after the alternative.
TEST_F(Creatures, AmbientAnimationsRestBetweenAlternatives) {
    ptr::CountedPointer<Pine::Animation> fish = As<Pine::Animation>("a_rest");
    EXPECT_FALSE(fish->image);
    std::set<int> pauses;
    for (int round = 0; round < 20; ++round) {
        int ticks = 0;
        while (!fish->GetCurrent() && ticks++ < 500)
            Tick();
        ASSERT_TRUE(fish->GetCurrent());
        EXPECT_TRUE(fish->GetAnimation().IsPlaying());
        pauses.insert(fish->GetPause());
        ticks = 0;
        while (fish->GetCurrent() && ticks++ < 500)
            Tick();
        ASSERT_FALSE(fish->GetCurrent());
        EXPECT_FALSE(fish->GetAnimation().IsPlaying());
    }
    EXPECT_GE(*pauses.begin(), 2000);
    EXPECT_LE(*pauses.rbegin(), 4000);
    EXPECT_GT(pauses.size(), 5u);

    fish->playOnce = true;
    fish->Replay();
    ASSERT_TRUE(fish->GetCurrent());
    int ticks = 0;
    while (fish->active && ticks++ < 500)
        Tick();
    EXPECT_FALSE(fish->active);
    EXPECT_FALSE(fish->GetCurrent());
    Ticks(600);
    EXPECT_FALSE(fish->GetCurrent());
}

} // namespace
