/*
 * Exercises the parts of KGraphic that work without a renderer: state setters, the choice between
 * the plain, transformed and spliced blit paths, and static helpers for splice tables, sizes and
 * colours. A subclass implements the virtual drawing calls and turns each blit that reaches it
 * into one line of text. A test calls a public blit and then compares the collected lines, so both
 * the chosen path and the arguments are checked. Tests that need a picture build their own, so no
 * state carries over between them.
 */
#include "engine/graphics/KGraphic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A picture that records what reaches the renderer side.
class RecordingGraphic : public KGraphic {
  public:
    // One entry per blit that got through, in call order. An empty list means the base class
    // dropped the request before choosing a path.
    std::vector<std::string> calls;

    // Sets the inherited fields directly, because the load overrides below report failure and fill
    // in nothing. Only the count and size are set, not the splice records; that is enough here
    // because the spliced overrides just log their arguments and never walk a table.
    void makeSpliced(int32_t count) {
        spliceCount = count;
        width = 800;
        height = 600;
    }

    bool loadPicture(const char*, bool, bool, bool, int32_t, const KSplice*) override { return false; }
    bool loadPictureFromMemory(const char*, const uint8_t*, size_t, bool, bool, bool, int32_t,
                               const KSplice*) override {
        return false;
    }
    bool loadPictureWithMask(const char*, const char*, bool, bool, int32_t, const KSplice*) override {
        return false;
    }
    bool loadPictureWithMaskFromMemory(const char*, const uint8_t*, size_t, const char*, const uint8_t*,
                                       size_t, bool, bool, int32_t, const KSplice*) override {
        return false;
    }
    bool makePictureFromArray(const uint32_t*, int32_t, int32_t, bool, bool, bool, const KSplice*) override {
        return false;
    }
    void refreshPictureFromArray() override {}
    void freePicture() override {}
    bool makeRenderTarget(int32_t, int32_t, bool, bool, bool) override { return false; }
    void clearRenderTarget() override {}
    void beginRenderToTarget() override {}
    void endRenderToTarget() override {}
    bool isRenderTargetLost() override { return false; }
    bool grabBackBuffer(KGraphicPixelCallback, bool, const KSplice*) override { return false; }
    float getTextureWidth() override { return 1; }
    float getTextureHeight() override { return 1; }
    void plotPixel(float, float, float, float, float, float) override {}
    void drawLine(float, float, float, float, float, float, float, float) override {}
    void fillRect(float, float, float, float, float, float, float, float) override {}
    void fillQuad(float, float, float, float, float, float, float, float, float, float, float,
                  float) override {}
    void blitQuadToQuad(float, float, float, float, float, float, float, float, float, float, float, float,
                        float, float, float, float) override {}
    void stretchAlphaRect(float, float, float, float, float, float, float, float, float, float, bool, bool,
                          float, float) override {}
    void stretchRectWithMask(float, float, float, float, KGraphic*, float, float, float, float, float, float,
                             float, float, bool, bool) override {}
    bool savePicture(const char*, int32_t) override { return false; }
    float getTexCoordWidth() override { return 1; }
    float getTexCoordHeight() override { return 1; }

    void blitSplicedRectTransformedF(float x1, float y1, float x2, float y2, float destX, float destY,
                                     float angle, float zoom, bool flipX, bool flipY, float centerX,
                                     float centerY) override {
        // This path carries no alpha, so a fixed 1 fills that column and keeps the text layout the
        // same for every kind of blit.
        record("spliced", x1, y1, x2, y2, destX, destY, angle, zoom, 1, flipX, flipY, centerX, centerY);
    }
    void blitSplicedAlphaRectTransformedF(float x1, float y1, float x2, float y2, float destX, float destY,
                                          float angle, float zoom, float alpha, bool flipX, bool flipY,
                                          float centerX, float centerY) override {
        record("splicedAlpha", x1, y1, x2, y2, destX, destY, angle, zoom, alpha, flipX, flipY, centerX,
               centerY);
    }

