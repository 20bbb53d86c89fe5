/*
 * Checks how templates and items are read from XML and which templates a level ends up with. The
 * first half reads single elements into an ItemTemplate and looks at its hit rectangle, tiles,
 * amounts and error text. The second half writes whole templates files and loads levels against
 * them, to pin the choice by episode, the rule for repeated names and the order of the groups. It
 * ends with the set used for the map, which is added to what the record already holds.
 */
#include "game/level/LevelData.h"
#include "tests/game/level/LevelFixture.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

namespace {

// Reads one template element given as text.
ptr::CountedPointer<ItemTemplate> ReadTemplate(const std::string& xml) {
    // The document is gone when the function returns, so the record must not depend on its nodes
    // afterwards.
    pugi::xml_document document;
    // An ASSERT cannot be used in a function that returns a value, so a failure is noted here and
    // the reading goes on.
    EXPECT_TRUE(document.load_string(xml.c_str()));
    ptr::CountedPointer<ItemTemplate> record(new ItemTemplate());
    EXPECT_TRUE(record->ReadTemplate(document.first_child()));
    return record;
}

TEST(ItemTemplate, HitRectangleFromTilesOrBounds) {
    // A cell is 16 units wide and high. The first case covers columns 3 and 4 of row 1, and with
    // the own cell the box runs from 0 to 80 across and 0 to 32 down: halves of 40 and 16. With a
    // tile at column -2 it runs from -32 to 16, so the half is 24 and the centre -8. No tiles
    // leave the own cell, with halves of 8.
    struct Case {
        const char* xml;
        // Halves are whole numbers rounded down, and the squares are taken from the rounded
        // halves: a height of 7 gives 3 and then 9.
        int left, halfWidth, centerX, top, halfHeight, centerY, halfWidthSquared, halfHeightSquared;
    } cases[] = {
        // Covers (3, 1) and (4, 1); the box still holds the item's own cell.
        {"<template><tiles><tile sx=\"2\" sy=\"1\" pattern=\"0110\"/></tiles></template>", 0, 40, 40, 0, 16,
         16, 1600, 256},
        {"<template><tiles><tile sx=\"0\" sy=\"0\" pattern=\"1\"/><tile sx=\"1\" sy=\"1\" "
         "pattern=\"1\"/></tiles>"
         "</template>",
         0, 16, 16, 0, 16, 16, 256, 256},
        {"<template/>", 0, 8, 8, 0, 8, 8, 64, 64},
        {"<template><tiles><tile sx=\"-2\" sy=\"-1\" pattern=\"1\"/></tiles></template>", -32, 24, -8, -16,
         16, 0, 576, 256},
        {"<template><bounds x=\"10\" y=\"20\" w=\"33\" h=\"7\"/></template>", 10, 16, 26, 20, 3, 23, 256, 9},
        // Bounds win over tiles; absent numbers read 0.
        {"<template><tiles><tile sx=\"0\" sy=\"0\" pattern=\"1111\"/></tiles><bounds w=\"0x20\"/></template>",
         0, 16, 16, 0, 0, 0, 256, 0},
    };
    for (const Case& c : cases) {
        auto record = ReadTemplate(c.xml);
        EXPECT_EQ(record->left, c.left) << c.xml;
        EXPECT_EQ(record->halfWidth, c.halfWidth) << c.xml;
        EXPECT_EQ(record->centerX, c.centerX) << c.xml;
        EXPECT_EQ(record->top, c.top) << c.xml;
        EXPECT_EQ(record->halfHeight, c.halfHeight) << c.xml;
        EXPECT_EQ(record->centerY, c.centerY) << c.xml;
        EXPECT_EQ(record->halfWidthSquared, c.halfWidthSquared) << c.xml;
        EXPECT_EQ(record->halfHeightSquared, c.halfHeightSquared) << c.xml;
        EXPECT_EQ(record->GetReadError(), "") << c.xml;
    }
}

TEST(ItemTemplate, TilesAndNames) {
    auto record =
        ReadTemplate("<template name=\"bridge_1\" type=\"bridge\" subtype=\"\" image=\"IMG\" "
                     "skip_episodes=\"EP02;;EP03;\"><tiles><tile sx=\"2\" sy=\"1\" pattern=\"01a1\"/>"
                     "<other sx=\"9\" sy=\"9\" pattern=\"1\"/><tile sy=\"3\" pattern=\"1\"/></tiles>"
                     "<gamevalues next_level=\"bridge_2\" gives_wood=\"5\"/></template>");
    EXPECT_EQ(record->GetName(), "bridge_1");
    EXPECT_EQ(record->GetType(), "bridge");
    EXPECT_EQ(record->GetSubtype(), "");
    // The doubled and the trailing semicolon leave empty pieces, which are dropped. That is why an
    // empty episode name is not skipped below.
    EXPECT_EQ(record->skipEpisodes, (std::vector<std::string>{"EP02", "EP03"}));
    EXPECT_TRUE(record->IsSkipped("EP02"));
    EXPECT_TRUE(record->IsSkipped("EP03"));
    EXPECT_FALSE(record->IsSkipped("EP01"));
    EXPECT_FALSE(record->IsSkipped(""));
    // Each 1 in a pattern is a covered cell, counted from sx: 01a1 at sx 2 gives columns 3 and 5,
    // and the letter covers nothing. The element other is ignored, and a missing sx reads 0.
    EXPECT_EQ(record->tiles, (std::vector<std::pair<int, int>>{{3, 1}, {5, 1}, {0, 3}}));
    // Every attribute is kept, the named ones too.
    EXPECT_EQ(record->GetAttribute("image"), "IMG");
    EXPECT_EQ(record->GetAttribute("name"), "bridge_1");
    EXPECT_EQ(record->GetAttribute("none"), "");
    EXPECT_EQ(record->GetGameValue("next_level"), "bridge_2");
    EXPECT_EQ(record->givesWood, 5);
}

TEST(ItemTemplate, AmountsAreDecimal) {
    // Amounts do not use the automatic base that bounds do: 0x10 stops at the x and gives 0, while
    // a bounds width of 0x20 is 32.
    struct Case {
        const char* value;
        int read;
    } cases[] = {{"12abc", 12}, {"abc", 0}, {"0x10", 0}, {"010", 10}, {" -3", -3}, {"", 0}};
    for (const Case& c : cases) {
        auto record =
            ReadTemplate(std::string("<template><gamevalues need_wood=\"") + c.value + "\"/></template>");
        EXPECT_EQ(record->needWood, c.read) << c.value;
    }
    auto record =
        ReadTemplate("<template><gamevalues gives_food=\"1\" gives_wood=\"2\" gives_stones=\"3\" "
                     "gives_gold=\"4\" need_food=\"5\" need_wood=\"6\" need_stones=\"7\" need_gold=\"8\" "
                     "time_for_action_ms=\"9000\"/></template>");
    // The values all differ, so two amounts swapped between fields would be noticed.
    EXPECT_EQ((std::vector<int>{record->givesFood, record->givesWood, record->givesStones, record->givesGold,
                                record->needFood, record->needWood, record->needStones, record->needGold,
                                record->timeForAction}),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9000}));
}

