/*
 * Checks how LevelData turns tutorial XML into steps with arrows and conditions. Each test writes
 * its own tutorial text, passes a level number to LoadTutorial and reads the result through
 * Steps(). The fixture has loaded level03 before the test body runs, so the tests start from a
 * level file that is already in place. The cases cover which elements match the number, where a
 * step's arrow list stops and how long steps last.
 */
#include "game/level/LevelData.h"
#include "tests/game/level/LevelFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TutorialFile : public LevelFiles {
  protected:
    void SetUp() override {
        LevelFiles::SetUp();
        WriteTemplates("");
        WriteLevel("level03", "");
        ASSERT_TRUE(level.LoadLevelFile("level03"));
    }
    const std::vector<ptr::CountedPointer<Pine::TutorialTask>>& Steps() const {
        return level.GetTutorialSteps();
    }
    LevelData level;
};

TEST_F(TutorialFile, StepsOfTheLevelIndex) {
    WriteTutorial(
        "<level index=\"03\"><t text=\"padded\"/></level>"
        "<level index=\"3\"><t image=\"TUT_IMG\" text=\"TUT_1\" road_tag=\"road\" arrow_tag=\"farm\" "
        "arrow_side=\"left\"><condition type=\"building_complete\" tag=\"farm\" value=\"1\"/>"
        "<note type=\"on_start\"/></t><step text=\"TUT_2\"/></level>"
        "<level index=\"4\"><t text=\"other\"/></level>"
        "<chapter index=\"3\"><t text=\"TUT_3\"><condition/></t></chapter>");
    level.LoadTutorial(3);
    // The index is compared as written: "03" does not match 3, and "4" is passed over. The
    // matching level gives two steps and the chapter one. The assert stops the test before a
    // shorter list is indexed.
    ASSERT_EQ(Steps().size(), 3u);
    const Pine::TutorialTask& first = *Steps()[0];
    EXPECT_EQ(first.image, "TUT_IMG");
    EXPECT_EQ(first.text, "TUT_1");
    EXPECT_EQ(first.roadTag, "road");
    EXPECT_EQ(first.arrows, (std::vector<Pine::TutorialTask::Arrow>{{"farm", "left"}}));
    EXPECT_FALSE(first.shown);
    ASSERT_EQ(first.conditions.size(), 2u);
    EXPECT_EQ(first.conditions[0]->type, "building_complete");
    EXPECT_EQ(first.conditions[0]->tag, "farm");
    EXPECT_EQ(first.conditions[0]->value, "1");
    // The note element became a condition too, so a child's name does not matter, and its absent
    // value reads as empty.
    EXPECT_EQ(first.conditions[1]->type, "on_start");
    EXPECT_EQ(first.conditions[1]->value, "");
    // A sibling of another name is a step too, without conditions and with an empty first arrow.
    EXPECT_EQ(Steps()[1]->text, "TUT_2");
    EXPECT_TRUE(Steps()[1]->conditions.empty());
    EXPECT_EQ(Steps()[1]->arrows, (std::vector<Pine::TutorialTask::Arrow>{{"", ""}}));
    // A following element of another name with the same index contributes its steps.
    EXPECT_EQ(Steps()[2]->text, "TUT_3");
    EXPECT_EQ(Steps()[2]->conditions.size(), 1u);
    EXPECT_TRUE(fatals.empty());
}

TEST_F(TutorialFile, ArrowsEndAtTheFirstMissingNumber) {
    std::string all;
    for (int n = 2; n <= 10; ++n)
        all += " arrow_tag" + std::to_string(n) + "=\"a" + std::to_string(n) + "\" arrow_side" +
               std::to_string(n) + "=\"s" + std::to_string(n) + "\"";
    WriteTutorial(
        "<level index=\"3\"><t arrow_tag=\"a1\" arrow_side=\"s1\" arrow_tag2=\"a2\" arrow_side2=\"right\" "
        "arrow_tag4=\"a4\" arrow_side4=\"bottom\"/>"
        "<t arrow_tag2=\"a2\" arrow_tag3=\"\" arrow_tag4=\"a4\"/>"
        "<t" +
        all + "/></level>");
    level.LoadTutorial(3);
    ASSERT_EQ(Steps().size(), 3u);
    // Number 3 is absent, so the list stops there and a4 is dropped although it is present.
    EXPECT_EQ(Steps()[0]->arrows, (std::vector<Pine::TutorialTask::Arrow>{{"a1", "s1"}, {"a2", "right"}}));
    // The first arrow is kept even with no attributes, while an empty arrow_tag3 ends the list
    // just as a missing one does.
    EXPECT_EQ(Steps()[1]->arrows, (std::vector<Pine::TutorialTask::Arrow>{{"", ""}, {"a2", ""}}));
    ASSERT_EQ(Steps()[2]->arrows.size(), 9u); // the first arrow and eight more; number 10 is never read
    EXPECT_EQ(Steps()[2]->arrows.back(), (Pine::TutorialTask::Arrow{"a9", "s9"}));
}

TEST_F(TutorialFile, StepsLastUntilTheNextLevelFile) {
    WriteTutorial("<level index=\"3\"><t/></level><level index=\"3\"><t/><t/></level>");
    level.LoadTutorial(3);
    // Both elements with index 3 contribute: one step plus two.
    EXPECT_EQ(Steps().size(), 3u);
    // No element has index 5, and such a load leaves the earlier steps standing.
    level.LoadTutorial(5);
    EXPECT_EQ(Steps().size(), 3u);
    // The valley loads its file alone and has no tutorial.
    ASSERT_TRUE(level.LoadLevelFile("level03"));
    EXPECT_TRUE(Steps().empty());
}

} // namespace
