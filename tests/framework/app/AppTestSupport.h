#pragma once

#include "engine/window/KWindow.h"
#include "framework/app/PineAppBase.h"
#include "platform/system/Clock.h"

#include <cstdint>
#include <string>

namespace apptest {

// A scripted monotonic clock: time moves only when a test moves it.
class ScriptedClock {
  public:
    ScriptedClock() {
        // A second ahead, so that no reading of the engine's clock is 0 (which means unread).
        now() = platform::monotonicNanoseconds() + 1000000000LL;
        start = now();
        platform::setClockSource([] { return now(); });
    }
    ~ScriptedClock() { platform::setClockSource(nullptr); }
    static void advance(double ms) { now() += int64_t(ms * 1e6); }
    double elapsedMs() const { return double(now() - start) / 1e6; }

  private:
    static int64_t& now() {
        static int64_t value = 0;
        return value;
    }
    int64_t start = 0;
};

// A window without a display: presenting a frame takes presentMs of scripted time, as a display
// that waits for its vertical blank would.
class FakeWindow : public KWindow {
  public:
    bool createGameWindow(int32_t w, int32_t h, int32_t, bool, const char*, int32_t) override {
        width = w;
        height = h;
        return createSucceeds;
    }
    bool toggleFullScreen(bool full) override {
        ++toggles;
        fullScreen = full;
        return true;
    }
    bool isAccelerated() override { return true; }
    int32_t getDepth() override { return 32; }
    int32_t getTotalVideoMemoryKB() override { return 0; }
    int32_t getAvailableVideoMemoryKB() override { return 0; }
    void getAdapterName(char* buffer, int32_t size) override {
        if (size > 0)
            buffer[0] = 0;
    }
    bool getMaxTextureSize(int32_t& w, int32_t& h) override {
        w = h = 4096;
        return true;
    }
    bool hasNonSquareTextures() override { return true; }
    int32_t getRefreshRate() override { return refresh; }
    // Every pump costs a little time, as real passes do.
    void processEvents() override { ScriptedClock::advance(0.05); }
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
    void flipBackBuffer(bool) override {
        ++flips;
        ScriptedClock::advance(presentMs);
    }
    bool saveBackBuffer(const char* path, int32_t, int32_t, int32_t) override {
        savedPath = path;
        return true;
    }
    void setPixelShader(KPixelShader*) override {}
    void setPixelShaderConstant(int32_t, const float[4]) override {}

    bool createSucceeds = true;
    int32_t refresh = 60;
    double presentMs = 0;
    int flips = 0;
    int toggles = 0;
    std::string savedPath;
};

} // namespace apptest