TEST(ItemTemplate, ItemRecordsTakeOnlyTheirOwnValues) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        "<item name=\"castle_2\" type=\"x\" x=\"4\"><tiles><tile pattern=\"11\"/></tiles>"
        "<gamevalues level=\"1\" need_gold=\"3\"/></item>"));
    ItemTemplate record;
    EXPECT_TRUE(record.ReadItem(document.first_child()));
    // An empty node gives false and leaves the record as it was, which the checks below rely on.
    EXPECT_FALSE(record.ReadItem(pugi::xml_node()));
    EXPECT_FALSE(record.ReadTemplate(pugi::xml_node()));
    EXPECT_EQ(record.GetName(), "castle_2");
    EXPECT_EQ(record.GetType(), "");
    // The type of an item stays a plain attribute and does not become the record's type. Tiles are
    // not taken from an item either, so the half width stays at the 8 of a single cell, while the
    // game values are read.
    EXPECT_EQ(record.GetAttribute("type"), "x");
    EXPECT_TRUE(record.tiles.empty());
    EXPECT_EQ(record.GetGameValue("level"), "1");
    EXPECT_EQ(record.needGold, 3);
    EXPECT_EQ(record.halfWidth, 8);
}

TEST(ItemTemplate, OutOfRangeNumbersAreReported) {
    // Negative sizes and numbers too large for an int are refused. So are an x of 100000 and an sx
    // of 2000, which fit an int: the limits for positions are tighter than the type's.
    const char* cases[] = {
        "<template name=\"a\"><bounds w=\"-2\"/></template>",
        "<template name=\"a\"><bounds h=\"99999999999\"/></template>",
        "<template name=\"a\"><bounds x=\"100000\"/></template>",
        "<template name=\"a\"><tiles><tile sx=\"2000\" pattern=\"1\"/></tiles></template>",
        "<template name=\"a\"><gamevalues need_food=\"4294967296\"/></template>",
    };
    for (const char* xml : cases) {
        auto record = ReadTemplate(xml);
        // Searching backwards from position 0 can match at the start alone, so this tests that the
        // report begins with the template's name and the complaint.
        EXPECT_EQ(record->GetReadError().rfind("'a': bad number '", 0), 0u)
            << xml << ": " << record->GetReadError();
    }
    auto record = ReadTemplate("<template name=\"a\"><bounds w=\"65536\" h=\"65536\"/></template>");
    EXPECT_EQ(record->GetReadError(), "");
    // The half is 32768 and its square is 1073741824, which still fits an int.
    EXPECT_EQ(record->halfWidthSquared, 32768 * 32768);
}

