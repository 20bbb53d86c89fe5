#include "framework/app/PineAppBase.h"
#include "framework/graphics/PineImage.h"
#include "game/creatures/AnimalsManager.h"
#include "game/tutorials/TutorialsManager.h"
#include "tests/game/board/RecordingDialogs.h"

// The tutorial steps of the demo tutorial file on the demo level, on a real board: events turn
// into trigger words, the first waiting step that matches opens the tutorial popup and points
// its arrows; arrows fade out when the player acts on what they point at.

namespace {

using Strings = std::vector<std::string>;
using Pine::GameEventId;

class Tutorials : public leveltest::BoardFixture {
  protected:
    Tutorials() : BoardFixture({}) {}
    void SetUp() override {
        GLTestWindow::SetUp();
        auto owned = std::make_unique<leveltest::RecordingApp>(window.get());
        tutorialApp = owned.get();
        app = std::move(owned);
        ASSERT_EQ(app->error, "");
    }
    // The demo level as the second level, whose steps the demo tutorial holds.
    void StartDemo() {
        StartOnBoard(2, "01");
        Tick();
        ASSERT_EQ(Opened(), Strings());
    }
    Pine::TutorialsManager& Manager() {
        return *Board().GetManager(Pine::MANAGER_TUTORIALS).staticCast<Pine::TutorialsManager>();
    }
    Strings& Opened() { return tutorialApp->dialogs->tutorials; }
    // The popups opened since the last call.
    Strings TakeOpened() { return std::exchange(Opened(), {}); }
    void Post(GameEventId id) {
        Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(id), nullptr, 0, 0);
        Tick();
    }
    void PostTag(GameEventId id, const std::string& tag, void* sender = nullptr) {
        Pine::EventsManager::GetInstance()->PostTagEvent(Pine::ToInt(id), sender, tag, 0);
        Tick();
    }
    void PostText(GameEventId id, const std::string& text) {
        Pine::EventsManager::GetInstance()->PostCompleteEvent(Pine::ToInt(id), nullptr, text, 0);
        Tick();
    }
    Strings ArrowTags() { return {Manager().GetArrowTag(0), Manager().GetArrowTag(1)}; }
    static int Width(const char* picture) { return GetImageByName(picture, false)->GetCelWidth(); }
    static int Height(const char* picture) { return GetImageByName(picture, false)->GetCelHeight(); }

    leveltest::RecordingApp* tutorialApp = nullptr;
};

