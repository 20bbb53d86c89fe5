#pragma once

#include "engine/graphics/KMatrix.h"
#include "engine/window/KWindow.h"
#include "platform/direct3d/D3dTypes.h"
#include "platform/system/Module.h"

#include <cstdint>

class KImage;
class KPixelShader;

// The game window on a Direct3D device: creation with its capability checks, mode switches,
// the frame with device-loss recovery, the view transforms, clipping, 3D state and capture.
// Shared by the Direct3D 9 window and its Direct3D 8 twin; Traits names the interface, the
// picture, batch and shader classes and the log prefix. One such window exists at a time.
template <class Traits> class KWindowD3DBase : public KWindow {
  public:
    using DeviceTraits = Traits;
    using Interface = typename Traits::Interface;
    using Device = typename Traits::Device;

    // The texel formats tested at creation, in the order of textureFormats and
    // renderTargetFormats.
    static constexpr int32_t kFormatCount = 7;
    static const platform::D3dFormat kFormats[kFormatCount];

    explicit KWindowD3DBase(bool wantDepthBuffer = false);
    ~KWindowD3DBase() override;

    bool createGameWindow(int32_t width, int32_t height, int32_t depth, bool windowed, const char* title,
                          int32_t reserved = 0) override;
    bool toggleFullScreen(bool fullScreen) override;
    bool isAccelerated() override { return true; }
    int32_t getDepth() override { return depth; }
    int32_t getTotalVideoMemoryKB() override;
    int32_t getAvailableVideoMemoryKB() override;
    void getAdapterName(char* buffer, int32_t size) override;
    bool getMaxTextureSize(int32_t& width, int32_t& height) override;
    bool hasNonSquareTextures() override { return nonSquareTextures; }
    void setMaxFrameRate(int32_t fps) override;
    void setClearColor(float r, float g, float b, float a) override;
    void setWorldView(float translateX, float translateY, float rotationDegrees, float zoom,
                      bool clear) override;
    void setWorldMatrix(const KMatrix& matrix) override;
    void setClipRect(bool enable, float x1, float y1, float x2, float y2) override;
    void begin3d(bool clearDepth, bool writeDepth, int32_t cullMode) override;
    void set3dMatrix(int32_t kind, const KMatrix& matrix) override;
    void setAmbientLight(float r, float g, float b, float a) override;
    void setLight(int32_t index, const KLight* light) override;
    void setMaterialColor(float r, float g, float b, float a) override;
    void end3d() override;
    void flipBackBuffer(bool waitForeground) override;
    bool saveBackBuffer(const char* path, int32_t format, int32_t width, int32_t height) override;
    void setPixelShader(KPixelShader* shader) override;
    void setPixelShaderConstant(int32_t index, const float values[4]) override;

    // Reads the drawn game area of back buffer 0, resized to width x height, into image.
    bool getBackBufferAsImage(int32_t width, int32_t height, KImage& image);

    // For the picture, batch and shader modules.
    static KWindowD3DBase* getCurrent() { return current; }
    Device* getDevice() const { return device; }
    bool isDeviceLost() const { return deviceLost; }
    void setDeviceLost() { deviceLost = true; }
    bool hasDepthBuffer() const;
    bool supportsTextureFormat(int32_t index) const { return textureFormats[index]; }
    bool supportsRenderTargetFormat(int32_t index) const { return renderTargetFormats[index]; }
    bool isLetterboxed() const { return letterboxed; }
    float getZoom() const { return zoom; }
    int32_t getOffsetX() const { return offsetX; }
    int32_t getOffsetY() const { return offsetY; }
    uint32_t getClearColorWord() const { return clearColor; }
    void setClearColorWord(uint32_t color) { clearColor = color; }
    // The drawn game area of the back buffer as a viewport.
    platform::D3dViewport gameViewport() const;
    // Drawing goes into a picture of view size (its texture of target size) until
    // endPictureView.
    void beginPictureView(int32_t viewWidth, int32_t viewHeight, int32_t targetWidth, int32_t targetHeight);
    void endPictureView();
    bool isRenderingToPicture() const { return renderingToPicture; }
    // The quit flag, for waits that must not outlive the window.
    bool isQuitRequested() const { return quit; }
    // The scene the window keeps open between frames; render-target switches close and reopen it.
    void endScene();
    bool beginScene();

  protected:
    // The device objects of the pictures, batches and shaders, before a reset or at clean-up
    // (final: every picture gives up its textures too).
    void releaseDeviceObjects(bool final);
    void restoreDeviceObjects();
    void cleanup();
    // The formats of the full-screen back buffer and of its depth buffer.
    platform::D3dFormat chooseFullScreenFormat();
    int32_t chooseDepthFormat();
    void setDefaultRenderStates();
    // Local video memory from the display interface; 0 when it cannot be asked.
    uint32_t getAvailableVideoMemory();
    void clearBothBuffers();
    void setViewport(const platform::D3dViewport& viewport);
    // Resets the device with the presentation parameters (the Direct3D 8 window also on a lost
    // focus), logging a failure with where it happened.
    platform::D3dResult resetDevice();
    void applyPresentationInterval();
    void fillBars(float x1, float y1, float x2, float y2);
    int32_t depthOfFormat(platform::D3dFormat format) const;

    bool wantDepthBuffer;
    platform::Module* library = nullptr;
    Interface* direct3d = nullptr;
    Device* device = nullptr;
    bool deviceLost = false;
    bool inScene = false;
    int32_t viewWidth = 0, viewHeight = 0;
    int32_t targetWidth = 0, targetHeight = 0;
    int32_t requestedDepth = -1;
    int32_t depth = -1;
    bool renderingToPicture = false;
    bool clipEnabled = false;
    float clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
    uint32_t clearColor = 0;
    char adapterName[256] = {0};
    int32_t maxTextureWidth = 0, maxTextureHeight = 0;
    uint32_t textureMemory = 0;
    uint32_t videoMemory = 0; // the figure the minimum requirement is checked against
    bool nonSquareTextures = false;
    bool textureFormats[kFormatCount] = {};
    bool renderTargetFormats[kFormatCount] = {};
    int32_t desktopRefreshRate = 0;
    KPixelShader* pixelShader = nullptr;

    // Module-wide: one such window exists at a time.
    static platform::D3dPresentParameters presentation;
    static platform::D3dFormat desktopFormat;
    static KWindowD3DBase* current;
    static KMatrix baseView;
};