  protected:
    void drawBlit(float x1, float y1, float x2, float y2, float destX, float destY, bool flipX, bool flipY,
                  bool blended) override {
        // An untransformed blit has no angle, zoom, alpha or centre, so neutral values stand in:
        // angle 0, zoom 1, alpha 1, centre 0 0.
        record(blended ? "alpha" : "plain", x1, y1, x2, y2, destX, destY, 0, 1, 1, flipX, flipY, 0, 0);
    }
    void drawBlitTransformed(float x1, float y1, float x2, float y2, float destX, float destY, float angle,
                             float zoom, float alpha, bool flipX, bool flipY, float centerX, float centerY,
                             bool blended) override {
        record(blended ? "alphaTransformed" : "transformed", x1, y1, x2, y2, destX, destY, angle, zoom, alpha,
               flipX, flipY, centerX, centerY);
    }

  private:
    void record(const char* kind, float x1, float y1, float x2, float y2, float destX, float destY,
                float angle, float zoom, float alpha, bool flipX, bool flipY, float centerX, float centerY) {
        char text[256];
        // The expected strings in the tests depend on this exact layout. %g drops trailing zeros,
        // so 10.0f prints as 10 and 1.5f as 1.5, and its six significant digits are enough for
        // 32767. The flips are promoted to int and print as two digits, so flipX alone gives f10.
        snprintf(text, sizeof(text), "%s %g %g %g %g -> %g %g a%g z%g al%g f%d%d c%g %g", kind, x1, y1, x2,
                 y2, destX, destY, angle, zoom, alpha, flipX, flipY, centerX, centerY);
        calls.push_back(text);
    }
};

TEST(KGraphic, BlitColorIsClampedAndTracked) {
    RecordingGraphic g;
    // Two channels lie outside the range: 2 becomes 1 and -1 becomes 0, while 0.5 passes
    // unchanged.
    g.setBlitColor(2, -1, 0.5f, 1);
    EXPECT_EQ(g.getBlitColor()[0], 1.0f);
    EXPECT_EQ(g.getBlitColor()[1], 0.0f);
    EXPECT_EQ(g.getBlitColor()[2], 0.5f);
    EXPECT_EQ(g.getBlitColor()[3], 1.0f);
    EXPECT_TRUE(g.isColorEnabled());
    // With all four channels at 1 the colour has no effect, so the enabled flag is expected to go
    // off again.
    g.setBlitColor(1, 1, 1, 1);
    EXPECT_FALSE(g.isColorEnabled());
}

struct ModeCase {
    int32_t mode;
    KBlendFactor source, destination;
};

TEST(KGraphic, BlendModesTable) {
    const ModeCase cases[] = {
        {0, KBlendFactor::SrcAlpha, KBlendFactor::One},
        {1, KBlendFactor::SrcAlpha, KBlendFactor::InvSrcAlpha},
        {2, KBlendFactor::One, KBlendFactor::InvSrcAlpha},
        {3, KBlendFactor::Zero, KBlendFactor::InvSrcAlpha},
        {4, KBlendFactor::SrcAlpha, KBlendFactor::One},
        {5, KBlendFactor::Zero, KBlendFactor::SrcColor},
    };
    for (const ModeCase& c : cases) {
        RecordingGraphic g;
        // The default factors equal the row for mode 1, so they are moved away first; otherwise
        // that row could pass even if setBlendMode did nothing.
        g.setBlendFactors(9, 10);
        g.setBlendMode(c.mode);
        EXPECT_EQ(g.getBlendSource(), c.source) << "mode " << c.mode;
        EXPECT_EQ(g.getBlendDestination(), c.destination) << "mode " << c.mode;
    }
    // -1 and 6 sit just outside the table. An unknown mode must leave the factors as they were,
    // and 2 and 3 are the numbers of DestColor and InvDestColor.
    for (int32_t unknown : {-1, 6, 9}) {
        RecordingGraphic g;
        g.setBlendFactors(2, 3);
        g.setBlendMode(unknown);
        EXPECT_EQ(g.getBlendSource(), KBlendFactor::DestColor);
        EXPECT_EQ(g.getBlendDestination(), KBlendFactor::InvDestColor);
    }
}

