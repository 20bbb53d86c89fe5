/*
 * Draws small known scenes through a Direct3D 9 and a Direct3D 8 device and compares the pixels
 * read back with exact or near values. The fixture opens a hidden window, loads the module for the
 * version under test, creates the device and sets the transforms and stage states that the drawing
 * helpers rely on. A typical test makes a texture through a lock, clears, draws between beginScene
 * and endScene, then copies the target to system memory and looks up single pixels. Other tests
 * cover texture locks, pixel shaders, device loss, the video memory budget and module loading. The
 * device is made anew for every test, so render states do not carry over, but environment
 * variables and adapter settings belong to the process and must be put back.
 */
#include "platform/direct3d/D3dAdapter.h"
#include "platform/direct3d/Direct3D8.h"
#include "platform/direct3d/Direct3D9.h"
#include "platform/direct3d/DirectDraw.h"
#include "platform/system/Module.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace platform;

// Width and height of the back buffer. The tests use fixed pixel positions below 64 and at() takes
// this as its default row width, so a smaller value would break both.
constexpr uint32_t kSize = 64;
#ifdef _WIN32
constexpr bool kSystemDevices = true; // the system's own Direct3D
#else
constexpr bool kSystemDevices = false;
#endif

// Memory layout read by the device under kVertexFormat: position, colour, one texture coordinate
// pair, 24 bytes without padding. The order of the fields is fixed by the format flags, so a field
// cannot move or be added without changing them.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
// Layout for kScreenFormat, 28 bytes. The position is already in target pixels with y pointing
// down, and rhw takes the place of the perspective divide, so the device applies none of the three
// transforms to it.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kVertexFormat = kD3dFvfXyz | kD3dFvfDiffuse | kD3dFvfTex1;
constexpr uint32_t kScreenFormat = kD3dFvfXyzRhw | kD3dFvfDiffuse | kD3dFvfTex1;

// Row-major matrices for row vectors, as the device takes them.
void orthographic(float m[16], float width, float height) {
    // Maps a view that is width by height units and centred on the origin to -1..1 on both axes.
    // For 64 pixels the scale is 2 / 64 = 0.03125, so x = -32 gives -1. Depth passes through
    // unchanged, which puts the tests' z = 0 on the near plane, still inside the 0..1 range.
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = 2 / width, m[5] = 2 / height, m[10] = 1, m[15] = 1;
}
void translation(float m[16], float x, float y) {
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = m[5] = m[10] = m[15] = 1;
    // With row vectors the offset belongs in the fourth row, elements 12 and 13. In elements 3 and
    // 7 it would change w instead of moving the point.
    m[12] = x, m[13] = y;
}

// A device of either interface version (the parameter: 9 or 8) on a hidden window of its own,
// drawing into a 64x64 back buffer. On Windows the devices are the system's own.
class D3dDeviceTest : public ::testing::TestWithParam<int> {
  protected:
    // A failed ASSERT leaves only this method: the test body is then skipped, but TearDown still
    // runs and finds whatever members were set up to that point.
    void SetUp() override {
        // A test below sets this variable to block modules, and a failed assertion can end that
        // test before it is cleared. Left set, it would make the module loads of later tests in
        // the same process fail too.
        unsetenv("KELVARA_DISABLE_MODULES");
        ASSERT_TRUE(initVideo());
        WindowParams params;
        params.clientWidth = params.clientHeight = int(kSize);
        params.hidden = true;
        // Must come before createWindow, which takes the same parameters.
        prepareDeviceWindow(params);
        window = createWindow(params);
        ASSERT_NE(window, nullptr);
        // Selects the module, the entry point and the SDK version together. The three have to
        // agree, as the entry is looked up by name in the module just loaded.
        bool older = GetParam() == 8;
        module = loadModule(older ? "d3d8.dll" : "d3d9.dll");
        ASSERT_NE(module, nullptr);
        ModuleProc entry = getModuleProc(module, older ? "Direct3DCreate8" : "Direct3DCreate9");
        ASSERT_NE(entry, nullptr);
        direct3d = older ? Direct3D8::createFromEntry(entry, Direct3D8::kSdkVersion)
                         : Direct3D9::createFromEntry(entry, Direct3D9::kSdkVersion);
        ASSERT_NE(direct3d, nullptr);
        presentation.backBufferWidth = presentation.backBufferHeight = kSize;
        presentation.backBufferFormat = D3dFormat::X8R8G8B8;
        presentation.windowed = true;
        // Immediate presentation does not wait for the vertical refresh, so present() does not
        // slow the tests down.
        presentation.presentationInterval = kD3dPresentIntervalImmediate;
        ASSERT_EQ(direct3d->createDevice(0, D3dDeviceType::Hardware, window,
                                         kD3dCreateHardwareVertexProcessing, &presentation, &device),
                  kD3dOk);
        // Needed by draws in kVertexFormat only. A test that changes the transforms for another
        // target size must call this again before it uses drawQuad on the back buffer.
        setScreenTransforms(kSize, kSize);
        // Lighting is on by default and would compute colours from lights and materials. The
        // vertices here have no normals and bring their final colour with them.
        device->setRenderState(D3dRenderState::Lighting, 0);
        device->setRenderState(D3dRenderState::CullMode, kD3dCullNone);
        // Makes alpha the product of texture alpha and vertex alpha, as stage 0 already does for
        // colour. The default for alpha is to take the first argument alone, which would ignore
        // the vertex.
        device->setTextureStageState(0, D3dStageState::AlphaOp, kD3dTopModulate);
        device->setTextureStageState(0, D3dStageState::AlphaArg2, kD3dTaDiffuse);
    }
    // Releases in the reverse order of creation: the device before the interface that made it,
    // both before the module that holds their code, and the window last. The null checks cover a
    // SetUp that stopped early.
    void TearDown() override {
        if (device)
            device->release();
        if (direct3d)
            direct3d->release();
        freeModule(module);
        destroyWindow(window);
    }

    // Game pixels to world points as the renderers place them: (x, -y) with the view's
    // translation and an orthographic projection of the target's size.
    void setScreenTransforms(uint32_t width, uint32_t height) {
        // One matrix serves all three transforms in turn, each filled before it is handed over.
        // For a 64x64 target, game pixel (10, 14) is given as (10, -14), the view moves it to
        // (-22, 18) and the projection scales it to (-0.6875, 0.5625), which the viewport turns
        // back into (10, 14).
        float m[16];
        orthographic(m, float(width), float(height));
        device->setTransform(D3dTransform::Projection, m);
        translation(m, -float(width) / 2, float(height) / 2);
        device->setTransform(D3dTransform::View, m);
        translation(m, 0, 0);
        device->setTransform(D3dTransform::World, m);
    }

