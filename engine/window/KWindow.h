#pragma once

#include "engine/system/KObjectBase.h"
#include "engine/window/KEvent.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <vector>

class KMatrix;
class KPixelShader;

// One display mode of the first display device.
struct KDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshRate = 0;
};

typedef bool (*KDisplayModeCallback)(KDisplayMode* mode);

// A light of the 3D state: kind 1 is directional, any other value a point light.
struct KLight {
    int32_t kind = 0;
    float r = 0, g = 0, b = 0, a = 0;
    float x = 0, y = 0, z = 0;
    float dirX = 0, dirY = 0, dirZ = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
};

// The outcome of the full-screen aspect decision: the drawn game area inside the back buffer.
struct KAspectResult {
    float zoom = 1.0f; // game-to-screen scale
    int32_t actualWidth = 0;
    int32_t actualHeight = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    bool letterboxed = false;
    bool widescreen = false;
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
};

// Where the pointer may go in full screen and how the input polling maps it.
struct KPointerClip {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // screen pixels, inclusive
    int32_t letterboxX = 0;
    int32_t letterboxY = 0;
    float letterboxZoom = 1.0f; // screen-to-game factor
};

// The engine's game window: one system window, one rendering device on it, and the presentation
// of every frame. The renderers derive from it; the state every renderer shares (quit flag,
// callbacks, mode, letterbox, frame timing, touch emulation) lives here, as does the window
// procedure they all register.
class KWindow : public KObjectBase {
  public:
    KWindow();
    ~KWindow() override;

    KWindow(const KWindow&) = delete;
    KWindow& operator=(const KWindow&) = delete;

    virtual void setAspectCorrection(bool enable);
    virtual void setMinimumRequirements(int32_t minTextureSize, uint32_t minVideoMemoryBytes,
                                        uint32_t renderTargetFlags);
    virtual int32_t getDesktopWidth();
    virtual int32_t getDesktopHeight();
    virtual int32_t getRefreshRate();
    virtual bool fitsOnDesktop(int32_t width, int32_t height);
    virtual bool createGameWindow(int32_t width, int32_t height, int32_t depth, bool windowed,
                                  const char* title, int32_t reserved = 0) = 0;
    virtual bool toggleFullScreen(bool fullScreen) = 0;
    virtual void setTitle(const char* title);
    virtual void setBrightness(float level);
    virtual bool isQuit();
    virtual void setQuit(bool quit);
    virtual void requestQuit();
    virtual bool hasFocus();
    virtual platform::WindowHandle getWindowHandle();
    virtual bool isAccelerated() = 0;
    virtual bool isWidescreen();
    virtual void minimize();
    virtual void restore();
    virtual int32_t getWindowWidth();
    virtual int32_t getWindowHeight();
    virtual int32_t getActualWindowWidth();
    virtual int32_t getActualWindowHeight();
    virtual int32_t getDepth() = 0;
    virtual int32_t getTotalVideoMemoryKB() = 0;
    virtual int32_t getAvailableVideoMemoryKB() = 0;
    virtual void getAdapterName(char* buffer, int32_t size) = 0;
    virtual bool getMaxTextureSize(int32_t& width, int32_t& height) = 0;
    virtual bool hasNonSquareTextures() = 0;
    virtual void setMaxFrameRate(int32_t fps);
    virtual void resetFrameTime();
    virtual double getFrameTime();
    virtual void setClearColor(float r, float g, float b, float a) = 0;
    virtual void setWorldView(float translateX, float translateY, float rotationDegrees, float zoom,
                              bool clear) = 0;
    virtual void resetWorldView();
    virtual void setWorldMatrix(const KMatrix& matrix) = 0;
    virtual void setClipRect(bool enable, float x1, float y1, float x2, float y2) = 0;
    virtual void begin3d(bool clearDepth, bool writeDepth, int32_t cullMode) = 0;
    virtual void set3dMatrix(int32_t kind, const KMatrix& matrix) = 0;
    virtual void setAmbientLight(float r, float g, float b, float a) = 0;
    virtual void setLight(int32_t index, const KLight* light) = 0;
    virtual void setMaterialColor(float r, float g, float b, float a) = 0;
    virtual void end3d() = 0;
    virtual void processEvents();
    virtual void flipBackBuffer(bool waitForeground) = 0;
    virtual void setWin32Callback(KWin32Callback callback);
    virtual void setCallback(KEventCallback callback);
    virtual void setSoftwareCursor(bool enable);
    virtual bool isCursorInWindow();
    virtual bool saveBackBuffer(const char* path, int32_t format, int32_t width, int32_t height) = 0;
    virtual void setPixelShader(KPixelShader* shader) = 0;
    virtual void setPixelShaderConstant(int32_t index, const float values[4]) = 0;
    virtual void enumerateDisplayModes(KDisplayModeCallback callback);
    virtual bool isTouchEmulated();
    virtual void setTouchEmulation(bool enable);
    virtual void suspendFullScreen();
    virtual float getScaleFactor();

