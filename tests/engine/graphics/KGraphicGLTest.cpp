/*
 * Checks the OpenGL pictures, batches and pixel shaders by drawing into a real window and
 * comparing pixels, read either from a texture with readTexture or from the screen with
 * captureBackBuffer. Screen tests set the clear colour, then call setWorldView, which clears with
 * it, then draw and capture. Pictures share KGraphicGL::stateCache, so a test that binds textures
 * itself must leave the cache agreeing with OpenGL. The window suites are aliases of one fixture
 * and get a new window per test, while the layout and corner geometry tests need none.
 */
#include "GLWindowFixture.h"
#include "TintedTriangles.h"

#include "engine/graphics/KBatchGL.h"
#include "engine/resource/KResource.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace {

std::vector<uint32_t> solid(int32_t w, int32_t h, uint32_t pixel) {
    return std::vector<uint32_t>(size_t(w) * size_t(h), pixel);
}

// Reads level 0 of one of the picture's textures. The result has the size of the texture, not of
// the picture, so texel (x, y) lies at y * getTextureWidthAt(index) + x, and any padding is
// included.
std::vector<uint32_t> readTexture(KGraphicGL& picture, int32_t index) {
    int32_t w = int32_t(picture.getTextureWidthAt(index)), h = int32_t(picture.getTextureHeightAt(index));
    std::vector<uint32_t> texels(size_t(w) * size_t(h));
    glBindTexture(picture.getTextureTarget(index), picture.getTextureId(index));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(picture.getTextureTarget(index), 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(picture.getTextureTarget(index), 0);
    // The bindings above went past the cache. Without this it could still name the texture bound
    // earlier, and a later draw relying on it would sample with nothing bound.
    KGraphicGL::stateCache.boundTexture = 0;
    return texels;
}

using KGraphicGLTest = GLWindowTest;

// Checks how many textures a picture gets, of which size and of which target, with splicing
// allowed and not.
TEST_F(KGraphicGLTest, TextureLayoutFollowsSizeAndSplicing) {
    struct Case {
        int32_t w, h;
        bool splice;
        int32_t textures;
        GLenum target;
        float texW, texH;
    };
    // Sides round up to powers of two: 100x50 becomes 128x64, which is not square and so needs a
    // rectangle texture. Allowing splices does not force them: 1024x768 still fits one square
    // texture of 1024, while 1024x700 is cut over three and 513x512 over two. A target of 0 marks
    // the spliced cases, whose texture sizes are not compared.
    const Case cases[] = {
        {100, 50, false, 1, GL_TEXTURE_RECTANGLE_ARB, 128, 64},
        {64, 64, false, 1, GL_TEXTURE_2D, 64, 64},
        {1024, 768, true, 1, GL_TEXTURE_2D, 1024, 1024},
        {1024, 700, true, 3, 0, 0, 0},
        {513, 512, true, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels = solid(c.w, c.h, rgba(10, 20, 30));
        KGraphicGL picture;
        ASSERT_TRUE(picture.makePictureFromArray(pixels.data(), c.w, c.h, true, true, c.splice, nullptr));
        EXPECT_EQ(picture.getTextureCount(), c.textures) << c.w << "x" << c.h;
        EXPECT_EQ(picture.getWidth(), float(c.w));
        if (c.target) {
            EXPECT_EQ(picture.getTextureTarget(0), c.target) << c.w << "x" << c.h;
            EXPECT_EQ(picture.getTextureWidth(), c.texW);
            EXPECT_EQ(picture.getTextureHeight(), c.texH);
            EXPECT_FALSE(picture.isSpliced());
        } else {
            EXPECT_TRUE(picture.isSpliced());
        }
    }
}

// Draws from a picture that was never filled and from one already freed must leave the screen
// untouched, even though another picture's texture was bound just before.
TEST_F(KGraphicGLTest, PictureWithoutTexturesDrawsNothing) {
    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
    std::vector<uint32_t> pixels = solid(16, 16, rgba(200, 40, 10));
    KGraphicGL loaded;
    ASSERT_TRUE(loaded.makePictureFromArray(pixels.data(), 16, 16, true, true, false, nullptr));
    loaded.blitRect(0, 0, 16, 16, 0, 0); // leaves a texture bound
    KGraphicGL empty;
    empty.blitRect(0, 0, 64, 64, 100, 100);
    empty.stretchAlphaRect(0, 0, 64, 64, 200, 100, 264, 164);
    empty.blitQuadToQuad(0, 0, 64, 0, 64, 64, 0, 64, 300, 100, 364, 100, 364, 164, 300, 164);
    // Freed after it has drawn, so the next call meets a picture that once had a texture.
    loaded.freePicture();
    loaded.blitQuadToQuad(0, 0, 16, 0, 16, 16, 0, 16, 400, 100, 464, 100, 464, 164, 400, 164);
    std::vector<uint32_t> shot = captureBackBuffer();
    ASSERT_FALSE(shot.empty());
    // Proves that drawing works at all; otherwise the black area checked below would show nothing.
    EXPECT_EQ(shot[size_t(8) * 1024 + 8] & 0xFFFFFF, rgba(200, 40, 10) & 0xFFFFFF);
    int32_t lit = 0;
    // The box from 96 to 469 across and 96 to 169 down encloses the four places drawn to, at x
    // 100, 200, 300 and 400, each 64 wide and high.
    for (int32_t y = 96; y < 170; y++)
        for (int32_t x = 96; x < 470; x++)
            lit += (shot[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF) != 0;
    EXPECT_EQ(lit, 0);
}

TEST_F(KGraphicGLTest, TransparentPixelsBorrowANeighboursColour) {
    // Column of three: opaque blue above, transparent in the middle, opaque red below.
    std::vector<uint32_t> pixels = {rgba(0, 0, 255), rgba(9, 9, 9, 0), rgba(255, 0, 0)};
    // A fully transparent pixel still takes part in linear filtering, so its hidden colour would
    // bleed into the edges of its neighbours. Making the picture therefore replaces that colour
    // and keeps alpha at 0.
    KGraphicGL picture;
    ASSERT_TRUE(picture.makePictureFromArray(pixels.data(), 1, 3, true, true, false, nullptr));
    std::vector<uint32_t> texels = readTexture(picture, 0);
    int32_t w = int32_t(picture.getTextureWidthAt(0));
    // The texture's second row starts at index w, and its first texel is the middle pixel. It took
    // the red from below, not the blue from above, and none of its own 9, 9, 9 is left.
    EXPECT_EQ(texels[size_t(w)], rgba(255, 0, 0, 0));
    EXPECT_EQ(texels[0], rgba(0, 0, 255));
}

// The colour key is applied while the picture is made, so it is set first. The matching pixel gets
// alpha 0 and, like any transparent pixel, a neighbour's colour: here 1, 2, 3 from its right.
TEST_F(KGraphicGLTest, ColorKeyMakesMatchingPixelsTransparent) {
    std::vector<uint32_t> pixels = {rgba(255, 0, 255), rgba(1, 2, 3)};
    KGraphicGL picture;
    picture.setColorKey(true, 255, 0, 255);
    ASSERT_TRUE(picture.makePictureFromArray(pixels.data(), 2, 1, true, true, false, nullptr));
    std::vector<uint32_t> texels = readTexture(picture, 0);
    EXPECT_EQ(texels[0], rgba(1, 2, 3, 0));
    EXPECT_EQ(texels[1], rgba(1, 2, 3));
}

// The number before the callback picks the step of a load: 0 does everything, 1 only decodes, 2
// uploads what step 1 kept and needs no data, and 3 is refused.
TEST_F(KGraphicGLTest, DecodeThenUploadEqualsOneLoad) {
    std::vector<uint32_t> pixels(40 * 30);
    // The channels wrap at 256 inside rgba, giving a varied pattern. Alpha runs from 128 to 227
    // and is never 0, so no pixel has its colour replaced by a neighbour's.
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = rgba(uint32_t(i), uint32_t(i * 7), uint32_t(i * 13), uint32_t(128 + i % 100));
    KImage source;
    // Allocated with new[] and handed to the image; nothing here deletes it afterwards.
    uint32_t* copy = new uint32_t[pixels.size()];
    std::copy(pixels.begin(), pixels.end(), copy);
    source.setPixels(40, 30, true, copy);
    unsigned char* png = nullptr;
    size_t size = 0;
    ASSERT_TRUE(source.encodeImage(KImage::kTypePng, &png, &size));
    KGraphicGL once, twice;
    EXPECT_TRUE(once.loadPictureFromMemory("a.png", png, size, true, true, false, 0, nullptr));
    EXPECT_TRUE(twice.loadPictureFromMemory("a.png", png, size, true, true, false, 1, nullptr));
    // Decoded but not uploaded: no texture exists until step 2.
    EXPECT_EQ(twice.getTextureCount(), 0);
    EXPECT_TRUE(twice.loadPictureFromMemory("a.png", nullptr, 0, true, true, false, 2, nullptr));
    EXPECT_FALSE(twice.loadPictureFromMemory("a.png", png, size, true, true, false, 3, nullptr));
    // The format is taken from the name's extension, so good PNG data under an unknown one is
    // refused.
    EXPECT_FALSE(once.loadPictureFromMemory("a.unknown", png, size, true, true, false, 0, nullptr));
    delete[] png;
    KGraphicGL reloaded;
    // Step 3 is refused without data as well, on a picture that never held anything.
    ASSERT_TRUE(reloaded.loadPictureFromMemory("a.png", nullptr, 0, true, true, false, 3, nullptr) == false);
    std::vector<uint32_t> a = readTexture(twice, 0);
    // The refused step 3 did not disturb what step 2 had uploaded.
    ASSERT_EQ(twice.getWidth(), 40.0f);
    // The picture to compare with is loaded in one step from a second encoding of the same image,
    // because the first PNG is already deleted and once has been through a refused load since. The
    // texels are copied out before that picture is destroyed.
    std::vector<uint32_t> b;
    {
        KGraphicGL again;
        unsigned char* png2 = nullptr;
        size_t size2 = 0;
        ASSERT_TRUE(source.encodeImage(KImage::kTypePng, &png2, &size2));
        ASSERT_TRUE(again.loadPictureFromMemory("a.png", png2, size2, true, true, false, 0, nullptr));
        delete[] png2;
        b = readTexture(again, 0);
    }
    // Whole textures are compared, padding included, so both ways must fill the area beyond 40x30
    // alike.
    EXPECT_EQ(a, b);
}

// A mask must have the picture's own size; its green channel then becomes the picture's alpha.
TEST_F(KGraphicGLTest, MaskOfAnotherSizeIsRefused) {
    // Encodes a picture of one colour as PNG. ASSERT only leaves the lambda, so a failed encoding
    // leaves out empty and the test goes on to the loads, which then have no data.
    auto encode = [](int32_t w, int32_t h, uint32_t pixel, std::vector<unsigned char>& out) {
        KImage image;
        uint32_t* pixels = new uint32_t[size_t(w) * size_t(h)];
        std::fill(pixels, pixels + size_t(w) * size_t(h), pixel);
        image.setPixels(w, h, false, pixels);
        unsigned char* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(image.encodeImage(KImage::kTypePng, &data, &size));
        out.assign(data, data + size);
        delete[] data;
    };
    std::vector<unsigned char> picturePng, maskPng, smallMaskPng;
    encode(16, 16, rgba(200, 100, 50), picturePng);
    encode(16, 16, rgba(0, 128, 0), maskPng);
    encode(8, 8, rgba(0, 128, 0), smallMaskPng);
    KGraphicGL picture;
    EXPECT_FALSE(picture.loadPictureWithMaskFromMemory("p.png", picturePng.data(), picturePng.size(), "m.png",
                                                       smallMaskPng.data(), smallMaskPng.size(), true, false,
                                                       0, nullptr));
    // The refusal leaves no half-made picture behind, and the same object can be loaded again
    // right after.
    EXPECT_EQ(picture.getTextureCount(), 0);
    ASSERT_TRUE(picture.loadPictureWithMaskFromMemory("p.png", picturePng.data(), picturePng.size(), "m.png",
                                                      maskPng.data(), maskPng.size(), true, false, 0,
                                                      nullptr));
    // The colour comes from the picture and the 128 from the mask's green.
    EXPECT_EQ(readTexture(picture, 0)[0], rgba(200, 100, 50, 128));
}

// Covers when a render target is cleared and what happens when a second one is opened inside the
// first.
TEST_F(KGraphicGLTest, RenderTargetsClearOnceAndNest) {
    KGraphicGL a, b, plain;
    // A picture that is no render target has nothing to lose and says so.
    EXPECT_FALSE(plain.isRenderTargetLost());
    ASSERT_TRUE(a.makeRenderTarget(100, 50, true, true, false));
    EXPECT_EQ(a.getTextureTarget(0), GLenum(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_EQ(a.getTextureWidth(), 128.0f);
    EXPECT_EQ(a.getTextureHeight(), 64.0f);
    ASSERT_TRUE(b.makeRenderTarget(64, 64, true, true, false));
    window->setClearColor(0, 0, 0, 1);

    a.beginRenderToTarget(); // first begin clears
    a.fillRect(0, 0, 10, 10, 1, 0, 0, 1);
    // Opened while a is still current. The two must close in reverse order, so that ending b goes
    // back to a.
    b.beginRenderToTarget();
    b.fillRect(0, 0, 64, 64, 0, 1, 0, 1);
    b.endRenderToTarget(); // a is current again, not cleared
    a.fillRect(10, 0, 20, 10, 0, 0, 1, 1);
    a.endRenderToTarget();

    // Nothing is drawn between these two, so if beginning cleared every time, the texels read
    // below would have lost their red and blue.
    a.beginRenderToTarget(); // no clear without clearRenderTarget
    a.endRenderToTarget();

    std::vector<uint32_t> texels = readTexture(a, 0);
    int32_t w = int32_t(a.getTextureWidthAt(0));
    // Texture row 0 holds the top row of the picture.
    EXPECT_EQ(texels[0], rgba(255, 0, 0));
    // Column 15 lies in the second fill, which covers 10 to 19. Finding it in a shows that closing
    // b led back to a.
    EXPECT_EQ(texels[15], rgba(0, 0, 255));
    // Row 9 is the last one of the ten rows filled, column 5 is inside the red half.
    EXPECT_EQ(texels[size_t(w) * 9 + 5], rgba(255, 0, 0));
    // Row 20, column 50 lies outside both fills and keeps the colour of the clear.
    EXPECT_EQ(texels[size_t(w) * 20 + 50] & 0xFFFFFF, 0u);
    EXPECT_EQ(readTexture(b, 0)[100], rgba(0, 255, 0));

    // Only asks for a clear; the next begin carries it out, so an empty begin and end are enough
    // to turn the red corner black.
    a.clearRenderTarget();
    a.beginRenderToTarget();
    a.endRenderToTarget();
    EXPECT_EQ(readTexture(a, 0)[0] & 0xFFFFFF, 0u);
    EXPECT_FALSE(a.isRenderTargetLost());
}

// Pictures drawn into start transparent, so what is drawn over a scene keeps its shape; the
// screen keeps its own clear colour.
TEST_F(KGraphicGLTest, RenderTargetsStartTransparentWhateverTheScreenClearsWith) {
    // An opaque red screen colour, so a target that wrongly cleared with it would show at once.
    window->setClearColor(1, 0, 0, 1);
    KGraphicGL target;
    ASSERT_TRUE(target.makeRenderTarget(64, 64, true, true, false));
    target.beginRenderToTarget();
    target.fillRect(0, 0, 8, 8, 0, 0, 1, 1);
    target.endRenderToTarget();
    std::vector<uint32_t> texels = readTexture(target, 0);
    EXPECT_EQ(texels[0], rgba(0, 0, 255));
    // Compared without masking the alpha, unlike the checks on the screen: row 30, column 30 is
    // outside the 8x8 fill and must be zero in all four channels.
    EXPECT_EQ(texels[size_t(64) * 30 + 30], 0u) << "transparent black";

    window->setWorldView(0, 0, 0, 1, true);
    target.blitAlphaRect(0, 0, 64, 64, 100, 100);
    std::vector<uint32_t> shot = captureBackBuffer();
    ASSERT_FALSE(shot.empty());
    // The three samples are the bare screen, the target's filled corner, at (2, 2) inside it, and
    // its empty part, at (40, 40) inside it. Only the middle one may differ from the screen's red.
    EXPECT_EQ(shot[size_t(10) * 1024 + 10] & 0xFFFFFF, rgba(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(shot[size_t(102) * 1024 + 102] & 0xFFFFFF, rgba(0, 0, 255) & 0xFFFFFF);
    EXPECT_EQ(shot[size_t(140) * 1024 + 140] & 0xFFFFFF, rgba(255, 0, 0) & 0xFFFFFF)
        << "the scene shows through";
}

// A triangle reaches a picture as a quad whose last two corners coincide; on a spliced picture
// the flat half is left out and the triangle still draws.
TEST_F(KGraphicGLTest, ATriangleDrawsFromASplicedPicture) {
    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
    // With splicing allowed, 96x80 is cut into several pieces, which the check of
    // hasMultipleSplices below makes sure of.
    std::vector<uint32_t> pixels = solid(96, 80, rgba(30, 200, 90));
    KGraphicGL picture;
    ASSERT_TRUE(picture.makePictureFromArray(pixels.data(), 96, 80, true, true, true, nullptr));
    ASSERT_TRUE(picture.hasMultipleSplices());
    // The third and fourth corners are both (0, 80) in the picture and both (100, 260) on the
    // screen. The triangle is drawn at twice its size, with its long edge from (292, 100) to (100,
    // 260).
    picture.blitQuadToQuad(0, 0, 96, 0, 0, 80, 0, 80, 100, 100, 292, 100, 100, 260, 100, 260);
    std::vector<uint32_t> shot = captureBackBuffer();
    ASSERT_FALSE(shot.empty());
    // The first two samples lie inside the triangle. At (180, 150) the shares of the width and
    // height used are 80/192 and 50/160, together about 0.73 and so below 1. At (280, 250) they
    // add up to about 1.9, beyond the long edge.
    EXPECT_EQ(shot[size_t(110) * 1024 + 110] & 0xFFFFFF, rgba(30, 200, 90) & 0xFFFFFF);
    EXPECT_EQ(shot[size_t(150) * 1024 + 180] & 0xFFFFFF, rgba(30, 200, 90) & 0xFFFFFF);
    EXPECT_EQ(shot[size_t(250) * 1024 + 280] & 0xFFFFFF, 0u) << "beyond the long edge";
}

// A picture spliced over several textures draws whole through a mask: each piece from its own
// texture, under the mask's matching part.
TEST_F(KGraphicGLTest, ASplicedPictureDrawsWholeThroughAMask) {
    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
    // Left half red, right half blue, so a piece drawn from the wrong texture or at the wrong
    // place shows as a wrong colour.
    std::vector<uint32_t> pixels(size_t(1024) * 700);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = i % 1024 < 512 ? rgba(220, 30, 30) : rgba(30, 30, 220);
    KGraphicGL picture;
    ASSERT_TRUE(picture.makePictureFromArray(pixels.data(), 1024, 700, true, true, true, nullptr));
    ASSERT_GT(picture.getTextureCount(), 1);
    // Opaque above, clear below.
    std::vector<uint32_t> maskPixels(64);
    // The first 32 of 64 pixels are the upper four rows of the 8x8 mask.
    for (size_t i = 0; i < maskPixels.size(); i++)
        maskPixels[i] = i < 32 ? rgba(0, 0, 0, 255) : rgba(0, 0, 0, 0);
    KGraphicGL mask;
    ASSERT_TRUE(mask.makePictureFromArray(maskPixels.data(), 8, 8, true, true, false, nullptr));
    // The picture keeps its size but starts at y 34, and the small mask is stretched over all of
    // it. The mask turns clear halfway down, at 34 + 350 = 384.
    picture.stretchRectWithMask(0, 0, 1024, 700, &mask, 0, 0, 8, 8, 0, 34, 1024, 734);
    std::vector<uint32_t> shot = captureBackBuffer();
    ASSERT_FALSE(shot.empty());
    auto at = [&](int32_t x, int32_t y) { return shot[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF; };
    // All three rows lie above 384. Each x is also checked mirrored, so 500 and 523 sit close on
    // either side of the colour change at 512.
    for (int32_t y : {40, 200, 370})
        for (int32_t x : {10, 300, 500}) {
            EXPECT_EQ(at(x, y), rgba(220, 30, 30) & 0xFFFFFF) << x << "," << y;
            EXPECT_EQ(at(1023 - x, y), rgba(30, 30, 220) & 0xFFFFFF) << 1023 - x << "," << y;
        }
    // Row 600 lies in the clear half, where the black screen must remain in both colours' columns.
    for (int32_t x : {10, 500, 530, 1000})
        EXPECT_EQ(at(x, 600), 0u) << "under the clear half, " << x;
}

// A draw leaves OpenGL set as the picture asks, whatever came between: its filtering set again
// before each draw, its use as another picture's mask (which sets its texture's parameters itself),
// a render target opened and closed, opaque and alpha blits in turn, and the clip switched on and
// off around a render target.
TEST_F(KGraphicGLTest, DrawsLeaveOpenGLSetAsThePictureAsks) {
    // Goes through a chain of draws and asks OpenGL itself for the resulting settings, then does
    // the same for the clip rectangle.
    window->setWorldView(0, 0, 0, 1, true);
    std::vector<uint32_t> pixels = solid(16, 16, rgba(200, 100, 50));
    KGraphicGL picture, other, target;
    // Set before the picture is made, since the texture has to be created with its smaller levels.
    // The minifying filters expected below are therefore the mipmap ones.
    picture.setMipmapping(true);
    ASSERT_TRUE(picture.makePictureFromArray(pixels.data(), 16, 16, true, true, false, nullptr));
    ASSERT_TRUE(other.makePictureFromArray(pixels.data(), 16, 16, true, true, false, nullptr));
    ASSERT_TRUE(target.makeRenderTarget(64, 64, true, true, false));
    ASSERT_EQ(picture.getTextureTarget(0), GLenum(GL_TEXTURE_2D));
    // Reads a setting stored in the picture's texture. It puts back the binding it found, so the
    // query neither upsets the shared state cache nor changes what the next step starts from.
    auto parameter = [&](GLenum name) {
        GLint bound = 0, value = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, picture.getTextureId(0));
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        return value;
    };
    // One draw, or a few, and the state expected after it. The action is a plain function pointer,
    // which lambdas without captures convert to, so the pictures are passed in.
    struct Step {
        const char* what;
        void (*act)(KGraphicGL& picture, KGraphicGL& other, KGraphicGL& target);
        GLint minFilter, magFilter, wrap;
        bool blending;
    };
    // The order matters, as each step starts from what the one before left. The last two set no
    // filter or wrap mode themselves and still expect the nearest filtering and repeating chosen
    // in the fourth.
    const Step steps[] = {
        {"linear, with alpha",
         [](KGraphicGL& p, KGraphicGL&, KGraphicGL&) {
             p.setTextureFiltering(true);
             p.blitAlphaRect(0, 0, 16, 16, 0, 0);
         },
         GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, true},
        {"the same again",
         [](KGraphicGL& p, KGraphicGL&, KGraphicGL&) {
             p.setTextureFiltering(true);
             p.blitAlphaRect(0, 0, 16, 16, 0, 0);
         },
         GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, true},
        {"opaque after being a mask",
         [](KGraphicGL& p, KGraphicGL& o, KGraphicGL&) {
             // Here the picture serves as the mask of the other one, which sets parameters on its
             // texture. Its own draw afterwards has to put them back.
             o.stretchRectWithMask(0, 0, 16, 16, &p, 0, 0, 16, 16, 20, 20, 36, 36);
             p.blitRect(0, 0, 16, 16, 0, 0);
         },
         GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, false},
        {"nearest and repeating",
         [](KGraphicGL& p, KGraphicGL&, KGraphicGL&) {
             p.setTextureFiltering(false);
             p.setTextureWrapMode(1);
             p.blitRect(0, 0, 16, 16, 0, 0);
         },
         GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT, false},
        {"opaque after a render target",
         [](KGraphicGL& p, KGraphicGL& o, KGraphicGL& t) {
             // Another picture draws with blending inside the target; the opaque blit that follows
             // must switch blending off again.
             t.beginRenderToTarget();
             o.blitAlphaRect(0, 0, 16, 16, 0, 0);
             t.endRenderToTarget();
             p.blitRect(0, 0, 16, 16, 0, 0);
         },
         GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT, false},
        {"alpha after opaque",
         [](KGraphicGL& p, KGraphicGL&, KGraphicGL&) { p.blitAlphaRect(0, 0, 16, 16, 0, 0); },
         GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT, true},
    };
    for (const Step& step : steps) {
        step.act(picture, other, target);
        EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), step.minFilter) << step.what;
        EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), step.magFilter) << step.what;
        EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), step.wrap) << step.what;
        EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), step.wrap) << step.what;
        // Blending belongs to OpenGL as a whole and not to a texture, so it is asked for directly:
        // on after alpha blits, off after opaque ones.
        EXPECT_EQ(glIsEnabled(GL_BLEND), step.blending ? GL_TRUE : GL_FALSE) << step.what;
    }

    // The clip: on with its box, off inside a render target, on again with the same box after it.
    auto scissor = [] {
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        return std::vector<GLint>(box, box + 4);
    };
    // OpenGL measures the box from the bottom left as x, y, width and height. The clip from (10,
    // 20) to (110, 220) in a window 768 high thus becomes x 10, y 768 - 220 = 548, width 100 and
    // height 200.
    const std::vector<GLint> box = {10, 768 - 220, 100, 200};
    window->setClipRect(true, 10, 20, 110, 220);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(scissor(), box);
    target.beginRenderToTarget();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "inside the render target";
    target.endRenderToTarget();
    // Closing the target does not bring the clip back; the caller has to set it again.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "after the render target";
    // The same rectangle as before must really be sent again. Skipping it as unchanged would leave
    // the scissor test off.
    window->setClipRect(true, 10, 20, 110, 220);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "clipped again";
    EXPECT_EQ(scissor(), box);
    window->setClipRect(false, 0, 0, 0, 0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// A target left open when the frame ends is closed by the flip, which empties the first slot of
// the cache's open targets and writes a message to the log.
TEST_F(KGraphicGLTest, OpenTargetsAreClosedAtTheFlip) {
    KGraphicGL target;
    ASSERT_TRUE(target.makeRenderTarget(64, 64, true, true, false));
    target.beginRenderToTarget();
    window->flipBackBuffer(false);
    EXPECT_EQ(KGraphicGL::stateCache.targets[0], nullptr);
    EXPECT_NE(testsupport::readFile(logPath).find("OpenGL: missing endRenderToTarget"), std::string::npos);
}

// A pixel callback gets the colour channels by reference and changes them in place. It is given no
// alpha, and this one ignores the two integers.
void dropRed(int32_t, int32_t, uint8_t& r, uint8_t&, uint8_t&) {
    r = 0;
}

// Nothing is drawn, so the grabbed picture holds just the clear colour after the callback has
// worked on it.
TEST_F(KGraphicGLTest, GrabBackBufferAppliesTheCallback) {
    window->setClearColor(1, 0.5f, 0.25f, 1);
    window->setWorldView(0, 0, 0, 1, true);
    KGraphicGL picture;
    ASSERT_TRUE(picture.grabBackBuffer(&dropRed, false, nullptr));
    EXPECT_EQ(picture.getWidth(), 1024.0f);
    EXPECT_EQ(picture.getHeight(), 768.0f);
    std::vector<uint32_t> texels = readTexture(picture, 0);
    EXPECT_EQ(channel(texels[0], 0), 0u);
    // Half of 255 is 127.5, which may be stored as 127 or 128, hence the tolerance of 1.
    EXPECT_NEAR(double(channel(texels[0], 1)), 128, 1);
    EXPECT_EQ(channel(texels[0], 3), 255u);
}

// Follows the vertices waiting in a batch: where they are placed, when they are drawn because room
// runs out or the kind of shape changes, and which calls add none.
TEST_F(KGraphicGLTest, BatchQuadsGoToFlippedWindowPositions) {
    std::vector<uint32_t> pixels = solid(64, 32, rgba(1, 2, 3));
    KGraphicGL picture;
    ASSERT_TRUE(picture.makePictureFromArray(pixels.data(), 64, 32, true, true, false, nullptr));
    KBatchGL batch;
    // Room for 8 vertices, that is two quads, so the third one pending forces a flush.
    ASSERT_TRUE(batch.allocateVertexBuffer(8, K_BATCH_DYNTL));
    batch.endBatch(); // nothing open: nothing happens
    batch.beginBatch(&picture);
    batch.endBatch(); // nothing pending: stays open
    EXPECT_TRUE(batch.isOpen());
    batch.blitRect(0, 0, 64, 32, 100, 200);
    const float* p = batch.getPositions();
    // Screen y runs down and OpenGL's runs up, so the top at 200 becomes 768 - 200 = 568 and the
    // bottom at 232 becomes 536. The corners go from top left over top right and bottom right to
    // bottom left.
    const float expected[8] = {100, 568, 164, 568, 164, 536, 100, 536};
    for (int i = 0; i < 8; i++)
        EXPECT_FLOAT_EQ(p[i], expected[i]) << i;
    // A 64x32 picture sits in a rectangle texture, whose coordinates are texels.
    EXPECT_EQ(picture.getTextureTarget(0), GLenum(GL_TEXTURE_RECTANGLE_ARB));
    // Index 2 is the horizontal coordinate of the second corner: 64 texels, where a 2D texture
    // would have a fraction of its width.
    EXPECT_FLOAT_EQ(batch.getTexCoords()[2], 64.0f);
    // These two calls have one of their last two arguments at zero in turn, and neither adds a
    // quad: the count stays at the 4 vertices of the first blitRect.
    batch.blitAlphaRectTransformed(0, 0, 8, 8, 0, 0, 0, 0, 1);
    batch.blitAlphaRectTransformed(0, 0, 8, 8, 0, 0, 0, 1, 0);
    EXPECT_EQ(batch.getPendingQuadVertices(), 4);
    batch.blitRect(0, 0, 8, 8, 0, 0);
    EXPECT_EQ(batch.getPendingQuadVertices(), 8);
    batch.blitRect(0, 0, 8, 8, 0, 0); // no room: the first two are drawn
    EXPECT_EQ(batch.getPendingQuadVertices(), 4);
    batch.fillTriangle(0, 0, 1, 0, 0, 1, 1, 1, 1, 1); // quads pending: flushed first
    EXPECT_EQ(batch.getPendingQuadVertices(), 0);
    EXPECT_EQ(batch.getPendingTriangleVertices(), 3);
    // The picture's blit colour is taken up by quads added after it is set. In the colour array it
    // stands as floats with red first, so indices 1 and 2 are green and blue of the first vertex.
    picture.setBlitColor(1, 0.5f, 0.25f, 1);
    batch.blitRect(0, 0, 8, 8, 0, 0);
    const float* c = batch.getColors();
    EXPECT_FLOAT_EQ(c[1], 0.5f);
    EXPECT_FLOAT_EQ(c[2], 0.25f);
    batch.endBatch();
    EXPECT_FALSE(batch.isOpen());
    // 7 is not a buffer type the batch accepts, so the allocation reports failure.
    EXPECT_FALSE(batch.allocateVertexBuffer(8, 7));
}

// Checks the corner calculation on its own, without a window. The 64x32 piece at (100, 200) has
// its centre at (132, 216), and the last number, -0.5, is added to every coordinate.
TEST(KBatchGeometry, TransformedCorners) {
    float out[8];
    KBatch::transformedCorners(0, 0, 64, 32, 100, 200, 90, 1, 0, 0, -0.5f, out);
    // Turned by 90 degrees, an offset (dx, dy) from the centre becomes (dy, -dx). Corner (0, 0)
    // has offset (-32, -16), which turns into (-16, 32) and lands at (116, 248), less the half
    // pixel.
    EXPECT_NEAR(out[0], 115.5f, 1e-3f); // texture corner (0, 0)
    EXPECT_NEAR(out[1], 247.5f, 1e-3f);
    EXPECT_NEAR(out[2], 115.5f, 1e-3f); // texture corner (64, 0)
    EXPECT_NEAR(out[3], 183.5f, 1e-3f);
    KBatch::transformedCorners(0, 0, 64, 32, 100, 200, 0, 2, 10, 0, -0.5f, out);
    // Doubled about the centre, the left edge would be at 132 - 64 - 0.5 = 67.5. The 10 moves both
    // sides a further 10 to the left, just as scaling about x 142 in place of 132 does: 142 - 2 *
    // 42 - 0.5 = 57.5.
    EXPECT_FLOAT_EQ(out[0], 57.5f);
    EXPECT_FLOAT_EQ(out[2], 185.5f);
    EXPECT_FLOAT_EQ(out[1], 183.5f);
    EXPECT_FLOAT_EQ(out[5], 247.5f);
}

} // namespace

