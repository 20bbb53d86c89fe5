#pragma once

#include "engine/graphics/KImageSplicer.h"
#include "engine/system/KList.h"

#include <cstddef>
#include <cstdint>

class KImage;

// May rewrite the colour of each captured pixel; (x, y) are in the captured image.
typedef void (*KGraphicPixelCallback)(int32_t x, int32_t y, uint8_t& r, uint8_t& g, uint8_t& b);

// Blend factors, independent of the renderer; each renderer maps them to its own constants.
enum class KBlendFactor : int32_t {
    Zero = 0,
    One = 1,
    DestColor = 2,
    InvDestColor = 3,
    SrcAlpha = 4,
    InvSrcAlpha = 5,
    DestAlpha = 6,
    InvDestAlpha = 7,
    SrcAlphaSaturate = 8,
    SrcColor = 9,
    InvSrcColor = 10,
};

enum class KTextureWrap : int32_t { Clamp = 0, Repeat = 1, Mirror = 2 };

// Load modes of the four loading operations.
enum KGraphicLoadMode : int32_t {
    K_LOAD_NOW = 0,    // decode and upload
    K_LOAD_DECODE = 1, // decode only, keep the pixels
    K_LOAD_UPLOAD = 2, // upload what an earlier decode kept
};

// The GPU picture of the current renderer: one image held in one or more textures, drawn with
// blits, quads, lines and polygons, usable as a render target and readable back. Coordinates
// are game pixels, origin top-left, y down; colours are floats 0..1; blit angles are degrees,
// counter-clockwise on screen. What the three renderers share (state, tables, argument checks,
// the spliced forwarding) lives here; the renderers draw.
class KGraphic : public KObjectListable {
  public:
    static constexpr int32_t kMaxTextures = 32;
    static constexpr int32_t kMaxSplices = 32;
    static constexpr size_t kMaxPathLength = 259;

    KGraphic();
    ~KGraphic() override;

    virtual void setColorKey(bool enable, uint8_t blue, uint8_t green, uint8_t red);
    virtual void setOneBitAlpha(bool oneBitAlpha);
    virtual void setMipmapping(bool mipmapping);

    virtual bool loadPicture(const char* path, bool trueColor, bool hasAlpha, bool spliced, int32_t mode,
                             const KSplice* spliceTable) = 0;
    virtual bool loadPictureFromMemory(const char* name, const uint8_t* data, size_t size, bool trueColor,
                                       bool hasAlpha, bool spliced, int32_t mode,
                                       const KSplice* spliceTable) = 0;
    virtual bool loadPictureWithMask(const char* path, const char* maskPath, bool trueColor, bool spliced,
                                     int32_t mode, const KSplice* spliceTable) = 0;
    virtual bool loadPictureWithMaskFromMemory(const char* name, const uint8_t* data, size_t size,
                                               const char* maskName, const uint8_t* maskData, size_t maskSize,
                                               bool trueColor, bool spliced, int32_t mode,
                                               const KSplice* spliceTable) = 0;
    virtual bool makePictureFromArray(const uint32_t* pixels, int32_t width, int32_t height, bool trueColor,
                                      bool hasAlpha, bool spliced, const KSplice* spliceTable) = 0;
    virtual void refreshPictureFromArray() = 0;
    virtual void freePicture() = 0;

    virtual bool makeRenderTarget(int32_t width, int32_t height, bool trueColor, bool hasAlpha,
                                  bool withDepth) = 0;
    virtual void clearRenderTarget() = 0;
    virtual void beginRenderToTarget() = 0;
    virtual void endRenderToTarget() = 0;
    virtual bool isRenderTargetLost() = 0;
    virtual bool grabBackBuffer(KGraphicPixelCallback callback, bool spliced, const KSplice* spliceTable) = 0;

    virtual float getWidth();
    virtual float getHeight();
    virtual float getTextureWidth() = 0;
    virtual float getTextureHeight() = 0;

    virtual void setTextureFiltering(bool linear);
    virtual void setBlendMode(int32_t mode);
    virtual void setBlendFactors(int32_t source, int32_t destination);
    virtual void setTextureWrapMode(int32_t mode);
    virtual void setBlitColor(float r, float g, float b, float a);

