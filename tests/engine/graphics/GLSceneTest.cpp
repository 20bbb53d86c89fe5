/*
 * Draws a scene through the OpenGL picture and batch classes, paints the same scene in software on
 * a Canvas, and compares the two pixel by pixel. GLScene makes the test pictures as plain arrays,
 * which feed both sides, so each draw call in the large test is paired with a Canvas call that
 * states its expected result. Both sides have to draw in the same order, as blending depends on
 * what is already there. Two further tests cover saving: that a picture split over several
 * textures comes back whole, and that failures to write are reported.
 */
#include "GLWindowFixture.h"

#include "engine/graphics/KBatchGL.h"

#include <array>
#include <cmath>
#include <functional>

namespace {

// A picture's pixels, kept alive as long as the picture refers to them.
struct Pixels {
    int32_t width, height;
    std::vector<uint32_t> data;
    // Rows follow each other from the top without padding. The coordinates are not checked, so
    // callers keep within the picture.
    uint32_t at(int32_t x, int32_t y) const { return data[size_t(y) * size_t(width) + size_t(x)]; }
};

Pixels makePixels(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& f) {
    Pixels p{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            p.data[size_t(y) * size_t(w) + size_t(x)] = f(x, y);
    return p;
}

enum class Blend { Opaque, Normal, Additive, Premultiplied, Multiply };

// What the scene should look like, painted in software; pixels where sampling is ambiguous
// (the edges of rotated images) are left out of the comparison.
class Canvas {
  public:
    // Has to equal the size of the captured back buffer, which expectMatches checks first.
    static constexpr int32_t W = 1024, H = 768;
    // Colours from 0 to 1, starting black like the window's clear colour. No alpha is kept, since
    // only the visible colour is compared.
    std::vector<std::array<float, 3>> rgb = std::vector<std::array<float, 3>>(size_t(W) * H, {0, 0, 0});
    std::vector<bool> compare = std::vector<bool>(size_t(W) * H, true);

    // Blends one pixel the way the graphics card should; src is red, green, blue and alpha. Pixels
    // off the canvas are dropped, so callers need not clip.
    void put(int32_t x, int32_t y, const float src[4], Blend blend) {
        if (x < 0 || y < 0 || x >= W || y >= H)
            return;
        auto& d = rgb[size_t(y) * W + size_t(x)];
        for (int c = 0; c < 3; c++) {
            float s = src[c], a = src[3], out;
            switch (blend) {
            case Blend::Opaque:
                out = s;
                break;
            case Blend::Normal:
                // Half-transparent red over blue: red 1 * 0.5 + 0 * 0.5 = 0.5, blue 0 * 0.5 + 1 *
                // 0.5 = 0.5.
                out = s * a + d[c] * (1 - a);
                break;
            case Blend::Additive:
                out = s * a + d[c];
                break;
            case Blend::Premultiplied:
                // The colour is taken as already multiplied by its alpha, so only the background
                // is scaled.
                out = s + d[c] * (1 - a);
                break;
            default:
                // Multiply: the source darkens what is there, and its alpha plays no part.
                out = d[c] * s;
                break;
            }
            // The back buffer cannot hold more than full brightness, so sums such as additive ones
            // are cut off at 1 here too.
            d[c] = std::clamp(out, 0.0f, 1.0f);
        }
    }

    // Nothing sets the flag back, so the pixel stays out of the comparison even if something is
    // painted over it later.
    void ignore(int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < W && y < H)
            compare[size_t(y) * W + size_t(x)] = false;
    }

    // x2 and y2 are exclusive: 220 to 284 fills 64 columns.
    void fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float r, float g, float b, float a,
              Blend blend) {
        const float c[4] = {r, g, b, a};
        for (int32_t y = y1; y < y2; y++)
            for (int32_t x = x1; x < x2; x++)
                put(x, y, c, blend);
    }

    // An untransformed blit of the source rectangle, each texel times colour.
    void blit(const Pixels& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy,
              bool flipX, bool flipY, Blend blend, const float colour[4]) {
        for (int32_t j = 0; j < y2 - y1; j++)
            for (int32_t i = 0; i < x2 - x1; i++) {
                // A flip reverses the reading order inside the source rectangle while the
                // destination stays put. For x1 = 8 and x2 = 40, the first column drawn reads
                // texel 39 and the last reads texel 8.
                int32_t sx = flipX ? x2 - 1 - i : x1 + i, sy = flipY ? y2 - 1 - j : y1 + j;
                put(dx + i, dy + j, texel(p, sx, sy, colour).data(), blend);
            }
    }

