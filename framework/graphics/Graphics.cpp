#include "framework/graphics/Graphics.h"

#include "engine/graphics/KBatch.h"
#include "engine/graphics/KGraphic.h"
#include "engine/system/KRendererFactory.h"
#include "framework/graphics/PineImage.h"

namespace Pine {

Graphics::Graphics(PineImage* image) {
    (void)image;
}

Graphics::~Graphics() {
    if (batch)
        batch->freeBuffer();
    delete batch;
}

void Graphics::PushState() {
    savedStates.push_back(static_cast<const GraphicsState&>(*this));
}

void Graphics::PopState() {
    if (savedStates.empty())
        return;
    static_cast<GraphicsState&>(*this) = savedStates.back();
    savedStates.pop_back();
}

void Graphics::SetColor(const Color& newColor) {
    color = newColor;
}

void Graphics::SetColorizeImages(bool on) {
    colorizeImages = on;
}

void Graphics::SetLinearFilter(bool on) {
    linearFilter = on;
}

void Graphics::Translate(int x, int y) {
    translateX += static_cast<float>(x);
    translateY += static_cast<float>(y);
}

void Graphics::ClipRect(int x, int y, int width, int height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

void Graphics::FillRect(int x, int y, int width, int height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

void Graphics::SetDrawMode(uint32_t mode) {
    drawMode = mode;
}

uint32_t Graphics::GetDrawMode() {
    return drawMode;
}

void Graphics::DrawTrianglesTex(PineImage* image, const PineTriVertex* vertices, int triangleCount) {
    if (!image || !vertices || triangleCount <= 0)
        return;
    KGraphic* picture = image->GetKGraphic();
    if (!picture)
        return;
    if (!batch) {
        batch = KRendererFactory::createBatch();
        if (!batch)
            return;
        batch->allocateVertexBuffer(500, K_BATCH_DYNTL);
    }
    float base[4] = {1, 1, 1, 1};
    if (colorizeImages) {
        base[0] = float(color.red) / 255.0f;
        base[1] = float(color.green) / 255.0f;
        base[2] = float(color.blue) / 255.0f;
        base[3] = float(color.alpha) / 255.0f;
    }
    picture->setBlendMode(int32_t(drawMode));
    picture->setTextureFiltering(linearFilter);
    const float width = float(image->GetWidth()), height = float(image->GetHeight());
    batch->beginBatch(picture);
    for (int t = 0; t < triangleCount; ++t) {
        const PineTriVertex* v = vertices + size_t(t) * 3;
        if ((v[0].color >> 24) == 0 && (v[1].color >> 24) == 0 && (v[2].color >> 24) == 0)
            continue;
        float rgb[3][3];
        for (int k = 0; k < 3; ++k) {
            rgb[k][0] = float((v[k].color >> 16) & 0xFF) / 255.0f;
            rgb[k][1] = float((v[k].color >> 8) & 0xFF) / 255.0f;
            rgb[k][2] = float(v[k].color & 0xFF) / 255.0f;
        }
        picture->setBlitColor(rgb[0][0] * base[0], rgb[0][1] * base[1], rgb[0][2] * base[2],
                              float(v[0].color >> 24) / 255.0f * base[3]);
        batch->blitPerspectiveTriangleColored(
            v[0].u * width, v[0].v * height, v[1].u * width, v[1].v * height, v[2].u * width, v[2].v * height,
            v[0].x + translateX, v[0].y + translateY, 0, 1, rgb[0][0], rgb[0][1], rgb[0][2],
            v[1].x + translateX, v[1].y + translateY, 0, 1, rgb[1][0], rgb[1][1], rgb[1][2],
            v[2].x + translateX, v[2].y + translateY, 0, 1, rgb[2][0], rgb[2][1], rgb[2][2]);
    }
    batch->endBatch();
}

} // namespace Pine
