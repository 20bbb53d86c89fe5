#pragma once

#include "framework/graphics/PineTriVertex.h"
#include "framework/util/AvArray.h"
#include "game/board/IBoardScenery.h"

#include <memory>

namespace Pine {

class Graphics;
class PineImage;

// The level's background picture with a slowly drifting, half-transparent texture (water, lava
// or clouds) showing through where the level's alpha picture is white. The texture is a static
// mesh of tiles shifted sideways by the scroll; the background is then drawn again through a
// mask that covers the mesh everywhere else. Images are not owned (the mask is).
class WaterBG : public IBoardWater {
  public:
    // The board's height: the background's bottom edge lies here.
    static constexpr int kBoardHeight = 714;

    WaterBG();
    ~WaterBG() override;
    WaterBG(const WaterBG&) = delete;
    WaterBG& operator=(const WaterBG&) = delete;

    // Starts afresh with water's settings; no alpha picture means no mask and no texture shown.
    void Init(PineImage* alphaPicture, PineImage* tileImage, PineImage* backgroundImage) override;
    void SetDrift(float pixelsPerSecond, int alpha) override {
        speed = pixelsPerSecond;
        meshAlpha = alpha;
    }
    void SetLava() override { lava = true; }
    PineImage* GetTile() const override { return tile; }
    void Update(int elapsedMs) override;
    void Draw(Graphics* graphics) override;

    PineImage* background = nullptr;
    int backgroundWidth = 0;
    int backgroundHeight = 0;
    int top = kBoardHeight;
    PineImage* tile = nullptr;
    int tileWidth = 0;
    int tileHeight = 0;
    std::unique_ptr<PineImage> mask;
    AvArray<PineTriVertex> mesh; // three vertices per triangle
    float scroll = 0;
    float speed = 30.0f; // pixels per second
    int meshAlpha = 25;
    bool meshOn = true;
    bool lava = false;
    int lavaAlpha = 0;

  private:
    void BuildMesh();
    void BuildMask(PineImage* alphaPicture);
    void DrawMesh(Graphics* graphics);
};

} // namespace Pine
