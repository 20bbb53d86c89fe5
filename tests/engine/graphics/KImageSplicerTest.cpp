/*
 * Checks how an image is cut into splices over 512x512 textures, how those overlapping splices
 * become separate draw pieces, and how triangles are clipped to a rectangle and mapped onto
 * another triangle. Splices come from buildSplices through splicesFor, and the tests either
 * compare them with literal tables or pass them on to the draw piece builders. PackedLayout
 * instead replays both stages texel by texel, so it holds for layouts whose exact positions are
 * not written down here. The clipping and mapping tests need no splices and work on plain
 * coordinates.
 */
#include "engine/graphics/KImageSplicer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Keeps just the records inside the returned count, so an empty record written after them, as for
// 800x600, does not reach the callers.
std::vector<KSplice> splicesFor(uint32_t width, uint32_t height) {
    KSplice out[KImageSplicer::kMaxSplices + 1] = {};
    int32_t count = KImageSplicer::buildSplices(out, width, height);
    return std::vector<KSplice>(out, out + count);
}

// Derived from the highest index, so an index skipped in between still counts; an empty list gives
// 0 because the search starts at -1.
int32_t textureCount(const std::vector<KSplice>& splices) {
    int32_t highest = -1;
    for (const KSplice& s : splices)
        highest = std::max(highest, s.texture);
    return highest + 1;
}

::testing::AssertionResult sameSplice(const KSplice& s, float x1, float y1, float x2, float y2,
                                      int32_t texture, float texX, float texY) {
    // Exact float comparison works because the coordinates expected here are whole numbers small
    // enough for a float to hold exactly.
    if (s.srcX1 == x1 && s.srcY1 == y1 && s.srcX2 == x2 && s.srcY2 == y2 && s.texture == texture &&
        s.texX == texX && s.texY == texY)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << s.srcX1 << ", " << s.srcY1 << ", " << s.srcX2 << ", " << s.srcY2 << ") tex "
           << s.texture << " at (" << s.texX << ", " << s.texY << ")";
}

struct Expected {
    float x1, y1, x2, y2;
    int32_t texture;
    float texX, texY;
};

struct ExactCase {
    uint32_t width, height;
    std::vector<Expected> splices;
};

class ExactSplices : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactSplices, MatchLayout) {
    const ExactCase& c = GetParam();
    std::vector<KSplice> got = splicesFor(c.width, c.height);
    // Has to stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(got.size(), c.splices.size());
    for (size_t i = 0; i < got.size(); i++) {
        const Expected& e = c.splices[i];
        EXPECT_TRUE(sameSplice(got[i], e.x1, e.y1, e.x2, e.y2, e.texture, e.texX, e.texY)) << "splice " << i;
    }
}

// Neighbouring splices share a pixel line, and an image edge may be stored twice. For 640x480 the
// second texture starts at column 511, so column 639 lands at texX 0 + 639 - 511 = 128, and the
// last splice repeats it at 129. An image that exactly fills 512x512 gets no such extra line. The
// order of the splices is part of the expectation.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ExactSplices,
    ::testing::Values(
        ExactCase{512, 512, {{0, 0, 512, 512, 0, 0, 0}}},
        ExactCase{256,
                  256,
                  {{0, 0, 256, 256, 0, 0, 1}, {0, 255, 256, 256, 0, 0, 256}, {255, 0, 256, 256, 0, 256, 1}}},
        ExactCase{
            513, 512, {{0, 0, 512, 512, 0, 0, 0}, {511, 0, 513, 512, 1, 0, 0}, {512, 0, 513, 512, 1, 2, 0}}},
        ExactCase{640,
                  480,
                  {{0, 0, 512, 480, 0, 0, 1},
                   {0, 479, 512, 480, 0, 0, 480},
                   {511, 0, 640, 480, 1, 0, 1},
                   {511, 479, 640, 480, 1, 0, 480},
                   {639, 0, 640, 480, 1, 129, 1}}},
        // Too large for 32 textures: one splice of the whole image.
        ExactCase{4000, 4000, {{0, 0, 4000, 4000, 0, 0, 0}}},
        // Full-screen sizes are never packed.
        ExactCase{1024, 768, {{0, 0, 1024, 768, 0, 0, 0}}},
        ExactCase{1024, 714, {{0, 0, 1024, 714, 0, 0, 0}}},
        ExactCase{800,
                  600,
                  {{0, 0, 512, 512, 0, 0, 0},
                   {0, 511, 512, 600, 1, 0, 0},
                   {511, 0, 800, 422, 1, 0, 90},
                   {511, 421, 733, 600, 1, 290, 91},
                   {511, 421, 733, 422, 1, 290, 90},
                   {732, 421, 800, 600, 1, 290, 272},
                   {732, 421, 800, 422, 1, 290, 271}}}));