    // A rotated and scaled blit: every pixel centre is mapped back into the picture.
    void blitTransformed(const Pixels& p, int32_t blockSize, float dx, float dy, float angle, float zoom,
                         Blend blend, const float colour[4]) {
        // dx, dy is the top left corner the picture would have unscaled, and it turns and grows
        // about its centre. A 32x32 picture at 150, 110 with zoom 2 has its centre at 166, 126 and
        // covers 134 to 198 across. blockSize is the width of the picture's single-coloured
        // squares.
        float radians = angle * float(M_PI) / 180, c = std::cos(radians), s = std::sin(radians);
        float pivotX = dx + p.width / 2.0f, pivotY = dy + p.height / 2.0f;
        // The whole diagonal, twice the distance from centre to corner, so the box searched holds
        // the picture at any angle.
        float reach = std::hypot(float(p.width), float(p.height)) * zoom;
        for (int32_t y = int32_t(pivotY - reach); y < int32_t(pivotY + reach); y++)
            for (int32_t x = int32_t(pivotX - reach); x < int32_t(pivotX + reach); x++) {
                // Sampling happens at pixel centres, hence the half.
                float ox = x + 0.5f - pivotX, oy = y + 0.5f - pivotY;
                // The inverse of the drawing: the offset from the centre is turned back and
                // divided by the zoom. At 90 degrees u = -oy + width / 2, so a pixel 7.5 above the
                // centre of a 32 wide picture reads u = 23.5, right of its middle: positive angles
                // turn counterclockwise on screen.
                float u = (ox * c - oy * s) / zoom + p.width / 2.0f;
                float v = (ox * s + oy * c) / zoom + p.height / 2.0f;
                // Measured in texels: 0.2 for blocks of 1, and capped at 0.35 for blocks of 4 or
                // 6.
                const float margin = std::min(0.35f, blockSize * 0.2f);
                bool inside = u >= 0 && v >= 0 && u < p.width && v < p.height;
                // Near the border between two blocks, a tiny difference in rounding picks the
                // other colour, so such samples are ambiguous. Inside a block a neighbouring texel
                // has the same colour and does no harm.
                auto nearEdge = [&](float t, int32_t size) {
                    float f = std::fmod(t, float(blockSize));
                    return f < margin || f > blockSize - margin || t < margin || t > size - margin;
                };
                // Just outside the edge the card may or may not draw, so those pixels are ignored.
                // Farther out they are still compared, and a picture drawn too large is noticed.
                if (!inside) {
                    if (u > -margin && v > -margin && u < p.width + margin && v < p.height + margin)
                        ignore(x, y);
                    continue;
                }
                if (nearEdge(u, p.width) || nearEdge(v, p.height)) {
                    ignore(x, y);
                    continue;
                }
                put(x, y, texel(p, int32_t(u), int32_t(v), colour).data(), blend);
            }
    }

    // Colour and alpha are scaled separately and the colour is not multiplied by alpha; that is
    // left to put and its blend.
    static std::array<float, 4> texel(const Pixels& p, int32_t x, int32_t y, const float colour[4]) {
        uint32_t t = p.at(x, y);
        return {channel(t, 0) / 255.0f * colour[0], channel(t, 1) / 255.0f * colour[1],
                channel(t, 2) / 255.0f * colour[2], channel(t, 3) / 255.0f * colour[3]};
    }
};

const float kWhite[4] = {1, 1, 1, 1};

