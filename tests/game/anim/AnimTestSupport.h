#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/Transform.h"
#include "framework/util/RandomGenerator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace animtest {

constexpr int kTickMs = 10;
constexpr int kCelSize = 8;

// A grid of cols x rows square cels of celSize pixels whose animation steps one cel every frameDelay
// (read by the parts as 10 ms ticks), looping over all cels unless framesPerSequence is set.
// Each cel is filled with celColour(cel index in the image's cel order).
inline std::unique_ptr<Pine::PineImage> MakeCelImage(int cols, int rows, int frameDelay,
                                                     int framesPerSequence = 0, bool rowMajor = true,
                                                     const std::function<uint32_t(int)>& celColour = nullptr,
                                                     int celSize = kCelSize) {
    int width = cols * celSize, height = rows * celSize;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFFFFFFu);
    if (celColour)
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                int column = x / celSize, row = y / celSize;
                int cel = rowMajor ? row * cols + column : column * rows + row;
                pixels[size_t(y) * size_t(width) + size_t(x)] = celColour(cel);
            }
    auto image = std::make_unique<Pine::PineImage>(false);
    image->SetBits(pixels.data(), width, height);
    image->SetNumCols(cols);
    image->SetNumRows(rows);
    image->SetNumCels(cols * rows);
    image->SetRowMajor(rowMajor);
    if (frameDelay > 0) {
        Pine::AnimInfo info;
        info.type = framesPerSequence > 0 ? Pine::ANIM_SEQUENCE : Pine::ANIM_LOOP;
        info.frameDelay = frameDelay;
        info.framesPerSequence = framesPerSequence;
        info.Setup(cols * rows, 0, 0);
        image->SetAnimInfo(info);
    }
    return image;
}

// The game's update step: every player advances by whole 10 ms ticks of the engine clock.
template <typename Player> void RunTicks(Player& player, int ticks) {
    for (int i = 0; i < ticks; i++)
        player.Update(kTickMs);
}

// What one cel draw sent to the drawing context.
struct CelDraw {
    Pine::PineImage* image = nullptr;
    int column = 0;
    int row = 0;
    float x = 0;
    float y = 0;
    Pine::Color color;
    bool colorize = false;
};

// The real drawing context with its last step, the textured blit, noted instead of sent to the
// renderer, so the cel arithmetic above it runs unchanged.
class CelRecordingGraphics : public Pine::Graphics {
  public:
    CelRecordingGraphics() : Pine::Graphics(nullptr) {}
    void DrawImageTransformSrc(Pine::PineImage* image, const Pine::Transform&, const Pine::Rect& src, float x,
                               float y) override {
        CelDraw draw;
        draw.image = image;
        draw.column = src.x / src.width;
        draw.row = src.y / src.height;
        draw.x = x;
        draw.y = y;
        draw.color = GetColor();
        draw.colorize = GetColorizeImages();
        draws.push_back(draw);
    }
    std::vector<CelDraw> draws;
};

} // namespace animtest
