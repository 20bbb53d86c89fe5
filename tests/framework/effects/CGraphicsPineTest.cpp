/*
 * Drives the Pine graphics device with hand-made quads and a recording context. Vertex buffers and
 * textures enter through the device's creation calls, the render calls turn quads into triangle
 * lists, and the tests read those lists back from graphics.draws. Context, texture and render
 * state stay set on the device between calls, so a test sets the context before it expects any
 * output. Vertex values derive from the vertex index, which shows exactly which source vertex
 * landed where.
 */
#include "framework/effects/CTexture_Pine.h"
#include "framework/effects/CVertexBuffer_Pine.h"
#include "framework/graphics/PineImage.h"
#include "tests/framework/effects/ParticleEffectsSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace effecttest;
namespace G = PyroParticles::PyroGraphics;

namespace {

class DeviceFixture : public ::testing::Test {
  protected:
    // Quads whose vertex i holds x = i, y = 1000 + i, colour 0xFF000000 + i, u = i / 10, v = -i, at a
    // stride with room around the fields the device reads.
    std::unique_ptr<G::IVertexBuffer> makeQuads(uint32_t quads, uint32_t stride) {
        G::IVertexBuffer* buffer = nullptr;
        EXPECT_EQ(device.CreateVertexBuffer(&buffer, quads * 4, stride, G::kVertexFormat, 0), 0);
        auto* bytes = static_cast<uint8_t*>(buffer->GetData());
        // Bytes that the loop leaves alone stay 0xEE, so a read at a wrong offset or stride picks
        // up a value that matches no expectation.
        std::memset(bytes, 0xEE, size_t(quads) * 4 * stride);
        for (uint32_t i = 0; i < quads * 4; ++i) {
            uint8_t* v = bytes + size_t(i) * stride;
            float x = float(i), y = 1000.0f + float(i), u = float(i) / 10, vv = -float(i);
            uint32_t color = 0xFF000000u + i;
            std::memcpy(v + G::kOffsetX, &x, 4);
            std::memcpy(v + G::kOffsetY, &y, 4);
            std::memcpy(v + G::kOffsetColor, &color, 4);
            std::memcpy(v + G::kOffsetU, &u, 4);
            std::memcpy(v + G::kOffsetV, &vv, 4);
        }
        // The caller takes ownership, so the buffer has to outlive the render calls that use its
        // raw pointer.
        return std::unique_ptr<G::IVertexBuffer>(buffer);
    }

    PyroParticles::CGraphics_Pine device{nullptr};
    RecordingGraphics graphics;
};

TEST_F(DeviceFixture, QuadsBecomeTwoTrianglesInBatchesOfAHundred) {
    auto quads = makeQuads(251, G::kVertexSize);
    device.SetContext(&graphics);
    device.SetRenderState(G::kRenderStateAdditive, 1);
    // Start in mode 1, so that a 0 in the recorded draws can only come from the device.
    graphics.SetDrawMode(1);
    EXPECT_EQ(device.RenderQuads(quads.get(), 1, 250, 0), 0);
    ASSERT_EQ(graphics.draws.size(), 3u);
    // Drawing starts at quad 1 and covers 250 quads, split 100 + 100 + 50. At two triangles per
    // quad that gives 200, 200 and 100.
    const size_t triangles[3] = {200, 200, 100};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(graphics.draws[i].vertices.size(), triangles[i] * 3);
        EXPECT_EQ(graphics.draws[i].drawMode, 0u) << "additive for every batch";
    }
    EXPECT_EQ(graphics.GetDrawMode(), 1u) << "normal again afterwards";

    // Quad 1 (the first drawn) holds vertices 4..7: triangles 1-2-3 and 4-1-3.
    const int order[6] = {4, 5, 6, 7, 4, 6};
    // Exact float comparison holds here because the expected values repeat the expressions that
    // makeQuads used.
    for (int k = 0; k < 6; ++k) {
        const Pine::PineTriVertex& v = graphics.draws[0].vertices[size_t(k)];
        EXPECT_EQ(v.x, float(order[k]));
        EXPECT_EQ(v.y, 1000.0f + float(order[k]));
        EXPECT_EQ(v.color, 0xFF000000u + uint32_t(order[k]));
        EXPECT_EQ(v.u, float(order[k]) / 10);
        EXPECT_EQ(v.v, -float(order[k]));
    }
}