class GLScene : public GLWindowTest {
  protected:
    // Opaque, 64x64, a colour ramp with a checker in blue.
    Pixels ramp = makePixels(64, 64, [](int32_t x, int32_t y) {
        // Steps of 4 take red and green from 0 to 252 over 64 texels, and the 8x8 checker switches
        // blue between 20 and 220, so a shifted or flipped draw shows up.
        return rgba(uint32_t(x * 4), uint32_t(y * 4), ((x / 8 + y / 8) % 2) * 200 + 20);
    });
    // Red with alpha growing to the right and green growing downward.
    Pixels translucent = makePixels(
        64, 64, [](int32_t x, int32_t y) { return rgba(255, uint32_t(y * 4), 0, uint32_t(x * 4 + 3)); });
    // 4x4 blocks of distinct colours, for rotations.
    Pixels blocks = makePixels(32, 16, [](int32_t x, int32_t y) {
        // Eight columns and four rows of blocks, with red from 16 to 240 and green from 10 to 190,
        // so no two blocks look alike.
        return rgba(uint32_t((x / 4) * 32 + 16), uint32_t((y / 4) * 60 + 10),
                    uint32_t(((x / 4 + y / 4) % 2) * 120 + 60));
    });
    Pixels blocksLarge = makePixels(48, 48, [](int32_t x, int32_t y) {
        return rgba(uint32_t((x / 6) * 30 + 10), uint32_t((y / 6) * 30 + 10),
                    uint32_t(((x / 6 + y / 6) % 3) * 90 + 20));
    });
    Pixels strip = makePixels(520, 40, [](int32_t x, int32_t y) {
        // Red repeats after 256 columns, as 256 * 3 = 768 has a low byte of 0. The step in blue
        // from 40 to 220 tells column 256 from column 0.
        return rgba(uint32_t((x * 3) & 0xFF), uint32_t(y * 6), uint32_t(x >= 256 ? 220 : 40));
    });
    // Wider than the largest texture the splicer uses.
    Pixels wide = makePixels(600, 300, [](int32_t x, int32_t y) {
        // Red and green repeat every 256 texels, but blue differs for each of the six 256x256
        // tiles: 5, 105 and 205 in the upper row, 55, 155 and 255 in the lower. A part taken from
        // the wrong tile is noticed.
        return rgba(uint32_t(x & 0xFF), uint32_t(y & 0xFF), uint32_t((x >> 8) * 100 + (y >> 8) * 50 + 5));
    });

    // Compares red, green and blue in steps of 1/255. One report is made per wrong pixel, and the
    // search ends after ten, as a misplaced picture would otherwise print thousands of lines.
    void expectMatches(const Canvas& canvas, const std::vector<uint32_t>& actual, int tolerance) {
        ASSERT_EQ(actual.size(), size_t(Canvas::W) * Canvas::H);
        int failures = 0;
        for (int32_t y = 0; y < Canvas::H && failures < 10; y++)
            for (int32_t x = 0; x < Canvas::W && failures < 10; x++) {
                size_t i = size_t(y) * Canvas::W + size_t(x);
                if (!canvas.compare[i])
                    continue;
                for (int c = 0; c < 3; c++) {
                    int expected = int(std::lround(canvas.rgb[i][size_t(c)] * 255));
                    int got = int(channel(actual[i], c));
                    if (std::abs(expected - got) > tolerance) {
                        ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": expected "
                                      << expected << ", got " << got;
                        failures++;
                        break;
                    }
                }
            }
    }
};

