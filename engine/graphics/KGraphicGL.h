#pragma once

#include "engine/graphics/KGraphic.h"
#include "engine/image/KImage.h"
#include "platform/gl/GlContext.h"

#include <cstdint>

class KWindowGL;
class KBatchGL;

// The picture of the OpenGL renderer: decoded pixels in one texture, or in up to 32 when
// spliced, drawn with the fixed-function pipeline and client-side vertex arrays. Positions go to
// OpenGL as (x, flipHeight - y). Only the thread owning the context uses pictures.
class KGraphicGL : public KGraphic {
  public:
    // Process-wide drawing state shared by every picture and batch; only what changed is sent.
    struct StateCache {
        KWindowGL* window = nullptr;
        float flipHeight = 0;
        uint32_t boundTexture = 0; // 0: none
        uint32_t boundTarget = 0;  // 0: none
        float divisorWidth = 1, divisorHeight = 1;
        int32_t blendSource = -1, blendDest = -1;
        bool colorNotWhite = false;
        int8_t blending = -1; // GL_BLEND as last set: 0 off, 1 on, -1 not known
        KBatchGL* boundBatch = nullptr; // whose arrays are bound; null: the pictures' own
        KGraphicGL* targets[4] = {nullptr, nullptr, nullptr, nullptr};
    };
    static StateCache stateCache;
    static KList<KGraphicGL> instances;

    KGraphicGL();
    ~KGraphicGL() override;

    void setMipmapping(bool mipmapping) override;
    bool loadPicture(const char* path, bool trueColor, bool hasAlpha, bool spliced, int32_t mode,
                     const KSplice* spliceTable) override;
    bool loadPictureFromMemory(const char* name, const uint8_t* data, size_t size, bool trueColor,
                               bool hasAlpha, bool spliced, int32_t mode,
                               const KSplice* spliceTable) override;
    bool loadPictureWithMask(const char* path, const char* maskPath, bool trueColor, bool spliced,
                             int32_t mode, const KSplice* spliceTable) override;
    bool loadPictureWithMaskFromMemory(const char* name, const uint8_t* data, size_t size,
                                       const char* maskName, const uint8_t* maskData, size_t maskSize,
                                       bool trueColor, bool spliced, int32_t mode,
                                       const KSplice* spliceTable) override;
    bool makePictureFromArray(const uint32_t* pixels, int32_t width, int32_t height, bool trueColor,
                              bool hasAlpha, bool spliced, const KSplice* spliceTable) override;
    void refreshPictureFromArray() override;
    void freePicture() override;

    bool makeRenderTarget(int32_t width, int32_t height, bool trueColor, bool hasAlpha,
                          bool withDepth) override;
    void clearRenderTarget() override;
    void beginRenderToTarget() override;
    void endRenderToTarget() override;
    bool isRenderTargetLost() override;
    bool grabBackBuffer(KGraphicPixelCallback callback, bool spliced, const KSplice* spliceTable) override;

    float getTextureWidth() override;
    float getTextureHeight() override;
    void setTextureFiltering(bool linear) override;
    void setTextureWrapMode(int32_t mode) override;

