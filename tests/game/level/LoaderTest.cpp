/*
 * Checks what a loaded level offers to the rest of the game: upgrade chains between building
 * templates, points inherited along such a chain, the text of the tasks, and the animal settings
 * handed to their manager. The fixture loads an empty level over a fixed set of templates, and
 * tests that need more write another level file and load it into the same record. The last test
 * goes through LoadLevel, which reads the tutorial after the level file.
 */
#include "framework/app/PineAppBase.h"
#include "framework/xml/PineProperties.h"
#include "game/creatures/AnimalsManager.h"
#include "game/level/LevelData.h"
#include "game/items/LevelItem.h"
#include "tests/game/level/LevelFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The chain runs castle_1, castle_2, castle_3 through next_level, but the templates stand in
// another order, so a search cannot rely on file order. The ruin broken_castle also leads to
// castle_2 and comes before castle_1.
const char kCastles[] =
    "<templates><buildings>"
    "<template name=\"broken_castle\"><gamevalues next_level=\"castle_2\" status=\"broken\"/></template>"
    "<template name=\"castle_3\" image=\"C3\"/>"
    "<template name=\"castle_2\"><gamevalues next_level=\"castle_3\" status=\"normal\"/></template>"
    "<template name=\"castle_1\" image_spnt=\"10;-20\" anim_pnt=\"junk\"><gamevalues "
    "next_level=\"castle_2\"/>"
    "</template>"
    "<template name=\"hut\" image_spnt=\"1;1\"/>"
    "</buildings></templates>";

class Loader : public LevelFiles {
  protected:
    void SetUp() override {
        LevelFiles::SetUp();
        // Written before the load, because loading a level reads the templates file as well.
        WriteTemplates(kCastles);
        WriteLevel("level01", "");
        ASSERT_TRUE(level.LoadLevelFile("level01"));
    }
    // Turns an empty handle into a text, so that a failed search can be compared and printed like
    // a name.
    std::string Name(const ptr::CountedPointer<ItemTemplate>& record) const {
        return record ? record->GetName() : "(none)";
    }
    LevelData level;
};

TEST_F(Loader, UpgradeChainsSkipRuins) {
    // Two templates name castle_2 as their next level; the one with the status broken is passed
    // over although it comes first.
    EXPECT_EQ(Name(level.FindPreviousLevelTemplate("castle_2")), "castle_1");
    EXPECT_EQ(Name(level.FindPreviousLevelTemplate("castle_3")), "castle_2");
    EXPECT_EQ(Name(level.FindPreviousLevelTemplate("castle_1")), "(none)");
    EXPECT_EQ(Name(level.FindFirstLevelTemplate("castle_3")), "castle_1");
    EXPECT_EQ(Name(level.FindFirstLevelTemplate("castle_2")), "castle_1");
    // The start of a chain has no first template: the answer is empty, not the template itself.
    EXPECT_EQ(Name(level.FindFirstLevelTemplate("castle_1")), "(none)");
    EXPECT_EQ(Name(level.FindFirstLevelTemplate("broken_castle")), "(none)");
    EXPECT_EQ(Name(level.GetTemplate("castle_3")), "castle_3");
    EXPECT_EQ(Name(level.GetTemplate("castle_4")), "(none)");
    EXPECT_EQ(level.GetTemplates().size(), 5u);
    EXPECT_TRUE(fatals.empty());
}

TEST_F(Loader, PointsAreInheritedDownTheChain) {
    // The item's own value is taken first, then the templates before its own in the chain. For
    // castle_3 the search passes castle_2, which has no image_spnt, and finds 10;-20 at castle_1.
    struct Case {
        const char* templateName;
        const char* ownValue;
        const char* point;
        int x, y;
    } cases[] = {
        {"castle_3", "", "image_spnt", 10, -20},
        {"castle_2", "", "image_spnt", 10, -20},
        {"castle_3", "4;5", "image_spnt", 4, 5},
        // The first template of the chain that has the attribute decides, even when it reads 0.
        {"castle_3", "", "anim_pnt", 0, 0},
        {"castle_3", "", "uanim_pnt", 0, 0},
        // The item's own template is not asked: the item's attributes already hold its values.
        {"hut", "", "image_spnt", 0, 0},
        {"castle_1", "", "image_spnt", 0, 0},
    };
    for (const Case& c : cases) {
        Pine::LevelItem item;
        item.templateName = c.templateName;
        // An empty own value means that the attribute is not set at all, which is what lets the
        // chain be asked.
        if (*c.ownValue)
            item.SetAttribute(c.point, c.ownValue);
        Pine::Point point = level.GetInheritedPoint(item, c.point);
        EXPECT_EQ(point.x, c.x) << c.templateName << " " << c.point;
        EXPECT_EQ(point.y, c.y) << c.templateName << " " << c.point;
    }
}

