#include "game/road/RoadSection.h"
#include "game/road/TexturedSpline.h"
#include "tests/game/road/RoadTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using roadtest::Line;
using roadtest::RecordingGraphics;
using roadtest::RoadApp;
using roadtest::Winding;

constexpr uint32_t kHighlight = 0xFFFFFFFFu; // white of full alpha: a slope facing the light
constexpr uint32_t kShade = 0x0A000000u;     // the faintest black: ground facing away or flat
constexpr int kWidth = 32, kHeight = 64;     // the road textures' size

// A height map the size of the road textures: opaque, every height 0 but the given ones.
class HeightMap {
  public:
    explicit HeightMap(uint32_t alpha = 0xFF000000u) : pixels(size_t(kWidth) * kHeight, alpha) {}
    void Set(int x, int y, int height) {
        pixels[size_t(y) * kWidth + size_t(x)] = 0xFF000000u | uint32_t(height);
    }
    Pine::PineImage* Make() {
        image = std::make_unique<Pine::PineImage>();
        image->Create(kWidth, kHeight);
        image->SetBits(pixels.data(), kWidth, kHeight);
        return image.get();
    }

  private:
    std::vector<uint32_t> pixels;
    std::unique_ptr<Pine::PineImage> image;
};

class TexturedSplineRelief : public ::testing::Test {
  protected:
    void Lay(const std::vector<RoadPoint>& points, Pine::PineImage* height) {
        strip.Allocate(int(points.size()), int(points.size()), 450);
        strip.SetTextures(app.empty, app.normal, app.delimiter, height);
        strip.SetPoints(points);
    }
    uint32_t Pixel(int x, int y) const {
        Pine::PineImage* overlay = strip.GetReliefOverlay();
        return overlay->GetBits()[size_t(y) * size_t(overlay->GetWidth()) + size_t(x)];
    }

    RoadApp app;
    Pine::TexturedSpline strip;
};

// Along a road running right, the light lies across the strip so that flat ground is the faintest
// shade and a pixel rising by 134 across and falling by 50 along the road is fully lit. A
// component pushed past 255 reads the light table at 0 (dark), not at its clamped edge (which
// would give a lighter shade); a transparent height pixel gives transparent relief.
TEST_F(TexturedSplineRelief, TheOverlayLightsTheHeightMapsSlopesFromAFixedDirection) {
    HeightMap map;
    map.Set(9, 10, 134); // gradient (134, -50): facing the light
    map.Set(9, 9, 184);
    map.Set(20, 10, 134); // gradient (134, 100): the along component past the table
    map.Set(20, 9, 34);
    Lay(Line(100, 200, 160, 200, {3, 3}), map.Make());
    Pine::PineImage* overlay = strip.GetReliefOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->GetWidth(), kWidth);
    ASSERT_EQ(overlay->GetHeight(), int(strip.GetTotalLength() + 1));

    // Overlay row y reads the height map's row y + 1 until the road passes one texture height.
    EXPECT_EQ(Pixel(9, 9), kHighlight);
    EXPECT_EQ(Pixel(20, 9), kShade);
    EXPECT_EQ(Pixel(10, 9), kShade) << "the far side of the bump faces away";
    for (int y = 0; y + 1 < int(strip.GetTotalLength()); y++) {
        EXPECT_EQ(Pixel(0, y), 0u) << "the outer columns are never written";
        EXPECT_EQ(Pixel(kWidth - 1, y), 0u);
        EXPECT_EQ(Pixel(5, y), kShade) << "flat ground, row " << y;
    }

    HeightMap clear(0x00000000u);
    strip.Reset();
    Lay(Line(100, 200, 160, 200, {3, 3}), clear.Make());
    for (int y = 0; y < strip.GetReliefOverlay()->GetHeight(); y++)
        for (int x = 0; x < kWidth; x++)
            ASSERT_EQ(Pixel(x, y), 0u) << "no relief where the height map is transparent";
}