    // The one window procedure of every engine window.
    static intptr_t windowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                               intptr_t lParam);

    // The full-screen aspect decision for a game of width x height on a desktop; the caller
    // logs with its renderer's prefix (logAspectCorrection).
    static KAspectResult computeAspectCorrection(int32_t width, int32_t height, bool windowed,
                                                 bool aspectCorrection, int32_t desktopWidth,
                                                 int32_t desktopHeight);
    // The pointer clip and letterbox of full screen. A letterboxed game takes the offsets and the
    // zoom out of every pointer position, whether the system pointer or the game's own cursor
    // shows: the pointer is where the player's device put it, on the screen.
    static KPointerClip computePointerClip(int32_t width, int32_t height, const KAspectResult& aspect);

  protected:
    // Runs the aspect decision on the window's fields against the primary screen, logging each
    // line with the prefix ("D3D9: ", "D3D8: ", "OpenGL: ") unless log is false.
    void applyAspectCorrection(const char* prefix, int32_t& backBufferWidth, int32_t& backBufferHeight,
                               bool log = true);
    // Full screen: confine the pointer to the drawn area and hand the letterbox to the input
    // polling; returns whether the pointer was clipped to a letterboxed area.
    bool updatePointerClip();
    // The common end of a frame after presentation: the foreground wait (when asked), the touch
    // update, the frame limiter and the frame-time measurement.
    void finishFrame(bool waitForeground);
    // Its two halves: the foreground wait, then the touch update, the limiter at frameRate
    // frames a second (none at 0 or below) and the measurement.
    void waitForForeground(bool waitForeground);
    void paceFrame(int32_t frameRate);
    // Registers this object with its system window; the window procedure finds it there.
    void attachToWindow();
    // Opens the system window of a game window, centred on the primary screen, with the engine's
    // window procedure, this object attached and the title's first 255 characters as caption;
    // false when the system refuses. closeSystemWindow destroys it again (nothing without one).
    bool openSystemWindow(int32_t clientWidth, int32_t clientHeight, bool popup, bool openGL,
                          const char* text);
    void closeSystemWindow();
    // The accelerators of every game window: Alt+Enter and F10, both command 1024 (the window
    // starts with them).
    static std::vector<platform::Accelerator> gameAccelerators();
    static constexpr uint16_t kToggleCommand = 1024;

    platform::WindowHandle window = nullptr;
    std::vector<platform::Accelerator> accelerators;
    bool aspectCorrection = false;
    int32_t minTextureSize = 512;
    uint32_t minVideoMemory = 4 * 1024 * 1024;
    uint32_t renderTargetFlags = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t actualWidth = 0;
    int32_t actualHeight = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t refreshRate = 60;
    bool widescreen = false;
    bool letterboxed = false;
    float zoom = 1.0f;
    bool fullScreen = false;
    bool restoreFullScreen = false;
    bool skipForegroundWait = false;
    int32_t maxFrameRate = 0;
    int32_t lastFrameTime = -1;
    float pacingCarry = 0.0f;
    double frameTimes[8] = {0};
    int32_t frameTimeCount = 0;
    double averageFrameTime = 0.0;
    bool quit = false;
    float brightness = 1.0f;
    KWin32Callback win32Callback = nullptr;
    KEventCallback eventCallback = nullptr;
    char16_t title[256] = {0};
    bool softwareCursor = false;
    bool pointerOverFrame = false;
    bool touchEmulation = false;
    // Direct3D 8 and OpenGL also post a quit message when closed.
    bool postQuitOnClose = false;
};