TEST_F(DeviceFixture, FieldsAreReadAtTheirOffsetsForAnyStride) {
    auto quads = makeQuads(2, 40);
    device.SetContext(&graphics);
    device.RenderQuads(quads.get(), 0, 2, 0);
    ASSERT_EQ(graphics.draws.size(), 1u);
    // Each quad yields six output vertices, so index 9 is position 3 of the second quad. In the
    // order 0-1-2-3-0-2 that is source vertex 4 + 3 = 7.
    const Pine::PineTriVertex& v = graphics.draws[0].vertices[9]; // second quad, its vertex 4 (index 7)
    EXPECT_EQ(v.x, 7.0f);
    EXPECT_EQ(v.color, 0xFF000007u);
    EXPECT_EQ(v.v, -7.0f);
}

TEST_F(DeviceFixture, RenderStateFourOneAloneMeansAdditive) {
    // The row with value 0 follows the additive one, so it also checks that the mode switches
    // back.
    const struct { int state, value, mode; } cases[] = {{4, 1, 0}, {4, 0, 1}, {5, 1, 1}, {4, 2, 1}};
    auto quads = makeQuads(1, G::kVertexSize);
    device.SetContext(&graphics);
    for (const auto& c : cases) {
        device.SetRenderState(c.state, c.value);
        EXPECT_EQ(device.GetDrawMode(), c.mode) << c.state << "," << c.value;
        graphics.draws.clear();
        device.RenderQuads(quads.get(), 0, 1, 0);
        EXPECT_EQ(graphics.draws.at(0).drawMode, uint32_t(c.mode));
    }
}

TEST_F(DeviceFixture, WithoutContextOrBufferNothingIsDrawn) {
    auto quads = makeQuads(1, G::kVertexSize);
    // Before a context is set, both render calls still return 0; drawing nothing is not reported
    // as an error.
    EXPECT_EQ(device.RenderQuads(quads.get(), 0, 1, 0), 0);
    EXPECT_EQ(device.RenderQuads2(nullptr, 0, 1, 0), 0);
    device.SetContext(&graphics);
    EXPECT_EQ(device.RenderQuads(nullptr, 0, 1, 0), 0);
    EXPECT_TRUE(graphics.draws.empty());
    void* index = nullptr;
    EXPECT_EQ(device.CreateIndexBuffer(&index, 6, 0, 0), -1);
}

TEST_F(DeviceFixture, SecondBufferKindFillsTheWrappedBuffer) {
    G::IVertexBuffer2* buffer = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer2(&buffer, 4, G::kVertexSize, G::kVertexFormat, 0), 0);
    std::vector<uint8_t> quad(4 * G::kVertexSize, 0);
    float x = 12.5f;
    // Only vertex 2 gets a non-zero x. The output order 0-1-2-3-0-2 puts it at position 2 of the
    // draw.
    std::memcpy(quad.data() + 2 * G::kVertexSize + G::kOffsetX, &x, 4);
    ASSERT_EQ(buffer->Fill(quad.data(), 0, uint32_t(quad.size())), 0);
    device.SetContext(&graphics);
    EXPECT_EQ(device.RenderQuads2(buffer, 0, 1, 0), 0);
    EXPECT_EQ(graphics.draws.at(0).vertices[2].x, 12.5f);
    delete buffer;
}

TEST_F(DeviceFixture, TexturesSwapRedAndBlueAndDrawWithTheirImage) {
    uint8_t pixels[8] = {10, 20, 30, 40, 200, 150, 100, 255};
    G::IBitmap* bitmap = nullptr;
    ASSERT_EQ(device.CreateBitmap(&bitmap, pixels, 2, 1, 8), 0);
    auto* plain = static_cast<G::CBitmap*>(bitmap);
    // The bitmap keeps the caller's pointer and makes no copy, so the pixel array must live as
    // long as the bitmap is used.
    EXPECT_EQ(plain->pixels, pixels);
    EXPECT_EQ(plain->width, 2u);
    EXPECT_EQ(plain->height, 1u);
    EXPECT_EQ(plain->pitch, 8u);
    G::ITexture* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(&texture, bitmap, 0), 0);
    // The bitmap goes before the texture is looked at, so the texture must not depend on the
    // bitmap object.
    delete bitmap;
    Pine::PineImage* image = static_cast<PyroParticles::CTexture_Pine*>(texture)->GetImage();
    ASSERT_NE(image->GetBits(), nullptr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(image->GetBits());
    // Bytes 0 and 2 of each pixel change places while green and alpha stay: 10, 20, 30, 40 becomes
    // 30, 20, 10, 40.
    const uint8_t expected[8] = {30, 20, 10, 40, 100, 150, 200, 255};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 8));

    auto quads = makeQuads(1, G::kVertexSize);
    device.SetContext(&graphics);
    device.SetTexture(0, texture);
    device.RenderQuads(quads.get(), 0, 1, 0);
    EXPECT_EQ(graphics.draws.at(0).image, image);
    // Unset the texture first, so the device is not left pointing at a deleted one.
    device.SetTexture(0, nullptr);
    delete texture;
}

} // namespace
