/*
 * Gives the window tests a KWindow that draws nothing and a recorder for the events a window
 * delivers. FakeWindow opens a platform window, registers itself as the current window and then
 * exposes protected state of the base class, so that tests can set up a situation and run the
 * shared code on it. Its rendering overrides are empty or return fixed answers. EventLog keeps its
 * list and its answer in static state, which lasts from one test to the next until clear() is
 * called.
 */
#pragma once

#include "engine/system/KInputPoll.h"
#include "engine/system/KMiscTools.h"
#include "engine/window/KWindow.h"

#include <vector>

// A window without a renderer: the shared window state and procedure over a message-only
// platform window, or over a real SDL window when asked.
class FakeWindow : public KWindow {
  public:
    explicit FakeWindow(bool real = false) : real(real) {}
    // Gives up the input and the current-window role only if this window still holds them; if
    // another window has become current since, its registration must stay untouched.
    ~FakeWindow() override {
        if (KMiscTools::getCurrentWindow() == this) {
            KInputPoll::releaseWindow();
            KMiscTools::setCurrentWindow(nullptr);
        }
        closeSystemWindow();
    }

    // Depth and the last argument are ignored. When no platform window can be opened, it returns
    // false before the size, the mode or the current window is changed.
    bool createGameWindow(int32_t w, int32_t h, int32_t, bool windowed, const char* text, int32_t) override {
        if (real) {
            if (!openSystemWindow(w, h, !windowed, false, text))
                return false;
        } else {
            platform::WindowParams params;
            params.messageOnly = true;
            params.procedure = &KWindow::windowProc;
            window = platform::createWindow(params);
            if (!window)
                return false;
            attachToWindow();
        }
        // The game size and the drawn size start out equal; setGameSize later changes only the
        // first, which lets a test make the two differ.
        width = actualWidth = w;
        height = actualHeight = h;
        fullScreen = !windowed;
        KMiscTools::setCurrentWindow(this);
        KInputPoll::initSoftwareCursor(this);
        return true;
    }

    // Test access to the shared state.
    void setFullScreenFlag(bool value) { fullScreen = value; }
    bool pointerIsOverFrame() const { return pointerOverFrame; }
    bool skipsForegroundWait() const { return skipForegroundWait; }
    void setPostQuitOnClose(bool value) { postQuitOnClose = value; }
    void endFrame(bool waitForeground) { finishFrame(waitForeground); }
    void setGameSize(int32_t w, int32_t h) {
        width = w;
        height = h;
    }
    // Full screen with the drawn area of the aspect decision, and its pointer clip and letterbox.
    bool takeFullScreenAspect(const KAspectResult& aspect) {
        fullScreen = true;
        zoom = aspect.zoom;
        actualWidth = aspect.actualWidth;
        actualHeight = aspect.actualHeight;
        offsetX = aspect.offsetX;
        offsetY = aspect.offsetY;
        letterboxed = aspect.letterboxed;
        widescreen = aspect.widescreen;
        // Has to come last, because the clip is worked out from the fields copied above.
        return updatePointerClip();
    }
    // The back buffer size is passed by reference, so the caller sees whatever the correction
    // leaves in it.
    void runAspect(bool full, bool correction, int32_t& bbw, int32_t& bbh) {
        fullScreen = full;
        aspectCorrection = correction;
        applyAspectCorrection("OpenGL: ", bbw, bbh);
    }

    bool toggleFullScreen(bool) override { return true; }
    bool isAccelerated() override { return false; }
    int32_t getDepth() override { return 32; }
    int32_t getTotalVideoMemoryKB() override { return -1; }
    int32_t getAvailableVideoMemoryKB() override { return 0; }
    void getAdapterName(char* buffer, int32_t size) override {
        // A null buffer or a size of zero is left alone; otherwise the name is an empty string.
        if (buffer && size > 0)
            buffer[0] = 0;
    }
    bool getMaxTextureSize(int32_t& w, int32_t& h) override {
        w = h = 1024;
        return true;
    }
    bool hasNonSquareTextures() override { return true; }
    void setClearColor(float, float, float, float) override {}
    void setWorldView(float, float, float, float, bool) override {}
    void setWorldMatrix(const KMatrix&) override {}
    void setClipRect(bool, float, float, float, float) override {}
    void begin3d(bool, bool, int32_t) override {}
    void set3dMatrix(int32_t, const KMatrix&) override {}
    void setAmbientLight(float, float, float, float) override {}
    void setLight(int32_t, const KLight*) override {}
    void setMaterialColor(float, float, float, float) override {}
    void end3d() override {}
    void flipBackBuffer(bool) override {}
    bool saveBackBuffer(const char*, int32_t, int32_t, int32_t) override { return false; }
    void setPixelShader(KPixelShader*) override {}
    void setPixelShaderConstant(int32_t, const float[4]) override {}

  private:
    bool real;
};

// Records every event the window delivers.
struct EventLog {
    // The list is made on first use and shared by every user in the process.
    static std::vector<KEvent>& events() {
        static std::vector<KEvent> list;
        return list;
    }
    static bool answer;
    static bool record(KEvent* event) {
        // Stores a copy, so the entry stays readable after the handler has returned.
        events().push_back(*event);
        return answer;
    }
    static std::vector<int32_t> types() {
        std::vector<int32_t> out;
        for (const KEvent& e : events())
            out.push_back(e.type);
        return out;
    }
    // Also sets the answer back to true, in case an earlier test had the handler refuse events.
    static void clear() {
        events().clear();
        answer = true;
    }
};
// Being inline, the definition can sit in a header that several sources include.
inline bool EventLog::answer = true;