namespace {

using KGraphicGLBatchLife = GLWindowTest;

// A picture that was used in a batch must go on drawing once that batch has been destroyed.
TEST_F(KGraphicGLBatchLife, PicturesDrawAfterTheBatchTheyFollowedIsGone) {
    std::vector<uint32_t> pixels(16 * 16, rgba(200, 40, 10));
    KGraphicGL picture;
    ASSERT_TRUE(picture.makePictureFromArray(pixels.data(), 16, 16, true, true, false, nullptr));
    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
    {
        // The inner scope ends the batch's life before the picture draws by itself, so anything
        // the picture still held of the batch would now point to a dead object.
        KBatchGL batch;
        ASSERT_TRUE(batch.allocateBuffer(10));
        batch.beginBatch(&picture);
        batch.blitRect(0, 0, 16, 16, 0, 0);
        batch.endBatch();
    }
    picture.blitRect(0, 0, 16, 16, 100, 100);
    std::vector<uint32_t> shot = captureBackBuffer();
    ASSERT_FALSE(shot.empty());
    // The first sample is the batch's sprite, already drawn by endBatch, and the second is the
    // picture's own later draw.
    EXPECT_EQ(shot[0] & 0xFFFFFF, rgba(200, 40, 10) & 0xFFFFFF);
    EXPECT_EQ(shot[size_t(108) * 1024 + 108] & 0xFFFFFF, rgba(200, 40, 10) & 0xFFFFFF);
}

} // namespace

