#pragma once

#include "engine/graphics/KGraphic.h"
#include "engine/graphics/KMatrix.h"
#include "engine/image/KImage.h"
#include "platform/direct3d/D3dTypes.h"

#include <cstdint>
#include <thread>

namespace platform {
class D3dTexture;
class D3dSurface;
} // namespace platform

template <class Traits> class KWindowD3DBase;

// The picture of a Direct3D renderer: decoded pixels in one managed texture, or in up to 32 when
// spliced, converted into the texel format the adapter offers; render targets in the default
// pool, re-made empty after a device reset; read-back through system-memory copies; drawing
// with a draw-state cache shared by every picture and batch of the renderer. Shared by the
// Direct3D 9 picture and its Direct3D 8 twin (Traits).
template <class Traits> class KGraphicD3DBase : public KGraphic {
  public:
    using Window = KWindowD3DBase<Traits>;
    using Device = typename Traits::Device;
    using Graphic = typename Traits::Graphic;

    // The device state last sent, one for all pictures and batches of the renderer.
    struct StateCache {
        platform::D3dTexture* texture = nullptr;
        float textureWidth = 1, textureHeight = 1;
        int32_t filter = -1;
        int32_t sourceBlend = -1, destinationBlend = -1;
        int32_t address = -1;
        bool alphaBlend = false;
        bool worldDirty = false; // the world transform is not the identity
    };
    // How the batches place their screen-space vertices: the window's letterbox while drawing to
    // the screen, nothing while drawing into a picture.
    struct Placement {
        float scale = 1;
        bool on = false;
        float x = 0, y = 0;
    };

    KGraphicD3DBase();
    ~KGraphicD3DBase() override;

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

    float getTextureWidth() override { return textureWidths[0]; }
    float getTextureHeight() override { return textureHeights[0]; }
    float getTexCoordWidth() override { return textureWidths[0]; }
    float getTexCoordHeight() override { return textureHeights[0]; }
    void setTextureFiltering(bool linear) override;
    void setBlendMode(int32_t mode) override;
    void setBlendFactors(int32_t source, int32_t destination) override;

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
    void blitSplicedRectTransformedF(float x1, float y1, float x2, float y2, float destX, float destY,
                                     float angle, float zoom, bool flipX = false, bool flipY = false,
                                     float centerX = 0, float centerY = 0) override;
    void blitSplicedAlphaRectTransformedF(float x1, float y1, float x2, float y2, float destX, float destY,
                                          float angle, float zoom, float alpha, bool flipX = false,
                                          bool flipY = false, float centerX = 0, float centerY = 0) override;

    // The renderer's module: the window binds it to its device and drives it around resets.
    static void setDevice(Window* window);
    static void detach();
    static void releaseAll(bool freeEveryPicture);
    static void restoreAll();
    static void closeRenderTargets();
    static void fillScreenRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a);
    static void restorePicture(KGraphicD3DBase* picture);
    static StateCache& cache() { return stateCache; }
    static const Placement& placement() { return batchPlacement; }
    static Window* getWindow() { return window; }
    static Device* getDevice() { return device; }
    // The world transform the untransformed draws and the batches use.
    static void sendIdentityWorld();
    // Every picture of the renderer, oldest first.
    static KList<KGraphicD3DBase>& instances() { return pictures; }
    // False (and the window marked) when the device cannot draw now.
    static bool deviceReady();

    // For the batches: bind texture index with this picture's filter, address mode and blending.
    void setBlendState(int32_t index);
    void setOpaqueState(int32_t index);
    void setColorState();
    // The colour word of a draw: the blit colour with its alpha times alpha.
    uint32_t blitColorWord(float alpha) const;

    int32_t getTextureCount() const { return textureCount; }
    platform::D3dTexture* getTexture(int32_t index) const { return textures[index]; }
    platform::D3dFormat getTextureFormat(int32_t index) const { return textureFormats[index]; }
    float getTextureWidthAt(int32_t index) const { return textureWidths[index]; }
    float getTextureHeightAt(int32_t index) const { return textureHeights[index]; }
    int32_t getLevelCount(int32_t index) const { return levelCounts[index]; }
    bool isRenderTarget() const { return renderTarget; }
    const uint32_t* getPixelCopy() const { return pixelCopy; }

  protected:
    void drawBlit(float x1, float y1, float x2, float y2, float destX, float destY, bool flipX, bool flipY,
                  bool blended) override;
    void drawBlitTransformed(float x1, float y1, float x2, float y2, float destX, float destY, float angle,
                             float zoom, float alpha, bool flipX, bool flipY, float centerX, float centerY,
                             bool blended) override;

  private:
    struct Vertex {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    struct MaskVertex {
        float x, y, z;
        uint32_t color;
        float u0, v0, u1, v1;
    };

    // Waits until the device can take uploads, resetting it through the window's frame; false
    // when there is no device or the window is closing.
    bool waitForDevice();
    bool uploadPixels(const uint32_t* pixels, const uint32_t* mask, int32_t width, int32_t height,
                      bool spliced, const KSplice* table);
    bool createTexture(int32_t slot, int32_t width, int32_t height, bool renderTargetTexture, int32_t levels);
    platform::D3dFormat chooseFormat(bool renderTargetTexture) const;
    void releaseTexture(int32_t slot);
    void preparePixels(const uint32_t* pixels, int32_t imageWidth, int32_t imageHeight,
                       platform::D3dTexture* texture, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t texX, int32_t texY, int32_t level);
    void preparePixelsWithMask(const uint32_t* pixels, const uint32_t* mask, int32_t imageWidth,
                               int32_t imageHeight, platform::D3dTexture* texture, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2, int32_t texX, int32_t texY, int32_t level);
    bool createRenderTarget(int32_t width, int32_t height, bool trueColor, bool hasAlpha, bool withDepth);
    void getPixels(platform::D3dTexture* texture, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   uint32_t* buffer, int32_t destX, int32_t destY, int32_t rowLength);
    bool finishLoad(bool spliced, const KSplice* table, bool withMask);
    void sendFilterAndAddress();
    // Binds texture index (cached) with the filter and address mode.
    void sendTextureAndSampler(int32_t index);
    void drawQuad(float sx1, float sy1, float sx2, float sy2, float left, float top, bool flipX, bool flipY,
                  float alpha);
    void drawQuadCorners(float sx1, float sy1, float sx2, float sy2, float left, float top, float right,
                         float bottom, bool flipX, bool flipY, float alpha);
    void drawColored(platform::D3dPrimitive type, uint32_t count, const Vertex* vertices);
    void drawSpliced(float x1, float y1, float x2, float y2, float destX, float destY, float angle,
                     float zoom, float alpha, bool flipX, bool flipY, float centerX, float centerY,
                     bool blended);
    static void sendWorld(const KMatrix& world);
    static void resetCache();

    KImage image;
    KImage maskImage;
    bool pendingMask = false;
    const uint32_t* callerPixels = nullptr;
    uint32_t* pixelCopy = nullptr;
    int32_t copyWidth = 0, copyHeight = 0;
    int32_t textureCount = 0;
    platform::D3dTexture* textures[kMaxTextures] = {};
    platform::D3dFormat textureFormats[kMaxTextures];
    float textureWidths[kMaxTextures] = {};
    float textureHeights[kMaxTextures] = {};
    int32_t levelCounts[kMaxTextures] = {};
    bool renderTarget = false;
    bool clearPending = false;
    platform::D3dSurface* targetSurface = nullptr;
    platform::D3dSurface* depthSurface = nullptr;
    bool wantDepth = false;
    bool contentsLost = false;

    static KList<KGraphicD3DBase> pictures;
    static Window* window;
    static Device* device;
    static StateCache stateCache;
    // The thread that draws: the one that bound the device.
    static std::thread::id drawingThread;
    static KGraphicD3DBase* targets[4];
    static platform::D3dSurface* heldBackBuffer;
    static platform::D3dSurface* heldDepth;
    static Placement batchPlacement;
};
