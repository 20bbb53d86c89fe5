#pragma once

#include "engine/window/KEvent.h"
#include "framework/app/GlobalValues.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class KSysThread;
class KWindow;

namespace PyroParticles {
class IPyroParticleLibrary;
class CGraphics_Pine;
} // namespace PyroParticles

namespace Pine {

class FontManager;
class Graphics;
class ImageManager;
class MusicManager;
class PineFont;
class PineImage;
class PineProperties;
class ResourceManager;
class SoundManager;
class Widget;
class WidgetManager;

// The one application object: it owns the window, the managers, the drawing context, the widget
// manager, the settings, the string table and the global values, and runs the main loop. The game
// derives from it and fills in the hooks.
class PineAppBase {
  public:
    static constexpr int kCursorKinds = 13;

    PineAppBase();
    virtual ~PineAppBase();
    PineAppBase(const PineAppBase&) = delete;
    PineAppBase& operator=(const PineAppBase&) = delete;

    // A switch is the text from a "-" up to the next blank: "-opengl" and "-rus" are known.
    void ReadCommandLineSwitches(const std::string& commandLine);
    const std::vector<std::string>& GetSwitches() const { return switches; }
    bool IsOpenGLForced() const { return forceOpenGL; }
    bool IsRussianTexts() const { return russianTexts; }

    virtual void QueueWindowEvent(const KEvent& event);
    // True when the application is ready for the main loop. False also when another instance
    // runs (IsOtherInstanceRunning tells the two apart).
    virtual bool Init();
    virtual void RunMainLoop();
    virtual void OpenLog();
    virtual void InitHook() {}
    virtual void ShutdownHook() {}
    virtual void LoadingThreadCompleted() {}
    virtual void LoadingThreadProc() {}
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void UpdateTick();
    virtual void UpdateFraction(float fraction);
    virtual void DrawFrame(Graphics* g);
    virtual bool HandleDebugKey(int keyCode);
    virtual void SetTitle(const std::string& text);
    virtual void SetTitle(const std::wstring& text) { title = text; }
    virtual void SetVersion(const std::string& text);
    virtual void SetVersion(const std::wstring& text) { version = text; }
    virtual void SetScreenSize(int newWidth, int newHeight) {
        width = newWidth;
        height = newHeight;
    }
    virtual void SetColorDepth(int newDepth) { depth = newDepth; }
    virtual int GetScreenWidth() const { return width; }
    virtual int GetScreenHeight() const { return height; }
    virtual bool IsDebugMode() const { return debugMode; }
    virtual void SetDebugMode(bool on) { debugMode = on; }
    virtual KWindow* GetWindow() const { return window; }
    // The particle library and its drawing device, which the game's application makes at start-up
    // and destroys at shutdown; none before and after.
    virtual PyroParticles::IPyroParticleLibrary* GetParticleLibrary() { return nullptr; }
    virtual PyroParticles::CGraphics_Pine* GetParticleDevice() { return nullptr; }
    virtual bool HasFocus();
    virtual bool IsShutdownRequested() const { return shutdownRequested.load(); }
    virtual void RequestShutdown() { shutdownRequested = true; }
    virtual bool GetWaitForVSync() const { return waitForVSync && !vsyncBroken; }
    virtual void SetWaitForVSync(bool wait) { waitForVSync = wait; }
    // The application clock: the engine's millisecond clock with jumps smoothed out. Every call
    // advances it.
    virtual int32_t GetAppTime();
    virtual MusicManager* GetMusicManager() const { return musicManager; }
    virtual SoundManager* GetSoundManager() const { return soundManager; }
    virtual ImageManager* GetImageManager() const { return imageManager; }
    virtual FontManager* GetFontManager() const { return fontManager; }
    virtual WidgetManager* GetWidgetManager() const { return widgetManager; }
    virtual ResourceManager* GetResourceManager() const { return resourceManager; }
    virtual PineProperties* GetSettings() const { return settings; }
    virtual PineProperties* GetStringTable() const { return stringTable; }
    // Keeps the widget until FlushDeferredDeletes; a widget handed over twice is deleted once.
    virtual void DeferDelete(Widget* widget);
    virtual void StartLoadingThread();
    virtual float GetLoadingProgress() const;
    virtual void CopyToClipboard(const std::wstring& text);
    virtual std::wstring GetClipboardText();
    virtual void SaveScreenshot();
    virtual bool IsWindowed() const { return windowed; }
    virtual void SetWindowed(bool on);
    virtual void ToggleWindowed();
    virtual void ChangeScreenMode(bool wantWindowed, int unusedWidth, int unusedHeight);
    virtual void ChangeScreenMode(bool wantWindowed);
    virtual void ChangeScreenMode();
    // Changes by the player are saved at once, so a crash loses none of them.
    virtual void SetMusicVolume(int volume);
    virtual void SetSfxVolume(int volume);
    virtual int GetMusicVolume() const { return musicVolume; }
    virtual int GetSfxVolume() const { return sfxVolume; }
    virtual bool IsMuted() const { return muteCount > 0; }
    // Automatic mutes (such as while the window is inactive) are not saved as the player's.
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    virtual void PlaySample(int sampleId, bool loop, unsigned argument);
    virtual bool ReadStringVectorSetting(const std::wstring& key, std::vector<std::wstring>* value) const;
    virtual bool ReadStringSetting(const std::wstring& key, std::wstring* value) const;
    virtual bool ReadIntSetting(const std::wstring& key, int* value) const;
    virtual bool ReadBoolSetting(const std::wstring& key, bool* value) const;
    // With save, the whole store is written to the player's copy at once; false when it fails.
    virtual bool WriteStringSetting(const std::wstring& key, const std::wstring& value, bool save);
    virtual bool WriteIntSetting(const std::wstring& key, int value, bool save);
    virtual bool WriteBoolSetting(const std::wstring& key, bool value, bool save);
    virtual bool LoadStringTable();
    // Stores the framework's keys and writes the player's copy; false when writing fails.
    virtual bool WriteSettings();
    virtual void ReadSettings();
    virtual void PrepareForMessageBox();
    virtual void RestoreAfterMessageBox() {}
    virtual void ShowMessageBox(const std::wstring& text, const std::wstring& caption);
    // Shows the text captioned "FATAL ERROR" and returns; callers that cannot go on stop.
    virtual void ShowFatalError(const std::string& text);
    virtual void ShowFatalError(const std::wstring& text);
    // Ends the program on a fatal error, always through the main thread: there the text is shown,
    // the log closed and the process ends with a failure status. Another thread hands the text to
    // the main thread and goes no further.
    [[noreturn]] void StopOnFatalError(const std::string& text);
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread; }
    // Kinds 0..12; any other value keeps the current kind, which is applied again.
    virtual void SetCursorKind(int kind);
    virtual int GetCursorKind();
    virtual void SetCursorImage(int kind, PineImage* image);
    virtual void SetCustomCursorsEnabled(bool on);
    virtual bool IsCustomCursorsEnabled() const { return customCursors; }
    virtual PineImage* LoadImageFromFile(const std::wstring& path);
    // False when the queue was empty on entry.
    virtual bool ProcessQueuedEvents(int unused);
    virtual void FlushDeferredDeletes();
    virtual void WaitForLoadingThread();
    virtual void DrawPerfOverlay();
    virtual void DrawDebugOverlay();
    virtual void PresentFrame(int32_t& lastReading, double& owedTime);

