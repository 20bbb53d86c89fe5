/*
 * Turns a template or item element of the XML into a record: its attributes and game values stay
 * as text, while its cells, hit rectangle and amounts become numbers. Both readers take the
 * attributes first, then the game values, then the bounds and the amounts, because the amounts are
 * looked up among the game values and a template without bounds derives its rectangle from its
 * tiles. A bad number does not stop the reading; the first one is kept as the record's error, and
 * the caller has to ask for it afterwards.
 */
#include "game/level/ItemTemplate.h"

#include "framework/util/Utils.h"
#include "game/level/LevelNumbers.h"

#include <algorithm>

namespace {

// Sizes beyond these describe no item of a board; refusing them keeps the hit-test squares and
// the cell sums inside an int.
constexpr int kMaxTileOffset = 1024;
constexpr int kMaxPatternLength = 1024;
constexpr int kMaxBoundsPosition = 65536;
// The largest side halves to 32768, whose square, 1073741824, still fits an int; a limit twice as
// large would overflow the squared half sizes.
constexpr int kMaxBoundsSize = 65536;
constexpr int kCellSize = 16;

} // namespace

bool ItemTemplate::ReadTemplate(const pugi::xml_node& element) {
    if (!element)
        return false;
    for (pugi::xml_attribute attribute : element.attributes()) {
        std::string key = attribute.name();
        std::string value = attribute.value();
        if (key == "name") {
            name = value;
        } else if (key == "type") {
            type = value;
        } else if (key == "subtype") {
            subtype = value;
        } else if (key == "skip_episodes") {
            skipEpisodes.clear();
            size_t start = 0;
            while (start <= value.size()) {
                // The min turns npos into the text's length, so the last piece needs no closing
                // separator. Empty pieces are dropped: "EP02;;EP03" gives EP02 and EP03, and an
                // empty text gives no episode.
                size_t end = std::min(value.find(';', start), value.size());
                if (end > start)
                    skipEpisodes.push_back(value.substr(start, end - start));
                start = end + 1;
            }
        }
        attributes.emplace(key, value);
    }
    // The tiles come before the bounds, which fall back on them, and after the attributes, so that
    // an error message can already carry the name.
    ReadTiles(element);
    for (pugi::xml_attribute attribute : element.child("gamevalues").attributes())
        gameValues.emplace(attribute.name(), attribute.value());
    ReadBounds(element);
    ReadAmounts();
    return true;
}

// Tiles are not read here, so an item without a "bounds" element gets the rectangle of its own
// cell alone: half sizes of 8 around the centre (8, 8).
bool ItemTemplate::ReadItem(const pugi::xml_node& element) {
    if (!element)
        return false;
    for (pugi::xml_attribute attribute : element.attributes()) {
        if (std::string(attribute.name()) == "name")
            name = attribute.value();
        attributes.emplace(attribute.name(), attribute.value());
    }
    for (pugi::xml_attribute attribute : element.child("gamevalues").attributes())
        gameValues[attribute.name()] = attribute.value();
    ReadBounds(element);
    ReadAmounts();
    return true;
}

// The whole name has to match, case included; a template with no skip list is skipped nowhere.
bool ItemTemplate::IsSkipped(const std::string& episode) const {
    return std::find(skipEpisodes.begin(), skipEpisodes.end(), episode) != skipEpisodes.end();
}

std::string ItemTemplate::GetAttribute(const std::string& key) const {
    auto found = attributes.find(key);
    return found == attributes.end() ? std::string() : found->second;
}

std::string ItemTemplate::GetGameValue(const std::string& key) const {
    auto found = gameValues.find(key);
    return found == gameValues.end() ? std::string() : found->second;
}

// Each tile is a horizontal run that starts at column sx in row sy, and a '1' in its pattern marks
// a covered cell. With sx -1, sy 0 and the pattern "101" the cells (-1, 0) and (1, 0) are added.
// An overlong pattern is refused and passed over, and the tiles after it are still read.
void ItemTemplate::ReadTiles(const pugi::xml_node& element) {
    for (pugi::xml_node tile = element.child("tiles").child("tile"); tile; tile = tile.next_sibling("tile")) {
        int column = ReadInt(tile, "sx", -kMaxTileOffset, kMaxTileOffset);
        int row = ReadInt(tile, "sy", -kMaxTileOffset, kMaxTileOffset);
        std::string pattern = tile.attribute("pattern").value();
        if (pattern.size() > size_t(kMaxPatternLength)) {
            Refuse(FormatString("pattern of %zu cells in \"tile\"", pattern.size()));
            continue;
        }
        for (size_t i = 0; i < pattern.size(); ++i)
            if (pattern[i] == '1')
                tiles.emplace_back(column + int(i), row);
    }
}