    virtual void plotPixel(float x, float y, float r, float g, float b, float a) = 0;
    virtual void drawLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a) = 0;
    virtual void fillRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) = 0;
    virtual void fillQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                          float r, float g, float b, float a) = 0;

    virtual void blitRect(float x1, float y1, float x2, float y2, int16_t destX, int16_t destY,
                          bool flipX = false, bool flipY = false);
    virtual void blitRectTransformed(float x1, float y1, float x2, float y2, int16_t destX, int16_t destY,
                                     float angle, float zoom, bool flipX = false, bool flipY = false,
                                     float centerX = 0, float centerY = 0);
    virtual void blitAlphaRect(float x1, float y1, float x2, float y2, int16_t destX, int16_t destY,
                               bool flipX = false, bool flipY = false);
    virtual void blitAlphaRectTransformed(float x1, float y1, float x2, float y2, int16_t destX,
                                          int16_t destY, float angle, float zoom, float alpha,
                                          bool flipX = false, bool flipY = false, float centerX = 0,
                                          float centerY = 0);
    virtual void blitQuadToQuad(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                                float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                                float dx4, float dy4) = 0;
    virtual void stretchAlphaRect(float x1, float y1, float x2, float y2, float destX1, float destY1,
                                  float destX2, float destY2, float alpha = 1, float angle = 0,
                                  bool flipX = false, bool flipY = false, float centerX = 0,
                                  float centerY = 0) = 0;
    virtual void blitRectF(float x1, float y1, float x2, float y2, float destX, float destY,
                           bool flipX = false, bool flipY = false);
    virtual void blitRectTransformedF(float x1, float y1, float x2, float y2, float destX, float destY,
                                      float angle, float zoom, bool flipX = false, bool flipY = false,
                                      float centerX = 0, float centerY = 0);
    virtual void blitAlphaRectF(float x1, float y1, float x2, float y2, float destX, float destY,
                                bool flipX = false, bool flipY = false);
    virtual void blitAlphaRectTransformedF(float x1, float y1, float x2, float y2, float destX, float destY,
                                           float angle, float zoom, float alpha, bool flipX = false,
                                           bool flipY = false, float centerX = 0, float centerY = 0);
    virtual void stretchRectWithMask(float x1, float y1, float x2, float y2, KGraphic* mask, float maskX1,
                                     float maskY1, float maskX2, float maskY2, float destX1, float destY1,
                                     float destX2, float destY2, bool flipX = false, bool flipY = false) = 0;
    virtual bool savePicture(const char* path, int32_t format) = 0;
    virtual float getTexCoordWidth() = 0;
    virtual float getTexCoordHeight() = 0;
    virtual bool isSpliced();
    virtual bool hasMultipleSplices();
    virtual void blitSplicedRectTransformed(float x1, float y1, float x2, float y2, int16_t destX,
                                            int16_t destY, float angle, float zoom, bool flipX = false,
                                            bool flipY = false, float centerX = 0, float centerY = 0);
    virtual void blitSplicedAlphaRectTransformed(float x1, float y1, float x2, float y2, int16_t destX,
                                                 int16_t destY, float angle, float zoom, float alpha,
                                                 bool flipX = false, bool flipY = false, float centerX = 0,
                                                 float centerY = 0);
    virtual void blitSplicedRectTransformedF(float x1, float y1, float x2, float y2, float destX, float destY,
                                             float angle, float zoom, bool flipX = false, bool flipY = false,
                                             float centerX = 0, float centerY = 0) = 0;
    virtual void blitSplicedAlphaRectTransformedF(float x1, float y1, float x2, float y2, float destX,
                                                  float destY, float angle, float zoom, float alpha,
                                                  bool flipX = false, bool flipY = false, float centerX = 0,
                                                  float centerY = 0) = 0;

    // Shared tables and rules.

    // Factor number of setBlendFactors; unknown numbers give source alpha (source) or one.
    static KBlendFactor blendFactorFromNumber(int32_t number, bool isSource);
    // Factors of a blend mode; false (factors untouched) for an unknown mode.
    static bool blendModeFactors(int32_t mode, KBlendFactor* source, KBlendFactor* destination);
    static bool wrapModeFromNumber(int32_t mode, KTextureWrap* wrap);
    static bool isValidLoadMode(int32_t mode) { return mode >= K_LOAD_NOW && mode <= K_LOAD_UPLOAD; }
    // Copies a caller's splice table up to its first empty record (x1 not below x2), at most 32.
    static int32_t copySpliceTable(const KSplice* table, KSplice* out);
    // The smallest power of two not below value; 1 for values of 1 or less.
    static uint32_t nextPowerOfTwo(uint32_t value);
    // Colour as one 0xAARRGGBB word, each component times 255 truncated.
    static uint32_t packColor(float r, float g, float b, float a);
    // The colour key word of setColorKey: blue << 16 | green << 8 | red, compared with the low
    // 24 bits of a pixel word (red lowest).
    static uint32_t makeColorKey(uint8_t blue, uint8_t green, uint8_t red);

    bool isColorKeyEnabled() const { return colorKeyEnabled; }
    uint32_t getColorKey() const { return colorKey; }
    bool getOneBitAlpha() const { return oneBitAlpha; }
    bool getMipmapping() const { return mipmapping; }
    bool getLinearFiltering() const { return linearFiltering; }
    KBlendFactor getBlendSource() const { return blendSource; }
    KBlendFactor getBlendDestination() const { return blendDestination; }
    KTextureWrap getTextureWrap() const { return wrapMode; }
    const float* getBlitColor() const { return blitColor; }
    bool isColorEnabled() const { return colorEnabled; }
    int32_t getSpliceCount() const { return spliceCount; }
    const KSplice* getSplices() const { return splices; }

  protected:
    // Renderer drawing behind the shared checks and spliced forwarding: an unspliced picture,
    // zoom above 0 and, for blended draws, alpha above 0 already.
    virtual void drawBlit(float x1, float y1, float x2, float y2, float destX, float destY, bool flipX,
                          bool flipY, bool blended) = 0;
    virtual void drawBlitTransformed(float x1, float y1, float x2, float y2, float destX, float destY,
                                     float angle, float zoom, float alpha, bool flipX, bool flipY,
                                     float centerX, float centerY, bool blended) = 0;

    void setPath(char* target, const char* path);
    // Decodes a picture file's bytes with the codec its name's extension chooses.
    static bool decodePicture(const char* name, const uint8_t* data, size_t size, KImage& into);

    float width = 0, height = 0;
    bool colorKeyEnabled = false;
    uint32_t colorKey = 0;
    bool oneBitAlpha = false;
    bool mipmapping = false;
    bool trueColor = true;
    bool hasAlpha = true;
    bool linearFiltering = false;
    KBlendFactor blendSource = KBlendFactor::SrcAlpha;
    KBlendFactor blendDestination = KBlendFactor::InvSrcAlpha;
    KTextureWrap wrapMode = KTextureWrap::Clamp;
    float blitColor[4] = {1, 1, 1, 1};
    bool colorEnabled = false;
    int32_t spliceCount = 0;
    KSplice splices[kMaxSplices] = {};
    char picturePath[kMaxPathLength + 1] = {0};
    char maskPath[kMaxPathLength + 1] = {0};
};