namespace {

using KGraphicGLFiles = GLWindowTest;

// Writes a PNG of a single colour. ASSERT returns from this function only, so after a failed
// encoding no file is written and the test using it fails at its load.
void writePng(const std::string& path, int32_t w, int32_t h, uint32_t pixel) {
    KImage image;
    uint32_t* pixels = new uint32_t[size_t(w) * size_t(h)];
    std::fill(pixels, pixels + size_t(w) * size_t(h), pixel);
    image.setPixels(w, h, true, pixels);
    unsigned char* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(image.encodeImage(KImage::kTypePng, &data, &size));
    testsupport::writeFile(path, std::string(reinterpret_cast<char*>(data), size));
    delete[] data;
}

// Loads from files by the same steps as from memory, through the resource layer, whose user folder
// is pointed at the test's temporary one.
TEST_F(KGraphicGLFiles, LoadsPicturesAndMasksThroughTheResourceLayer) {
    KResource::setUserFolder(temp.path().c_str());
    std::string picturePath = temp.file("picture.png"), maskPath = temp.file("mask.png");
    writePng(picturePath, 20, 10, rgba(10, 20, 30, 255));
    writePng(maskPath, 20, 10, rgba(0, 64, 0, 255));
    KGraphicGL picture;
    EXPECT_FALSE(picture.loadPicture(temp.file("missing.png").c_str(), true, true, false, 0, nullptr));
    // Step 1 reads and decodes the file without making a texture; step 2 then uploads it.
    ASSERT_TRUE(picture.loadPicture(picturePath.c_str(), true, true, false, 1, nullptr));
    EXPECT_EQ(picture.getTextureCount(), 0);
    ASSERT_TRUE(picture.loadPicture(picturePath.c_str(), true, true, false, 2, nullptr));
    EXPECT_EQ(picture.getWidth(), 20.0f);
    EXPECT_EQ(readTexture(picture, 0)[0], rgba(10, 20, 30, 255));
    // Picture and mask are both needed: a missing mask fails the load although the picture's file
    // is there.
    EXPECT_FALSE(picture.loadPictureWithMask(picturePath.c_str(), temp.file("missing.png").c_str(), true,
                                             false, 0, nullptr));
    ASSERT_TRUE(picture.loadPictureWithMask(picturePath.c_str(), maskPath.c_str(), true, false, 0, nullptr));
    // The alpha is the mask's green, 64, and replaces the 255 the picture's own file had.
    EXPECT_EQ(readTexture(picture, 0)[0], rgba(10, 20, 30, 64));
    // The folder is set for the resource layer as a whole and not for this picture, so it is put
    // back for whatever runs next.
    KResource::setUserFolder(nullptr);
}

// Rectangle textures cannot have mipmap levels. A 100x50 picture, which otherwise gets a 128x64
// rectangle, therefore takes a square 2D texture of 128.
TEST_F(KGraphicGLFiles, MipmappedPicturesUseSquareTexturesWithLevels) {
    std::vector<uint32_t> pixels(100 * 50, rgba(100, 150, 200));
    KGraphicGL picture;
    picture.setMipmapping(true);
    ASSERT_TRUE(picture.makePictureFromArray(pixels.data(), 100, 50, true, true, false, nullptr));
    EXPECT_EQ(picture.getTextureTarget(0), GLenum(GL_TEXTURE_2D));
    EXPECT_EQ(picture.getTextureWidth(), 128.0f);
    EXPECT_EQ(picture.getTextureHeight(), 128.0f);
    glBindTexture(GL_TEXTURE_2D, picture.getTextureId(0));
    GLint levelWidth = 0, lastWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelWidth);
    // Each level halves the side, so level 7 of a texture 128 wide is the last one, 128 / 2^7 = 1
    // wide. A width of 1 here shows that the chain is complete.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 7, GL_TEXTURE_WIDTH, &lastWidth);
    glBindTexture(GL_TEXTURE_2D, 0);
    KGraphicGL::stateCache.boundTexture = 0;
    EXPECT_EQ(levelWidth, 64);
    EXPECT_EQ(lastWidth, 1);
}

} // namespace

