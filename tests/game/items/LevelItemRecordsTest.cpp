/*
 * Starts the demo level and compares each item on the board with values worked out again from the
 * item's record and its template. Small helpers derive what is expected: the codes and the class
 * name come from tables written out here, the string maps from overlaying the two sources. One
 * test walks all records and then checks a few items against fixed values. The other test needs no
 * board and feeds short texts to the three parsers that read numbers, points and cells.
 */
#include "game/level/LevelData.h"
#include "tests/game/items/ItemFixture.h"

#include <map>

// Every item record of the demo level becomes an item with its class's codes, its place, its
// template's cells and hit box, and both string maps: the template's values overlaid by the
// record's own.

namespace {

// The expected pair for one item: kind is compared with kindCode and special with specialKind. An
// empty special means the item must have none.
struct Codes {
    std::string kind;
    std::string special;
};

// The codes each class stores, by the template's type and subtype.
Codes ExpectedCodes(const std::string& type, const std::string& subtype) {
    // This table also lists the types the test accepts. The lookup uses at(), which throws for a
    // type not found here, so a new type in the demo level fails the test until it gets an entry.
    static const std::map<std::string, std::string> kinds = {{"tree", "TREE"},
                                                             {"obstacle", "OBSTACLE"},
                                                             {"building", "BUILDING"},
                                                             {"resource", "RESOURCE"},
                                                             {"destpoint", "DESTPOINT"},
                                                             {"notify", "NOTIFY"},
                                                             {"guard", "GUARD"},
                                                             {"bonus", "BONUS"},
                                                             {"bridge", "BRIDGE"},
                                                             {"res_generator", "RES_GENERATOR"},
                                                             {"artefakt", "ARTEFAKT"},
                                                             {"teleport", "TELEPORT"},
                                                             {"ladder", "LADDER"},
                                                             {"rope", "ROPE"},
                                                             {"key", "KEY"},
                                                             {"animation", "ANIMATION"},
                                                             {"effect_item", "EFFECT_ITEM"}};
    // Several subtypes may share one code: house, house_left and house_right all give HOUSE.
    static const std::map<std::string, std::string> specials = {
        {"house", "HOUSE"},           {"house_left", "HOUSE"},        {"house_right", "HOUSE"},
        {"storehouse", "STORE"},      {"boatstation", "BOATSTATION"}, {"balloonstation", "BALLOONSTATION"},
        {"underwater", "UNDERWATER"}, {"barbarian", "BARBARIAN"},     {"idol", "IDOL"}};
    Codes codes{kinds.at(type), ""};
    // Subtypes count only for buildings and guards, so a tree with the subtype "house" would still
    // expect an empty special code. The count() check keeps at() from throwing for subtypes
    // without a code, such as "castle".
    if ((type == "building" || type == "guard") && specials.count(subtype))
        codes.special = specials.at(subtype);
    return codes;
}

// The class the factory makes, by the template's type and subtype.
std::string ExpectedClass(const std::string& type, const std::string& subtype) {
    // Left and right variants share a class, as gate_l and gate_r both give Gate. A building whose
    // subtype is not listed is expected to be a plain Building.
    static const std::map<std::string, std::string> buildings = {
        {"castle", "Castle"},     {"house", "House"},
        {"house_left", "House"},  {"house_right", "House"},
        {"gate_l", "Gate"},       {"gate_r", "Gate"},
        {"farm", "Farm"},         {"fisher", "Fisher"},
        {"sawmill", "Sawmill"},   {"stonepit", "Stonepit"},
        {"goldmine", "Goldmine"}, {"blacksmith", "BlackSmith"},
        {"workshop", "Workshop"}, {"storehouse", "Store"},
        {"fortress", "Fortress"}, {"fortress_wood", "Fortress"}};
    if (type == "building")
        return buildings.count(subtype) ? buildings.at(subtype) : "Building";
    // The result is compared with the item's GetName(), so types other than building and resource,
    // guards and bonuses included, must report "LevelItem".
    return type == "resource" ? "ResourceItem" : "LevelItem";
}

// The map an item should hold: the template's entries, the record's replacing equal keys.
std::map<std::string, std::string> Merged(const std::unordered_map<std::string, std::string>& base,
                                          const std::unordered_map<std::string, std::string>& own) {
    // The ordered map gives both sides of the later comparison the same form. Assigning through
    // the index replaces a value already there, where insert would keep the template's. Base {a:1,
    // b:2} with own {b:3, c:4} gives {a:1, b:3, c:4}.
    std::map<std::string, std::string> merged(base.begin(), base.end());
    for (const auto& [key, value] : own)
        merged[key] = value;
    return merged;
}

class LevelItemRecords : public ItemFixture {};

// The loop compares derived values, while the checks after it use fixed ones, so a mistake shared
// by the helpers and the loading code can still show up there.
TEST_F(LevelItemRecords, EveryRecordOfTheDemoLevel) {
    Start(1, "01");
    const LevelData& level = *app->GetLevelData();
    Pine::LevelBoard& board = Board();
    // The board keeps ambient items in a separate list, but the level's records cover both.
    // Joining them in a copy leaves the board's own lists untouched and lets the total be compared
    // with the number of records.
    std::vector<ItemPtr> all = board.GetItems();
    all.insert(all.end(), board.GetAmbientItems().begin(), board.GetAmbientItems().end());
    ASSERT_EQ(all.size(), level.GetItems().size());
    size_t checked = 0;
    for (const auto& record : level.GetItems()) {
        // Items are matched by their record rather than by name, because several records may use
        // the same template.
        auto found = std::find_if(all.begin(), all.end(),
                                  [&](const ItemPtr& item) { return item->GetItemRecord() == record; });
        ASSERT_NE(found, all.end()) << record->GetName();
        const Pine::LevelItem& item = **found;
        const ItemTemplate& source = *level.GetTemplate(record->GetName());
        SCOPED_TRACE(record->GetName() + " at " + record->GetAttribute("x") + "," +
                     record->GetAttribute("y"));

        // Compares addresses: the item must refer to the level's own template object, not to an
        // equal copy.
        EXPECT_EQ(item.GetTemplate().get(), &source);
        EXPECT_EQ(item.GetName(), ExpectedClass(source.GetType(), source.GetSubtype()));
        EXPECT_EQ(item.type, source.GetType());
        EXPECT_EQ(item.subtype, source.GetSubtype());
        EXPECT_EQ(item.templateName, source.GetName());
        Codes codes = ExpectedCodes(source.GetType(), source.GetSubtype());
        EXPECT_EQ(item.kindCode, codes.kind);
        EXPECT_EQ(item.specialKind, codes.special);

        // stoi throws when the text holds no number, so a record without a usable x or y fails the
        // test here.
        const int column = std::stoi(record->GetAttribute("x"));
        const int row = std::stoi(record->GetAttribute("y"));
        EXPECT_EQ(item.cellColumn, column);
        EXPECT_EQ(item.cellRow, row);
        // A cell is 16 pixels wide and high, so column 3 starts at x 48.
        EXPECT_EQ(item.positionX, column * 16);
        EXPECT_EQ(item.positionY, row * 16);
        EXPECT_EQ(item.GetCellOffsets(), source.tiles);

        // The template's centre is an offset from the corner of the item's cell, so it moves with
        // the item, while the half sizes and their squares are taken over unchanged. With column 2
        // and an offset of 8, the centre lies at 2 * 16 + 8 = 40.
        EXPECT_EQ(item.hitCenterX, column * 16 + source.centerX);
        EXPECT_EQ(item.hitCenterY, row * 16 + source.centerY);
        EXPECT_EQ(item.hitHalfWidth, source.halfWidth);
        EXPECT_EQ(item.hitHalfHeight, source.halfHeight);
        EXPECT_EQ(item.hitHalfWidthSquared, source.halfWidthSquared);
        EXPECT_EQ(item.hitHalfHeightSquared, source.halfHeightSquared);

        auto attributes = Merged(source.attributes, record->attributes);
        using Map = std::map<std::string, std::string>;
        EXPECT_EQ(Map(item.GetAttributes().begin(), item.GetAttributes().end()), attributes);
        auto gameValues = Merged(source.gameValues, record->gameValues);
        // This comparison has to come before the amounts are read below: indexing gameValues adds
        // an empty entry for a missing key, and the two maps would then differ.
        EXPECT_EQ(Map(item.GetGameValues().begin(), item.GetGameValues().end()), gameValues);
        // The tag: the record's own, else the template's.
        std::string tag = record->GetAttribute("tag");
        EXPECT_EQ(item.GetTag(), tag.empty() ? source.GetAttribute("tag") : tag);
        // The amounts follow the merged game values.
        EXPECT_EQ(item.needs.wood, std::atoi(gameValues["need_wood"].c_str()));
        // A key that neither source has reads as an empty text, which atoi turns into 0, so an
        // item without the value must hold 0.
        EXPECT_EQ(item.gives.gold, std::atoi(gameValues["gives_gold"].c_str()));
        // A building's work lasts its build time.
        const char* actionKey = item.IsType("building") ? "build_time_ms" : "time_for_action_ms";
        EXPECT_EQ(item.actionTime, std::atoi(gameValues[actionKey].c_str()));
        EXPECT_EQ(item.GetBoard(), &board);
        EXPECT_TRUE(item.IsInteractive());
        ++checked;
    }
    // Pins the number of records in the demo level, so that an empty level cannot pass by skipping
    // the loop. It must be changed whenever records are added or removed.
    EXPECT_EQ(checked, 62u);

    // The record's own game values win over the template's.
    auto stones = std::find_if(all.begin(), all.end(),
                               [](const ItemPtr& item) { return item->templateName == "pile_stones"; });
    ASSERT_NE(stones, all.end());
    EXPECT_TRUE((*stones)->IsDone());
    auto openTeleport = board.FindItemByTag("tp_b");
    ASSERT_TRUE(openTeleport);
    EXPECT_EQ(openTeleport->GetGameValue("locked"), "false");
    EXPECT_EQ(board.FindItemByTag("tp_a")->GetGameValue("locked"), "true");
    // A castle's centre cell is the middle of its four cells.
    auto castle = board.FindItemByTag("castle");
    // The castle stands at column 3, row 36, and its centre lies one row further down, at row 37
    // in the same column.
    EXPECT_EQ(castle->centerRow, 36 + 1);
    EXPECT_EQ(castle->centerColumn, 3 + 0);
    // A template that says nothing of "tag" and a record that does.
    EXPECT_EQ(board.FindItemByTag("t_art")->templateName, "art_edel");
}

// The numbers an item reads from its maps.
TEST(LevelItemParsers, IntsPointsAndCells) {
    // Each text goes through all three parsers. A point takes x first, while a cell pair holds the
    // second number first: "7;2" gives the point 7, 2 but the cell {2, 7}. Without a semicolon the
    // point falls back to 0, 0 and the cell to -10000, -10000, whereas ";" counts as two empty
    // parts and gives zeros. A part is read up to its first unsuitable character, a number too
    // large for an int gives 0, and a third part is ignored.
    struct Case {
        const char* text;
        int number;
        Pine::Point point;
        std::pair<int, int> cell;
    } cases[] = {
        {"7;2", 7, {7, 2}, {2, 7}},
        {"7", 7, {0, 0}, {-10000, -10000}},
        {"", 0, {0, 0}, {-10000, -10000}},
        {" -3;x", -3, {-3, 0}, {0, -3}},
        {"12abc", 12, {0, 0}, {-10000, -10000}},
        {"abc;5", 0, {0, 5}, {5, 0}},
        {";", 0, {0, 0}, {0, 0}},
        {"99999999999;1", 0, {0, 1}, {1, 0}},
        {"0x10", 0, {0, 0}, {-10000, -10000}},
        {"1;2;3", 1, {1, 2}, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Pine::ParseItemInt(c.text), c.number);
        Pine::Point point = Pine::ParseItemPoint(c.text);
        EXPECT_EQ(point.x, c.point.x);
        EXPECT_EQ(point.y, c.point.y);
        EXPECT_EQ(Pine::ParseItemCell(c.text), c.cell);
    }
}

} // namespace