class Templates : public LevelFiles {
  protected:
    // Turns the handle into a yes or no; a name that is not loaded gives an empty handle.
    bool Has(const std::string& name) const { return bool(level.GetTemplate(name)); }
    LevelData level;
};

TEST_F(Templates, EpisodeRule) {
    WriteTemplates(
        "<templates><different><template name=\"all\"/></different></templates>"
        "<templates episode=\"\"><different><template name=\"empty\"/></different></templates>"
        "<templates episode=\"EP01\"><different><template name=\"ep01\"/></different></templates>"
        "<templates episode=\"EPV\"><different><template name=\"epv\"/></different></templates>"
        "<templates episode=\"EP02\"><different><template name=\"ep02\"/></different></templates>"
        "<templates episode=\"ep01\"><different><template name=\"lower\"/></different></templates>");
    // Templates without an episode, or with an empty one, go to every level here. A level of EPV
    // gets those of EP01 besides its own, but EP02 does not. Names are compared with their case,
    // so the ep01 group reaches no level in the table.
    struct Case {
        const char* episode;
        std::vector<std::string> present;
    } cases[] = {{"EPV", {"all", "empty", "ep01", "epv"}},
                 {"EP01", {"all", "empty", "ep01"}},
                 {"EP02", {"all", "empty", "ep02"}},
                 {"", {"all", "empty"}}};
    for (const Case& c : cases) {
        WriteLevel("level01", std::string("<settings episode_section=\"") + c.episode + "\"/>");
        ASSERT_TRUE(level.LoadLevelFile("level01"));
        std::vector<std::string> present;
        // Asked in a fixed order, so the result does not depend on the order in which the
        // templates were loaded.
        for (const char* name : {"all", "empty", "ep01", "epv", "ep02", "lower"})
            if (Has(name))
                present.push_back(name);
        EXPECT_EQ(present, c.present) << c.episode;
    }
    EXPECT_TRUE(fatals.empty());
}

