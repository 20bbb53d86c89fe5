// Each demo level's own ground, painted from its level file: grass (or sand, or ash) where its
// cells are passable, and where they are not, water (or lava) or rock, as the level's items tell:
// water under a bridge, where a boat or a submarine waits, where fish swim or wood floats; rock
// where a ladder or a rope climbs. The level's water picture goes with it.

#include "tools/resgen/Painters.h"
#include "tools/resgen/kit/Style.h"
#include "tools/resgen/kit/Terrain.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <queue>
#include <string>
#include <vector>

namespace art {

namespace {

struct Place {
    int column, row;
};

Place ParseCell(const std::string& text) {
    Place p{0, 0};
    if (std::sscanf(text.c_str(), "%d;%d", &p.column, &p.row) != 2)
        return Place{0, 0};
    return p;
}

// What the level's items say about the impassable ground round them.
struct Hints {
    std::vector<Place> water;
    std::vector<Place> shore;
    std::vector<Place> rock;
};

Hints ReadHints(const pugi::xml_document& level) {
    // The templates give each item's kind and the cells it reaches.
    pugi::xml_document templates;
    templates.load_file(SourcePath("xml/levels/templates.xml").c_str());
    std::map<std::string, pugi::xml_node> byName;
    for (pugi::xpath_node node : templates.select_nodes("//template"))
        byName.emplace(node.node().attribute("name").value(), node.node());
    Hints hints;
    for (pugi::xml_node item : level.child("root").child("items").children("item")) {
        const auto found = byName.find(item.attribute("name").value());
        if (found == byName.end())
            continue;
        const pugi::xml_node t = found->second;
        const std::string type = t.attribute("type").value(), subtype = t.attribute("subtype").value();
        const pugi::xml_node values = t.child("gamevalues");
        const Place at{item.attribute("x").as_int(), item.attribute("y").as_int()};
        if (type == "bridge") {
            for (int c = 0; c < 4; c++)
                hints.shore.push_back(Place{at.column + c, at.row});
        } else if (type == "ladder" || type == "rope") {
            const Place start = ParseCell(values.attribute("start_cell").value());
            const Place top = ParseCell(values.attribute("top_cell").value());
            for (int r = at.row + top.row; r <= at.row + start.row; r++)
                hints.rock.push_back(Place{at.column, r});
        } else if (subtype == "boatstation" || subtype == "underwater") {
            const Place transport = ParseCell(values.attribute("transport_cell").value());
            hints.water.push_back(Place{at.column + transport.column, at.row + transport.row});
        } else if (subtype == "fishes" || subtype == "floating" || subtype == "octopuss") {
            hints.water.push_back(at);
        }
    }
    return hints;
}

Land LandOf(const std::string& episode) {
    if (episode == "EP02")
        return Land::Beach;
    if (episode == "EP04")
        return Land::Volcanic;
    return Land::Meadow;
}

// The level's file for a picture named level<NN>_bg or level<NN>_bg_alpha.
std::string LevelName(const std::string& stem) {
    return stem.substr(0, stem.find("_bg"));
}

Terrain LevelTerrain(const std::string& stem, int width, int height) {
    Terrain t;
    t.width = width;
    t.height = height;
    t.seed = LevelName(stem);
    t.columns = (width + 15) / 16;
    t.rows = (height + 15) / 16;
    t.cells.assign(size_t(t.columns) * size_t(t.rows), kCellGround);
    pugi::xml_document level;
    if (!level.load_file(SourcePath("xml/levels/" + LevelName(stem) + ".xml").c_str())) {
        std::fprintf(stderr, "kelvara_resgen: cannot read the level of %s\n", stem.c_str());
        return t;
    }
    const pugi::xml_node root = level.child("root");
    t.land = LandOf(root.child("settings").attribute("episode_section").value());
    // Impassable cells, then their regions one by one.
    std::vector<bool> blocked(t.cells.size(), false);
    int row = 0;
    for (pugi::xml_node line : root.child("passabilities").children("row")) {
        const std::string tiles = line.attribute("tiles").value();
        for (int column = 0; column < int(tiles.size()) && column < t.columns && row < t.rows; column++)
            blocked[size_t(row) * size_t(t.columns) + size_t(column)] = tiles[size_t(column)] == '0';
        row++;
    }
    const Hints hints = ReadHints(level);
    std::vector<int> region(t.cells.size(), -1);
    int regions = 0;
    auto index = [&](int c, int r) { return size_t(r) * size_t(t.columns) + size_t(c); };
    auto inside = [&](int c, int r) { return c >= 0 && r >= 0 && c < t.columns && r < t.rows; };
    auto isBlocked = [&](int c, int r) { return inside(c, r) && blocked[index(c, r)]; };
    for (int r = 0; r < t.rows; r++)
        for (int c = 0; c < t.columns; c++) {
            if (!blocked[index(c, r)] || region[index(c, r)] >= 0)
                continue;
            const int id = regions++;
            std::queue<Place> open;
            open.push(Place{c, r});
            region[index(c, r)] = id;
            while (!open.empty()) {
                const Place p = open.front();
                open.pop();
                for (const Place step : {Place{1, 0}, Place{-1, 0}, Place{0, 1}, Place{0, -1}}) {
                    const Place n{p.column + step.column, p.row + step.row};
                    if (isBlocked(n.column, n.row) && region[index(n.column, n.row)] < 0) {
                        region[index(n.column, n.row)] = id;
                        open.push(n);
                    }
                }
            }
        }
    // What the items say of each region: water where something floats or a bridge crosses, rock
    // where something climbs.
    std::vector<bool> rockHinted(size_t(regions), false), waterHinted(size_t(regions), false);
    auto mark = [&](const Place& p, std::vector<bool>& hinted, bool neighbours) {
        for (const Place step : {Place{0, 0}, Place{1, 0}, Place{-1, 0}, Place{0, 1}, Place{0, -1}}) {
            if (!neighbours && (step.column || step.row))
                continue;
            const Place n{p.column + step.column, p.row + step.row};
            if (inside(n.column, n.row) && region[index(n.column, n.row)] >= 0)
                hinted[size_t(region[index(n.column, n.row)])] = true;
        }
    };
    for (const Place& p : hints.rock)
        mark(p, rockHinted, false);
    for (const Place& p : hints.water)
        mark(p, waterHinted, true);
    for (const Place& p : hints.shore)
        mark(p, waterHinted, true);
    // A blocked cell that lies in no square of 3 x 3 blocked cells is part of a line at most two
    // cells thick: a cliff or a wall, not a river. Where one region holds both, its thin lines are
    // rock and the rest water, so a cliff stays rock where it runs into the river.
    constexpr int kThick = 3;
    auto thick = [&](int c, int r) {
        for (int left = c - kThick + 1; left <= c; left++)
            for (int top = r - kThick + 1; top <= r; top++) {
                bool full = true;
                for (int dc = 0; dc < kThick && full; dc++)
                    for (int dr = 0; dr < kThick && full; dr++)
                        full = isBlocked(left + dc, top + dr);
                if (full)
                    return true;
            }
        return false;
    };
    // Unhinted, the beach's blocked ground is sea; elsewhere rock (burnt land is ash, not lava).
    const uint8_t unhinted = t.land == Land::Beach ? kCellWater : kCellRock;
    for (int r = 0; r < t.rows; r++)
        for (int c = 0; c < t.columns; c++) {
            const int id = region[index(c, r)];
            if (id < 0)
                continue;
            const bool water = waterHinted[size_t(id)], rock = rockHinted[size_t(id)];
            uint8_t kind = unhinted;
            if (water && rock)
                kind = thick(c, r) ? kCellWater : kCellRock;
            else if (water)
                kind = kCellWater;
            else if (rock)
                kind = kCellRock;
            t.cells[index(c, r)] = kind;
        }
    // A level smaller than the board: water reaching its last row or column runs on to the
    // board's edge, so rivers do not stop short.
    const int gridColumns = root.child("passabilities").attribute("columns").as_int(t.columns);
    const int gridRows = std::min(row, t.rows);
    if (gridRows > 0 && gridRows < t.rows)
        for (int c = 0; c < std::min(gridColumns, t.columns); c++)
            if (t.cells[index(c, gridRows - 1)] == kCellWater)
                for (int r = gridRows; r < t.rows; r++)
                    t.cells[index(c, r)] = kCellWater;
    if (gridColumns > 0 && gridColumns < t.columns)
        for (int r = 0; r < gridRows; r++)
            if (t.cells[index(gridColumns - 1, r)] == kCellWater)
                for (int c = gridColumns; c < t.columns; c++)
                    t.cells[index(c, r)] = kCellWater;
    return t;
}

void PaintLevelBackground(Canvas& canvas, const Picture& picture) {
    PaintTerrain(canvas.Context(), LevelTerrain(picture.stem, picture.Width(), picture.Height()));
}

void PaintLevelWater(Canvas& canvas, const Picture& picture) {
    PaintWaterMask(canvas.Context(), LevelTerrain(picture.stem, picture.Width(), picture.Height()));
}

const Painter kLevelsPainters[] = {
    {"level*_bg", PaintLevelBackground},
    {"level*_bg_alpha", PaintLevelWater, true},
};

} // namespace

std::span<const Painter> LevelPainters() {
    return kLevelsPainters;
}

} // namespace art
