#include "game/scenery/WaterBG.h"

#include "engine/graphics/KGraphicGL.h"
#include "engine/image/KImage.h"
#include "engine/resource/KResource.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/Utils.h"
#include "tests/game/scenery/VisualsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Pine::WaterBG;
using visualstest::DrawRecorder;

// The mesh tiles the background with one column to spare on the left, rows down to the
// picture's bottom edge.
TEST(WaterBG, TheMeshTilesTheBackgroundWithASpareColumn) {
    struct Case {
        int width, height, tileWidth, tileHeight;
        size_t vertices;
    };
    const Case cases[] = {
        {1024, 714, 128, 128, 360}, // 6 rows (0..640) of 10 quads (-128..1024)
        {1024, 704, 128, 64, 720},  // 12 rows (0..704, the last on the edge)
        {512, 300, 100, 100, 168},  // 4 rows (0..300) of 7 quads (-100..500)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " by " << c.tileWidth);
        auto background = boardtest::Sized(c.width, c.height);
        auto tile = boardtest::Sized(c.tileWidth, c.tileHeight);
        WaterBG water;
        water.Init(nullptr, tile.get(), background.get());
        EXPECT_EQ(water.mesh.size(), c.vertices);
        EXPECT_EQ(water.top, 714 - c.height);
        ASSERT_GE(water.mesh.size(), 6u);
        const Pine::PineTriVertex& first = water.mesh[0];
        EXPECT_EQ(first.x, float(-c.tileWidth));
        EXPECT_EQ(first.y, 0.0f);
        const Pine::PineTriVertex& last = water.mesh.back();
        EXPECT_EQ(last.u, 1.0f);
        EXPECT_EQ(last.v, 1.0f);
        for (const Pine::PineTriVertex& v : water.mesh)
            ASSERT_EQ(v.color, 0xFFFFFFFFu);
    }
    WaterBG plain;
    auto background = boardtest::Sized(1024, 714);
    plain.Init(nullptr, nullptr, background.get());
    EXPECT_TRUE(plain.mesh.empty()) << "no tile, no mesh";
}

// The texture drifts left at half the speed and wraps within one tile.
TEST(WaterBG, TheScrollDriftsAtHalfTheSpeedAndWraps) {
    auto background = boardtest::Sized(1024, 714);
    auto tile = boardtest::Sized(128, 128);
    WaterBG water;
    water.Init(nullptr, tile.get(), background.get());
    water.Update(1000);
    EXPECT_FLOAT_EQ(water.scroll, 113.0f) << "-15 wraps to the tile's width - 15";
    water.Init(nullptr, tile.get(), background.get());
    water.speed = 20.0f; // clouds
    for (int i = 0; i < 100; i++)
        water.Update(10);
    EXPECT_NEAR(water.scroll, 118.0f, 1e-3);
    for (int i = 0; i < 3000; i++) {
        water.Update(10);
        ASSERT_GE(water.scroll, 0.0f);
        ASSERT_LE(water.scroll, 128.0f);
    }
}

// White in the alpha picture lets the texture through, black covers it.
TEST(WaterBG, TheMaskIsBlackWithTheAlphaPicturesBlueInverted) {
    auto background = boardtest::Sized(4, 1);
    auto tile = boardtest::Sized(2, 2);
    const uint32_t blues[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFF123464u, 0x00FFFF00u};
    auto alpha = visualstest::Painted(4, 1, [&](int x, int) { return blues[x]; });
    WaterBG water;
    water.Init(alpha.get(), tile.get(), background.get());
    ASSERT_NE(water.mask, nullptr);
    ASSERT_EQ(water.mask->GetWidth(), 4);
    const uint32_t* bits = water.mask->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0xFF000000u);
    EXPECT_EQ(bits[1], 0x00000000u);
    EXPECT_EQ(bits[2], uint32_t(255 - 0x64) << 24);
    EXPECT_EQ(bits[3], 0xFF000000u);
}

// An image on an OpenGL picture, which decodes a file without a window.
struct FileImage : Pine::PineImage {
    FileImage() : PineImage(false, new KGraphicGL()) {}
};

