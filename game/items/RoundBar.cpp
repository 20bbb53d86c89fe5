/*
 * Draws a round indicator in which state picks the rings and whether a progress sector goes over
 * them. The constructor points all three ring images at one picture and tells them apart by row:
 * 0, 1 and 2. The sector is a fan of textured triangles around the centre, and progress decides
 * how many are drawn. Nothing here changes state or progress; the owner sets both before Draw.
 */
#include "game/items/RoundBar.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Pine {

namespace {

void DrawCentred(Graphics* g, PineImage* image, int row, int centerX, int centerY) {
    if (!image)
        return;
    g->DrawImageCelColRow(image, centerX - image->GetCelWidth() / 2, centerY - image->GetCelHeight() / 2, 0,
                          row);
}

} // namespace

RoundBar::RoundBar() {
    imageA = GetImageByName("IMG_II_ROUND_BAR", false);
    imageB = imageA;
    imageC = imageA;
    rowB = 1;
    rowC = 2;
    progressTexture = GetImageByName("IMG_II_ROUND_BAR_FILL", false);
}

void RoundBar::Draw(Graphics* g, int centerX, int centerY) {
    switch (state) {
    case STATE_RING_B:
        DrawCentred(g, imageB, rowB, centerX, centerY);
        break;
    case STATE_RING_A:
        DrawCentred(g, imageA, rowA, centerX, centerY);
        break;
    case STATE_RUNNING:
        DrawCentred(g, imageA, rowA, centerX, centerY);
        DrawSector(g, centerX, centerY);
        break;
    case STATE_RUNNING_B:
        DrawCentred(g, imageB, rowB, centerX, centerY);
        DrawSector(g, centerX, centerY);
        break;
    case STATE_COMPLETE:
        DrawCentred(g, imageA, rowA, centerX, centerY);
        // Drawn second so that it lies over ring A.
        DrawCentred(g, imageC, rowC, centerX, centerY);
        break;
    default:
        break;
    }
}

void RoundBar::DrawSector(Graphics* g, int centerX, int centerY) {
    if (!imageC || !progressTexture)
        return;
    // Truncated to whole triangles: progress 0.5 gives 32, half the circle, while 0.01 gives 0.64,
    // so 0 and no sector. The clamp keeps values above 1 from going round twice.
    const int count = std::clamp(int(progress * kSectors), 0, kSectors);
    if (count == 0)
        return;
    const float radiusX = progressTexture->GetWidth() / 2.0f, radiusY = progressTexture->GetHeight() / 2.0f;
    // One 64th of a full turn (2 pi / 64), so it must change together with kSectors.
    const float step = std::numbers::pi_v<float> / 32.0f;
    // Angle 0 is 12 o'clock; angles grow clockwise on the screen.
    auto corner = [&](float angle) {
        PineTriVertex v;
        // Screen y grows downwards, hence the minus: angle 0 gives (0, -1), the top, and pi / 2
        // gives (1, 0), the right.
        const float dx = std::sin(angle), dy = -std::cos(angle);
        v.x = centerX + dx * radiusX;
        v.y = centerY + dy * radiusY;
        // Maps -1..1 to 0..1, so each rim point samples the texture at its own place and the
        // sector uncovers the picture without stretching it.
        v.u = 0.5f + dx * 0.5f;
        v.v = 0.5f + dy * 0.5f;
        v.color = 0xFFFFFFFFu;
        return v;
    };
    PineTriVertex middle;
    middle.x = float(centerX);
    middle.y = float(centerY);
    middle.u = 0.5f;
    middle.v = 0.5f;
    middle.color = 0xFFFFFFFFu;
    std::vector<PineTriVertex> triangles;
    triangles.reserve(size_t(count) * 3);
    for (int i = 0; i < count; ++i) {
        triangles.push_back(middle);
        // Neighbouring triangles compute their common edge from the same angle, which leaves no
        // gap between them.
        triangles.push_back(corner(i * step));
        triangles.push_back(corner((i + 1) * step));
    }
    g->DrawTrianglesTex(progressTexture, triangles.data(), count);
}

} // namespace Pine