namespace {

using KBatchGLDrawing = GLWindowTest;

// Draws one triangle from a static buffer and one through the perspective call of an open batch,
// with several misuses of the static buffer along the way that must do nothing.
TEST_F(KBatchGLDrawing, StaticBuffersAndPerspectiveTrianglesDraw) {
    std::vector<uint32_t> pixels(4 * 4, rgba(255, 255, 255));
    KGraphicGL picture;
    ASSERT_TRUE(picture.makePictureFromArray(pixels.data(), 4, 4, true, true, false, nullptr));
    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);

    KBatchGL stat;
    ASSERT_TRUE(stat.allocateVertexBuffer(3, K_BATCH_STAT3D));
    stat.beginBatch(&picture); // a static buffer never opens as a batch
    EXPECT_FALSE(stat.isOpen());
    stat.setVertex(0, 1, 1, 0, 0, 0, 1, 0, 0); // not locked: ignored
    // Vertices are accepted only between lock and unlock, and drawing is accepted only outside
    // them.
    stat.lockVertexBuffer();
    // OpenGL window coordinates, y up: a triangle at the bottom-left of the window.
    stat.setVertex(0, 0, 0, 0, 0, 0, 1, 0, 0);
    stat.setVertex(1, 100, 0, 0, 0, 0, 1, 1, 0);
    stat.setVertex(2, 0, 100, 0, 0, 0, 1, 0, 1);
    stat.setVertex(3, 5, 5, 5, 0, 0, 1, 0, 0); // beyond the capacity: ignored
    stat.drawVertices(0, 3, &picture);         // still locked: nothing
    stat.unlockVertexBuffer();
    // The range asked for reaches beyond both ends of the three vertices. It is cut down to those
    // that exist, so the triangle still appears.
    stat.drawVertices(-5, 100, &picture);
    EXPECT_FALSE(stat.isBufferLost());

