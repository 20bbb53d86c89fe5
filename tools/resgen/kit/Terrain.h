#pragma once

#include "tools/resgen/kit/Style.h"

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

// The ground the levels, the map and the valleys are painted on: grass, sand or ash, with water
// (or lava) and rock where a grid of cells says so.
namespace art {

enum class Land { Meadow, Beach, Volcanic };

enum Cell : uint8_t { kCellGround = 0, kCellWater = 1, kCellRock = 2 };

struct Terrain {
    int width = 0;
    int height = 0;
    Land land = Land::Meadow;
    // Cells of `cellSize` pixels, row by row; empty for plain ground.
    int columns = 0;
    int rows = 0;
    int cellSize = 16;
    std::vector<uint8_t> cells;
    std::string seed;

    uint8_t At(int column, int row) const;
};

// The ground with its water and rock.
void PaintTerrain(cairo_t* cr, const Terrain& terrain);
// White where the water (or lava) is, black elsewhere: the picture the board shows its drifting
// water through.
void PaintWaterMask(cairo_t* cr, const Terrain& terrain);

// Ground alone (grass, sand or ash with their small details) over a rectangle.
void PaintGround(cairo_t* cr, double x, double y, double w, double h, Land land, const std::string& seed);

} // namespace art