// The records are filled with non-zero values first, so zeros in the eighth show that the call
// wrote it even though it returns 7.
TEST(KImageSplicer, StoredTableKeepsItsEmptyEighthRecord) {
    KSplice out[8];
    for (KSplice& s : out)
        s = KSplice{1, 1, 2, 2, 5, 5, 5};
    EXPECT_EQ(KImageSplicer::buildSplices(out, 800, 600), 7);
    EXPECT_TRUE(sameSplice(out[7], 0, 0, 0, 0, 0, 0, 0));
}

// 4000x4000 is 16,000,000 pixels, while 32 textures of 512x512 hold 8,388,608, so no arrangement
// can succeed. buildSplices answers the same size with one splice of the whole image.
TEST(KImageSplicer, GivesUpWithOutOfTextures) {
    EXPECT_FALSE(KImageSplicer::packRectangles(4000, 4000));
    EXPECT_STREQ(KImageSplicer::getLastFailure(), "Out of Textures");
}

struct CountCase {
    uint32_t width, height;
    size_t splices;
    int32_t textures;
};

class SpliceCounts : public ::testing::TestWithParam<CountCase> {};

// Checks totals without fixing positions, so a different arrangement with the same counts still
// passes.
TEST_P(SpliceCounts, Match) {
    std::vector<KSplice> got = splicesFor(GetParam().width, GetParam().height);
    EXPECT_EQ(got.size(), GetParam().splices);
    EXPECT_EQ(textureCount(got), GetParam().textures);
}

// 1024x700 is split into six splices, although the nearby 1024x714 and 1024x768 stay whole.
INSTANTIATE_TEST_SUITE_P(Sizes, SpliceCounts,
                         ::testing::Values(CountCase{1000, 700, 8, 4}, CountCase{1024, 700, 6, 3}));

// 1000x700 ends with four textures, and its first splice lies in texture 3. That is possible only
// if all four are on offer before the first placement and a tie picks the last.
TEST(KImageSplicer, WinningAttemptStartsWithAllItsTextures) {
    std::vector<KSplice> got = splicesFor(1000, 700);
    ASSERT_FALSE(got.empty());
    // Equal free areas go to the later texture.
    EXPECT_TRUE(sameSplice(got[0], 0, 0, 512, 512, 3, 0, 0));
}

// For any packed size: every splice fits its 512x512 texture, texels written twice carry the
// same image pixel, and the drawing pieces cover every pixel once, reading the texel that holds
// that very pixel.
class PackedLayout : public ::testing::TestWithParam<std::pair<uint32_t, uint32_t>> {};