// The steps of level 1 in the order a player meets them. Each event fires at most one step, the
// first in file order that waits and matches; a shown step never fires again.
TEST_F(Tutorials, EventsFireTheFirstWaitingStep) {
    StartDemo();
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    struct Step {
        const char* name;
        std::function<void()> act;
        Strings expectedOpened;
    };
    const Step steps[] = {
        {"the level starts", [&] { Play(); }, {"IMG_TUTORIAL_ROAD TUT_ROAD"}},
        {"no second start step", [&] { Post(GameEventId::on_start); }, {}},
        // Two steps wait for a finished section: the first in the file fires, the second later.
        {"a section done",
         [&] { Post(GameEventId::road_segment_complete); },
         {"IMG_TUTORIAL_BUILDING TUT_FARM"}},
        {"another section done",
         [&] { Post(GameEventId::road_segment_complete); },
         {"IMG_TUTORIAL_ROAD TUT_ROAD_DONE"}},
        {"no step left for sections", [&] { Post(GameEventId::road_segment_complete); }, {}},
        {"another building", [&] { PostText(GameEventId::building_complete, "farm_b"); }, {}},
        {"the farm",
         [&] { PostText(GameEventId::building_complete, "farm"); },
         {"IMG_TUTORIAL_BUILDING TUT_FARM_DONE"}},
        {"busy elsewhere", [&] { PostTag(GameEventId::road_segment_busy, "other"); }, {}},
        {"the road busy",
         [&] { PostTag(GameEventId::road_segment_busy, "road"); },
         {"IMG_TUTORIAL_ROAD TUT_ROAD_BUSY"}},
        // The stock must hit the value exactly: 9 and a jump past it do nothing.
        {"wood 9",
         [&] {
             stock.SetWood(9);
             Tick();
         },
         {}},
        {"wood jumps to 12",
         [&] {
             stock.SetWood(12);
             Tick();
         },
         {}},
        {"wood 10",
         [&] {
             stock.SetWood(10);
             Tick();
         },
         {"IMG_TUTORIAL_BUILDING TUT_STOCK"}},
        {"food 10 after the stock step",
         [&] {
             stock.SetFood(10);
             Tick();
         },
         {}},
        // Clicks count from the level's start; the step needs at least three.
        {"two clicks",
         [&] {
             Post(GameEventId::action_accepted);
             Post(GameEventId::action_accepted);
             Post(GameEventId::clicks_action_complete);
         },
         {}},
        {"five clicks",
         [&] {
             for (int i = 0; i < 3; ++i)
                 Post(GameEventId::action_accepted);
             Post(GameEventId::clicks_action_complete);
         },
         {"IMG_TUTORIAL_BUILDING TUT_CLICKS"}},
        {"the castle clicked after", [&] { PostText(GameEventId::first_click, "castle"); }, {}},
        {"another building breaks", [&] { PostTag(GameEventId::on_break, "farm"); }, {}},
        {"the second farm breaks",
         [&] { PostTag(GameEventId::on_break, "farm_b"); },
         {"IMG_TUTORIAL_BUILDING TUT_BREAK"}},
        {"a tagged bonus", [&] { PostTag(GameEventId::bonus_generated, "bonus1"); }, {}},
        {"a bonus", [&] { PostTag(GameEventId::bonus_generated, ""); }, {"IMG_TUTORIAL_BUILDING TUT_BONUS"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(TakeOpened(), step.expectedOpened);
    }
    EXPECT_EQ(Manager().GetClickCount(), 5);
    EXPECT_EQ(app->fatals, Strings());
}

// The arrows of the steps: item arrows by side, the road arrow that takes slot 0 from the item
// arrow, hiding by the tag acted on, and the faded arrows going away.
TEST_F(Tutorials, ArrowsPointAndHide) {
    StartDemo();
    const ItemPtr castle = Tagged("castle");
    const ItemPtr farm = Tagged("farm");
    Play();
    // The start step points at the castle, then at the road with the castle arrow's side.
    EXPECT_EQ(ArrowTags(), (Strings{"road", ""}));
    ASSERT_NE(Manager().GetArrow(0), nullptr);
    EXPECT_EQ(Manager().GetArrow(0)->side, Pine::TutorialArrow::SIDE_RIGHT);
    const ptr::CountedPointer<Pine::RoadSection> next = Board().GetRoad().FindNextSection();
    ASSERT_TRUE(next);
    EXPECT_EQ(Manager().GetArrow(0)->x, next->markerPoint.x + float(Width("TUT_ARROW_RIGHT") / 2));
    EXPECT_EQ(Manager().GetArrow(0)->y, next->markerPoint.y - float(Height("TUT_ARROW_RIGHT") / 2));
    EXPECT_EQ(Manager().GetHidingArrows().size(), 1u);

    // The farm step: the farm on the left in slot 0 (the road arrow fades), the castle below.
    Post(GameEventId::road_segment_complete);
    EXPECT_EQ(ArrowTags(), (Strings{"farm", "castle"}));
    const Pine::TutorialArrow& left = *Manager().GetArrow(0);
    const Pine::TutorialArrow& below = *Manager().GetArrow(1);
    EXPECT_EQ(left.side, Pine::TutorialArrow::SIDE_LEFT);
    EXPECT_EQ(left.x, float(farm->positionX - Width("TUT_ARROW_LEFT") / 2));
    EXPECT_EQ(left.y, float(farm->positionY - Height("TUT_ARROW_LEFT") / 2));
    EXPECT_EQ(below.side, Pine::TutorialArrow::SIDE_BOTTOM);
    EXPECT_EQ(below.x, float(castle->positionX));
    EXPECT_EQ(below.y, float(castle->positionY + Height("TUT_ARROW_BOTTOM") / 2));
    EXPECT_EQ(Manager().GetHidingArrows().size(), 2u);

    struct Step {
        const char* name;
        std::function<void()> act;
        Strings expectedTags;
        bool slot0, slot1;
    };
    const Step steps[] = {
        {"an action on an untagged item",
         [&] { PostTag(GameEventId::tag_action, "t_obst"); },
         {"farm", "castle"},
         true,
         true},
        {"the road built", [&] { Post(GameEventId::road); }, {"farm", "castle"}, true, true},
        {"the farm acted on", [&] { PostTag(GameEventId::tag_action, "farm"); }, {"", "castle"}, false, true},
        {"the castle acted on", [&] { PostTag(GameEventId::tag_action, "castle"); }, {"", ""}, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(ArrowTags(), step.expectedTags);
        EXPECT_EQ(Manager().GetArrow(0) != nullptr, step.slot0);
        EXPECT_EQ(Manager().GetArrow(1) != nullptr, step.slot1);
    }
    // Hidden arrows play their fade and are gone once it ends.
    EXPECT_EQ(Manager().GetHidingArrows().size(), 4u);
    Ticks(40);
    EXPECT_TRUE(Manager().GetHidingArrows().empty());
}

// A step about a reachable item waits while the stock cannot pay for the item and fires on a
// later report once it can.
TEST_F(Tutorials, AnUnaffordableStepWaits) {
    StartDemo();
    Play();
    TakeOpened();
    const ItemPtr bridge = Tagged("t_bridge");
    ASSERT_EQ(bridge->GetNeeds().wood, 10);
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    stock.SetWood(9);
    Tick();
    TakeOpened();
    PostTag(GameEventId::is_accessible, "t_bridge", bridge.get());
    EXPECT_EQ(TakeOpened(), Strings());
    // No later step is tried for that event: the clicks step would match no tag anyway.
    stock.SetWood(11);
    Tick();
    TakeOpened();
    PostTag(GameEventId::is_accessible, "t_bridge", bridge.get());
    EXPECT_EQ(TakeOpened(), Strings{"IMG_TUTORIAL_BUILDING TUT_BRIDGE"});
    EXPECT_EQ(Manager().GetArrowTag(0), "t_bridge");
    EXPECT_EQ(Manager().GetArrow(0)->side, Pine::TutorialArrow::SIDE_BOTTOM);
}

// The animal step points at the animal on the board, and the animal's end takes the arrow away;
// without an animal the step shows its popup only.
TEST_F(Tutorials, TheAnimalArrow) {
    for (bool animalOnBoard : {true, false}) {
        SCOPED_TRACE(animalOnBoard);
        StartDemo();
        Play();
        TakeOpened();
        const ItemPtr animal = Tagged("t_obst");
        if (animalOnBoard)
            Board().GetAnimalsManager()->currentAnimal = animal;
        Post(GameEventId::on_animal);
        EXPECT_EQ(TakeOpened(), Strings{"IMG_TUTORIAL_BUILDING TUT_ANIMAL"});
        EXPECT_EQ(Manager().GetArrowTag(0), animalOnBoard ? "animal" : "road");
        if (animalOnBoard) {
            EXPECT_EQ(Manager().GetArrow(0)->x, float(animal->positionX));
        }
        Post(GameEventId::animal);
        EXPECT_EQ(Manager().GetArrowTag(0), animalOnBoard ? "" : "road");
        Board().GetAnimalsManager()->currentAnimal = ItemPtr();
        EXPECT_EQ(app->fatals, Strings());
    }
}

} // namespace
