#pragma once

#include "framework/effects/NPyroEffect.h"
#include "framework/graphics/PineTriVertex.h"
#include "framework/util/AvArray.h"
#include "game/board/IBoardScenery.h"
#include "game/effects/Particle.h"
#include "game/items/ActiveItemsArray.h"

#include <string>
#include <vector>

namespace Pine {

class Graphics;
class LevelBoard;
class PineImage;

// One grid position, row first.
struct NCell {
    int row = 0;
    int column = 0;
};

// The fog over part of a level until the player lifts it: its cells refuse clicks and hide
// their items. Drawn as drifting clouds in the third episode and as fires in the fourth; in the
// others only its effect on clicks is seen. Lifting shows the items at once and fades the fog
// out within a second.
class Fog : public IBoardFog {
  public:
    static constexpr int kColumns = 64;
    static constexpr int kRows = 44;

    // Looks up the cloud image (a missing one throws Pine::ResourceManagerException).
    Fog();
    ~Fog() override;
    Fog(const Fog&) = delete;
    Fog& operator=(const Fog&) = delete;

    // No cells, no clouds, fires stopped; on, full density, not lifting.
    void Reset() override;
    // The grid is 64 x 44 values in row order: above 0 fogged, 2 also a cloud or fire source.
    void Init(const std::vector<int>& grid, LevelBoard* levelBoard) override;
    // False while the fog is off or lifting.
    bool IsCellFogged(int row, int column) const override;
    // Shows the hidden items and starts the fade-out.
    void Lift() override;
    void Update(int elapsedMs) override;
    void Draw(Graphics* graphics) override;

    AvArray<NCell> fogCells;
    AvArray<NCell> sourceCells;
    AvArray<Particle> clouds;
    bool on = true;
    float density = 1.0f;
    bool lifting = false;
    PineImage* fogImage = nullptr; // not owned
    LevelBoard* board = nullptr;   // not owned
    std::vector<PineTriVertex> batch;
    ActiveItemsArray<NPyroEffect> fires;
    // The episode of a fog without a board; a board's fog follows the board's episode ("EP03"
    // draws clouds, "EP04" fires).
    std::string episode;

  private:
    void Setup(const AvArray<NCell>& cells, LevelBoard* levelBoard);
    const std::string& Episode() const;
    void AddCloud(float x, float y);
    void StopFires();

    // Whether each grid cell is fogged, so the click test need not search the list.
    std::vector<bool> fogged;
};

} // namespace Pine