    KBatchGL batch;
    ASSERT_TRUE(batch.allocateVertexBuffer(30, K_BATCH_DYNTL));
    batch.beginBatch(&picture);
    // Screen positions with y down; w restores them after the division.
    batch.blitPerspectiveTriangleColored(0, 0, 4, 0, 0, 4, 500, 100, 0, 2, 1, 0, 0, 600, 100, 0, 2, 1, 0, 0,
                                         500, 200, 0, 2, 1, 0, 0);
    batch.endBatch();

    std::vector<uint32_t> shot = captureBackBuffer();
    ASSERT_FALSE(shot.empty());
    auto at = [&](int x, int y) { return shot[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF; };
    // Row 757 is 10 rows above the bottom, inside the static triangle. Row 700 is 67 above it, and
    // 90 + 67 is more than 100, so that point lies past the slanted edge.
    EXPECT_EQ(at(10, 757), 0xFFFFFFu);
    EXPECT_EQ(at(90, 700), 0u);
    // The perspective triangle has its right angle at (500, 100) and legs of 100. The colour 1, 0,
    // 0 tints the white picture red, which is 0x0000FF with red in the low byte.
    EXPECT_EQ(at(510, 110), 0x0000FFu);
    EXPECT_EQ(at(590, 190), 0u);
}

// A run of triangles handed over at once draws what the same triangles drew one call each, across
// flushes of a batch too small for the run, and leaves the picture's blit colour as they did.
TEST_F(KBatchGLDrawing, ARunOfTintedTrianglesDrawsAsOneTriangleAtATime) {
    const std::vector<uint32_t> texels = tintedtriangles::Texels();
    KGraphicGL picture;
    ASSERT_TRUE(picture.makePictureFromArray(texels.data(), 4, 4, true, true, false, nullptr));
    const std::vector<KBatchTriangle> run = tintedtriangles::Run(150);
    KBatchGL batch;
    // Thirty vertices hold ten triangles, so the run has to be drawn in many portions.
    ASSERT_TRUE(batch.allocateVertexBuffer(30, K_BATCH_DYNTL));
    const tintedtriangles::BothWays drawn = tintedtriangles::DrawBothWays(
        batch, picture, run,
        [&] {
            window->setClearColor(0.2f, 0.3f, 0.4f, 1);
            window->setWorldView(0, 0, 0, 1, true);
        },
        [&] { return captureBackBuffer(); });
    const auto& shots = drawn.shots;
    const auto& blitColors = drawn.blitColors;
    ASSERT_FALSE(shots[0].empty());
    // Guards the comparison below, which two equally blank pictures would pass as well.
    EXPECT_NE(shots[0][size_t(30) * 1024 + 30], shots[0][0]) << "the triangles show";
    EXPECT_TRUE(shots[0] == shots[1]);
    // The blit colours left behind by the two ways are compared byte for byte, with no rounding
    // allowed.
    EXPECT_EQ(std::memcmp(blitColors[0], blitColors[1], sizeof blitColors[0]), 0);
}

} // namespace