// Apart from layers meant to blend, the draws keep to areas of their own, so the coordinates in a
// failure lead to the call that went wrong.
TEST_F(GLScene, DrawsEveryKindOfDrawLikeTheSoftwareReference) {
    Canvas canvas;
    KGraphicGL rampPicture, translucentPicture, blocksPicture, largePicture, widePicture, target;
    ASSERT_TRUE(rampPicture.makePictureFromArray(ramp.data.data(), 64, 64, true, true, false, nullptr));
    ASSERT_TRUE(
        translucentPicture.makePictureFromArray(translucent.data.data(), 64, 64, true, true, false, nullptr));
    ASSERT_TRUE(blocksPicture.makePictureFromArray(blocks.data.data(), 32, 16, true, true, false, nullptr));
    ASSERT_TRUE(
        largePicture.makePictureFromArray(blocksLarge.data.data(), 48, 48, true, true, false, nullptr));
    ASSERT_TRUE(widePicture.makePictureFromArray(wide.data.data(), 600, 300, true, true, true, nullptr));
    // If the picture fitted in one texture, the wide draws further down would still pass but no
    // longer cover the joins between textures.
    ASSERT_TRUE(widePicture.isSpliced());
    ASSERT_GE(widePicture.getTextureCount(), 2);

    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);

    // Opaque blits, flips and the blit colour.
    rampPicture.blitRect(0, 0, 64, 64, 10, 10);
    canvas.blit(ramp, 0, 0, 64, 64, 10, 10, false, false, Blend::Opaque, kWhite);
    // Flipped both ways, pixel 90, 10 shows texel 39, 39 of the source rectangle.
    rampPicture.blitRect(8, 8, 40, 40, 90, 10, true, true);
    canvas.blit(ramp, 8, 8, 40, 40, 90, 10, true, true, Blend::Opaque, kWhite);
    rampPicture.setBlitColor(1, 0.5f, 0.25f, 1);
    rampPicture.blitRectF(0, 0, 64, 64, 140, 10);
    const float tint[4] = {1, 0.5f, 0.25f, 1};
    canvas.blit(ramp, 0, 0, 64, 64, 140, 10, false, false, Blend::Opaque, tint);
    // Back to white, since later draws of this picture are mirrored untinted.
    rampPicture.setBlitColor(1, 1, 1, 1);

    // Blending modes over filled backgrounds.
    rampPicture.fillRect(220, 10, 284, 74, 0, 1, 0, 1);
    canvas.fill(220, 10, 284, 74, 0, 1, 0, 1, Blend::Normal);
    // In column 32 alpha is 32 * 4 + 3 = 131, so the top row should show red 131 and 255 - 131 =
    // 124 of the green behind.
    translucentPicture.blitAlphaRect(0, 0, 64, 64, 220, 10);
    canvas.blit(translucent, 0, 0, 64, 64, 220, 10, false, false, Blend::Normal, kWhite);

    rampPicture.fillRect(300, 10, 364, 74, 0.25f, 0.25f, 0.25f, 1);
    canvas.fill(300, 10, 364, 74, 0.25f, 0.25f, 0.25f, 1, Blend::Normal);
    // Checked against additive blending: in column 32, red 131 is added to the grey of 64, giving
    // 195.
    translucentPicture.setBlendMode(0);
    translucentPicture.blitAlphaRect(0, 0, 64, 64, 300, 10);
    canvas.blit(translucent, 0, 0, 64, 64, 300, 10, false, false, Blend::Additive, kWhite);

    rampPicture.fillRect(380, 10, 444, 74, 0.5f, 0.5f, 0.5f, 1);
    canvas.fill(380, 10, 444, 74, 0.5f, 0.5f, 0.5f, 1, Blend::Normal);
    // Checked against multiplying: blue 220 over half grey comes out as 110.
    rampPicture.setBlendMode(5);
    rampPicture.blitAlphaRect(0, 0, 64, 64, 380, 10);
    canvas.blit(ramp, 0, 0, 64, 64, 380, 10, false, false, Blend::Multiply, kWhite);
    rampPicture.setBlendMode(1);

    rampPicture.fillRect(460, 10, 524, 74, 0, 0, 1, 1);
    canvas.fill(460, 10, 524, 74, 0, 0, 1, 1, Blend::Normal);
    // The picture's colours are not multiplied by alpha, which makes this mode easy to tell from
    // the normal one: red stays at 255 in all columns, while the blue behind fades as alpha grows.
    translucentPicture.setBlendMode(2);
    translucentPicture.blitAlphaRect(0, 0, 64, 64, 460, 10);
    canvas.blit(translucent, 0, 0, 64, 64, 460, 10, false, false, Blend::Premultiplied, kWhite);
    // The modes are set back to 1, which the later alpha draws of these pictures rely on, being
    // mirrored as Normal.
    translucentPicture.setBlendMode(1);

    // Rotation and scaling.
    blocksPicture.blitRectTransformed(0, 0, 32, 16, 40, 110, 90, 1);
    canvas.blitTransformed(blocks, 4, 40, 110, 90, 1, Blend::Opaque, kWhite);
    rampPicture.blitAlphaRectTransformedF(0, 0, 32, 32, 150, 110, 0, 2, 1);
    // blitTransformed turns a whole picture about its centre, so the 32x32 corner is copied out to
    // give it the right centre.
    Pixels rampCorner = makePixels(32, 32, [&](int32_t x, int32_t y) { return ramp.at(x, y); });
    // The ramp changes with each texel, hence blocks of 1. At zoom 2 the samples fall at .25 and
    // .75 of a texel, clear of the 0.2 margin, so none is ignored.
    canvas.blitTransformed(rampCorner, 1, 150, 110, 0, 2, Blend::Normal, kWhite);
    largePicture.blitAlphaRectTransformed(0, 0, 48, 48, 260, 110, 30, 1.5f, 0.5f);
    const float half[4] = {1, 1, 1, 0.5f};
    canvas.blitTransformed(blocksLarge, 6, 260, 110, 30, 1.5f, Blend::Normal, half);

    // A render target: drawn into, then drawn like any picture.
    ASSERT_TRUE(target.makeRenderTarget(100, 50, true, true, false));
    // Until endRenderToTarget, positions count from the target's own corner. The target is later
    // drawn at 500, 110, so the Canvas adds that: the ramp at 10, 10 is expected at 510, 120, and
    // the batch sprite at 44, 5 at 544, 115.
    target.beginRenderToTarget();
    target.fillRect(0, 0, 100, 50, 0, 0, 1, 1);
    rampPicture.blitRect(0, 0, 32, 32, 10, 10);
    target.fillRect(60, 10, 90, 40, 1, 0, 0, 0.5f);
    KBatchGL insideBatch;
    ASSERT_TRUE(insideBatch.allocateBuffer(4));
    insideBatch.beginBatch(&rampPicture);
    insideBatch.blitRect(32, 32, 48, 48, 44, 5);
    insideBatch.endBatch();
    target.endRenderToTarget();
    // Drawn opaque, so whatever alpha the half-transparent fill left in the target has no
    // influence on the result.
    target.blitRect(0, 0, 100, 50, 500, 110);
    canvas.fill(500, 110, 600, 160, 0, 0, 1, 1, Blend::Opaque);
    canvas.blit(ramp, 0, 0, 32, 32, 510, 120, false, false, Blend::Opaque, kWhite);
    canvas.fill(560, 120, 590, 150, 1, 0, 0, 0.5f, Blend::Normal);
    canvas.blit(ramp, 32, 32, 48, 48, 544, 115, false, false, Blend::Normal, kWhite);

    // A batch of sprites.
    KBatchGL batch;
    ASSERT_TRUE(batch.allocateBuffer(100));
    batch.beginBatch(&rampPicture);
    for (int i = 0; i < 8; i++) {
        // Sprite i reads 16 columns from i * 4 and lands at 620 + i * 20, odd ones mirrored:
        // sprite 3 shows texels 12 to 27, reversed, at 680.
        batch.blitRect(float(i * 4), 0, float(i * 4 + 16), 16, float(620 + i * 20), 110, i % 2 == 1);
        canvas.blit(ramp, i * 4, 0, i * 4 + 16, 16, 620 + i * 20, 110, i % 2 == 1, false, Blend::Normal,
                    kWhite);
    }
    // With no turn and no scaling the expected result is a plain blit at half alpha. It shares the
    // batch with the sprites, so transformed and plain entries are checked together.
    batch.blitAlphaRectTransformed(0, 0, 64, 64, 620, 140, 0, 1, 0.5f);
    canvas.blit(ramp, 0, 0, 64, 64, 620, 140, false, false, Blend::Normal, half);
    batch.endBatch();

    // A picture larger than one texture, whole and as a mirrored part.
    widePicture.blitRect(0, 0, 600, 300, 20, 260);
    canvas.blit(wide, 0, 0, 600, 300, 20, 260, false, false, Blend::Opaque, kWhite);
    // Mirrored, pixel 660 shows texel 299, and the step in blue at column 256 lands at 660 + 43 =
    // 703. Parts put in the right place but flipped one by one would not match.
    widePicture.blitAlphaRectF(0, 0, 300, 200, 660, 260, true, false);
    canvas.blit(wide, 0, 0, 300, 200, 660, 260, true, false, Blend::Normal, kWhite);

    // Quadrilaterals, stretches and masks.
    KGraphicGL stripPicture;
    ASSERT_TRUE(stripPicture.makePictureFromArray(strip.data.data(), 520, 40, true, true, true, nullptr));
    ASSERT_TRUE(stripPicture.hasMultipleSplices());
    // Source corners and then destination corners, both clockwise from the top left. The sizes are
    // equal, so no texel is scaled.
    stripPicture.blitQuadToQuad(0, 0, 520, 0, 520, 40, 0, 40, 20, 580, 540, 580, 540, 620, 20, 620);
    canvas.blit(strip, 0, 0, 520, 40, 20, 580, false, false, Blend::Normal, kWhite);
    // The destination starts at its top right corner, 740, so the source's left edge lands on the
    // right: a mirrored blit at 676.
    rampPicture.blitQuadToQuad(0, 0, 64, 0, 64, 64, 0, 64, 740, 580, 676, 580, 676, 644, 740, 644);
    canvas.blit(ramp, 0, 0, 64, 64, 676, 580, true, false, Blend::Normal, kWhite);
    // 16 texels over 32 pixels: each texel should cover a sharp 2x2 square, which i / 2 and j / 2
    // below reproduce.
    rampPicture.stretchAlphaRect(0, 0, 16, 16, 760, 580, 792, 612);
    for (int32_t j = 0; j < 32; j++)
        for (int32_t i = 0; i < 32; i++)
            canvas.put(760 + i, 580 + j, Canvas::texel(ramp, i / 2, j / 2, kWhite).data(), Blend::Normal);
    rampPicture.fillQuad(800, 650, 840, 650, 840, 690, 800, 690, 1, 1, 0, 0.5f);
    canvas.fill(800, 650, 840, 690, 1, 1, 0, 0.5f, Blend::Normal);
    // The colour comes from the ramp and the alpha from the mask alone; the mask's own red and
    // green must not show. In column 31 the mask's alpha is 31 * 4 + 3 = 127, about half.
    rampPicture.stretchRectWithMask(0, 0, 32, 32, &translucentPicture, 0, 0, 32, 32, 860, 580, 892, 612);
    for (int32_t j = 0; j < 32; j++)
        for (int32_t i = 0; i < 32; i++) {
            std::array<float, 4> c = Canvas::texel(ramp, i, j, kWhite);
            c[3] = channel(translucent.at(i, j), 3) / 255.0f;
            canvas.put(860 + i, 580 + j, c.data(), Blend::Normal);
        }

    // Read before the flip, as the back buffer's contents are undefined after it. The tolerance of
    // 3 leaves room for the card's 8-bit rounding, which the float canvas does not have.
    expectMatches(canvas, captureBackBuffer(), 3);
    window->flipBackBuffer(false);
}

