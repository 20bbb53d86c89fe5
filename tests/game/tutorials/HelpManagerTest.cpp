#include "framework/app/PineAppBase.h"
#include "game/tutorials/HelpManager.h"
#include "tests/game/board/DrawOrderRecorder.h"
#include "tests/game/board/LevelTestSupport.h"

// The hint signs of a level's help list on a real board: which items carry a sign, the sign
// drawn over each, and the sign leaving an item when the player first sends a worker there.

namespace {

using Strings = std::vector<std::string>;

class Hints : public leveltest::BoardFixture {
  protected:
    Hints() : BoardFixture({"level93"}) {}
    Pine::HelpManager& Help() {
        return *Board().GetManager(Pine::MANAGER_HELP).staticCast<Pine::HelpManager>();
    }
    // The places the sign was drawn at, in draw order, as "x,y".
    Strings SignPlaces() {
        PineImageRef sign = GetImageByName("IMAGE_II_SIGN_ARROW_2", false);
        leveltest::DrawOrderRecorder recorder;
        Help().Draw(&recorder);
        Strings places;
        for (const auto& call : recorder.calls)
            if (call.image == sign)
                places.push_back(std::to_string(call.x) + "," + std::to_string(call.y));
        return places;
    }
    std::string PlaceOf(const ItemPtr& item) {
        const Pine::SignEffect& sign = Help().GetSign();
        return std::to_string(int(float(item->positionX) + sign.x + sign.offsetX)) + "," +
               std::to_string(int(float(item->positionY) + sign.y + sign.offsetY));
    }
    void Click(const std::string& tag) {
        Pine::EventsManager::GetInstance()->PostCompleteEvent(Pine::ToInt(Pine::GameEventId::first_click),
                                                              nullptr, tag, 0);
        Tick();
    }
    using PineImageRef = Pine::PineImage*;
};

// The list names t_twin twice (both times the first tree with that tag), a missing tag and t_one.
// Each first click removes the first hinted entry of its tag; the last one hides the sign.
TEST_F(Hints, FirstClicksTakeTheSignsAway) {
    StartOnBoard(93, "93");
    Play();
    const ItemPtr twin = Tagged("t_twin");
    const ItemPtr one = Tagged("t_one");
    ASSERT_EQ(Help().GetHintedItems(), (std::vector<ItemPtr>{twin, one, twin}));
    ASSERT_NE(GetImageByName("IMAGE_II_SIGN_ARROW_2", false), nullptr);
    // Drawing moves the sign along its bob, so the places are compared with where it stands after.
    const Strings places = SignPlaces();
    EXPECT_EQ(places, (Strings{PlaceOf(twin), PlaceOf(one), PlaceOf(twin)}));
    EXPECT_TRUE(Help().GetSign().shown);

    struct Step {
        const char* click;
        std::vector<ItemPtr> expectedHinted;
    };
    const Step steps[] = {
        {"t_missing", {twin, one, twin}},
        {"castle", {twin, one, twin}},
        {"t_twin", {one, twin}},
        {"t_one", {twin}},
        {"t_one", {twin}},
        {"t_twin", {}},
        {"t_twin", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.click);
        Click(step.click);
        EXPECT_EQ(Help().GetHintedItems(), step.expectedHinted);
        EXPECT_EQ(SignPlaces().size(), step.expectedHinted.size());
    }
    EXPECT_FALSE(Help().GetSign().shown);
}

// The sign bobs: its updates move it between the two ends of its amplitude of 5.
TEST_F(Hints, TheSignBobs) {
    StartOnBoard(93, "93");
    Play();
    SignPlaces();
    float lowest = 100.0f;
    float highest = -100.0f;
    for (int i = 0; i < 200; ++i) {
        Tick();
        lowest = std::min(lowest, Help().GetSign().y);
        highest = std::max(highest, Help().GetSign().y);
    }
    EXPECT_NEAR(lowest, -5.0f, 0.5f);
    EXPECT_NEAR(highest, 5.0f, 0.5f);
}

// A list of tags that name no item hints at nothing and draws nothing.
TEST_F(Hints, UnknownTagsHintAtNothing) {
    StartOnBoard(93, "93");
    Help().SetHelpList({"t_missing", "nothing"});
    EXPECT_TRUE(Help().GetHintedItems().empty());
    EXPECT_EQ(SignPlaces(), Strings());
    EXPECT_EQ(app->fatals, Strings());
}

} // namespace