    void plotPixel(float x, float y, float r, float g, float b, float a) override;
    void drawLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override;
    void fillRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override;
    void fillQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float r,
                  float g, float b, float a) override;
    void blitQuadToQuad(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                        float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                        float dx4, float dy4) override;
    void stretchAlphaRect(float x1, float y1, float x2, float y2, float destX1, float destY1, float destX2,
                          float destY2, float alpha = 1, float angle = 0, bool flipX = false,
                          bool flipY = false, float centerX = 0, float centerY = 0) override;
    void stretchRectWithMask(float x1, float y1, float x2, float y2, KGraphic* mask, float maskX1,
                             float maskY1, float maskX2, float maskY2, float destX1, float destY1,
                             float destX2, float destY2, bool flipX = false, bool flipY = false) override;
    bool savePicture(const char* path, int32_t format) override;
    float getTexCoordWidth() override;
    float getTexCoordHeight() override;
    void blitSplicedRectTransformedF(float x1, float y1, float x2, float y2, float destX, float destY,
                                     float angle, float zoom, bool flipX = false, bool flipY = false,
                                     float centerX = 0, float centerY = 0) override;
    void blitSplicedAlphaRectTransformedF(float x1, float y1, float x2, float y2, float destX, float destY,
                                          float angle, float zoom, float alpha, bool flipX = false,
                                          bool flipY = false, float centerX = 0, float centerY = 0) override;

    static void attachWindow(KWindowGL* window);
    // Forgets the window: every picture releases its GL objects (the context is going away).
    static void detachWindow();
    static void closeRenderTargets();
    static void fillScreenRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a);

    // For the batches: bind texture index and set the blended state with this alpha.
    void applyBlendState(int32_t texture, float alpha);
    void applyOpaqueState(int32_t texture);
    uint32_t getTextureTarget(int32_t index) const { return textureTargets[index]; }
    uint32_t getTextureId(int32_t index) const { return textureIds[index]; }
    int32_t getTextureCount() const { return textureCount; }
    uint32_t getInternalFormat(int32_t index) const { return uint32_t(internalFormats[index]); }
    float getTextureWidthAt(int32_t index) const { return textureWidths[index]; }
    float getTextureHeightAt(int32_t index) const { return textureHeights[index]; }
    bool isRenderTarget() const { return pixelBuffer != nullptr; }

    // Texture size and target for an extent: powers of two not below minimum, each side on its
    // own when rectangle textures may be used (square ones stay GL_TEXTURE_2D), else a square.
    struct TextureLayout {
        int32_t width = 0, height = 0;
        uint32_t target = 0;
    };
    static TextureLayout chooseTextureLayout(int32_t width, int32_t height, bool rectangles, int32_t minimum);

    // Re-points the vertex and texture-coordinate arrays at the pictures' own arrays.
    static void bindStaticArrays();
    // Forgets the bound texture: both targets and the coordinate array off, divisors 1.
    static void unbindTexture();

  protected:
    void drawBlit(float x1, float y1, float x2, float y2, float destX, float destY, bool flipX, bool flipY,
                  bool blended) override;
    void drawBlitTransformed(float x1, float y1, float x2, float y2, float destX, float destY, float angle,
                             float zoom, float alpha, bool flipX, bool flipY, float centerX, float centerY,
                             bool blended) override;

  private:
    bool uploadImage(const KSplice* spliceTable, const uint32_t* pixels, const uint32_t* maskPixels,
                     int32_t width, int32_t height, bool splice);
    bool uploadSingle(const uint32_t* pixels, const uint32_t* maskPixels, int32_t width, int32_t height);
    bool uploadSpliced(const uint32_t* pixels, const uint32_t* maskPixels, int32_t width, int32_t height);
    // Makes slot index hold a texture of this size, format and target with these texels.
    bool fillTexture(int32_t index, uint32_t target, int32_t internalFormat, int32_t texWidth,
                     int32_t texHeight, const uint32_t* texels);
    void convertPixels(const uint32_t* pixels, const uint32_t* maskPixels, int32_t imageWidth,
                       int32_t imageHeight, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t* texels,
                       int32_t texWidth, int32_t destX, int32_t destY) const;
    void deleteTexture(int32_t index);
    void applyTexture(int32_t index);
    void applyFillState(float r, float g, float b, float a);
    // Readies a flat fill in the colour; false when it would not show.
    bool beginFill(float r, float g, float b, float a);
    // Draws the vertices (x, y pairs) from the static arrays.
    static void drawStatic(const float* positions, int32_t vertices, uint32_t mode);
    uint32_t glFilter() const;
    void drawTexturedRect(float x1, float y1, float x2, float y2, float destX, float destY, bool flipX,
                          bool flipY);
    void drawStretchedRect(float x1, float y1, float x2, float y2, float left, float top, float right,
                           float bottom, bool flipX, bool flipY);
    void drawSpliced(float x1, float y1, float x2, float y2, float destX, float destY, float angle,
                     float zoom, float alpha, bool flipX, bool flipY, float centerX, float centerY,
                     bool blended);
    bool finishLoad(bool splice, const KSplice* spliceTable);
    void releaseRenderTarget();

    KImage image;
    KImage maskImage;
    const uint32_t* keptPixels = nullptr;
    bool pendingMask = false;
    int32_t textureCount = 0;
    uint32_t textureIds[kMaxTextures] = {};
    int32_t internalFormats[kMaxTextures];
    float textureWidths[kMaxTextures];
    float textureHeights[kMaxTextures];
    uint32_t textureTargets[kMaxTextures];
    bool filterDirty[kMaxTextures];
    bool wrapDirty[kMaxTextures];
    // The minification filter and the wrap mode each texture was last given, 0 when not known: the
    // pictures' users set the filtering before each draw, which makes every texture filter-dirty,
    // and sending the driver what a texture already has costs a lookup of the texture each time.
    int32_t sentFilter[kMaxTextures] = {};
    int32_t sentWrap[kMaxTextures] = {};
    bool clearPending = false;
    platform::GlPixelBufferHandle pixelBuffer = nullptr;
};