// Saving has to put the parts of a spliced picture together again, each at its place.
TEST_F(GLScene, SplicedPictureSavesWhole) {
    Pixels stored = makePixels(800, 600, [](int32_t x, int32_t y) {
        return rgba(uint32_t(x & 0xFF), uint32_t(y & 0xFF), uint32_t((x >> 8) * 60 + (y >> 8) * 30), 255);
    });
    KGraphicGL picture;
    ASSERT_TRUE(picture.makePictureFromArray(stored.data.data(), 800, 600, true, true, true, nullptr));
    // These counts hold the splicer to its present division of 800x600. They are EXPECTs, so a
    // different division is reported while the saved file is still checked.
    EXPECT_EQ(picture.getSpliceCount(), 7);
    EXPECT_EQ(picture.getTextureCount(), 2);
    std::string path = temp.file("spliced.png");
    ASSERT_TRUE(picture.savePicture(path.c_str(), KImage::kTypePng));
    std::string bytes = testsupport::readFile(path);
    KImage image;
    ASSERT_TRUE(image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size()));
    // The size is asserted before the pixels are compared, because std::equal reads 800 * 600 =
    // 480000 of them from the image without a check of its own.
    ASSERT_EQ(image.getWidth(), 800);
    ASSERT_EQ(image.getHeight(), 600);
    // PNG loses nothing, so the pixels must be equal without any tolerance.
    EXPECT_TRUE(std::equal(stored.data.begin(), stored.data.end(), image.getPixels()));
}

