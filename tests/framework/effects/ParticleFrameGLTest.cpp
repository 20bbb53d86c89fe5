// A seeded frame of several demo effects drawn through the OpenGL renderer, compared with the
// same triangles painted in software.
#include "framework/effects/NPyroEffect.h"
#include "framework/graphics/PineImage.h"
#include "tests/framework/effects/ParticleEffectsSupport.h"
#include "tests/framework/graphics/GLTestWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

using namespace effecttest;

namespace {

// Remembers each image's pixels at its first draw, before the upload lets them go.
class KeepingGraphics : public RecordingGraphics {
  public:
    // Forwarding is on, so the same triangles are both recorded and drawn by OpenGL.
    KeepingGraphics() : RecordingGraphics(true) {}
    void DrawTrianglesTex(Pine::PineImage* image, const Pine::PineTriVertex* vertices, int count) override {
        // Draws without an image, with a known image or with pixels already released are passed
        // over. The comparison later fails if an image drawn was never kept.
        if (image && !pixels.count(image) && image->GetBits()) {
            const uint32_t* bits = image->GetBits();
            pixels[image] = {
                image->GetWidth(), image->GetHeight(),
                std::vector<uint32_t>(bits, bits + size_t(image->GetWidth()) * image->GetHeight())};
        }
        RecordingGraphics::DrawTrianglesTex(image, vertices, count);
    }

    struct Pixels {
        int width, height;
        // One word per pixel with alpha in the top byte, row after row without padding.
        std::vector<uint32_t> argb;
    };
    // Keyed by address, so the images must stay alive until the comparison is done; a reused
    // address would find the old picture.
    std::map<Pine::PineImage*, Pixels> pixels;
};

// The captured screen is compared index by index with the painting, so these must equal the size
// of the test window.
constexpr int W = 1024, H = 768;

// Paints textured triangles as the renderer does: nearest texels at pixel centres, the vertex
// colour over the first vertex's tint, normal or additive blending into 8-bit channels.
class SoftwareFrame {
  public:
    explicit SoftwareFrame(std::array<float, 3> background) : rgb(size_t(W) * H, background) {}

    std::vector<std::array<float, 3>> rgb;

    void draw(const TriangleDraw& draw, const KeepingGraphics::Pixels& texture) {
        for (size_t t = 0; t + 2 < draw.vertices.size(); t += 3)
            triangle(&draw.vertices[t], texture, draw.drawMode == 0);
    }

  private:
    // For example, 0xFF406040 with shift 8 gives 0x60, which is 96 / 255 or about 0.376.
    static float channelOf(uint32_t color, int shift) { return float((color >> shift) & 0xFF) / 255.0f; }

    void triangle(const Pine::PineTriVertex* v, const KeepingGraphics::Pixels& texture, bool additive) {
        // One corner with some alpha is enough to go on, although only the first vertex's alpha
        // enters the blend below.
        if ((v[0].color >> 24) == 0 && (v[1].color >> 24) == 0 && (v[2].color >> 24) == 0)
            return;
        const float tint[4] = {channelOf(v[0].color, 16), channelOf(v[0].color, 8), channelOf(v[0].color, 0),
                               channelOf(v[0].color, 24)};
        // Twice the signed area. Dividing the weights by it makes them positive inside for either
        // winding, so no triangle is culled; one with almost no area is dropped to avoid dividing
        // by nearly zero.
        float area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
        if (std::abs(area) < 1e-6f)
            return;
        // The bounding box is clipped to the frame. It may be a pixel too generous, since the
        // weights decide what is painted, and a triangle wholly outside gives an empty loop.
        int x0 = std::max(0, int(std::floor(std::min({v[0].x, v[1].x, v[2].x}))));
        int x1 = std::min(W - 1, int(std::ceil(std::max({v[0].x, v[1].x, v[2].x}))));
        int y0 = std::max(0, int(std::floor(std::min({v[0].y, v[1].y, v[2].y}))));
        int y1 = std::min(H - 1, int(std::ceil(std::max({v[0].y, v[1].y, v[2].y}))));
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                float cx = float(px) + 0.5f, cy = float(py) + 0.5f;
                // Barycentric weights of the pixel centre. For corners (0,0), (10,0), (0,10) and
                // pixel (2,3), the centre is (2.5, 3.5), the area 100 and the weights 0.40, 0.25
                // and 0.35.
                float w0 = ((v[1].x - cx) * (v[2].y - cy) - (v[2].x - cx) * (v[1].y - cy)) / area;
                float w1 = ((v[2].x - cx) * (v[0].y - cy) - (v[0].x - cx) * (v[2].y - cy)) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                float u = w0 * v[0].u + w1 * v[1].u + w2 * v[2].u;
                float vv = w0 * v[0].v + w1 * v[1].v + w2 * v[2].v;
                // A coordinate of exactly 1 would land one past the edge: with width 32, u = 1
                // gives 32 and is clamped to 31.
                int tx = std::clamp(int(u * float(texture.width)), 0, texture.width - 1);
                int ty = std::clamp(int(vv * float(texture.height)), 0, texture.height - 1);
                uint32_t texel = texture.argb[size_t(ty) * size_t(texture.width) + size_t(tx)];
                float alpha = channelOf(texel, 24) * tint[3];
                auto& d = rgb[size_t(py) * W + size_t(px)];
                const int shifts[3] = {16, 8, 0};
                for (int c = 0; c < 3; ++c) {
                    float vertex = w0 * channelOf(v[0].color, shifts[c]) +
                                   w1 * channelOf(v[1].color, shifts[c]) +
                                   w2 * channelOf(v[2].color, shifts[c]);
                    // The vertex colour counts twice, as tint and interpolated. A white texel with
                    // all corners at 0.5 gives 0.25.
                    float s = channelOf(texel, shifts[c]) * tint[c] * vertex;
                    // Additive keeps the whole background, normal fades it. With s = 1, alpha =
                    // 0.25 and d = 0.4 the results are 0.65 and 0.55.
                    float out = additive ? s * alpha + d[size_t(c)] : s * alpha + d[size_t(c)] * (1 - alpha);
                    // Rounded after each triangle, not once at the end, because an 8-bit
                    // framebuffer loses the fraction at every blend.
                    d[size_t(c)] = std::round(std::clamp(out, 0.0f, 1.0f) * 255.0f) / 255.0f;
                }
            }
    }
};

