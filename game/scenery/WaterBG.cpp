#include "game/scenery/WaterBG.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

#include <vector>

namespace Pine {

WaterBG::WaterBG() {
    lavaAlpha = gApp ? gApp->GetGlobalInt("LAVA_ALPHA") : 0;
}

WaterBG::~WaterBG() = default;

void WaterBG::Init(PineImage* alphaPicture, PineImage* tileImage, PineImage* backgroundImage) {
    meshOn = true;
    scroll = 0;
    meshAlpha = 25;
    speed = 30.0f;
    lava = false;
    background = backgroundImage;
    backgroundWidth = background ? background->GetWidth() : 0;
    backgroundHeight = background ? background->GetHeight() : 0;
    top = kBoardHeight - backgroundHeight;
    tile = tileImage;
    tileWidth = tile ? tile->GetWidth() : 0;
    tileHeight = tile ? tile->GetHeight() : 0;
    BuildMesh();
    mask.reset();
    if (alphaPicture)
        BuildMask(alphaPicture);
}

void WaterBG::BuildMesh() {
    mesh.clear();
    if (!tile || tileWidth <= 0 || tileHeight <= 0)
        return;
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    // One column more on the left lets the mesh slide right by up to a tile.
    for (int y = 0; y <= backgroundHeight; y += tileHeight)
        for (int x = -tileWidth; x <= backgroundWidth; x += tileWidth) {
            const float left = float(x), right = float(x + tileWidth);
            const float upper = float(y), lower = float(y + tileHeight);
            const PineTriVertex tl{left, upper, 0, 0, kWhite}, tr{right, upper, 1, 0, kWhite};
            const PineTriVertex bl{left, lower, 0, 1, kWhite}, br{right, lower, 1, 1, kWhite};
            for (const PineTriVertex& v : {tl, tr, bl, bl, tr, br})
                mesh.push_back(v);
        }
}

void WaterBG::BuildMask(PineImage* alphaPicture) {
    const int w = alphaPicture->GetWidth(), h = alphaPicture->GetHeight();
    const uint32_t* source = alphaPicture->GetBits();
    if (!source || w <= 0 || h <= 0)
        return;
    // White shows the texture (transparent), black covers it (opaque).
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = (255 - (source[i] & 0xFF)) << 24;
    // The alpha picture is never drawn, only read here, and asking for its pixels made it keep
    // them for good: a whole background's worth held through every level. One read from a file
    // lets them go; the next level start decodes them again.
    if (!alphaPicture->GetPath().empty())
        alphaPicture->PurgeBits();
    // One texture, so the masked draw maps the mask over the whole picture. Its managed texture
    // outlives a device reset, so its pixels go once they are uploaded.
    mask = std::make_unique<PineImage>(false);
    mask->Create(w, h);
    mask->SetBits(pixels.data(), w, h);
}

void WaterBG::Update(int elapsedMs) {
    scroll -= speed * float(elapsedMs) / 1000.0f * 0.5f;
    if (tileWidth <= 0)
        return;
    while (scroll > float(tileWidth))
        scroll -= float(tileWidth);
    while (scroll < 0)
        scroll += float(tileWidth);
}

void WaterBG::DrawMesh(Graphics* graphics) {
    graphics->PushState();
    graphics->SetColorizeImages(true);
    graphics->SetColor(Color(255, 255, 255, lava ? lavaAlpha : meshAlpha));
    if (lava)
        graphics->SetDrawMode(0);
    graphics->TranslateF(-scroll, 0);
    if (!mesh.empty())
        graphics->DrawTrianglesTex(tile, mesh.data(), int(mesh.size() / 3));
    graphics->TranslateF(scroll, 0);
    graphics->PopState();
}

void WaterBG::Draw(Graphics* graphics) {
    const bool filtering = graphics->GetLinearFilter();
    graphics->SetLinearFilter(true);
    graphics->DrawImage(background, 0, top);
    if (mask) {
        if (meshOn)
            DrawMesh(graphics);
        graphics->DrawImageWithMask(background, mask.get(), 0, top);
    }
    graphics->SetLinearFilter(filtering);
}

} // namespace Pine