TEST_F(Loader, TasksText) {
    EXPECT_EQ(level.GetTasksText(), L"");
    // The level is not handed the app, yet the task texts A and B are looked up in this app's
    // string table, so the app has to exist before the text is asked for.
    Pine::PineAppBase app;
    app.LoadStringTable();
    app.GetStringTable()->SetString(L"A", L"Build the bridge");
    app.GetStringTable()->SetString(L"B", L"\"Find gold\"");
    WriteLevel("level01",
               "<taskslist><task text=\"A\" complete_tag=\"t\"/>"
               "<task text=\"B\" complete_tag=\"resource_gold\" complete_count=\"30\"/></taskslist>");
    ASSERT_TRUE(level.LoadLevelFile("level01"));
    // Each task gets the star mark and two spaces, and a line break stands between tasks but not
    // after the last. The quotes around the second text are dropped.
    EXPECT_EQ(level.GetTasksText(), L"|IMAGE_II_STAR|  Build the bridge\n|IMAGE_II_STAR|  Find gold");
}

TEST_F(Loader, AnimalsGoToTheManager) {
    WriteLevel("level01",
               "<animals animal=\"hut\" gen_min_ms=\"20000\" gen_max_ms=\"30000\" latency_ms=\"10000\" "
               "tooltip=\"TIP_BEAR\" shots_count=\"4\"><cell row=\"25\" column=\"30\"/>"
               "<cell row=\"27\" column=\"34\"/></animals>");
    ASSERT_TRUE(level.LoadLevelFile("level01"));
    ptr::CountedPointer<Pine::AnimalsManager> manager(new Pine::AnimalsManager());
    level.SetupAnimals(manager);
    EXPECT_EQ(manager->animalName, "hut");
    EXPECT_EQ(manager->GetTooltip(), "TIP_BEAR");
    EXPECT_EQ(manager->minInterval, 20000);
    EXPECT_EQ(manager->maxInterval, 30000);
    EXPECT_EQ(manager->GetShotsCount(), 4);
    EXPECT_EQ(manager->latency, 10000);
    EXPECT_EQ(manager->cells, (std::vector<std::pair<int, int>>{{25, 30}, {27, 34}}));
    // The manager receives the whole set of templates and not just the one the animal names.
    EXPECT_EQ(manager->templates.size(), 5u);
    // Setting up hands over the values but does not start the generator.
    EXPECT_FALSE(manager->generator.IsRunning());
    EXPECT_THROW(level.SetupAnimals(ptr::CountedPointer<Pine::AnimalsManager>()), ptr::NullPointerException);
}

TEST_F(Loader, LoadLevelReadsTheLevelAndItsTutorial) {
    WriteLevel("level03", "<settings res_section=\"L3\"/>");
    WriteTutorial("<level index=\"3\"><t text=\"T3\"/></level>");
    // The text 03 picks the file level03.xml, while the number 3 picks the tutorial entry by its
    // index.
    ASSERT_TRUE(level.LoadLevel(3, "03"));
    EXPECT_EQ(level.GetResSection(), "L3");
    ASSERT_EQ(level.GetTutorialSteps().size(), 1u);
    EXPECT_EQ(level.GetTutorialSteps()[0]->text, "T3");

    // A level that fails reads no tutorial: one report, the level file's.
    Remove("res/xml/tutorial.xml");
    // There is no level04 file. With the tutorial gone too, an attempt to read it could add a
    // second report. The step from the level before must not remain either.
    EXPECT_FALSE(level.LoadLevel(4, "04"));
    ASSERT_EQ(fatals.size(), 1u);
    EXPECT_EQ(fatals[0], "LevelData: error in res/xml/levels/level04.xml - File was not found");
    EXPECT_TRUE(level.GetTutorialSteps().empty());
}

} // namespace