namespace {

using KGraphicGLProbe = GLWindowTest;

// The target is made before the probe and first used after it, so this fails if the probe does not
// hand the window's own context back in working order.
TEST_F(KGraphicGLProbe, RenderTargetsWorkAfterTheAccelerationProbe) {
    KGraphicGL target;
    ASSERT_TRUE(target.makeRenderTarget(64, 64, true, true, false));
    window->isAccelerated(); // makes and deletes a context of its own
    window->setClearColor(0, 0, 0, 1);
    target.beginRenderToTarget();
    target.fillRect(0, 0, 64, 64, 0, 1, 0, 1);
    target.endRenderToTarget();
    EXPECT_EQ(readTexture(target, 0)[0], rgba(0, 255, 0));
    // And the window's own back buffer was left alone.
    window->setWorldView(0, 0, 0, 1, true);
    std::vector<uint32_t> shot = captureBackBuffer();
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot[0] & 0xFFFFFF, 0u);
}

} // namespace

namespace {

using KGraphicGLRefresh = GLWindowTest;

// A refresh uploads new pixels into the textures already there. Width 100 covers a picture in one
// texture, width 600 a spliced one, since splicing is asked for above 512.
TEST_F(KGraphicGLRefresh, RefreshUpdatesTheSameTexturesFromTheCallersArray) {
    for (int32_t width : {100, 600}) {
        std::vector<uint32_t> pixels(size_t(width) * 40, rgba(1, 2, 3));
        KGraphicGL picture;
        ASSERT_TRUE(picture.makePictureFromArray(pixels.data(), width, 40, true, true, width > 512, nullptr));
        uint32_t name = picture.getTextureId(0);
        int32_t splices = picture.getSpliceCount();
        // Overwritten in place, because refreshPictureFromArray takes no argument and reads from
        // the array the picture was made from. That array has to stay alive, at the same address,
        // until the last refresh.
        std::fill(pixels.begin(), pixels.end(), rgba(9, 8, 7));
        picture.refreshPictureFromArray();
        EXPECT_EQ(picture.getTextureId(0), name);
        EXPECT_EQ(picture.getSpliceCount(), splices);
        // Where the picture's top-left pixel lies in its first texture.
        size_t first = 0;
        if (picture.isSpliced()) {
            // A piece need not start at the corner of its texture, so the index is its row times
            // the texture's width plus its column.
            const KSplice& s = picture.getSplices()[0];
            first = size_t(s.texY) * size_t(picture.getTextureWidthAt(s.texture)) + size_t(s.texX);
        }
        EXPECT_EQ(readTexture(picture, 0)[first] & 0xFFFFFF, rgba(9, 8, 7) & 0xFFFFFF) << width;
    }
}

} // namespace