TEST_F(GLScene, SavingToAPlaceThatCannotBeWrittenFails) {
    Pixels small = makePixels(8, 8, [](int32_t, int32_t) { return rgba(1, 2, 3); });
    KGraphicGL picture;
    ASSERT_TRUE(picture.makePictureFromArray(small.data.data(), 8, 8, true, true, false, nullptr));
    // The folder does not exist, so the file cannot even be opened, unlike the device below, where
    // only the writing fails.
    std::string missing = temp.file("no-such-folder/out.png");
    EXPECT_FALSE(picture.savePicture(missing.c_str(), KImage::kTypePng));
    EXPECT_FALSE(window->saveBackBuffer(missing.c_str(), KImage::kTypePng, 0, 0));
#ifndef _WIN32
    // Opened, but every write fails for want of room (Windows has no such device).
    EXPECT_FALSE(picture.savePicture("/dev/full", KImage::kTypePng));
    EXPECT_FALSE(window->saveBackBuffer("/dev/full", KImage::kTypePng, 0, 0));
#endif
    // The same window saves to a good path, which shows that the refusals above came from the
    // destination.
    EXPECT_TRUE(window->saveBackBuffer(temp.file("ok.png").c_str(), KImage::kTypePng, 0, 0));
    // GIF cannot be written.
    EXPECT_FALSE(window->saveBackBuffer(temp.file("x.gif").c_str(), KImage::kTypeGif, 0, 0));
    // The refusal must also be logged, with the format's number and the function that was asked.
    EXPECT_NE(
        testsupport::readFile(logPath).find("OpenGL: failed to encode image in format 4 for saveBackBuffer"),
        std::string::npos);
}

} // namespace
