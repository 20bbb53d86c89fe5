#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "game/level/LevelData.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

// The demo episode as the map offers it: one point on the map for each level up to the last level
// file, a loading picture and text for each, and each level's episode group in the manifest, which
// the level loading screen cannot do without.

namespace {

class Groups : public Pine::ResourceManager {
  public:
    bool HasGroup(const std::string& id) const { return groupMap.count(WidenString(id)) != 0; }
};

TEST(DemoEpisode, TheMapOffersEveryLevelInOrderAndEachHasItsGroups) {
    std::set<int> numbers;
    for (const auto& entry : std::filesystem::directory_iterator("res/xml/levels")) {
        std::smatch match;
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, match, std::regex("level([0-9][0-9])\\.xml")))
            numbers.insert(std::stoi(match[1].str()));
    }
    ASSERT_FALSE(numbers.empty());
    const int last = *numbers.rbegin();

    pugi::xml_document map;
    ASSERT_TRUE(map.load_file("res/xml/levels/map.xml"));
    int dots = 0;
    for (pugi::xml_node point = map.child("map").child("dots").child("point"); point;
         point = point.next_sibling("point"))
        ++dots;
    // A point more than the levels would lead the player to a level without a file.
    EXPECT_EQ(dots, last);

    pugi::xml_document loading;
    ASSERT_TRUE(loading.load_file("res/xml/levels/load_level.xml"));
    std::set<int> loadingPages;
    for (pugi::xml_node level : loading.child("root").child("levels").children("level"))
        loadingPages.insert(level.attribute("index").as_int());

    Groups manifest;
    ASSERT_TRUE(manifest.ParseResourcesFile(L"res/xml/resources.xml"));
    for (int number : numbers) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(loadingPages.count(number));
        LevelData level;
        char id[8];
        std::snprintf(id, sizeof id, "%02d", number);
        ASSERT_TRUE(level.LoadLevel(number, id));
        // A level may have no pictures of its own, and its group none, but the episode's group
        // holds the background.
        EXPECT_FALSE(level.GetResSection().empty());
        EXPECT_TRUE(manifest.HasGroup(level.GetEpisodeSection())) << level.GetEpisodeSection();
        EXPECT_FALSE(level.GetGoals().empty());
        ASSERT_TRUE(level.GetSetting("leveltime_ms"));
        EXPECT_GT(level.GetSetting("leveltime_ms")->AsInt(), 0);
    }
}

} // namespace