namespace {

using KGraphicGLLimits = GLWindowTest;

// One pixel more than the driver's limit must be reported as a failure. The picture is a single
// row high, which keeps the array small even for a large limit.
TEST_F(KGraphicGLLimits, APictureBeyondTheTextureLimitIsReportedAsFailed) {
    int32_t limit = 0, unused = 0;
    ASSERT_TRUE(window->getMaxTextureSize(limit, unused));
    std::vector<uint32_t> pixels(size_t(limit) + 1, rgba(1, 2, 3));
    KGraphicGL picture;
    EXPECT_FALSE(picture.makePictureFromArray(pixels.data(), limit + 1, 1, true, true, false, nullptr));
}

} // namespace

namespace {

// A picture size, whether rectangle textures may be used, the least side a texture may have, and
// the layout expected from them.
struct LayoutCase {
    int32_t w, h;
    bool rectangles;
    int32_t minimum;
    int32_t texW, texH;
    GLenum target;
};

// Tests the choice of layout as a pure calculation, so both answers about rectangle support can be
// checked on any machine.
TEST(KGraphicGLLayout, TexturesWithAndWithoutNonSquareSupport) {
    // Each side is raised to the minimum and then to a power of two. If the sides still differ, a
    // rectangle texture is used where allowed; otherwise both take the larger one, so 100x50 gives
    // 128x64 or 128x128. With a minimum of 64, 3x512 becomes 64x512, and 290x423 ends up square at
    // 512 and so stays a 2D texture.
    const LayoutCase cases[] = {
        {100, 50, true, 1, 128, 64, GL_TEXTURE_RECTANGLE_ARB},
        {100, 50, false, 1, 128, 128, GL_TEXTURE_2D},
        {64, 64, true, 1, 64, 64, GL_TEXTURE_2D},
        {1, 1, true, 1, 1, 1, GL_TEXTURE_2D},
        {1024, 768, false, 1, 1024, 1024, GL_TEXTURE_2D},
        // Spliced textures and render targets: at least 64 a side.
        {3, 512, true, 64, 64, 512, GL_TEXTURE_RECTANGLE_ARB},
        {3, 512, false, 64, 512, 512, GL_TEXTURE_2D},
        {20, 30, true, 64, 64, 64, GL_TEXTURE_2D},
        {290, 423, true, 64, 512, 512, GL_TEXTURE_2D},
        {513, 100, true, 64, 1024, 128, GL_TEXTURE_RECTANGLE_ARB},
    };
    for (const LayoutCase& c : cases) {
        KGraphicGL::TextureLayout layout = KGraphicGL::chooseTextureLayout(c.w, c.h, c.rectangles, c.minimum);
        EXPECT_EQ(layout.width, c.texW) << c.w << "x" << c.h;
        EXPECT_EQ(layout.height, c.texH) << c.w << "x" << c.h;
        EXPECT_EQ(layout.target, c.target) << c.w << "x" << c.h;
    }
}

} // namespace