void ItemTemplate::ReadBounds(const pugi::xml_node& element) {
    pugi::xml_node bounds = element.child("bounds");
    if (bounds) {
        int x = ReadInt(bounds, "x", -kMaxBoundsPosition, kMaxBoundsPosition);
        int y = ReadInt(bounds, "y", -kMaxBoundsPosition, kMaxBoundsPosition);
        int w = ReadInt(bounds, "w", 0, kMaxBoundsSize);
        int h = ReadInt(bounds, "h", 0, kMaxBoundsSize);
        // The halves round down, and the centre is built from the rounded half: x 5 with w 33
        // gives a half width of 16 and a centre of 21.
        halfWidth = w >> 1;
        halfHeight = h >> 1;
        centerX = x + halfWidth;
        centerY = y + halfHeight;
        left = x;
        top = y;
    } else {
        // The cells' bounding box; it always holds the item's own cell.
        int minColumn = 0, maxColumn = 0, minRow = 0, maxRow = 0;
        for (const auto& [column, row] : tiles) {
            minColumn = std::min(minColumn, column);
            maxColumn = std::max(maxColumn, column);
            minRow = std::min(minRow, row);
            maxRow = std::max(maxRow, row);
        }
        // The +1 below takes in the full width of the last column. Cells (0, 0) and (1, 0) give
        // left 0, half width 16 and centre 16, with a half height of 8.
        left = kCellSize * minColumn;
        halfWidth = (kCellSize * (maxColumn + 1) - left) >> 1;
        centerX = left + halfWidth;
        top = kCellSize * minRow;
        halfHeight = (kCellSize * (maxRow + 1) - top) >> 1;
        centerY = top + halfHeight;
    }
    halfWidthSquared = halfWidth * halfWidth;
    halfHeightSquared = halfHeight * halfHeight;
}

// Pairs each game value with its field through member pointers, so a new amount needs just a field
// and a row in this table. A key that is absent sets its field to 0.
void ItemTemplate::ReadAmounts() {
    struct Amount {
        const char* key;
        int ItemTemplate::*field;
    };
    static const Amount kAmounts[] = {{"gives_food", &ItemTemplate::givesFood},
                                      {"gives_wood", &ItemTemplate::givesWood},
                                      {"gives_stones", &ItemTemplate::givesStones},
                                      {"gives_gold", &ItemTemplate::givesGold},
                                      {"need_food", &ItemTemplate::needFood},
                                      {"need_wood", &ItemTemplate::needWood},
                                      {"need_stones", &ItemTemplate::needStones},
                                      {"need_gold", &ItemTemplate::needGold},
                                      {"time_for_action_ms", &ItemTemplate::timeForAction}};
    for (const Amount& amount : kAmounts) {
        auto found = gameValues.find(amount.key);
        int value = 0;
        if (found != gameValues.end() && !ParseDecimalInt(found->second.c_str(), value))
            Refuse(FormatString("bad number '%s' for \"%s\" of \"gamevalues\"", found->second.c_str(),
                                amount.key));
        this->*amount.field = value;
    }
}

// The 0 returned on failure lies inside the ranges passed by the readers here, so the arithmetic
// that follows stays within its limits.
int ItemTemplate::ReadInt(const pugi::xml_node& element, const char* attribute, int low, int high) {
    const char* text = element.attribute(attribute).value();
    int value = 0;
    if (!ParseXmlInt(text, value) || value < low || value > high) {
        Refuse(FormatString("bad number '%s' for \"%s\" of \"%s\"", text, attribute, element.name()));
        return 0;
    }
    return value;
}

// Later errors are dropped, so the message names the first bad number in reading order.
void ItemTemplate::Refuse(const std::string& what) {
    if (readError.empty())
        readError = "'" + name + "': " + what;
}