    std::wstring GetGlobalString(const std::string& id) const { return globalValues->GetWString(id); }
    int GetGlobalInt(const std::string& id) const { return globalValues->GetInteger(id); }
    float GetGlobalFloat(const std::string& id) const { return globalValues->GetFloat(id); }
    GlobalValues* GetGlobalValues() const { return globalValues; }
    const std::string& GetGlobalsPath() const { return globalsPath; }
    const std::wstring& GetTitle() const { return title; }
    const std::wstring& GetVersion() const { return version; }
    int32_t GetRendererKind() const { return rendererKind; }
    int GetDebugOverlayMode() const { return debugOverlayMode; }
    bool IsPerfOverlayOn() const { return perfOverlay; }
    bool IsVSyncBroken() const { return vsyncBroken; }
    // Grows by one at every successful switch between windowed and full screen; images compare
    // it with the value they were made under.
    uint32_t GetScreenModeChangeCount() const { return screenModeChanges.load(); }
    bool IsLoadingFailed() const { return loadingFailed.load(); }
    bool IsLoadingFinished() const { return loadingFinished; }
    bool IsOtherInstanceRunning() const { return otherInstanceRunning; }

    // Where the player's copy of the settings lives.
    static std::wstring GetUserSettingsPath();

  protected:
    bool SaveSettingsStore();
    // On the main thread: ends the program when another thread met a fatal error.
    void CheckFatalError();
    // The player's copy of the settings over the defaults, unless it is damaged or too large.
    void ReadUserSettings();
    // The engine window of a renderer kind, or none; tests replace the factory.
    virtual KWindow* CreateRendererWindow(int32_t kind);
    // The main loop's wait when nothing is due; tests replace it to drive a scripted clock.
    virtual void Sleep(int32_t milliseconds);
    void DispatchEvent(const KEvent& event);
    void ReleaseManagers();