TEST_P(PackedLayout, IsConsistent) {
    uint32_t width = GetParam().first, height = GetParam().second;
    std::vector<KSplice> splices = splicesFor(width, height);
    // A lone splice larger than a texture means the whole-image fallback, which cannot meet the
    // 512 limit checked below.
    ASSERT_FALSE(splices.size() == 1 && (width > 512 || height > 512)) << "packing gave up";

    // Which image pixel each texel holds (y * width + x), -1 for none: a flat table, as a tree of
    // a million texels takes minutes to build in the unoptimised sanitizer build.
    constexpr size_t kTexels = 512 * 512;
    // -1 can mark an unused texel because pixel numbers start at 0.
    std::vector<int32_t> texels(32 * kTexels, -1);
    // Moves an image pixel by the splice's offset and flattens the result. For 640x480, pixel
    // (639, 479) in the splice at (511, 0) with texture 1 and texel origin (0, 1) gives 262144 +
    // 480 * 512 + 128 = 508032. The index itself is not range-checked, so callers must check
    // first.
    auto texelIndex = [&](const KSplice& s, int x, int y) {
        return size_t(s.texture) * kTexels + size_t(int(s.texY) + y - int(s.srcY1)) * 512 +
               size_t(int(s.texX) + x - int(s.srcX1));
    };
    for (const KSplice& s : splices) {
        // These limits must hold before the loops write, as they keep the computed index within
        // the texture.
        ASSERT_GE(s.texture, 0);
        ASSERT_LT(s.texture, 32);
        ASSERT_GE(s.texX, 0);
        ASSERT_GE(s.texY, 0);
        ASSERT_LE(s.texX + (s.srcX2 - s.srcX1), 512.0f);
        ASSERT_LE(s.texY + (s.srcY2 - s.srcY1), 512.0f);
        for (int y = int(s.srcY1); y < int(s.srcY2); y++)
            for (int x = int(s.srcX1); x < int(s.srcX2); x++) {
                int32_t& held = texels[texelIndex(s, x, y)];
                const int32_t pixel = int32_t(y * width + x);
                // Writing a texel again is fine when the pixel is the same: for 256x256, row 255
                // reaches texel row 256 through both the first splice (1 + 255) and the second.
                if (held != -1 && held != pixel)
                    FAIL() << "texel of texture " << s.texture << " holds two pixels";
                held = pixel;
            }
    }

    KSplice pieces[32];
    // Passing the image's own size keeps piece coordinates in image pixels, so one pixel matches
    // one texel below.
    int32_t count = KImageSplicer::buildDrawPieces(splices.data(), int32_t(splices.size()), float(width),
                                                   float(height), pieces);
    std::vector<int> covered(size_t(width) * height, 0);
    for (int32_t i = 0; i < count; i++) {
        const KSplice& p = pieces[i];
        ASSERT_GE(p.texture, 0);
        ASSERT_LT(p.texture, 32);
        for (int y = int(p.srcY1); y < int(p.srcY2); y++)
            for (int x = int(p.srcX1); x < int(p.srcX2); x++) {
                if (!(x >= 0 && y >= 0 && x < int(width) && y < int(height)))
                    FAIL() << "piece " << i << " draws outside the image at " << x << ", " << y;
                covered[size_t(y) * width + x]++;
                const int tx = int(p.texX) + x - int(p.srcX1), ty = int(p.texY) + y - int(p.srcY1);
                // The range test comes first and short-circuits the lookup; a tx of 512 would
                // otherwise read column 0 of the next row unnoticed.
                if (tx < 0 || ty < 0 || tx >= 512 || ty >= 512 ||
                    texels[texelIndex(p, x, y)] != int32_t(y * width + x))
                    FAIL() << "piece " << i << " reads the wrong texel for pixel " << x << ", " << y;
            }
    }
    // A count of 0 is a hole and 2 is an overlap, which would blend a translucent pixel twice.
    for (size_t i = 0; i < covered.size(); i++)
        if (covered[i] != 1)
            FAIL() << "pixel " << i % width << ", " << i / width << " covered " << covered[i] << " times";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PackedLayout,
                         ::testing::Values(std::make_pair(256u, 256u), std::make_pair(513u, 512u),
                                           std::make_pair(640u, 480u), std::make_pair(800u, 600u),
                                           std::make_pair(1000u, 700u), std::make_pair(1024u, 700u),
                                           std::make_pair(2000u, 300u), std::make_pair(300u, 1100u),
                                           std::make_pair(1200u, 1000u), std::make_pair(33u, 900u)));

