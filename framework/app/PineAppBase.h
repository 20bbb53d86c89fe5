#pragma once

#include "framework/app/GlobalValues.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class KWindow;

namespace PyroParticles {
class IPyroParticleLibrary;
class CGraphics_Pine;
} // namespace PyroParticles

namespace Pine {

class FontManager;
class ImageManager;
class MusicManager;
class PineProperties;
class ResourceManager;
class SoundManager;
class Widget;

// The application object. So far it holds the clock, deferred deletion, the cursor kind, the
// command-line switches, the global values, the settings and the string table; the window,
// managers and main loop join it later.
class PineAppBase {
  public:
    PineAppBase();
    virtual ~PineAppBase();
    PineAppBase(const PineAppBase&) = delete;
    PineAppBase& operator=(const PineAppBase&) = delete;

    // A switch is the text from a "-" up to the next blank: "-opengl" and "-rus" are known.
    void ReadCommandLineSwitches(const std::string& commandLine);

    // The application clock: the engine's millisecond clock with jumps smoothed out. Every call
    // advances it.
    virtual int32_t GetAppTime();

    // Keeps the widget until FlushDeferredDeletes; a widget handed over twice is deleted once.
    virtual void DeferDelete(Widget* widget);
    // Kinds 0..12; any other value keeps the current kind.
    virtual void SetCursorKind(int kind);
    virtual int GetCursorKind();
    virtual void FlushDeferredDeletes();

    // The particle library and its drawing device, which the game's application makes at start-up
    // and destroys at shutdown; none before and after.
    virtual PyroParticles::IPyroParticleLibrary* GetParticleLibrary() { return nullptr; }
    virtual PyroParticles::CGraphics_Pine* GetParticleDevice() { return nullptr; }

    virtual bool IsWindowed() const { return windowed; }
    // True while the game window has the input focus, and while there is no window.
    virtual bool HasFocus();
    virtual bool GetWaitForVSync() const { return waitForVSync && !vsyncBroken; }
    virtual void SetWaitForVSync(bool wait) { waitForVSync = wait; }
    virtual int GetMusicVolume() const { return musicVolume; }
    virtual int GetSfxVolume() const { return sfxVolume; }
    // Changes by the player are saved at once, so a crash loses none of them.
    virtual void SetMusicVolume(int volume);
    virtual void SetSfxVolume(int volume);
    virtual bool IsMuted() const { return muteCount > 0; }
    // Automatic mutes (such as while the window is inactive) are not saved as the player's.
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);

    virtual PineProperties* GetSettings() const { return settings; }
    virtual PineProperties* GetStringTable() const { return stringTable; }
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

    std::wstring GetGlobalString(const std::string& id) const { return globalValues->GetWString(id); }
    int GetGlobalInt(const std::string& id) const { return globalValues->GetInteger(id); }
    float GetGlobalFloat(const std::string& id) const { return globalValues->GetFloat(id); }
    GlobalValues* GetGlobalValues() const { return globalValues; }
    const std::string& GetGlobalsPath() const { return globalsPath; }

    // The shared caches; none until the application makes them.
    virtual ImageManager* GetImageManager() const { return imageManager; }
    virtual FontManager* GetFontManager() const { return fontManager; }
    virtual ResourceManager* GetResourceManager() const { return resourceManager; }
    // Grows by one at every successful switch between windowed and full screen or change of
    // screen mode; images compare it with the value they were made under.
    uint32_t GetScreenModeChangeCount() const { return screenModeChanges.load(); }

    // The engine window the game draws into; none before it is created.
    virtual KWindow* GetWindow() const { return window; }
    // The logical screen size the game draws in.
    virtual void SetScreenSize(int width, int height) {
        screenWidth = width;
        screenHeight = height;
    }
    virtual int GetScreenWidth() const { return screenWidth; }
    virtual int GetScreenHeight() const { return screenHeight; }

    // The single instances; none before they are created.
    virtual SoundManager* GetSoundManager() const { return soundManager; }
    virtual MusicManager* GetMusicManager() const { return musicManager; }
    // The main loop ends after the current pass.
    virtual void RequestShutdown() { shutdownRequested = true; }
    bool IsShutdownRequested() const { return shutdownRequested; }

    // Where the player's copy of the settings lives.
    static std::wstring GetUserSettingsPath();

  protected:
    bool SaveSettingsStore();

    bool windowed = false;
    int32_t appTime = 0;
    int32_t lastClockReading = 0;
    int32_t averageStep = 0;
    uint32_t stepSamples = 0;
    std::vector<Widget*> deferredDeletions;
    int cursorKind = 0;
    bool vsyncBroken = false;
    bool waitForVSync = true;
    PineProperties* stringTable = nullptr;
    PineProperties* settings = nullptr;
    int32_t musicVolume = 47;
    int32_t sfxVolume = 95;
    int32_t muteCount = 0;
    int32_t automaticMuteCount = 0;
    GlobalValues* globalValues;
    std::string globalsPath = "res/xml/globals.xml";
    std::vector<std::string> switches;
    bool forceOpenGL = false;
    KWindow* window = nullptr;
    int screenWidth = 1024;
    int screenHeight = 768;
    ImageManager* imageManager = nullptr;
    FontManager* fontManager = nullptr;
    ResourceManager* resourceManager = nullptr;
    std::atomic<uint32_t> screenModeChanges{0};
    bool russianTexts = false;
    SoundManager* soundManager = nullptr;
    MusicManager* musicManager = nullptr;
    bool shutdownRequested = false;
};

} // namespace Pine

// The one application object, set by its constructor.
extern Pine::PineAppBase* gApp;

// A string-table text with one pair of enclosing double quotes removed; "" for a missing id.
std::wstring GetStringByWideName(const std::wstring& id);
std::wstring GetStringByName(const std::string& id);