TEST_F(Templates, FirstDefinitionWins) {
    // Within one element the buildings are read before the other groups, so the building keeps the
    // name dup, and the EP01 element that follows cannot replace it but still adds late. The group
    // others is not read at all.
    WriteTemplates("<templates><buildings><template name=\"dup\" type=\"building\"/></buildings>"
                   "<animals><template name=\"dup\" type=\"animal\"/></animals>"
                   "<different><template name=\"dup\" type=\"different\"/><template type=\"nameless\"/>"
                   "<misplaced name=\"sibling\"/><template type=\"nameless2\"/></different>"
                   "<resources><template name=\"dup\" type=\"resource\"/></resources>"
                   "<others><template name=\"never\"/></others></templates>"
                   "<templates episode=\"EP01\"><buildings><template name=\"dup\" type=\"later\"/>"
                   "<template name=\"late\"/></buildings></templates>");
    WriteLevel("level01", "<settings episode_section=\"EP01\"/>");
    ASSERT_TRUE(level.LoadLevelFile("level01"));
    EXPECT_EQ(level.GetTemplate("dup")->GetType(), "building");
    EXPECT_TRUE(Has("late"));
    EXPECT_FALSE(Has("never"));
    // Siblings of any name are templates; a template without a name goes in once, under "".
    EXPECT_TRUE(Has("sibling"));
    ASSERT_TRUE(Has(""));
    EXPECT_EQ(level.GetTemplate("")->GetType(), "nameless");
    // These are dup, the nameless one, sibling and late; nameless2 is dropped because the empty
    // name is already taken.
    EXPECT_EQ(level.GetTemplates().size(), 4u);

    // Resources come before "different" within one element.
    WriteTemplates("<templates><different><template name=\"x\" type=\"d\"/></different>"
                   "<resources><template name=\"x\" type=\"r\"/></resources></templates>");
    ASSERT_TRUE(level.LoadLevelFile("level01"));
    // The resource wins although it is written after the other one, so the order of groups is
    // fixed and does not follow the file.
    EXPECT_EQ(level.GetTemplate("x")->GetType(), "r");
}

TEST_F(Templates, SkippedEpisodes) {
    WriteTemplates("<templates><different><template name=\"tree_1\" skip_episodes=\"EP02;;EP03\"/>"
                   "</different></templates>");
    for (const auto& [episode, present] : std::vector<std::pair<std::string, bool>>{
             {"EP01", true}, {"EP02", false}, {"EP03", false}, {"EPV", true}}) {
        // The template stands in an element without an episode and would go to every level; its
        // own list then removes it for the episodes named there.
        WriteLevel("level01", "<settings episode_section=\"" + episode + "\"/>");
        ASSERT_TRUE(level.LoadLevelFile("level01"));
        EXPECT_EQ(Has("tree_1"), present) << episode;
    }
}

TEST_F(Templates, MapTemplatesAddTheFirstEpisodesDecorations) {
    WriteTemplates(
        "<templates><buildings><template name=\"castle\"/></buildings>"
        "<different><template name=\"flag\"/></different></templates>"
        "<templates episode=\"EP01\"><different><template name=\"tree\"/></different></templates>"
        "<templates episode=\"EP02\"><different><template name=\"palm\"/></different></templates>");
    // A level of EP02 loads castle, flag and palm but not tree, so tree can come only from the map
    // call below.
    WriteLevel("level01", "<settings episode_section=\"EP02\"/>");
    ASSERT_TRUE(level.LoadLevelFile("level01"));
    EXPECT_TRUE(Has("palm"));
    ASSERT_TRUE(level.LoadMapTemplates());
    // Not emptied first.
    EXPECT_TRUE(Has("palm"));
    EXPECT_TRUE(Has("castle"));
    EXPECT_TRUE(Has("flag"));
    EXPECT_TRUE(Has("tree"));

    // A fresh record shows what the map call adds by itself: two of the four templates, without
    // the building. The castle found above therefore came from the level.
    LevelData map;
    ASSERT_TRUE(map.LoadMapTemplates());
    EXPECT_EQ(map.GetTemplates().size(), 2u);
    EXPECT_FALSE(map.GetTemplate("castle"));
    EXPECT_TRUE(fatals.empty());
}

} // namespace