class ParticleFrameGL : public IsolatedGLWindow {
  protected:
    void drawAndCompare();
};

void ParticleFrameGL::drawAndCompare() {
    // A board-like ground, so that smoke in normal blending shows too.
    const std::array<float, 3> ground = {float(64) / 255, float(96) / 255, float(64) / 255};
    window->setClearColor(ground[0], ground[1], ground[2], 1);
    window->setWorldView(0, 0, 0, 1, true);
    // Its constructor sets a fixed random seed, so each run produces the same particles.
    ParticleApp app;
    KeepingGraphics graphics;
    graphics.SetLinearFilter(false); // the painting samples the nearest texel
    // Order matters: the loop below moves the entry at index 3, the comet.
    const struct {
        const char* name;
        float x, y;
    } placed[] = {{"BuildingEnd", 200, 200}, {"BrockenSmoke", 450, 420},      {"FireZone", 700, 300},
                  {"CometTask", 100, 600},   {"SaluteVictoryBlue", 860, 620}, {"Blacksmith", 300, 500}};
    std::vector<std::unique_ptr<Pine::NPyroEffect>> effects;
    for (const auto& p : placed) {
        effects.push_back(std::make_unique<Pine::NPyroEffect>());
        effects.back()->Init(p.name, p.x, p.y);
        effects.back()->Start();
        ASSERT_TRUE(effects.back()->loaded) << p.name;
    }
    for (int step = 1; step <= 100; ++step) {
        // Set before Update, so new positions count in the same step; x goes from 104 to 500 over
        // one second of effect time.
        effects[3]->x = 100.0f + float(step) * 4.0f; // the comet flies to the right
        for (auto& effect : effects)
            effect->Update(10);
    }
    for (auto& effect : effects) {
        // An effect that had already ended would draw nothing and silently drop out of the
        // comparison.
        EXPECT_TRUE(effect->IsRunning());
        effect->Draw(&graphics);
    }
    std::vector<uint32_t> screen = Capture();

    SoftwareFrame expected(ground);
    // Replayed in recorded order, since normal blending depends on what is already underneath.
    for (const TriangleDraw& draw : graphics.draws) {
        ASSERT_TRUE(graphics.pixels.count(draw.image));
        expected.draw(draw, graphics.pixels[draw.image]);
    }
    ASSERT_GT(graphics.triangleCount(), 300u);

    size_t lit = 0, differing = 0;
    double expectedSum = 0, actualSum = 0;
    for (size_t i = 0; i < screen.size(); ++i) {
        bool touched = false, differs = false;
        for (int c = 0; c < 3; ++c) {
            int want = int(std::lround(expected.rgb[i][size_t(c)] * 255));
            // The captured word has red in its low byte, unlike the texels and vertex colours,
            // where red sits at bit 16.
            int got = int((screen[i] >> (8 * c)) & 0xFF);
            expectedSum += want;
            actualSum += got;
            int base = int(std::lround(ground[size_t(c)] * 255));
            // A pixel counts as lit if either picture left the ground colour, so something drawn
            // by only one of them is still noticed.
            touched = touched || want != base || got != base;
            differs = differs || std::abs(want - got) > 12;
        }
        lit += touched;
        differing += differs;
    }
    EXPECT_GT(lit, 5000u) << "the effects cover a good part of the frame";
    // Measured against lit pixels and not the whole frame, where the large untouched ground would
    // hide errors.
    EXPECT_LT(double(differing), double(lit) * 0.01) << differing << " of " << lit << " pixels differ";
    // The overall brightness catches a small shift in one direction that stays under the limit of
    // 12 per channel.
    EXPECT_NEAR(actualSum / expectedSum, 1.0, 0.02);
}

TEST_F(ParticleFrameGL, DemoEffectsDrawLikeTheSoftwareReference) {
    Isolated([&] { drawAndCompare(); });
}

} // namespace