TEST(KGraphic, BlendFactorNumbers) {
    RecordingGraphic g;
    EXPECT_EQ(g.getBlendSource(), KBlendFactor::SrcAlpha);
    EXPECT_EQ(g.getBlendDestination(), KBlendFactor::InvSrcAlpha);
    // The two sides count in opposite directions, so each one sees every number from 0 to 10 and a
    // swap of source and destination shows up everywhere except at n = 5.
    for (int32_t n = 0; n <= 10; n++) {
        g.setBlendFactors(n, 10 - n);
        EXPECT_EQ(int32_t(g.getBlendSource()), n);
        EXPECT_EQ(int32_t(g.getBlendDestination()), 10 - n);
    }
    // Numbers out of range do not keep the previous factors, unlike unknown blend modes. Each side
    // falls back to its own value, and for the destination that is One, not the initial
    // InvSrcAlpha.
    g.setBlendFactors(11, 11);
    EXPECT_EQ(g.getBlendSource(), KBlendFactor::SrcAlpha);
    EXPECT_EQ(g.getBlendDestination(), KBlendFactor::One);
    g.setBlendFactors(-1, -1);
    EXPECT_EQ(g.getBlendSource(), KBlendFactor::SrcAlpha);
    EXPECT_EQ(g.getBlendDestination(), KBlendFactor::One);
}

TEST(KGraphic, WrapModeIgnoresUnknownValues) {
    RecordingGraphic g;
    EXPECT_EQ(g.getTextureWrap(), KTextureWrap::Clamp);
    g.setTextureWrapMode(2);
    EXPECT_EQ(g.getTextureWrap(), KTextureWrap::Mirror);
    // 3 is not a known mode, so Mirror from the call before must survive.
    g.setTextureWrapMode(3);
    EXPECT_EQ(g.getTextureWrap(), KTextureWrap::Mirror);
    g.setTextureWrapMode(1);
    EXPECT_EQ(g.getTextureWrap(), KTextureWrap::Repeat);
}

TEST(KGraphic, ColorKeyWordMatchesPixelLayout) {
    RecordingGraphic g;
    // The first value lands in the highest of the three bytes: 0x30 << 16 | 0x20 << 8 | 0x10 gives
    // 0x302010, with the top byte left at zero.
    g.setColorKey(true, 0x30, 0x20, 0x10);
    // A pixel word with red 0x10, green 0x20, blue 0x30 in its low three bytes.
    EXPECT_EQ(g.getColorKey(), 0x302010u);
    // Switching the key off clears the word to 0 even though the same colour is passed again.
    g.setColorKey(false, 0x30, 0x20, 0x10);
    EXPECT_EQ(g.getColorKey(), 0u);
    EXPECT_FALSE(g.isColorKeyEnabled());
}

TEST(KGraphic, ZoomAndAlphaNotAboveZeroDrawNothing) {
    RecordingGraphic g;
    // The calls cover a zoom of 0 and -1 and an alpha of 0 and -0.5, through both integer and
    // float forms. Zero itself already counts as nothing to draw.
    g.blitRectTransformed(0, 0, 10, 10, 5, 5, 0, 0);
    g.blitRectTransformedF(0, 0, 10, 10, 5, 5, 0, -1);
    g.blitAlphaRectTransformed(0, 0, 10, 10, 5, 5, 0, 0, 1);
    g.blitAlphaRectTransformedF(0, 0, 10, 10, 5, 5, 0, 1, 0);
    g.blitAlphaRectTransformedF(0, 0, 10, 10, 5, 5, 0, 1, -0.5f);
    EXPECT_TRUE(g.calls.empty());
    // The same rule must hold for a spliced picture, where the blit would otherwise be forwarded
    // to the spliced override.
    g.makeSpliced(2);
    g.blitAlphaRectTransformedF(0, 0, 10, 10, 5, 5, 0, 0, 1);
    EXPECT_TRUE(g.calls.empty());
}

TEST(KGraphic, IntegerFormsTakeSixteenBitDestinations) {
    RecordingGraphic g;
    // -5, 32767 and -32768 show that destinations are signed and keep their value up to both ends
    // of the 16-bit range when converted to float.
    g.blitRect(1, 2, 3, 4, -5, 32767, true, false);
    g.blitAlphaRectTransformed(1, 2, 3, 4, -32768, 7, 45, 2, 0.5f, false, true, 3, 4);
    ASSERT_EQ(g.calls.size(), 2u);
    EXPECT_EQ(g.calls[0], "plain 1 2 3 4 -> -5 32767 a0 z1 al1 f10 c0 0");
    EXPECT_EQ(g.calls[1], "alphaTransformed 1 2 3 4 -> -32768 7 a45 z2 al0.5 f01 c3 4");
}