#include "engine/graphics/KPixelShaderGL.h"

namespace {

using KPixelShaderGLTest = GLWindowTest;

// A shader's program colours what is drawn while it is selected, from its own constants; other
// shaders keep theirs; a refused program leaves the shader without one, and such a shader (or a
// released one) draws like no shader at all.
TEST_F(KPixelShaderGLTest, SelectedProgramColoursTheDrawsWithItsOwnConstants) {
    // The program ignores the texture and gives out its local constant 0, so the colour on the
    // screen tells which shader's constant was in force.
    const char* constantColour = "!!ARBfp1.0\nPARAM c = program.local[0];\nMOV result.color, c;\nEND\n";
    std::vector<uint32_t> pixels(16 * 16, rgba(255, 0, 0));
    KGraphicGL red;
    ASSERT_TRUE(red.makePictureFromArray(pixels.data(), 16, 16, true, true, false, nullptr));
    KPixelShaderGL yellow, cyan, broken;
    ASSERT_TRUE(yellow.loadProgram(constantColour));
    ASSERT_TRUE(cyan.loadProgram(constantColour));
    // The same source still makes two programs. Sharing one would let the constant of one shader
    // overwrite that of the other.
    EXPECT_NE(yellow.getProgram(), cyan.getProgram());
    // The name nothing is never declared, so OpenGL refuses the program.
    EXPECT_FALSE(broken.loadProgram("!!ARBfp1.0\nMOV result.color, nothing;\nEND\n"));
    EXPECT_EQ(broken.getProgram(), 0u);
    // The refused shader counts too: the list holds the shader objects, whether or not they have a
    // program.
    EXPECT_EQ(KPixelShaderGL::instances().getCount(), 3);
    const float yellowValues[4] = {1, 1, 0, 1}, cyanValues[4] = {0, 1, 1, 1};
    // Set before cyan is ever selected, so the shader has to keep the value by itself until its
    // draw.
    cyan.setConstant(0, cyanValues);

    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
    red.blitAlphaRectF(0, 0, 16, 16, 10, 10);
    window->setPixelShader(&yellow);
    window->setPixelShaderConstant(0, yellowValues); // through the window to the selected shader
    red.blitAlphaRectF(0, 0, 16, 16, 40, 10);
    window->setPixelShader(&cyan);
    red.blitAlphaRectF(0, 0, 16, 16, 70, 10);
    window->setPixelShader(&broken);
    red.blitAlphaRectF(0, 0, 16, 16, 100, 10);
    window->setPixelShader(nullptr);
    red.blitAlphaRectF(0, 0, 16, 16, 130, 10);
    // Takes the program from every shader while the objects live on, so yellow can still be
    // selected below and must then act as no shader.
    KPixelShaderGL::releaseAll();
    EXPECT_EQ(yellow.getProgram(), 0u);
    window->setPixelShader(&yellow);
    red.blitAlphaRectF(0, 0, 16, 16, 160, 10);
    window->setPixelShader(nullptr);

    const std::vector<uint32_t> shown = captureBackBuffer();
    ASSERT_FALSE(shown.empty());
    auto at = [&](int x, int y) { return shown[size_t(y) * 1024 + size_t(x)] & 0xFFFFFFu; };
    // The sprites are 16 wide and start 30 apart from x 10, so each sample is the middle of one of
    // them, in the order drawn.
    EXPECT_EQ(at(18, 18), 0x0000FFu);  // red: no shader
    EXPECT_EQ(at(48, 18), 0x00FFFFu);  // yellow
    EXPECT_EQ(at(78, 18), 0xFFFF00u);  // cyan
    EXPECT_EQ(at(108, 18), 0x0000FFu); // refused program: as without a shader
    EXPECT_EQ(at(138, 18), 0x0000FFu);
    EXPECT_EQ(at(168, 18), 0x0000FFu); // released
    EXPECT_NE(testsupport::readFile(logPath).find("OpenGL: pixel shader refused at"), std::string::npos);
}

} // namespace