// Seven splices shrink to five pieces: the two one-pixel-high strips at row 421 disappear, and
// shared lines are drawn once. The splice from column 511 at texX 0 thus becomes a piece from
// column 512 at texX 1. Pieces are ordered by top edge, then left edge, unlike the splices.
TEST(KImageSplicer, DrawPiecesOfStoredTable) {
    std::vector<KSplice> splices = splicesFor(800, 600);
    KSplice pieces[32];
    ASSERT_EQ(KImageSplicer::buildDrawPieces(splices.data(), 7, 800, 600, pieces), 5);
    EXPECT_TRUE(sameSplice(pieces[0], 0, 0, 512, 512, 0, 0, 0));
    EXPECT_TRUE(sameSplice(pieces[1], 512, 0, 800, 422, 1, 1, 90));
    EXPECT_TRUE(sameSplice(pieces[2], 512, 422, 733, 600, 1, 291, 92));
    EXPECT_TRUE(sameSplice(pieces[3], 733, 422, 800, 600, 1, 291, 273));
    EXPECT_TRUE(sameSplice(pieces[4], 0, 512, 512, 600, 1, 0, 1));
}

TEST(KImageSplicer, DrawPiecesOfEmptyImage) {
    std::vector<KSplice> splices = splicesFor(800, 600);
    KSplice pieces[32];
    EXPECT_EQ(KImageSplicer::buildDrawPieces(splices.data(), 7, 800, 0, pieces), 0);
    EXPECT_EQ(KImageSplicer::buildDrawPieces(splices.data(), 7, 0, 600, pieces), 0);
}

// The texel origin moves with the cut: the second piece starts at row 500, 78 rows below 422, so
// its texY is 92 + 78 = 170. The areas 144 + 240 + 216 add up to the full 600.
TEST(KImageSplicer, DrawPiecesInRectClipToTheRect) {
    std::vector<KSplice> splices = splicesFor(800, 600);
    KSplice pieces[32];
    int32_t count = KImageSplicer::buildDrawPiecesInRect(splices.data(), 7, 500, 500, 520, 530, pieces);
    ASSERT_EQ(count, 3);
    EXPECT_TRUE(sameSplice(pieces[0], 500, 500, 512, 512, 0, 500, 500));
    EXPECT_TRUE(sameSplice(pieces[1], 512, 500, 520, 530, 1, 291, 170));
    EXPECT_TRUE(sameSplice(pieces[2], 500, 512, 512, 530, 1, 500, 1));
    float area = 0;
    for (int32_t i = 0; i < count; i++)
        area += (pieces[i].srcX2 - pieces[i].srcX1) * (pieces[i].srcY2 - pieces[i].srcY1);
    EXPECT_EQ(area, 20.0f * 30.0f);
}

// Takes three x, y pairs and halves their cross product; the sign tells the winding. (1, 1), (8,
// 1), (1, 8) gives 0.5 * 49 = 24.5.
float signedArea(const float* t) {
    return 0.5f * ((t[2] - t[0]) * (t[5] - t[1]) - (t[4] - t[0]) * (t[3] - t[1]));
}

// The count is a range because a clipped polygon can be divided into triangles in more than one
// way. The name becomes part of the test name, so it may hold only letters, digits and
// underscores.
struct ClipCase {
    std::string name;
    float tri[6];
    float rect[4];
    int32_t minCount, maxCount;
    float area; // of the clipped result
};