// A level's alpha picture is read from its file only to build the mask: neither it nor the mask
// holds CPU pixels through the level (the mask's go with its upload), and the next level start
// builds the same mask from the file again. A picture made in memory keeps its pixels, which
// nothing could make again.
TEST(WaterBG, KeepsNoPixelsOfTheAlphaPictureOrTheUploadedMask) {
    testsupport::TempDir dir;
    // Files outside the data folder are read only from the per-user folder.
    KResource::setUserFolder(dir.path().c_str());
    const std::string file = dir.file("level_alpha.png");
    {
        // Blue 0x00, 0xFF, 0x64, 0xFF, in the engine's order (red in the low byte).
        KImage encoder;
        uint32_t* pixels = new uint32_t[4]{0xFF000000u, 0xFFFF0000u, 0xFF640000u, 0xFFFF0000u};
        encoder.setPixels(4, 1, true, pixels);
        unsigned char* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(encoder.encodeImage(KImage::getTypeByExtension(file.c_str()), &data, &size));
        testsupport::writeFile(file, std::string(reinterpret_cast<char*>(data), size));
        delete[] data;
    }
    FileImage alpha;
    ASSERT_TRUE(alpha.LoadFromFile(WidenString(file), false, false));
    auto background = boardtest::Sized(4, 1);
    auto tile = boardtest::Sized(2, 2);
    const std::vector<uint32_t> expected = {0xFF000000u, 0x00000000u, uint32_t(255 - 0x64) << 24, 0u};
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(testing::Message() << "level start " << start);
        WaterBG water;
        water.Init(&alpha, tile.get(), background.get());
        EXPECT_FALSE(alpha.HasBits());
        EXPECT_FALSE(alpha.HasFileData());
        ASSERT_NE(water.mask, nullptr);
        EXPECT_TRUE(water.mask->GetPurgeBits()) << "the mask's pixels go once uploaded";
        ASSERT_TRUE(water.mask->HasBits());
        const uint32_t* bits = water.mask->GetBits();
        EXPECT_EQ(std::vector<uint32_t>(bits, bits + 4), expected);
    }

    auto painted = visualstest::Painted(4, 1, [](int, int) { return 0xFFFFFFFFu; });
    for (int start = 0; start < 2; start++) {
        WaterBG water;
        water.Init(painted.get(), tile.get(), background.get());
        ASSERT_NE(water.mask, nullptr) << "level start " << start;
        EXPECT_TRUE(painted->HasBits());
    }
}

// Without a mask only the background shows; with one the mesh goes between the background and
// its masked copy, tinted with the mesh's alpha (lava: its own alpha, added) and shifted by the
// scroll; the context keeps its state.
TEST(WaterBG, DrawsTheBackgroundTheMeshAndTheMaskedBackground) {
    auto background = boardtest::Sized(1024, 704);
    auto tile = boardtest::Sized(128, 128);
    auto alpha = visualstest::Painted(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    struct Case {
        bool withMask, lava, meshOn;
        std::vector<std::string> calls;
        std::string meshState;
    };
    const Case cases[] = {
        {false, false, true, {"image bg 0,10"}, ""},
        {true,
         false,
         true,
         {"image bg 0,10", "triangles tile 120", "masked bg 0,10"},
         "255,255,255,25 mode 1 colorize linear dx -40"},
        {true,
         true,
         true,
         {"image bg 0,10", "triangles tile 120", "masked bg 0,10"},
         "255,255,255,77 mode 0 colorize linear dx -40"},
        {true, false, false, {"image bg 0,10", "masked bg 0,10"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mask " << c.withMask << " lava " << c.lava << " mesh " << c.meshOn);
        WaterBG water;
        water.Init(c.withMask ? alpha.get() : nullptr, tile.get(), background.get());
        water.lava = c.lava;
        water.lavaAlpha = 77;
        water.meshOn = c.meshOn;
        water.scroll = 40;
        DrawRecorder g;
        g.names = {{background.get(), "bg"}, {tile.get(), "tile"}};
        g.SetLinearFilter(false);
        g.SetColor(Pine::Color(1, 2, 3, 4));
        water.Draw(&g);
        EXPECT_EQ(g.calls, c.calls);
        if (!c.meshState.empty())
            EXPECT_EQ(g.states[1], c.meshState);
        EXPECT_FALSE(g.GetLinearFilter()) << "filtering restored";
        EXPECT_EQ(g.GetColor().alpha, 4);
        EXPECT_EQ(g.GetDrawMode(), 1u);
        EXPECT_EQ(g.translateX, 0.0f);
    }
}

} // namespace
