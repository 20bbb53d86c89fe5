/*
 * Hides part of the board under fog until it is lifted. Init reads the level's grid into a cell
 * list, a lookup table for clicks and a list of sources, from which Setup starts fires or clouds.
 * Lift frees the cells at once, while Update lowers the density until the fog switches itself off;
 * Draw uses the same density as its opacity. Init leaves the on, lifting and density values alone,
 * so a fog that was lifted needs Reset before it can show again.
 */
#include "game/scenery/Fog.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/RandomGenerator.h"
#include "game/board/LevelBoard.h"
#include "game/items/LevelItem.h"

namespace Pine {

Fog::Fog() {
    // A board built without any resources (its grid alone) has no clouds to show.
    if (gApp && gApp->GetResourceManager())
        fogImage = GetImageByName("IMG_SH_FOG", true);
    // Sizes the fogged table, which IsCellFogged indexes, so a click can be tested before Init has
    // run.
    Reset();
}

Fog::~Fog() = default;

void Fog::Reset() {
    fogCells.clear();
    sourceCells.clear();
    clouds.clear();
    batch.clear();
    StopFires();
    fogged.assign(size_t(kColumns) * kRows, false);
    density = 1.0f;
    on = true;
    lifting = false;
}

void Fog::Init(const std::vector<int>& grid, LevelBoard* levelBoard) {
    sourceCells.clear();
    AvArray<NCell> cells;
    for (int row = 0; row < kRows; row++)
        for (int column = 0; column < kColumns; column++) {
            // Row 2, column 5 is entry 2 * 64 + 5 = 133; entries missing from a short grid read as
            // unfogged.
            const size_t index = size_t(row) * kColumns + size_t(column);
            const int value = index < grid.size() ? grid[index] : 0;
            if (value > 0)
                cells.push_back(NCell{row, column});
            if (value == 2)
                sourceCells.push_back(NCell{row, column});
        }
    Setup(cells, levelBoard);
}

// Relies on sourceCells being filled already, and on the cells lying inside the grid, since they
// index the table unchecked.
void Fog::Setup(const AvArray<NCell>& cells, LevelBoard* levelBoard) {
    board = levelBoard;
    fogCells.CopyFrom(cells);
    fogged.assign(size_t(kColumns) * kRows, false);
    for (const NCell& cell : fogCells)
        fogged[size_t(cell.row) * kColumns + size_t(cell.column)] = true;
    StopFires();
    clouds.clear();
    for (const NCell& cell : sourceCells) {
        // The centre of a 16-pixel cell: column 3 gives x = 56.
        const float x = float(cell.column * 16 + 8), y = float(cell.row * 16 + 8);
        if (Episode() == "EP04") {
            NPyroEffect* fire = fires.GetFreeItem();
            fire->Init("FireZone", x, y);
            fire->Start(); // loads, zeroes its times, runs and emits
        } else {
            AddCloud(x, y);
        }
    }
}

const std::string& Fog::Episode() const {
    return board ? board->GetEpisode() : episode;
}

void Fog::AddCloud(float x, float y) {
    // A cloud without fade rates never dies; it only sways sideways.
    Particle cloud;
    cloud.startX = x;
    cloud.startY = y;
    cloud.lifetime = RandomInt(5000, 6000);
    cloud.startScale = RandomFloat(0.3f, 0.8f);
    cloud.wobbleAmplitude = 10.0f;
    cloud.wobbleFrequency = RandomFloat(1, 4) / 3;
    cloud.image = fogImage;
    cloud.Spawn();
    // Set after Spawn so that Spawn cannot change it; Draw replaces it with the density.
    cloud.alpha = 1.0f;
    clouds.push_back(cloud);
}

void Fog::StopFires() {
    for (NPyroEffect* fire : fires.GetItems())
        fire->Stop();
}

bool Fog::IsCellFogged(int row, int column) const {
    // Lifting frees the cells for clicks although the fog is still fading on screen.
    if (!on || lifting || row < 0 || column < 0 || row >= kRows || column >= kColumns)
        return false;
    return fogged[size_t(row) * kColumns + size_t(column)];
}

void Fog::Lift() {
    lifting = true;
    if (board)
        for (const NCell& cell : fogCells) {
            LevelBoard::CellPtr at = board->CellAt(cell.row, cell.column);
            if (at && at->item)
                at->item->hidden = false;
        }
    // Their flames burn out.
    for (NPyroEffect* fire : fires.GetItems())
        fire->spawning = false;
}

void Fog::Update(int elapsedMs) {
    if (!on)
        return;
    if (lifting) {
        // One unit per second: a 16 ms frame takes off 0.016.
        density -= float(elapsedMs) * 0.001f;
        if (density <= 0) {
            on = false;
            StopFires();
            return;
        }
    }
    for (Particle& cloud : clouds)
        cloud.Update(elapsedMs);
    ActiveItemsArray<NPyroEffect>::UpdateActive(fires, elapsedMs);
}

void Fog::Draw(Graphics* graphics) {
    if (!on)
        return;
    graphics->PushState();
    graphics->SetColorizeImages(false);
    graphics->SetColor(Color(255, 255, 255, 255));
    graphics->SetLinearFilter(true);
    const std::string& episodeId = Episode();
    if (episodeId == "EP03") {
        // Written where they are drawn from; only the first ones, this frame's, are drawn.
        batch.resize(clouds.size() * 6);
        size_t used = 0;
        for (Particle& cloud : clouds) {
            cloud.alpha = density;
            // A cloud that yields no quad leaves its six slots to the next one.
            if (cloud.GetQuad(batch.data() + used))
                used += 6;
        }
        if (used)
            graphics->DrawTrianglesTex(fogImage, batch.data(), int(used / 3));
    } else if (episodeId == "EP04") {
        // Halfway through the fade, a density of 0.5 gives alpha 127.
        graphics->SetAlpha(int(density * 255));
        graphics->SetColorizeImages(true);
        ActiveItemsArray<NPyroEffect>::DrawActive(fires, graphics);
    }
    graphics->PopState();
}

} // namespace Pine