class ClipTriangles : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTriangles, KeepOnlyTheInside) {
    const ClipCase& c = GetParam();
    float out[16 * 6];
    int32_t count = KImageSplicer::clipTriangle(c.tri[0], c.tri[1], c.tri[2], c.tri[3], c.tri[4], c.tri[5],
                                                c.rect[0], c.rect[1], c.rect[2], c.rect[3], out);
    ASSERT_GE(count, c.minCount);
    ASSERT_LE(count, c.maxCount);
    float total = 0;
    // Multiplying by this sign makes one comparison serve both windings.
    float sourceSign = signedArea(c.tri) >= 0 ? 1.0f : -1.0f;
    for (int32_t i = 0; i < count; i++) {
        const float* t = out + 6 * i;
        for (int v = 0; v < 3; v++) {
            EXPECT_GE(t[2 * v], c.rect[0] - 1e-4f);
            EXPECT_LE(t[2 * v], c.rect[2] + 1e-4f);
            EXPECT_GE(t[2 * v + 1], c.rect[1] - 1e-4f);
            EXPECT_LE(t[2 * v + 1], c.rect[3] + 1e-4f);
        }
        float a = signedArea(t);
        EXPECT_GE(a * sourceSign, -1e-3f) << "winding flipped";
        total += std::fabs(a);
    }
    // Overlapping triangles would push the sum too high and gaps too low. The tolerance grows with
    // the area because float error does, reaching about 0.94 for the largest case.
    EXPECT_NEAR(total, c.area, 1e-2f + c.area * 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipTriangles,
    ::testing::Values(ClipCase{"inside", {1, 1, 8, 1, 1, 8}, {0, 0, 10, 10}, 1, 1, 24.5f},
                      ClipCase{"outside", {20, 20, 30, 20, 20, 30}, {0, 0, 10, 10}, 0, 0, 0.0f},
                      ClipCase{"onEdge", {0, 0, 10, 0, 0, 10}, {0, 0, 10, 10}, 1, 1, 50.0f},
                      ClipCase{"corner", {0, 0, 10, 0, 0, 10}, {0, 0, 5, 5}, 1, 16, 25.0f},
                      ClipCase{"covering", {-100, -100, 300, -100, -100, 300}, {0, 0, 10, 10}, 1, 16, 100.0f},
                      ClipCase{"clockwise", {-5, 5, 5, -5, 15, 5}, {0, 0, 10, 10}, 1, 16, 50.0f},
                      ClipCase{"spliceEdge", {0, 0, 800, 0, 800, 600}, {511, 0, 733, 422}, 1, 16, 92682.96f}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

// Compared exactly, so vertices must pass through in their order without being recalculated.
TEST(KImageSplicer, InsideTriangleComesBackUnchanged) {
    float out[16 * 6];
    ASSERT_EQ(KImageSplicer::clipTriangle(1, 2, 8, 3, 4, 9, 0, 0, 10, 10, out), 1);
    const float expected[6] = {1, 2, 8, 3, 4, 9};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(out[i], expected[i]);
}

// area2 is twice the source triangle's signed area, computed by the caller from the same vertices,
// here 1. The point (0.25, 0.25) has weights 0.5, 0.25 and 0.25, so x is 5 + 5 + 2.5 = 12.5.
TEST(KImageSplicer, MapPointToTriangle) {
    float ax = 0, ay = 0, bx = 1, by = 0, cx = 0, cy = 1;
    float area2 = ax * (by - cy) + bx * (cy - ay) + cx * (ay - by);
    float x, y;
    KImageSplicer::mapPointToTriangle(area2, ax, ay, bx, by, cx, cy, 0.25f, 0.25f, 10, 10, 20, 10, 10, 20, &x,
                                      &y);
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, 12.5f);
    const float source[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    const float target[3][2] = {{10, 10}, {20, 10}, {10, 20}};
    for (int i = 0; i < 3; i++) {
        KImageSplicer::mapPointToTriangle(area2, ax, ay, bx, by, cx, cy, source[i][0], source[i][1], 10, 10,
                                          20, 10, 10, 20, &x, &y);
        EXPECT_FLOAT_EQ(x, target[i][0]);
        EXPECT_FLOAT_EQ(y, target[i][1]);
    }
}

} // namespace