// A road several texture heights long: the relief quads map the whole road once onto the overlay,
// and the overlay reads the height map again every texture height, so a bump repeats along it.
TEST_F(TexturedSplineRelief, TheOverlayCoversTheWholeRoadAndRepeatsTheHeightMap) {
    HeightMap map;
    map.Set(9, 10, 134);
    map.Set(9, 9, 184);
    Lay(Line(40, 300, 640, 300, std::vector<int>(11, 3)), map.Make());
    const std::vector<StripQuad>& quads = strip.GetQuads();
    const std::vector<StripQuad>& relief = strip.GetReliefQuads();
    ASSERT_EQ(relief.size(), quads.size());
    const float overlayHeight = float(strip.GetReliefOverlay()->GetHeight());
    float length = 0;
    for (size_t k = 0; k < quads.size(); k++) {
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(relief[k].vertices[i].x, quads[k].vertices[i].x);
            EXPECT_EQ(relief[k].vertices[i].y, quads[k].vertices[i].y);
            EXPECT_EQ(relief[k].vertices[i].u, quads[k].vertices[i].u);
        }
        EXPECT_NEAR(relief[k].vertices[0].v, length / overlayHeight, 1e-3) << "quad " << k;
        length += (quads[k].vertices[2].v - quads[k].vertices[0].v) * 2 * kHeight;
        EXPECT_NEAR(relief[k].vertices[2].v, length / overlayHeight, 1e-3) << "quad " << k;
    }
    EXPECT_LE(relief.back().vertices[2].v, 1.0f);

    std::vector<int> lit;
    for (int y = 0; y < int(overlayHeight); y++)
        if (Pixel(9, y) == kHighlight)
            lit.push_back(y);
    ASSERT_EQ(int(lit.size()), int(strip.GetTotalLength()) / kHeight + 1);
    for (size_t n = 0; n < lit.size(); n++)
        EXPECT_NEAR(lit[n], 9 + 64 * int(n), 1) << "repeat " << n;
    for (int y = 0; y + 1 < int(strip.GetTotalLength()); y++)
        ASSERT_NE(Pixel(5, y), 0u) << "every row of the road is lit, row " << y;
}

// The relief goes over exactly the quads drawn with the built road's texture, and only when the
// road asks for it and the level has a height texture.
TEST_F(TexturedSplineRelief, TheReliefCoversTheBuiltQuadsOnly) {
    HeightMap map;
    Lay(Winding({3, 3, 2, 2}), map.Make());
    const std::vector<int>& indices = strip.GetControlSamples();
    ASSERT_EQ(indices.size(), 4u);
    Pine::RoadSection section;
    section.firstSample = indices[1];
    section.lastSample = indices[2];
    const int span = section.lastSample - section.firstSample;
    Pine::PineImage* overlay = strip.GetReliefOverlay();
    struct Case {
        int state;
        float progress;
        bool withRelief;
        int normalQuads, reliefQuads;
    };
    const Case cases[] = {
        {3, 0, true, span, span},
        {3, 0, false, span, 0},
        {2, 0.5f, true, int(float(span) * 0.5f), int(float(span) * 0.5f)},
        {2, 0.005f, true, 0, 0},
    };
    for (const Case& c : cases) {
        section.state = c.state;
        section.progress = c.progress;
        RecordingGraphics g;
        strip.DrawSection(&g, section, false, c.withRelief);
        const std::string name =
            "state " + std::to_string(c.state) + " progress " + std::to_string(c.progress);
        EXPECT_EQ(g.CountWith(strip.GetNormalTexture()), c.normalQuads) << name;
        EXPECT_EQ(g.CountWith(overlay), c.reliefQuads) << name;
        // The relief follows the texture, quad by quad in the same place.
        for (int k = 0; k < c.reliefQuads; k++)
            EXPECT_EQ(g.triangles[size_t(c.normalQuads + k)].vertices[0].x,
                      g.triangles[size_t(k)].vertices[0].x);
    }

    Pine::TexturedSpline plain;
    plain.Allocate(4, 4, 450);
    plain.SetTextures(app.empty, app.normal, app.delimiter, nullptr);
    plain.SetPoints(Winding({3, 3, 2, 2}));
    EXPECT_EQ(plain.GetReliefOverlay(), nullptr);
    section.state = 3;
    RecordingGraphics g;
    plain.DrawSection(&g, section, false, true);
    EXPECT_EQ(int(g.triangles.size()), span) << "no height texture, no relief";
}

} // namespace