    KWindow* window = nullptr;
    bool windowed = false;
    int32_t appTime = 0;
    int32_t lastClockReading = 0;
    int32_t averageStep = 0;
    uint32_t stepSamples = 0;
    std::vector<Widget*> deferredDeletions;
    int32_t updateDepth = 0;
    bool vsyncBroken = false;
    uint32_t updatesSinceCheck = 0;
    bool waitForVSync = true;
    bool debugMode = false;
    bool perfOverlay = false;
    int debugOverlayMode = 0;
    int32_t rendererKind = -1;
    ResourceManager* resourceManager = nullptr;
    SoundManager* soundManager = nullptr;
    MusicManager* musicManager = nullptr;
    ImageManager* imageManager = nullptr;
    FontManager* fontManager = nullptr;
    WidgetManager* widgetManager = nullptr;
    PineProperties* stringTable = nullptr;
    PineProperties* settings = nullptr;
    KSysThread* loadingThread = nullptr;
    int32_t musicVolume = 47;
    int32_t sfxVolume = 95;
    int32_t muteCount = 0;
    int32_t automaticMuteCount = 0;
    GlobalValues* globalValues;
    std::string globalsPath = "res/xml/globals.xml";
    std::atomic<uint32_t> screenModeChanges{0};
    std::wstring title;
    std::wstring version;
    int width = 1024;
    int height = 768;
    int depth = 32;
    // Shared with the loading thread.
    std::atomic<bool> shutdownRequested{false};
    bool startLoaderAutomatically = true;
    std::atomic<bool> loaderStarted{false};
    std::atomic<bool> loaderDone{false};
    std::atomic<int32_t> loadingTotal{0};
    std::atomic<int32_t> loadingDone{0};
    std::atomic<bool> loadingFailed{false};
    bool loadingFinished = false;
    std::vector<std::string> switches;
    bool forceOpenGL = false;
    bool russianTexts = false;
    int cursorKind = 0;
    PineImage* cursorImages[kCursorKinds] = {};
    bool customCursors = true;
    void* handCursor = nullptr;
    Graphics* graphics = nullptr;
    std::deque<KEvent> eventQueue;
    bool otherInstanceRunning = false;
    bool firstFrameShown = false;
    std::thread::id mainThread = std::this_thread::get_id();
    std::mutex fatalErrorLock;
    std::string fatalErrorText;
    std::atomic<bool> fatalErrorPending{false};
};

// The counters of the performance overlay.
class PerfCounter {
  public:
    explicit PerfCounter(const std::wstring& name) : name(name) {}
    // Counts one event; once a second has passed the rate is taken from the count.
    void Tick();
    std::wstring GetText() const;
    int32_t GetRate() const { return rate; }

  private:
    std::wstring name;
    int32_t count = 0;
    int32_t lastReading = 0;
    int32_t rate = 0;
};

PerfCounter& DrawFpsCounter();
PerfCounter& DirtyFpsCounter();
PerfCounter& UpdateFpsCounter();
PerfCounter& UpdateFractionFpsCounter();

// The screen image is the whole screen's off-screen target; the flag says whether to draw
// through it (true at program start, false once it cannot be made).
extern bool gUseScreenImage;
extern PineImage* gScreenImage;

} // namespace Pine

// The one application object, set by its constructor.
extern Pine::PineAppBase* gApp;

// The engine callbacks the application installs on its window.
bool AppEventCallback(KEvent* event);
bool AppWindowHook(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Logs an unhandled crash under "Pine: EXCEPTION CAUGHT: " with its stack.
void AppCrashHandler(bool isAssertion, uint32_t code, const char* text, bool unused1, uintptr_t unused2,
                     const char* sourceFile, int32_t sourceLine, int32_t frameCount, const uintptr_t* frames,
                     const char* const* frameTexts);

// A string-table text with one pair of enclosing double quotes removed; "" for a missing id.
std::wstring GetStringByWideName(const std::wstring& id);
std::wstring GetStringByName(const std::string& id);

// Resource lookups through the application's resource manager. The throwing forms raise
// Pine::ResourceManagerException for an id the manifest lacks; the others give none or -1.
Pine::PineImage* GetImageByName(const std::string& id, bool throwing);
Pine::PineImage* GetImageByWideName(const std::wstring& id, bool throwing);
Pine::PineFont* GetFontByName(const std::string& id);
Pine::PineFont* GetFontByWideName(const std::wstring& id);
int GetSoundByName(const std::string& id, bool throwing);