    // A texture whose texel (x, y) is texel(x, y) (an A8R8G8B8 word), through a lock.
    D3dTexture* makeTexture(uint32_t width, uint32_t height, D3dFormat format,
                            const std::function<uint32_t(uint32_t, uint32_t)>& texel) {
        // The caller owns the returned texture and must release it. Null comes back when creation
        // fails, after the failure has been recorded, so callers assert on the pointer before they
        // use it.
        D3dTexture* texture = nullptr;
        EXPECT_EQ(device->createTexture(width, height, 1, 0, format, D3dPool::Managed, &texture), kD3dOk);
        if (!texture)
            return nullptr;
        D3dLockedRect locked;
        EXPECT_EQ(texture->lockRect(0, &locked, nullptr, 0), kD3dOk);
        // Expects rows without padding for the small sizes used here. The writes below still step
        // by the reported pitch, so they would stay correct if this check failed.
        EXPECT_EQ(locked.pitch, int32_t(width * d3dFormatBytes(format)));
        for (uint32_t y = 0; y < height; y++)
            for (uint32_t x = 0; x < width; x++) {
                uint32_t argb = texel(x, y);
                uint8_t* at = static_cast<uint8_t*>(locked.bits) + y * uint32_t(locked.pitch) +
                              x * d3dFormatBytes(format);
                uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
                uint16_t word16 = 0;
                switch (format) {
                case D3dFormat::A8R8G8B8:
                case D3dFormat::X8R8G8B8:
                    // The 32-bit formats take the word as it is, including the top byte that
                    // X8R8G8B8 has no alpha meaning for. The continue belongs to the inner loop,
                    // not the switch, and skips the 2-byte copy below.
                    std::memcpy(at, &argb, 4);
                    continue;
                case D3dFormat::R5G6B5:
                    // Drops the low bits of each channel without rounding. 0x00F88040 becomes 31
                    // << 11 | 32 << 5 | 8 = 0xFC08; alpha is lost.
                    word16 = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
                    break;
                case D3dFormat::X1R5G5B5:
                case D3dFormat::A1R5G5B5:
                    // The top bit is alpha's highest bit, also for X1R5G5B5, where sampling has to
                    // ignore it. 0x00F88040 gives 31 << 10 | 16 << 5 | 8 = 0x7E08 with the top bit
                    // clear.
                    word16 = uint16_t((a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
                    break;
                default:
                    // Handles A4R4G4B4 and whatever format has no case above, so a new format
                    // needs its own case. 0x80F08040 keeps the high half of each byte: 0x8F84.
                    word16 = uint16_t((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
                    break;
                }
                std::memcpy(at, &word16, 2);
            }
        texture->unlockRect(0);
        return texture;
    }

    // The colour surface read back as 0xAARRGGBB words, top row first.
    std::vector<uint32_t> readBack(D3dSurface* surface) {
        // The surface itself is not locked: its texels go into a system memory texture made for
        // the purpose, which can be. getRenderTargetData needs a destination of the same size and
        // format, so both come from the surface's own description.
        D3dSurfaceDesc desc;
        EXPECT_EQ(surface->getDesc(&desc), kD3dOk);
        D3dTexture* copy = nullptr;
        EXPECT_EQ(
            device->createTexture(desc.width, desc.height, 1, 0, desc.format, D3dPool::SystemMemory, &copy),
            kD3dOk);
        D3dSurface* level = nullptr;
        copy->getSurfaceLevel(0, &level);
        EXPECT_EQ(device->getRenderTargetData(surface, level), kD3dOk);
        D3dLockedRect locked;
        EXPECT_EQ(copy->lockRect(0, &locked, nullptr, kD3dLockReadOnly), kD3dOk);
        std::vector<uint32_t> pixels(size_t(desc.width) * desc.height);
        for (uint32_t y = 0; y < desc.height; y++)
            for (uint32_t x = 0; x < desc.width; x++) {
                const uint8_t* at = static_cast<const uint8_t*>(locked.bits) + y * uint32_t(locked.pitch);
                uint32_t word = 0;
                // Four-byte words are taken over whole, with whatever the top byte holds. Any
                // other size is decoded as R5G6B5, so a target in a different 16-bit format would
                // come out with wrong colours.
                if (d3dFormatBytes(desc.format) == 4) {
                    std::memcpy(&word, at + 4 * x, 4);
                } else {
                    uint16_t p;
                    std::memcpy(&p, at + 2 * x, 2);
                    // Shifts the channels up without filling the low bits, so full white reads as
                    // 0xF8FCF8 and not 0xFFFFFF. Tests on such targets mask their comparisons with
                    // 0xF8FCF8 for this reason.
                    uint32_t r = ((p >> 11) & 0x1F) << 3, g = ((p >> 5) & 0x3F) << 2, b = (p & 0x1F) << 3;
                    word = 0xFF000000u | r << 16 | g << 8 | b;
                }
                pixels[size_t(y) * desc.width + x] = word;
            }
        copy->unlockRect(0);
        // getSurfaceLevel hands out a reference of its own, so both the level and the texture have
        // to be released.
        level->release();
        copy->release();
        return pixels;
    }
    std::vector<uint32_t> readBackBuffer() {
        // The reference taken here must be given back. A back buffer reference still held makes a
        // later reset() fail, as the device loss test shows.
        D3dSurface* back = nullptr;
        EXPECT_EQ(device->getBackBuffer(0, 0, D3dBackBufferType::Mono, &back), kD3dOk);
        std::vector<uint32_t> pixels = readBack(back);
        back->release();
        return pixels;
    }

    // A quad of the source rectangle's size with its top-left corner at game pixel (x, y),
    // placed as the pictures place it (half a pixel up and left).
    void drawQuad(float x, float y, float w, float h, float u2, float v2, uint32_t color = 0xFFFFFFFFu) {
        // Corners in strip order: top left, top right, bottom left, bottom right. These devices
        // put pixel centres on whole coordinates, so for x = 5 the left edge lies at 4.5 and the
        // centre of pixel 5 is half a pixel inside. With a 32 texel texture that is u = 0.5 / 32,
        // the centre of texel 0; without the shift, samples would fall on the borders between
        // texels.
        const Vertex quad[4] = {{x - 0.5f, 0.5f - y, 0, color, 0, 0},
                                {x + w - 0.5f, 0.5f - y, 0, color, u2, 0},
                                {x - 0.5f, 0.5f - y - h, 0, color, 0, v2},
                                {x + w - 0.5f, 0.5f - y - h, 0, color, u2, v2}};
        device->setFVF(kVertexFormat);
        EXPECT_EQ(device->drawPrimitiveUP(D3dPrimitive::TriangleStrip, 2, quad, sizeof(Vertex)), kD3dOk);
    }
    void drawScreenQuad(float x, float y, float w, float h, uint32_t color, float u2 = 1, float v2 = 1) {
        // Same half pixel shift as drawQuad, but y grows downwards and is not negated, since no
        // transform is applied. An rhw of 1 means no perspective.
        const ScreenVertex quad[4] = {{x - 0.5f, y - 0.5f, 0, 1, color, 0, 0},
                                      {x + w - 0.5f, y - 0.5f, 0, 1, color, u2, 0},
                                      {x - 0.5f, y + h - 0.5f, 0, 1, color, 0, v2},
                                      {x + w - 0.5f, y + h - 0.5f, 0, 1, color, u2, v2}};
        device->setFVF(kScreenFormat);
        EXPECT_EQ(device->drawPrimitiveUP(D3dPrimitive::TriangleStrip, 2, quad, sizeof(ScreenVertex)),
                  kD3dOk);
    }
    // Passing no rectangles clears the current viewport, not necessarily the whole target. Depth 1
    // and stencil 0 have no effect because only the colour target is selected.
    void clear(uint32_t color) { EXPECT_EQ(device->clear(0, nullptr, kD3dClearTarget, color, 1, 0), kD3dOk); }

    // Drops the top byte, so alpha is not compared. The width has to be that of the surface the
    // pixels were read from; the default fits the back buffer only.
    static uint32_t at(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y, uint32_t width = kSize) {
        return pixels[size_t(y) * width + x] & 0xFFFFFFu;
    }

    WindowHandle window = nullptr;
    Module* module = nullptr;
    // Holds the interface of either version, so the test bodies make the same calls for both.
    Direct3D9* direct3d = nullptr;
    D3dDevice* device = nullptr;
    // Kept as a member because reset() takes the same parameters again after a device loss.
    D3dPresentParameters presentation;
};

// Texel (x, y) of the 32x32 pattern: every texel differs from its neighbours.
uint32_t pattern(uint32_t x, uint32_t y) {
    // Red counts columns and green counts rows in steps of 8, so a shifted or flipped copy shows
    // up; blue flips between 0x10 and 0xF0 from one texel to the next, which exposes any blending
    // of neighbours. Texel (1, 2) is 0xFF0810F0. Both coordinates must stay below 32: at y = 32
    // the green value would spill into red.
    return 0xFF000000u | (x * 8) << 16 | (y * 8) << 8 | ((x + y) % 2 ? 0xF0 : 0x10);
}

TEST_P(D3dDeviceTest, BlitsA32By32TextureTexelForTexelAtHalfPixelCorners) {
    D3dTexture* texture = makeTexture(32, 32, D3dFormat::A8R8G8B8, pattern);
    ASSERT_NE(texture, nullptr);
    device->setTexture(0, texture);
    // With clamping, a linear sample that rounding puts slightly outside the outermost texel
    // centres does not mix in the opposite edge, as the default wrapping would.
    device->setSamplerState(0, D3dSamplerState::AddressU, kD3dAddressClamp);
    device->setSamplerState(0, D3dSamplerState::AddressV, kD3dAddressClamp);
    // Point and linear sampling alike: every pixel centre meets a texel centre.
    for (uint32_t filter : {kD3dFilterPoint, kD3dFilterLinear}) {
        SCOPED_TRACE(filter);
        device->setSamplerState(0, D3dSamplerState::MagFilter, filter);
        device->setSamplerState(0, D3dSamplerState::MinFilter, filter);
        clear(0xFF000000u);
        device->beginScene();
        drawQuad(5, 7, 32, 32, 1, 1);
        // The same through screen positions.
        drawScreenQuad(30, 20, 32, 32, 0xFFFFFFFFu);
        device->endScene();
        std::vector<uint32_t> pixels = readBackBuffer();
        int failures = 0;
        // Only 25 columns of the first quad are compared, because the second starts at column 30 =
        // 5 + 25 and covers part of the rest. The shared counter ends both searches after five
        // mismatches; its increment is never zero, so it does not affect the condition.
        for (uint32_t y = 0; y < 32 && failures < 5; y++)
            for (uint32_t x = 0; x < 25 && failures < 5; x++) {
                if (at(pixels, 5 + x, 7 + y) != (pattern(x, y) & 0xFFFFFFu) && ++failures)
                    ADD_FAILURE() << "quad texel " << x << "," << y;
            }
        for (uint32_t y = 0; y < 32 && failures < 5; y++)
            for (uint32_t x = 0; x < 32 && 30 + x < kSize && failures < 5; x++)
                if (at(pixels, 30 + x, 20 + y) != (pattern(x, y) & 0xFFFFFFu) && ++failures)
                    ADD_FAILURE() << "screen quad texel " << x << "," << y;
        // Nothing beyond the edges.
        EXPECT_EQ(at(pixels, 4, 20), 0u);
        EXPECT_EQ(at(pixels, 10, 6), 0u);
        // The first quad fills rows 7 to 38 and columns 5 to 36, the second rows 20 to 51 and
        // columns 30 to 61. Row 39 at column 10 is therefore the first one below the first quad,
        // and row 52 the first below the second.
        EXPECT_EQ(at(pixels, 10, 39), 0u);
        EXPECT_EQ(at(pixels, 29, 45), 0u);
        EXPECT_EQ(at(pixels, 40, 52), 0u);
    }
    // The device holds a reference to a bound texture, so it is unbound first to let the release
    // below drop the last one.
    device->setTexture(0, nullptr);
    texture->release();
}

TEST_P(D3dDeviceTest, ColourDrawsCoverThePixelsWhoseCentresTheyEnclose) {
    clear(0xFF000000u);
    device->beginScene();
    // The corners are given without the half pixel shift, so the edges run exactly through pixel
    // centres and the fill rule has to decide. From 10 to 20 and from 10 to 14 it gives columns 10
    // to 19 and rows 10 to 13. The y values are negative because these vertices go through the
    // view transform.
    const Vertex rect[4] = {{10, -10, 0, 0xFFFF0000u, 0, 0},
                            {20, -10, 0, 0xFFFF0000u, 0, 0},
                            {10, -14, 0, 0xFFFF0000u, 0, 0},
                            {20, -14, 0, 0xFFFF0000u, 0, 0}};
    const Vertex point{3, -4, 0, 0xFF00FF00u, 0, 0};
    // Both lines are checked at their first pixel and at the one before their second end point,
    // but not at the end point itself. Whether the last pixel is drawn is left open.
    const Vertex across[2] = {{2, -30, 0, 0xFF0000FFu, 0, 0}, {10, -30, 0, 0xFF0000FFu, 0, 0}};
    const Vertex down[2] = {{40, -2, 0, 0xFFFFFF00u, 0, 0}, {40, -8, 0, 0xFFFFFF00u, 0, 0}};
    device->setFVF(kVertexFormat);
    device->drawPrimitiveUP(D3dPrimitive::TriangleStrip, 2, rect, sizeof(Vertex));
    device->drawPrimitiveUP(D3dPrimitive::PointList, 1, &point, sizeof(Vertex));
    device->drawPrimitiveUP(D3dPrimitive::LineList, 1, across, sizeof(Vertex));
    device->drawPrimitiveUP(D3dPrimitive::LineList, 1, down, sizeof(Vertex));
    device->endScene();
    std::vector<uint32_t> pixels = readBackBuffer();
    // Left and top edges are in, right and bottom ones out.
    EXPECT_EQ(at(pixels, 10, 10), 0xFF0000u);
    EXPECT_EQ(at(pixels, 19, 13), 0xFF0000u);
    EXPECT_EQ(at(pixels, 20, 12), 0u);
    EXPECT_EQ(at(pixels, 15, 14), 0u);
    EXPECT_EQ(at(pixels, 9, 12), 0u);
    EXPECT_EQ(at(pixels, 15, 9), 0u);
    EXPECT_EQ(at(pixels, 3, 4), 0x00FF00u);
    EXPECT_EQ(at(pixels, 2, 30), 0x0000FFu);
    EXPECT_EQ(at(pixels, 9, 30), 0x0000FFu);
    EXPECT_EQ(at(pixels, 5, 29), 0u);
    EXPECT_EQ(at(pixels, 5, 31), 0u);
    EXPECT_EQ(at(pixels, 40, 2), 0xFFFF00u);
    EXPECT_EQ(at(pixels, 40, 7), 0xFFFF00u);
    EXPECT_EQ(at(pixels, 39, 5), 0u);
    EXPECT_EQ(at(pixels, 41, 5), 0u);
}

TEST_P(D3dDeviceTest, PretransformedVerticesAreTargetPixelsCutAtTheViewport) {
    clear(0xFF000000u);
    // Covers columns 16 to 47 and rows 8 to 47. Screen vertices count from the corner of the
    // target, not from that of the viewport, so the quad at (20, 12) must appear at just that
    // pixel. The second quad would reach column 59 and has to stop after 47.
    D3dViewport viewport{16, 8, 32, 40, 0, 1};
    ASSERT_EQ(device->setViewport(&viewport), kD3dOk);
    device->beginScene();
    drawScreenQuad(20, 12, 8, 8, 0xFF00FF00u);
    // Reaches from inside the viewport beyond its right edge.
    drawScreenQuad(40, 30, 20, 4, 0xFFFF0000u);
    device->endScene();
    D3dViewport whole{0, 0, kSize, kSize, 0, 1};
    device->setViewport(&whole);
    std::vector<uint32_t> pixels = readBackBuffer();
    EXPECT_EQ(at(pixels, 20, 12), 0x00FF00u);
    EXPECT_EQ(at(pixels, 27, 19), 0x00FF00u);
    EXPECT_EQ(at(pixels, 28, 19), 0u);
    EXPECT_EQ(at(pixels, 19, 12), 0u);
    EXPECT_EQ(at(pixels, 47, 31), 0xFF0000u);
    EXPECT_EQ(at(pixels, 48, 31), 0u) << "cut at the viewport";
    // Clearing clears the viewport only.
    device->setViewport(&viewport);
    clear(0xFF0000FFu);
    // Restores the full area so that later clears and draws reach the whole target again.
    device->setViewport(&whole);
    pixels = readBackBuffer();
    EXPECT_EQ(at(pixels, 16, 8), 0x0000FFu);
    EXPECT_EQ(at(pixels, 15, 8), 0u);
    EXPECT_EQ(at(pixels, 16, 48), 0u);
}

// A managed texture keeps what its locks wrote: a lock of one texel keeps all the others, in
// every texel format (the bits a format does not keep read back as the format has them). Ours
// hold the texels in the OpenGL texture only and read them back at a lock.
TEST_P(D3dDeviceTest, ManagedTexturesReadTheirTexelsBackAtALock) {
    struct Case {
        D3dFormat format;
        // Bits of a stored texel that must survive the round trip. The unused top byte of X8R8G8B8
        // and the unused top bit of X1R5G5B5 are left out, as their value on reading is not fixed.
        uint32_t kept;
    };
    const Case cases[] = {{D3dFormat::A8R8G8B8, 0xFFFFFFFFu}, {D3dFormat::X8R8G8B8, 0x00FFFFFFu},
                          {D3dFormat::R5G6B5, 0xFFFFu},       {D3dFormat::X1R5G5B5, 0x7FFFu},
                          {D3dFormat::A1R5G5B5, 0xFFFFu},     {D3dFormat::A4R4G4B4, 0xFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        const uint32_t bytes = d3dFormatBytes(c.format);
        // Gives a different word for different positions, so a texel that lands in the wrong place
        // is noticed. Two-byte formats store only the low half: word(3, 2, 0) is 0x1923313B and
        // leaves 0x313B, and the salt of 77 turns that into 0x3188.
        auto word = [](uint32_t x, uint32_t y, uint32_t salt) {
            return x * 0x01030507u + y * 0x0B0D1113u + salt;
        };
        // Hides the fixture's own at() inside this loop: it returns an address in the locked
        // memory, not a pixel colour.
        auto at = [&](const D3dLockedRect& locked, uint32_t x, uint32_t y) {
            return static_cast<uint8_t*>(locked.bits) + y * uint32_t(locked.pitch) + x * bytes;
        };
        D3dTexture* texture = nullptr;
        ASSERT_EQ(device->createTexture(8, 4, 1, 0, c.format, D3dPool::Managed, &texture), kD3dOk);
        D3dLockedRect locked;
        ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), kD3dOk);
        for (uint32_t y = 0; y < 4; y++)
            for (uint32_t x = 0; x < 8; x++) {
                const uint32_t texel = word(x, y, 0);
                std::memcpy(at(locked, x, y), &texel, bytes);
            }
        ASSERT_EQ(texture->unlockRect(0), kD3dOk);
        // Right and bottom are exclusive, so this selects the single texel (3, 2). A lock of part
        // of a level returns a pointer to the rectangle's first texel, which is why the copy below
        // writes to locked.bits without an offset.
        const D3dRect one{3, 2, 4, 3};
        ASSERT_EQ(texture->lockRect(0, &locked, &one, 0), kD3dOk);
        const uint32_t changed = word(3, 2, 77);
        std::memcpy(locked.bits, &changed, bytes);
        ASSERT_EQ(texture->unlockRect(0), kD3dOk);
        ASSERT_EQ(texture->lockRect(0, &locked, nullptr, kD3dLockReadOnly), kD3dOk);
        const uint32_t mask = bytes == 4 ? c.kept : c.kept & 0xFFFFu;
        for (uint32_t y = 0; y < 4; y++)
            for (uint32_t x = 0; x < 8; x++) {
                uint32_t texel = 0;
                std::memcpy(&texel, at(locked, x, y), bytes);
                // Only the relocked texel carries the new value. The other 31 must still match the
                // first full write, which fails if the partial lock discarded or overwrote them.
                const uint32_t expected = x == 3 && y == 2 ? changed : word(x, y, 0);
                EXPECT_EQ(texel & mask, expected & mask & (bytes == 4 ? 0xFFFFFFFFu : 0xFFFFu))
                    << x << "," << y;
            }
        texture->unlockRect(0);
        texture->release();
    }
}

// A level written back to zeros draws as zeros: only zeros written over zeros may leave the
// texture as it was.
TEST_P(D3dDeviceTest, AManagedTextureWrittenBackToZerosDrawsZeros) {
    D3dTexture* texture =
        makeTexture(8, 8, D3dFormat::A8R8G8B8, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    ASSERT_NE(texture, nullptr);
    D3dLockedRect locked;
    ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), kD3dOk);
    // Clears row by row because the pitch may be larger than the 32 bytes of texels in a row.
    for (uint32_t y = 0; y < 8; y++)
        std::memset(static_cast<uint8_t*>(locked.bits) + y * uint32_t(locked.pitch), 0, 8 * 4);
    ASSERT_EQ(texture->unlockRect(0), kD3dOk);
    device->setTexture(0, texture);
    // Blue separates the possible outcomes: black means the zeros arrived, white means the old
    // texels were drawn, and blue means the quad did not cover the pixel. Blending is off, so the
    // zero alpha of the texels does not hide them.
    clear(0xFF0000FFu);
    device->beginScene();
    drawQuad(4, 4, 8, 8, 1, 1);
    device->endScene();
    std::vector<uint32_t> pixels = readBackBuffer();
    EXPECT_EQ(at(pixels, 6, 6), 0u);
    EXPECT_EQ(at(pixels, 2, 2), 0x0000FFu) << "the clear colour beside the quad";
    device->setTexture(0, nullptr);
    texture->release();
}

TEST_P(D3dDeviceTest, FormatsWithoutAlphaSampleAlphaOne) {
    struct Case {
        D3dFormat format;
        uint32_t texel;    // written with alpha 0 where the format has it
        // For A4R4G4B4 the texel is stored as 0x8F84. Alpha 8 of 15 widens to 0x88, red to 0xFF,
        // green to 0x88 and blue to 0x44; multiplied by 0x88 / 0xFF they give 0x88, 0x48 and 0x24.
        // Formats with alpha 0 leave the black target as it was, and those without alpha show
        // their full colour.
        uint32_t expected; // over black, blended by the texel's alpha
    };
    const Case cases[] = {
        {D3dFormat::X8R8G8B8, 0x00FF8040u, 0xFF8040u}, {D3dFormat::X1R5G5B5, 0x00F88040u, 0xF88040u},
        {D3dFormat::R5G6B5, 0x00F88040u, 0xF88040u},   {D3dFormat::A8R8G8B8, 0x00FF8040u, 0x000000u},
        {D3dFormat::A1R5G5B5, 0x00F88040u, 0x000000u}, {D3dFormat::A4R4G4B4, 0x80F08040u, 0x884824u},
    };
    device->setRenderState(D3dRenderState::AlphaBlendEnable, 1);
    device->setRenderState(D3dRenderState::SrcBlend, kD3dBlendSrcAlpha);
    device->setRenderState(D3dRenderState::DestBlend, kD3dBlendInvSrcAlpha);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        D3dTexture* texture = makeTexture(4, 4, c.format, [&](uint32_t, uint32_t) { return c.texel; });
        ASSERT_NE(texture, nullptr);
        device->setTexture(0, texture);
        clear(0xFF000000u);
        device->beginScene();
        drawQuad(8, 8, 4, 4, 1, 1);
        device->endScene();
        std::vector<uint32_t> pixels = readBackBuffer();
        uint32_t got = at(pixels, 9, 9);
        // The tolerance of 9 absorbs the widening of short channels. A 5-bit red of 31 is sampled
        // as 255 while the table says 0xF8 = 248, a difference of 7.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.expected >> shift) & 0xFF), 9) << std::hex << got;
        device->setTexture(0, nullptr);
        texture->release();
    }
}

TEST_P(D3dDeviceTest, ABackBufferWithoutAlphaBlendsAsIfItsAlphaWereOne) {
    // Clears and draws give alpha 0; the target has no alpha to keep it in.
    clear(0x00000000u);
    device->beginScene();
    drawScreenQuad(4, 4, 8, 8, 0x00FFFFFFu);
    device->setRenderState(D3dRenderState::AlphaBlendEnable, 1);
    device->setRenderState(D3dRenderState::SrcBlend, kD3dBlendDestAlpha);
    device->setRenderState(D3dRenderState::DestBlend, kD3dBlendInvDestAlpha);
    // With destination alpha read as 1 the result is red * 1 + target * 0, hence red both over the
    // black clear and over the white quad. If the alpha of 0 given by the clear and the first draw
    // were used, the factors would swap and the target would keep its old colours.
    drawScreenQuad(0, 0, 16, 16, 0x00FF0000u);
    device->endScene();
    std::vector<uint32_t> pixels = readBackBuffer();
    EXPECT_EQ(at(pixels, 2, 2), 0xFF0000u);
    EXPECT_EQ(at(pixels, 8, 8), 0xFF0000u);
    // Looks at the whole word because at() would mask the top byte away.
    EXPECT_EQ(pixels[0] >> 24, 0xFFu);
}

TEST_P(D3dDeviceTest, TriangleListsOfQuadsCoverWhatTheirTrianglesCover) {
    auto corner = [](float x, float y, uint32_t color) {
        return ScreenVertex{x - 0.5f, y - 0.5f, 0, 1, color, 0, 0};
    };
    // Two quads as sprite batches give them, (a, b, c) (b, d, c); then the same with a third
    // triangle pair that is no quad, so the list is drawn as triangles.
    auto quad = [&](std::vector<ScreenVertex>& list, float x, float y, float w, float h, uint32_t color) {
        // The two triangles share the diagonal from b to c and wind the same way. A sprite of 10
        // by 6 at (2, 3) must fill columns 2 to 11 and rows 3 to 8, with no gap along the
        // diagonal.
        ScreenVertex a = corner(x, y, color), b = corner(x + w, y, color), c = corner(x, y + h, color),
                     d = corner(x + w, y + h, color);
        list.insert(list.end(), {a, b, c, b, d, c});
    };
    for (bool allQuads : {true, false}) {
        SCOPED_TRACE(allQuads);
        std::vector<ScreenVertex> list;
        quad(list, 2, 3, 10, 6, 0xFFFF0000u);
        quad(list, 20, 20, 5, 9, 0xFF00FF00u);
        // These two triangles have the vertex count of a quad but not its shape: the second uses
        // (40, 40) again in place of the shared corner, so the right part of the square stays
        // empty.
        if (!allQuads)
            list.insert(list.end(), {corner(40, 40, 0xFF0000FFu), corner(50, 40, 0xFF0000FFu),
                                     corner(40, 50, 0xFF0000FFu), corner(40, 40, 0xFF0000FFu),
                                     corner(50, 50, 0xFF0000FFu), corner(40, 50, 0xFF0000FFu)});
        clear(0xFF000000u);
        device->beginScene();
        device->setFVF(kScreenFormat);
        EXPECT_EQ(device->drawPrimitiveUP(D3dPrimitive::TriangleList, uint32_t(list.size() / 3), list.data(),
                                          sizeof(ScreenVertex)),
                  kD3dOk);
        device->endScene();
        std::vector<uint32_t> pixels = readBackBuffer();
        EXPECT_EQ(at(pixels, 2, 3), 0xFF0000u);
        EXPECT_EQ(at(pixels, 11, 8), 0xFF0000u);
        EXPECT_EQ(at(pixels, 12, 8), 0u);
        EXPECT_EQ(at(pixels, 11, 9), 0u);
        EXPECT_EQ(at(pixels, 1, 3), 0u);
        EXPECT_EQ(at(pixels, 2, 2), 0u);
        EXPECT_EQ(at(pixels, 20, 20), 0x00FF00u);
        EXPECT_EQ(at(pixels, 24, 28), 0x00FF00u);
        EXPECT_EQ(at(pixels, 25, 28), 0u);
        EXPECT_EQ(at(pixels, 24, 29), 0u);
        // Counted from (40, 40) this pixel is (5, 2). As 5 + 2 is less than 10, it lies in the
        // first blue triangle, and it is above the diagonal that bounds the second, so one
        // triangle alone colours it.
        EXPECT_EQ(at(pixels, 45, 42), allQuads ? 0u : 0x0000FFu);
    }
}

TEST_P(D3dDeviceTest, RenderTargetsHoldTheirTopRowFirstAndReadBack) {
    for (D3dFormat format : {D3dFormat::A8R8G8B8, D3dFormat::R5G6B5}) {
        SCOPED_TRACE(int(format));
        D3dTexture* target = nullptr;
        ASSERT_EQ(device->createTexture(32, 16, 1, kD3dUsageRenderTarget, format, D3dPool::Default, &target),
                  kD3dOk);
        D3dLockedRect locked;
        EXPECT_EQ(target->lockRect(0, &locked, nullptr, 0), kD3dErrInvalidCall) << "a default-pool texture";
        D3dSurface* surface = nullptr;
        ASSERT_EQ(target->getSurfaceLevel(0, &surface), kD3dOk);
        ASSERT_EQ(device->setRenderTarget(0, surface), kD3dOk);
        setScreenTransforms(32, 16);
        clear(0xFF0000FFu);
        device->beginScene();
        drawScreenQuad(0, 0, 4, 2, 0xFFFF0000u);
        device->endScene();
        // The result has rows of 32 pixels, so the indices below multiply by 32 and do not go
        // through at() with its default width. The red quad covers columns 0 to 3 of rows 0 and 1;
        // index 4 is the first pixel to its right and 2 * 32 the first one below.
        std::vector<uint32_t> inside = readBack(surface);
        EXPECT_EQ(inside[0] & 0xF8FCF8u, 0xF80000u);
        EXPECT_EQ(inside[size_t(1) * 32 + 3] & 0xF8FCF8u, 0xF80000u);
        EXPECT_EQ(inside[size_t(2) * 32] & 0xF8FCF8u, 0x0000F8u);
        EXPECT_EQ(inside[4] & 0xF8FCF8u, 0x0000F8u);

        // Drawn as a texture, its top row shows at the top.
        D3dSurface* back = nullptr;
        device->getBackBuffer(0, 0, D3dBackBufferType::Mono, &back);
        // The target must be detached before it is sampled, since a texture cannot be drawn to and
        // read from at once. The device keeps its own reference to the back buffer, so the local
        // one can go right away.
        device->setRenderTarget(0, back);
        back->release();
        // drawQuad depends on the transforms, which still describe the 32x16 target.
        setScreenTransforms(kSize, kSize);
        clear(0xFF000000u);
        device->setTexture(0, target);
        device->beginScene();
        drawQuad(10, 20, 32, 16, 1, 1);
        device->endScene();
        device->setTexture(0, nullptr);
        std::vector<uint32_t> pixels = readBackBuffer();
        EXPECT_EQ(at(pixels, 10, 20) & 0xF8FCF8u, 0xF80000u);
        EXPECT_EQ(at(pixels, 13, 21) & 0xF8FCF8u, 0xF80000u);
        // Screen row 35 shows the target's last row, 20 + 15. If the texture were sampled upside
        // down, red would appear here and blue at row 20.
        EXPECT_EQ(at(pixels, 10, 35) & 0xF8FCF8u, 0x0000F8u);
        surface->release();
        target->release();
    }
}

// Pixel shaders in the devices' byte code, on the system's devices and over OpenGL alike, each
// drawing a white texture on a white quad with constants c0 = (1, 0.5, 0.25, 1) and
// c2 = (4, 0.5, 0.5, 1) set on the device. Version 2.0 is Direct3D 9's only.
TEST_P(D3dDeviceTest, PixelShadersInTheDevicesByteCodeDrawAlike) {
    auto bits = [](float value) {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        return word;
    };
    struct Case {
        const char* name;
        // Set for programs that the Direct3D 8 run has to skip.
        bool nineOnly;
        std::vector<uint32_t> tokens;
        uint32_t expected; // 0xRRGGBB
    };
    // The second program places the end token's value inside a constant and a comment, so a reader
    // that searches for that value without stepping over operands would cut it short. In the
    // third, cmp takes its second operand where the first is at least 0 and the third elsewhere.
    // Negated c1 is (-0.5, 1, -1, -1), so only green comes from the texture; the product (4, 0.5,
    // 0.125) saturates to 0xFF8020.
    const std::vector<Case> cases = {
        // tex t0; mul r0, t0, c0
        {"ps 1.1: the texture times a constant",
         false,
         {0xFFFF0101u, 0x00000042u, 0xB00F0000u, 0x00000005u, 0x800F0000u, 0xB0E40000u, 0xA0E40000u,
          0x0000FFFFu},
         0xFF8040u},
        // def c0, 0, 1, 0.5, 1 (its own c0 over the device's; the last float's pattern is the end
        // token's, a comment holds it too); mov r0, c0; add r0.x, r0, v0 (write mask, colour input)
        {"ps 1.1: constants of its own, a comment, a write mask",
         false,
         {0xFFFF0101u, 0x00000051u, 0xA00F0000u, bits(0), bits(1), bits(0.5f), 0x0000FFFFu, 0x0001FFFEu,
          0x0000FFFFu, 0x00000001u, 0x800F0000u, 0xA0E40000u, 0x00000002u, 0x80010000u, 0x80E40000u,
          0x90E40000u, 0x0000FFFFu},
         0xFFFF80u},
        // dcl t0.xy; dcl_2d s0; def c1, 0.5, -1, 1, 1; texld r0, t0, s0; cmp r1, -c1, r0, c0;
        // mul_sat oC0, r1, c2: r1 = (1, 1, 0.25, 1), times (4, 0.5, 0.5, 1), saturated
        {"ps 2.0: declarations, a negated source, saturation",
         true,
         {0xFFFF0200u, 0x0200001Fu, 0x80000000u, 0xB0030000u, 0x0200001Fu, 0x90000000u, 0xA00F0800u,
          0x05000051u, 0xA00F0001u, bits(0.5f),  bits(-1),    bits(1),     bits(1),     0x03000042u,
          0x800F0000u, 0xB0E40000u, 0xA0E40800u, 0x04000058u, 0x800F0001u, 0xA1E40001u, 0x80E40000u,
          0xA0E40000u, 0x03000005u, 0x801F0800u, 0x80E40001u, 0xA0E40002u, 0x0000FFFFu},
         0xFF8020u},
    };
    D3dTexture* texture =
        makeTexture(4, 4, D3dFormat::A8R8G8B8, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    ASSERT_NE(texture, nullptr);
    const float c0[4] = {1.0f, 0.5f, 0.25f, 1.0f}, c2[4] = {4.0f, 0.5f, 0.5f, 1.0f};
    // Allows a difference of 2 per channel, because 0.5 * 255 = 127.5 may be rounded to either
    // side.
    auto near = [](uint32_t colour, uint32_t expected) {
        for (int shift : {0, 8, 16}) {
            int a = int((colour >> shift) & 0xFF), b = int((expected >> shift) & 0xFF);
            if (std::abs(a - b) > 2)
                return false;
        }
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.nineOnly && GetParam() == 8)
            continue;
        D3dPixelShader* shader = nullptr;
        // The size is passed in bytes, four for every token.
        ASSERT_EQ(device->createPixelShader(reinterpret_cast<const uint8_t*>(c.tokens.data()),
                                            uint32_t(c.tokens.size() * 4), &shader),
                  kD3dOk);
        device->setTexture(0, texture);
        EXPECT_EQ(device->setPixelShader(shader), kD3dOk);
        EXPECT_EQ(device->setPixelShaderConstantF(0, c0, 1), kD3dOk);
        EXPECT_EQ(device->setPixelShaderConstantF(2, c2, 1), kD3dOk);
        clear(0xFF000000u);
        device->beginScene();
        drawScreenQuad(8, 8, 16, 16, 0xFFFFFFFFu);
        // Removing the shader in the middle of the scene checks that the fixed stages take over
        // again for the second quad. It also leaves the shader unbound before its release.
        device->setPixelShader(nullptr);
        drawScreenQuad(32, 8, 16, 16, 0xFFFFFFFFu);
        device->endScene();
        std::vector<uint32_t> pixels = readBackBuffer();
        EXPECT_PRED2(near, at(pixels, 15, 15), c.expected);
        EXPECT_PRED2(near, at(pixels, 40, 15), 0xFFFFFFu) << "no shader: the texture itself";
        EXPECT_EQ(at(pixels, 4, 4), 0u);
        device->setTexture(0, nullptr);
        shader->release();
    }
    texture->release();
    // What the devices refuse: a program in another form.
    const char* text = "!!ARBfp1.0\nMOV result.color, program.env[0];\nEND\n";
    D3dPixelShader* refused = nullptr;
    // The length is a multiple of four, so size alone does not set this text apart from a token
    // program. The output pointer has to stay null on refusal.
    EXPECT_NE(device->createPixelShader(reinterpret_cast<const uint8_t*>(text), 48, &refused), kD3dOk);
    EXPECT_EQ(refused, nullptr);
}

TEST_P(D3dDeviceTest, ForcedLossIsLostThenNotResetAndResetsOnlyOnceDefaultPoolObjectsAreGone) {
    D3dTexture* target = nullptr;
    ASSERT_EQ(device->createTexture(64, 64, 1, kD3dUsageRenderTarget, D3dFormat::A8R8G8B8, D3dPool::Default,
                                    &target),
              kD3dOk);
    D3dVertexBuffer* buffer = nullptr;
    // Room for ten vertices of 24 bytes. The contents do not matter; the buffer is there to be a
    // second default pool object that blocks the reset.
    ASSERT_EQ(device->createVertexBuffer(240, kD3dUsageWriteOnly, kVertexFormat, D3dPool::Default, &buffer),
              kD3dOk);
    D3dTexture* kept =
        makeTexture(2, 2, D3dFormat::A8R8G8B8, [](uint32_t x, uint32_t) { return 0xFF102030u + x; });
    ASSERT_EQ(device->testCooperativeLevel(), kD3dOk);

    loseDirect3DDevices();
    EXPECT_EQ(device->testCooperativeLevel(), kD3dErrDeviceLost);
    // The order of these calls matters: the first query after the loss reports the device as lost,
    // and from the next one on it counts as ready to be reset. Presenting still fails until a
    // reset succeeds.
    EXPECT_EQ(device->testCooperativeLevel(), kD3dErrDeviceNotReset);
    EXPECT_EQ(device->present(), kD3dErrDeviceLost);
    // The older interface's own devices refuse a reset as a lost device.
    const D3dResult refused = kSystemDevices && GetParam() == 8 ? kD3dErrDeviceLost : kD3dErrInvalidCall;
    EXPECT_EQ(device->reset(&presentation), refused) << "a render target and a vertex buffer are held";
    EXPECT_EQ(device->testCooperativeLevel(), kD3dErrDeviceNotReset);
    // The blocking references are dropped one at a time with a reset attempt after each step, so
    // one remaining object of any of the three kinds is shown to be enough for a refusal.
    target->release();
    EXPECT_EQ(device->reset(&presentation), refused) << "the vertex buffer is still held";
    buffer->release();
    D3dSurface* back = nullptr;
    device->getBackBuffer(0, 0, D3dBackBufferType::Mono, &back);
    EXPECT_EQ(device->reset(&presentation), refused) << "a reference to the back buffer is held";
    back->release();
    EXPECT_EQ(device->reset(&presentation), kD3dOk);
    EXPECT_EQ(device->testCooperativeLevel(), kD3dOk);
    EXPECT_EQ(device->present(), kD3dOk);

    // Managed textures keep their texels across the reset.
    D3dLockedRect locked;
    ASSERT_EQ(kept->lockRect(0, &locked, nullptr, kD3dLockReadOnly), kD3dOk);
    uint32_t texel;
    // Four bytes into the first row is texel (1, 0), which was written as 0xFF102030 + 1.
    std::memcpy(&texel, static_cast<uint8_t*>(locked.bits) + 4, 4);
    EXPECT_EQ(texel, 0xFF102031u);
    kept->unlockRect(0);
    kept->release();
}

TEST_P(D3dDeviceTest, DefaultPoolObjectsMustFitTheVideoMemoryBudget) {
#ifdef _WIN32
    GTEST_SKIP()
        << "the video memory budget is the OpenGL device layer's own; the system's devices keep theirs";
#else
    // Takes a copy, because the settings are shared by the whole process and the test overwrites
    // the budget. The copy is written back at the end.
    D3dAdapterSettings saved = d3dAdapterSettings();
    uint64_t used = D3dAdapter::videoBytesUsed();
    // Sets the budget relative to what is already in use, the fixture's device included, so that
    // exactly 3 MiB remain free.
    d3dAdapterSettings().videoMemoryBytes = used + (uint64_t(3) << 20);
    uint32_t before = device->getAvailableTextureMem();
    EXPECT_EQ(before, uint32_t(3) << 20);
    D3dTexture* target = nullptr;
    // 1024 * 1024 texels of 4 bytes are 4 MiB, one more than is left. The refusal must not hand
    // out a texture.
    EXPECT_EQ(device->createTexture(1024, 1024, 1, kD3dUsageRenderTarget, D3dFormat::A8R8G8B8,
                                    D3dPool::Default, &target),
              kD3dErrOutOfVideoMemory);
    EXPECT_EQ(target, nullptr);
    // Managed textures count but are never refused; they can be paged out.
    D3dTexture* managed = nullptr;
    ASSERT_EQ(device->createTexture(1024, 1024, 1, 0, D3dFormat::A8R8G8B8, D3dPool::Managed, &managed),
              kD3dOk);
    // The managed texture takes 4 MiB out of 3, and the remainder is reported as 0 rather than
    // wrapping to a huge unsigned number.
    EXPECT_EQ(device->getAvailableTextureMem(), 0u);
    // 256 KiB would fit into the 3 MiB on its own. It is refused because managed textures count
    // towards the budget, and the same request succeeds once the managed one is released.
    EXPECT_EQ(device->createTexture(256, 256, 1, kD3dUsageRenderTarget, D3dFormat::A8R8G8B8, D3dPool::Default,
                                    &target),
              kD3dErrOutOfVideoMemory);
    managed->release();
    EXPECT_EQ(device->getAvailableTextureMem(), before);
    ASSERT_EQ(device->createTexture(256, 256, 1, kD3dUsageRenderTarget, D3dFormat::A8R8G8B8, D3dPool::Default,
                                    &target),
              kD3dOk);
    target->release();

    // The display interface reports the budget as the adapter's memory.
    Module* ddraw = loadModule("ddraw.dll");
    DirectDraw* display = DirectDraw::createFromEntry(getModuleProc(ddraw, "DirectDrawCreateEx"));
    ASSERT_NE(display, nullptr);
    uint64_t total = 0, free = 0;
    EXPECT_EQ(display->getAvailableVideoMemory(&total, &free), kD3dOk);
    EXPECT_EQ(total, d3dAdapterSettings().videoMemoryBytes);
    // The free amount is back at its first value, since both textures made in between have been
    // released.
    EXPECT_EQ(free, uint64_t(before));
    display->release();
    d3dAdapterSettings() = saved;
#endif
}

TEST_P(D3dDeviceTest, TheDisplayInterfaceReportsTheVideoMemory) {
    Module* ddraw = loadModule("ddraw.dll");
    ASSERT_NE(ddraw, nullptr);
    DirectDraw* display = DirectDraw::createFromEntry(getModuleProc(ddraw, "DirectDrawCreateEx"));
    ASSERT_NE(display, nullptr);
    uint64_t total = 0, free = 0;
    EXPECT_EQ(display->getAvailableVideoMemory(&total, &free), kD3dOk);
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    // Without either output pointer the call must report an error.
    EXPECT_EQ(display->getAvailableVideoMemory(nullptr, nullptr), kD3dErrInvalidCall);
    // The interface goes before its module, whose code it runs on.
    display->release();
    freeModule(ddraw);
}

TEST_P(D3dDeviceTest, DeviceLeavesOtherInterfaceVersionsAndDisabledModulesAlone) {
    // Both calls pass an SDK version that the interface does not accept, and must return null
    // instead of an object.
    EXPECT_EQ(Direct3D9::create(31), nullptr);
    EXPECT_EQ(Direct3D8::create(32), nullptr);
    // A comma separated list of module names; the final 1 replaces an existing value. d3d8.dll is
    // left out on purpose, as the test loads it next.
    setenv("KELVARA_DISABLE_MODULES", "ddraw.dll,d3d9.dll", 1);
    // In the Direct3D 9 run the fixture already has this module loaded, so the block must apply to
    // modules in use as well.
    EXPECT_EQ(loadModule("d3d9.dll"), nullptr);
    EXPECT_EQ(loadModule("ddraw.dll"), nullptr);
    // The older face is its own module: still there.
    Module* older = loadModule("d3d8.dll");
    ASSERT_NE(older, nullptr);
    Direct3D8* direct3d8 =
        Direct3D8::createFromEntry(getModuleProc(older, "Direct3DCreate8"), Direct3D8::kSdkVersion);
    ASSERT_NE(direct3d8, nullptr);
    direct3d8->release();
    freeModule(older);
    unsetenv("KELVARA_DISABLE_MODULES");
    // With the variable cleared the module loads again, and the capital letters show that names
    // are matched without regard to case.
    EXPECT_NE(loadModule("D3D9.DLL"), nullptr);
}

// Runs every test once per version, with the version as a readable suffix. SetUp and this name
// function treat anything but 8 as Direct3D 9, so a further value would need changes in both.
INSTANTIATE_TEST_SUITE_P(Versions, D3dDeviceTest, ::testing::Values(9, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 8 ? "Direct3D8" : "Direct3D9";
                         });

} // namespace
