#pragma once

#include "engine/window/KWindow.h"
#include "platform/gl/GlContext.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

// Extension entry points of the OpenGL context, kept for the picture and batch modules.
struct KGLFunctions {
    PFNGLACTIVETEXTUREARBPROC activeTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture = nullptr;
    PFNGLMULTITEXCOORD2FARBPROC multiTexCoord2f = nullptr;
    PFNGLGENBUFFERSARBPROC genBuffers = nullptr;
    PFNGLBINDBUFFERARBPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAARBPROC bufferData = nullptr;
    PFNGLDELETEBUFFERSARBPROC deleteBuffers = nullptr;
    PFNGLPROGRAMSTRINGARBPROC programString = nullptr;
    PFNGLBINDPROGRAMARBPROC bindProgram = nullptr;
    PFNGLGENPROGRAMSARBPROC genPrograms = nullptr;
    PFNGLDELETEPROGRAMSARBPROC deletePrograms = nullptr;
    PFNGLPROGRAMLOCALPARAMETER4FARBPROC programLocalParameter4f = nullptr;
    PFNGLGETPROGRAMIVARBPROC getProgramiv = nullptr;
};

// What a context offers, decided from its strings and entry points.
struct KGLCapabilities {
    double version = 1.0;
    bool accelerated = true;
    bool softwareLine = false; // the driver looks like a software renderer
    bool textureRectangles = false;
    bool swapControl = false;
    bool multitexture = false;
    int32_t edgeClamp = 0; // 0 none, 1 SGIS, 2 core or EXT
    bool pixelBuffers = false;
    bool vertexBuffers = false;
    bool fragmentPrograms = false;
};

// The game window on OpenGL (renderer kind 1). There is no device to lose: the context
// survives mode switches. Log lines begin with "OpenGL: ".
class KWindowGL : public KWindow {
  public:
    typedef void* (*ProcLookup)(const char* name);

    explicit KWindowGL(bool wantDepthBuffer = false);
    ~KWindowGL() override;

    bool createGameWindow(int32_t width, int32_t height, int32_t depth, bool windowed, const char* title,
                          int32_t reserved = 0) override;
    bool toggleFullScreen(bool fullScreen) override;
    bool isAccelerated() override;
    int32_t getDepth() override;
    int32_t getTotalVideoMemoryKB() override;
    int32_t getAvailableVideoMemoryKB() override;
    void getAdapterName(char* buffer, int32_t size) override;
    bool getMaxTextureSize(int32_t& width, int32_t& height) override;
    bool hasNonSquareTextures() override;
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

    // Capabilities from the version, vendor, renderer and extension texts and the entry points
    // lookup finds; windowSystemExtensions are the window system's own.
    static KGLCapabilities detectCapabilities(const char* version, const char* vendor, const char* renderer,
                                              const char* extensions, const char* windowSystemExtensions,
                                              ProcLookup lookup);

    static const KGLFunctions& functions();

    // For the picture and batch modules.
    bool hasRectangleTextures() const { return capabilities.textureRectangles; }
    bool hasMultitexture() const { return capabilities.multitexture; }
    bool hasPixelBuffers() const { return capabilities.pixelBuffers; }
    bool hasVertexBuffers() const { return capabilities.vertexBuffers; }
    bool isLetterboxed() const { return letterboxed; }
    // The drawn game area in OpenGL window coordinates (origin bottom-left).
    void getGameViewport(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
    // Viewport on the drawn game area, scissored to it when letterboxed.
    void applyGameViewport();
    // The scissor test on or off, and on with a box: sent only when they change.
    void setScissorTest(bool on);
    void scissorTo(int32_t x, int32_t y, int32_t w, int32_t h);
    void getClearColor(float out[4]) const {
        for (int i = 0; i < 4; i++)
            out[i] = clearColor[i];
    }
    // Drawing into a picture of this size until endPictureView.
    void beginPictureView(int32_t width, int32_t height);
    void endPictureView();
    bool makeContextCurrent();

    struct Letterbox {
        int32_t offsetX = 0, offsetY = 0;
        float zoom = 0;
        bool letterboxed = false;
    };
    Letterbox getLetterbox() const { return Letterbox{offsetX, offsetY, zoom, letterboxed}; }
    void setLetterbox(const Letterbox& values);

  private:
    void cleanup();
    void releaseRendererObjects();
    void setOrthographic(float width, float height);
    void clearBothBuffers();
    void drawLetterboxBars();
    void applySwapInterval();
    // Back to a centred window of the game's own size, without zoom or letterbox.
    void restoreWindowedLayout();

    bool wantDepthBuffer;
    bool testMode = false;
    int32_t requestedDepth = -1;
    int32_t colorDepth = 32;
    int32_t backBufferWidth = 0, backBufferHeight = 0;
    int32_t viewWidth = 0, viewHeight = 0;
    bool renderingToPicture = false;
    bool clipEnabled = false;
    // The scissor as last set (test -1 and box unknown after a new context): every draw sets its
    // clip, which rarely changes, and each setting asked of the driver costs it work even when
    // nothing changes.
    int8_t scissorTest = -1;
    bool scissorBoxKnown = false;
    int32_t scissorBox[4] = {};
    platform::GlContextHandle context = nullptr;
    float clearColor[4] = {0, 0, 0, 1};
    int32_t maxTextureSize = 0;
    bool accelerationTested = false;
    bool accelerated = false;
    KGLCapabilities capabilities;
    float projection3d[16];
    float view3d[16];
    char adapterName[256] = {0};
    KPixelShader* pixelShader = nullptr;
};
