/*
 * Turns a level's fog grid into a list of fogged cells, which IsCellFogged then searches on each
 * query. Init replaces the cells but leaves the on and lifting flags as they are; Reset restores
 * those.
 */
#include "game/board/Fog.h"

#include <algorithm>

namespace Pine {

namespace {
constexpr int kFogColumns = 64;
constexpr int kFogRows = 44;
} // namespace

void Fog::Reset() {
    fogCells.clear();
    on = true;
    lifting = false;
}

void Fog::Init(const std::vector<int>& grid, LevelBoard* levelBoard) {
    board = levelBoard;
    fogCells.clear();
    for (int row = 0; row < kFogRows; ++row)
        for (int column = 0; column < kFogColumns; ++column) {
            const std::size_t index = std::size_t(row) * kFogColumns + std::size_t(column);
            // A grid that is too short leaves its missing cells clear.
            if (index < grid.size() && grid[index] > 0)
                fogCells.emplace_back(row, column);
        }
}

bool Fog::IsCellFogged(int row, int column) const {
    if (!on || lifting)
        return false;
    return std::find(fogCells.begin(), fogCells.end(), std::make_pair(row, column)) != fogCells.end();
}

} // namespace Pine