TEST(KGraphic, SplicedPicturesForwardEveryBlitToTheSplicedWalk) {
    RecordingGraphic g;
    g.makeSpliced(7);
    EXPECT_TRUE(g.isSpliced());
    EXPECT_TRUE(g.hasMultipleSplices());
    g.blitRect(0, 0, 10, 10, 1, 2);
    g.blitRectF(0, 0, 10, 10, 1.5f, 2.5f, true, true);
    g.blitRectTransformed(0, 0, 10, 10, 1, 2, 30, 2, false, false, 3, 4);
    // The alpha forms without an alpha argument are expected to arrive with alpha 1, but still on
    // the splicedAlpha path.
    g.blitAlphaRect(0, 0, 10, 10, 1, 2);
    g.blitAlphaRectF(0, 0, 10, 10, 1.5f, 2.5f);
    g.blitAlphaRectTransformedF(0, 0, 10, 10, 1, 2, 30, 2, 0.25f, false, false, 3, 4);
    // Calling the integer spliced form directly must give the same record as the plain blitRect at
    // the top, since both end in the float override.
    g.blitSplicedRectTransformed(0, 0, 10, 10, 1, 2, 0, 1);
    const std::vector<std::string> expected = {
        "spliced 0 0 10 10 -> 1 2 a0 z1 al1 f00 c0 0",
        "spliced 0 0 10 10 -> 1.5 2.5 a0 z1 al1 f11 c0 0",
        "spliced 0 0 10 10 -> 1 2 a30 z2 al1 f00 c3 4",
        "splicedAlpha 0 0 10 10 -> 1 2 a0 z1 al1 f00 c0 0",
        "splicedAlpha 0 0 10 10 -> 1.5 2.5 a0 z1 al1 f00 c0 0",
        "splicedAlpha 0 0 10 10 -> 1 2 a30 z2 al0.25 f00 c3 4",
        "spliced 0 0 10 10 -> 1 2 a0 z1 al1 f00 c0 0",
    };
    // Comparing whole vectors checks order and count as well as text, so a blit that also reached
    // drawBlit or drew twice would fail.
    EXPECT_EQ(g.calls, expected);
}

TEST(KGraphic, SpliceTableEndsAtFirstEmptyRecord) {
    KSplice out[32];
    // The first record runs from x 5 to x 5, so it has no width despite its height of 10. It ends
    // the table at once, and the valid record behind it is not counted.
    const KSplice empty[2] = {{5, 0, 5, 10, 0, 0, 0}, {0, 0, 10, 10, 0, 0, 0}};
    EXPECT_EQ(KGraphic::copySpliceTable(empty, out), 0);
    EXPECT_EQ(KGraphic::copySpliceTable(nullptr, out), 0);
    // All 40 records have a positive size, so no terminator exists and the copy has to stop at 32,
    // the capacity of the output array.
    KSplice full[40];
    for (int i = 0; i < 40; i++)
        full[i] = KSplice{0, 0, float(i + 1), 1, 0, 0, 0};
    EXPECT_EQ(KGraphic::copySpliceTable(full, out), 32);
    // Record 3 now starts at 100 but ends at 4. A negative width ends the table just like a zero
    // one, leaving records 0 to 2.
    full[3].srcX1 = 100;
    EXPECT_EQ(KGraphic::copySpliceTable(full, out), 3);
    EXPECT_EQ(out[2].srcX2, 3.0f);
}

TEST(KGraphic, SharedArithmetic) {
    // Zero gives 1, exact powers stay as they are, and anything in between goes up: 513 becomes
    // 1024.
    EXPECT_EQ(KGraphic::nextPowerOfTwo(0), 1u);
    EXPECT_EQ(KGraphic::nextPowerOfTwo(1), 1u);
    EXPECT_EQ(KGraphic::nextPowerOfTwo(100), 128u);
    EXPECT_EQ(KGraphic::nextPowerOfTwo(512), 512u);
    EXPECT_EQ(KGraphic::nextPowerOfTwo(513), 1024u);
    // Channels are cut off, not rounded: 0.5 * 255 = 127.5 gives 0x7F and 0.25 * 255 = 63.75 gives
    // 0x3F. The third argument occupies the lowest byte, with the second just above it.
    EXPECT_EQ(KGraphic::packColor(1, 0.5f, 0.25f, 1), 0xFFFF7F3Fu);
    EXPECT_EQ(KGraphic::packColor(0, 0, 0, 0), 0u);
    EXPECT_TRUE(KGraphic::isValidLoadMode(2));
    EXPECT_FALSE(KGraphic::isValidLoadMode(3));
    EXPECT_FALSE(KGraphic::isValidLoadMode(-1));
}

} // namespace
