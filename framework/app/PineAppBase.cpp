/*
 * Runs the game as one application object: Init brings up data, settings, window and managers,
 * RunMainLoop drives events, updates and frames, and both the end of the loop and the destructor
 * take things down in dependency order. Window events arrive through AppEventCallback, wait in a
 * queue and are dispatched to the widget manager between updates. Loading runs on a thread of its
 * own that reports back through flags, and UpdateTick completes it on the main thread. The free
 * functions at the end reach the same object through gApp, so they depend on its being
 * constructed.
 */
#include "framework/app/PineAppBase.h"

#include "engine/graphics/KGraphic.h"
#include "engine/resource/KArchiveSettings.h"
#include "engine/resource/KResource.h"
#include "engine/system/KInputPoll.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/system/KSysThread.h"
#include "engine/text/KText.h"
#include "engine/text/KTrueText.h"
#include "engine/window/KWindow.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageManager.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/Buffer.h"
#include "framework/util/FatalError.h"
#include "framework/util/GlobalConstants.h"
#include "framework/util/Profiler.h"
#include "framework/util/Utils.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/xml/PineProperties.h"
#include "framework/xml/PinePropertiesParser.h"
#include "framework/xml/PinePropertiesWriter.h"
#include "platform/system/Clock.h"
#include "platform/system/Files.h"
#include "platform/system/Process.h"
#include "platform/window/Cursor.h"
#include "platform/window/Messages.h"


#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

// Set by the constructor and cleared by the destructor. The callbacks and lookups test it, since
// they can be called while no application exists.
Pine::PineAppBase* gApp = nullptr;

namespace Pine {

// Starts as a wish and becomes an answer: Init sets it to false when the render target cannot be
// made, and drawing then goes straight to the window.
bool gUseScreenImage = true;
PineImage* gScreenImage = nullptr;

namespace {

// The overlays' font and context, made by the first debug key.
PineFont* g_debugFont = nullptr;
Graphics* g_debugGraphics = nullptr;

constexpr const char* kInstanceId = "b51325e0-cfb7-11df";

// Engine key codes the framework reacts to.
constexpr int kKeyEnter = 7;
constexpr int kKeyLeftControl = 8;
constexpr int kKeyRightControl = 9;
constexpr int kKeyF1 = 10;
constexpr int kKeyF2 = 11;
constexpr int kKeyF3 = 12;
constexpr int kKeyF8 = 17;
constexpr int kKeyF11 = 20;
constexpr int kKeyD = 28;

bool isControlDown() {
    return KInputPoll::isKeyDown(kKeyLeftControl) || KInputPoll::isKeyDown(kKeyRightControl);
}

// The application's own hand cursor (kind 2): an open hand, 32 x 32, tip of the finger at 15, 10.
platform::CursorHandle makeHandCursor() {
    // A '#' is outline, an 'X' is filling and a '.' is transparent. The mask gets a bit for both
    // '#' and 'X', the data for '#' alone, which is how the two visible kinds are told apart. The
    // 20 rows given leave the lower 12 of the cursor at zero, so they are transparent.
    static const char* const rows[] = {
        "..............##................",  ".............#XX#...............",
        ".............#XX#...............",  ".............#XX#...............",
        ".............#XX#...............",  ".............#XX###.............",
        ".............#XX#XX###..........",  ".............#XX#XX#XX##........",
        "..........##.#XX#XX#XX#X#.......",  ".........#XX##XXXXXXXXXXX#.......",
        ".........#XXX#XXXXXXXXXXX#......",  "..........#XXXXXXXXXXXXXXX#......",
        "..........#XXXXXXXXXXXXXXX#......", "...........#XXXXXXXXXXXXXX#......",
        "...........#XXXXXXXXXXXXX#.......", "............#XXXXXXXXXXXX#.......",
        "............#XXXXXXXXXXXX#.......", ".............#XXXXXXXXXX#........",
        ".............#XXXXXXXXXX#........", ".............############........",
    };
    uint8_t data[32 * 4] = {};
    uint8_t mask[32 * 4] = {};
    for (size_t y = 0; y < sizeof(rows) / sizeof(rows[0]); ++y) {
        for (int x = 0; x < 32; ++x) {
            char c = rows[y][x];
            // The leftmost pixel is the highest bit of its byte. In the first row the pixels 14
            // and 15 fall in byte 1 as 0x02 and 0x01, which makes 0x03.
            uint8_t bit = uint8_t(0x80 >> (x % 8));
            if (c == '#' || c == 'X')
                mask[y * 4 + x / 8] |= bit;
            if (c == '#')
                data[y * 4 + x / 8] |= bit;
        }
    }
    return platform::createCursor(data, mask, 32, 32, 15, 10);
}

void screenshotNumber(const char* name, bool isFolder, int& next) {
    int number = 0;
    if (!isFolder && sscanf(name, "image%d.png", &number) == 1 && number >= next)
        next = number + 1;
}

bool ScreenshotFileCallback(const char* name, bool isFolder, void* user) {
    screenshotNumber(name, isFolder, *static_cast<int*>(user));
    return true;
}

// Why the data folder cannot serve, or "" when it can.
std::string DataFolderProblem(const std::string& folder) {
    // The checks run from existence to kind to readability, so the message names the first
    // obstacle, and errno is used directly after the call that failed.
    platform::FileStatus info;
    if (!platform::statPath(folder, &info))
        return FormatString("The game's data folder \"%s\" is missing (%s).", folder.c_str(),
                            strerror(errno));
    if (!info.isFolder)
        return FormatString("The game's data folder \"%s\" is not a folder.", folder.c_str());
    if (std::string problem = platform::folderReadProblem(folder); !problem.empty())
        return FormatString("The game's data folder \"%s\" cannot be read (%s).", folder.c_str(),
                            problem.c_str());
    return std::string();
}

void LoadingThreadEntry(void* user, int32_t) {
    PineAppBase* application = static_cast<PineAppBase*>(user);
    application->LoadingThreadProc();
}

} // namespace

// --- construction ---------------------------------------------------------------------------

PineAppBase::PineAppBase() : globalValues(new GlobalValues()) {
    eventQueue.clear();
    gApp = this;
    title = kProductTitle;
    version = kProductVersion;
    // A provisional name, which Init needs for the instance lock before the global values supply
    // the real one.
    SetProfileFolderName(title);
}

// Works after a full run as well as after an Init that stopped early. RunMainLoop has by then
// released the managers, string table and settings and set their pointers to null, and deleting a
// null pointer does nothing.
PineAppBase::~PineAppBase() {
    // Whatever holds pictures goes before the caches, and the caches before the window whose
    // renderer made the pictures.
    FlushDeferredDeletes();
    delete graphics;
    graphics = nullptr;
    if (gScreenImage) {
        delete gScreenImage;
        gScreenImage = nullptr;
    }
    delete g_debugGraphics;
    g_debugGraphics = nullptr;
    delete g_debugFont;
    g_debugFont = nullptr;
    ReleaseManagers();
    delete widgetManager;
    widgetManager = nullptr;
    delete loadingThread;
    loadingThread = nullptr;
    delete stringTable;
    stringTable = nullptr;
    delete settings;
    settings = nullptr;
    delete globalValues;
    globalValues = nullptr;
    delete window;
    window = nullptr;
    platform::destroyCursor(handCursor);
    handCursor = nullptr;
    // Another application object may have taken over gApp since, and its pointer must stay.
    if (gApp == this)
        gApp = nullptr;
}

// Called at the end of RunMainLoop and again by the destructor, so each pointer is set to null
// once its object is gone. The resource manager goes first because it keeps loaded images, which
// must be let go before the image manager is emptied.
void PineAppBase::ReleaseManagers() {
    delete resourceManager;
    resourceManager = nullptr;
    if (fontManager) {
        fontManager->DeleteUnused(true);
        delete fontManager;
        fontManager = nullptr;
    }
    if (imageManager) {
        imageManager->DeleteUnused(true);
        delete imageManager;
        imageManager = nullptr;
    }
    if (soundManager) {
        soundManager->ReleaseAllSamples();
        delete soundManager;
        soundManager = nullptr;
    }
    if (musicManager) {
        musicManager->UnloadAllStreams();
        delete musicManager;
        musicManager = nullptr;
    }
}

// Collects the pieces that run from a dash to the next space, dash included. In "game -opengl
// -rus" the first dash is at 5 and its space at 12, giving "-opengl"; the search goes on from 12
// and gives "-rus". A dash inside a word also starts a piece, so "my-file" yields "-file".
void PineAppBase::ReadCommandLineSwitches(const std::string& commandLine) {
    switches.clear();
    size_t position = 0;
    while ((position = commandLine.find('-', position)) != std::string::npos) {
        size_t end = commandLine.find(' ', position);
        std::string name =
            commandLine.substr(position, end == std::string::npos ? std::string::npos : end - position);
        switches.push_back(name);
        if (end == std::string::npos)
            break;
        position = end;
    }
    // Names are compared exactly, with case. Init reads both flags, one for the choice of renderer
    // and one for the string table, so this must run before Init.
    for (const std::string& name : switches) {
        if (name == "-opengl")
            forceOpenGL = true;
        else if (name == "-rus")
            russianTexts = true;
    }
}

KWindow* PineAppBase::CreateRendererWindow(int32_t kind) {
    return KRendererFactory::createWindow(kind, false);
}

void PineAppBase::Sleep(int32_t milliseconds) {
    KMiscTools::pause(milliseconds, false);
}

bool PineAppBase::Init() {
    // The thread that calls Init counts as the main thread, and fatal errors from other threads
    // are handed over to it.
    mainThread = std::this_thread::get_id();
    std::string instanceName = FormatString("%s-%s", NarrowString(title).c_str(), kInstanceId);
    // Without a runtime folder the lock goes into the game's own per-user folder, named before the
    // global values can rename it.
    if (std::wstring base = GetUserDataBase(); !base.empty()) {
        MakeDirectories(base);
        KMiscTools::setSingleInstanceFolder(NarrowString(base + L"/" + GetProfileFolderName()).c_str());
    }
    if (KMiscTools::checkSingleInstance(instanceName.c_str())) {
        // Tells this case apart from a failed start. Shutdown is not requested here, unlike when
        // no window can be made, so the caller has to look at the result.
        otherInstanceRunning = true;
        return false;
    }
    // A hang-up (the terminal closed) ends the game as a termination request does.
    platform::quitOnHangUp();
    // The loading's passing buffers, and the textures made at a picture's first draw, leave no
    // holes behind them that the process keeps for the rest of the session.
    platform::keepLargeBlocksApart();

    platform::changeFolder(KMiscTools::makeFilePath(""));

    // The archive's password ships with the data, never in the program.
    std::string password;
    KArchiveSettings::readPassword(KMiscTools::makeFilePath(KArchiveSettings::fileName), password);
    bool packed =
        KResource::addArchive("game.rfa", 1, password.empty() ? nullptr : password.c_str()) == K_RES_OK;
    // Without the data nothing else can work; say so rather than fail on the first file.
    if (!packed) {
        // An archive that cannot be added is not an error by itself: when the res folder exists
        // and can be read, the start goes on with it.
        std::string problem = DataFolderProblem(std::string(KMiscTools::getDataPath()) + "/res");
        if (!problem.empty()) {
            ShowFatalErrorAndStop(problem);
            return false;
        }
    }

    // The order matters. The global values name the profile folder, the log and the user settings
    // are placed in the user's folder, and the settings decide windowed mode before the window is
    // made.
    resourceManager = new ResourceManager();
    globalValues->ParseGlobalsFile(globalsPath);
    SetProfileFolderName(GetGlobalString("PROFILE_PATH_NAME"));
    OpenLog();
    ReadSettings();
    LoadStringTable();

    // Candidates in order of preference. The first kind that yields a window object and also opens
    // its game window is kept. With OpenGL forced there is nothing to fall back on.
    std::vector<int32_t> kinds;
    if (forceOpenGL)
        kinds = {K_RENDERER_OPENGL};
    else
        kinds = {K_RENDERER_D3D9, K_RENDERER_D3D8, K_RENDERER_OPENGL};
    KMiscTools::logMessage("Z -> Trying to create window");
    std::string narrowTitle = NarrowString(title);
    for (int32_t kind : kinds) {
        if (window)
            break;
        rendererKind = kind;
        window = CreateRendererWindow(kind);
        if (!window)
            continue;
        window->setAspectCorrection(true);
        if (!window->createGameWindow(width, height, depth, windowed, narrowTitle.c_str(), 0)) {
            // A window that failed to open is destroyed before the next renderer is tried, and the
            // null pointer lets the loop go on.
            delete window;
            window = nullptr;
        }
    }
    if (!window) {
        KMiscTools::logMessage("Pine:PineAppBase::Init :Error: Creating Render Device!");
        // With this request made, RunMainLoop skips its loop and goes directly to the shutdown
        // steps.
        RequestShutdown();
        return false;
    }

    KMiscTools::logMessage("GetCurrentDirectory: %s", platform::currentFolder().c_str());
    KMiscTools::logMessage("Z -> Window was created (looks like)");

    SetCursorKind(0);
    handCursor = makeHandCursor();
    window->setMaxFrameRate(0);
    window->setCallback(AppEventCallback);
    window->setWin32Callback(AppWindowHook);
    // The new window shows black at once rather than nothing while the first groups load.
    window->flipBackBuffer(false);
    firstFrameShown = true;
    KMiscTools::logMessage("First frame shown");

    if (gUseScreenImage) {
        // The screen image is a render target of the game's size that the widgets draw into and
        // PresentFrame copies to the window. If it cannot be made, Graphics is given a null target
        // below.
        gScreenImage = new PineImage();
        KGraphic* picture = gScreenImage->GetKGraphic();
        gUseScreenImage = picture && picture->makeRenderTarget(width, height, true, false, false);
        if (!gUseScreenImage) {
            delete gScreenImage;
            gScreenImage = nullptr;
        } else {
            picture->clearRenderTarget();
        }
    }

    KMiscTools::logMessage("Z -> Creating app managers");
    KMiscTools::logMessage("Z -> new ImageManager()");
    // The managers come after the window because its renderer makes the pictures, and Graphics
    // after the screen image it may draw into.
    imageManager = new ImageManager();
    KMiscTools::logMessage("Z -> new FontManager()");
    fontManager = new FontManager();
    KMiscTools::logMessage("Z -> new MusicManager()");
    musicManager = new MusicManager();
    KMiscTools::logMessage("Z -> new SoundManager()");
    soundManager = new SoundManager();
    KMiscTools::logMessage("Z -> new Graphics()");
    graphics = new Graphics(gUseScreenImage ? gScreenImage : nullptr);
    KMiscTools::logMessage("Z -> new WidgetManager()");
    widgetManager = new WidgetManager(this);
    KMiscTools::logMessage("Z -> Complete app managers creation");

    // ReadSettings took the volumes before there were sound managers. Sending them again now
    // reaches the managers, and as the values are unchanged no settings file is written.
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
    Rect screen(0, 0, window->getWindowWidth(), window->getWindowHeight());
    widgetManager->Resize(screen, screen);

    // The framework hands all engine text over as UTF-16.
    KText::setDefaultEncoding(2);
    // The two iterators come from separate calls, so DefaultCharacterSet has to hand out the same
    // object both times. The local string must also live until buildCharacterSet returns, because
    // that call gets a pointer into it.
    std::u16string characters(DefaultCharacterSet().begin(), DefaultCharacterSet().end());
    const char* characterSet = reinterpret_cast<const char*>(characters.c_str());
    KTrueText::buildCharacterSet(1, &characterSet, 2);

    // Runs last, so the game's own start finds the window, managers, volumes and character set
    // ready.
    InitHook();
    KMiscTools::logMessage("Z -> App init complete");
    return true;
}

void PineAppBase::OpenLog() {
    std::wstring path = GetUserDataFolder() + L"log.txt";
    if (path.size() > 259)
        path.resize(259);
    KMiscTools::enableLog(NarrowString(path).c_str(), NarrowString(title).c_str(),
                          NarrowString(version).c_str(), false);
}

// --- small accessors ------------------------------------------------------------------------

void PineAppBase::SetTitle(const std::string& text) {
    SetTitle(WidenString(text));
}

void PineAppBase::SetVersion(const std::string& text) {
    SetVersion(WidenString(text));
}

bool PineAppBase::HasFocus() {
    // Without a window the answer is true, so that updates do not treat the game as being in the
    // background.
    return window ? window->hasFocus() : true;
}

void PineAppBase::SetWindowed(bool on) {
    if (on == windowed || !window)
        return;
    // The flag and the change counter move only after the window has agreed, so a refused switch
    // leaves windowed describing the mode still in use.
    if (window->toggleFullScreen(!on)) {
        windowed = on;
        ++screenModeChanges;
    }
}

void PineAppBase::ToggleWindowed() {
    // The current windowed value doubles as the wish for full screen: true asks for full screen,
    // false asks to leave it.
    if (window && window->toggleFullScreen(windowed)) {
        windowed = !windowed;
        ++screenModeChanges;
    }
}

// The two numbers are ignored; the mode alone decides.
void PineAppBase::ChangeScreenMode(bool wantWindowed, int, int) {
    ChangeScreenMode(wantWindowed);
}

void PineAppBase::ChangeScreenMode(bool wantWindowed) {
    // Asking for the mode already in use changes nothing, either way.
    SetWindowed(wantWindowed);
}

void PineAppBase::ChangeScreenMode() {
    ChangeScreenMode(!windowed);
}

void PineAppBase::CopyToClipboard(const std::wstring& text) {
    WriteClipboardText(text, window);
}

std::wstring PineAppBase::GetClipboardText() {
    return ReadClipboardText(window);
}

PineImage* PineAppBase::LoadImageFromFile(const std::wstring& path) {
    return imageManager ? imageManager->LoadImageFileW(path, true, true) : nullptr;
}

// --- clock and main loop --------------------------------------------------------------------

int32_t PineAppBase::GetAppTime() {
    // The game clock is a sum of measured steps, each at most 250 ms. After a stall of 3 seconds
    // the game therefore sees 250 ms pass and not a jump of 3000.
    constexpr int32_t kMaxStep = 250;
    int32_t raw = KMiscTools::getMilliseconds();
    // Zero stands for no reading yet. The first call just sets the base and lets no time pass.
    if (lastClockReading == 0) {
        lastClockReading = raw;
        return appTime;
    }
    int32_t diff = raw - lastClockReading;
    // The system clock ran backwards or wrapped. The usual step, capped like the others, stands in
    // for the unknown one, so game time does not go back.
    if (diff < 0) {
        appTime += averageStep < kMaxStep ? averageStep : kMaxStep;
    } else if (diff > kMaxStep) {
        appTime += kMaxStep;
    } else if (diff > 0) {
        // A running mean: with an average of 10 over 4 samples, a step of 20 gives (40 + 20) / 5 =
        // 12. Steps over the cap do not enter it.
        averageStep = int32_t((uint32_t(averageStep) * stepSamples + uint32_t(diff)) / (stepSamples + 1));
        stepSamples += 1;
        // Bringing the count back to 1000 keeps newer steps from losing their weight in the mean
        // and keeps the product small.
        if (stepSamples > 5000)
            stepSamples = 1000;
        appTime += diff;
    }
    lastClockReading = raw;
    return appTime;
}

void PineAppBase::RunMainLoop() {
    // At most 200 ms of game time can be owed, which is 20 updates of 10 ms, so a long stall is
    // not followed by an endless burst of catching up.
    constexpr double kMaxOwed = 200.0;
    if (!IsShutdownRequested()) {
        KMiscTools::setCrashHandler(AppCrashHandler);
        if (startLoaderAutomatically)
            StartLoadingThread();

        // One step of work is done per pass. State 0 handles events until none are left, 1 decides
        // between updating and drawing, 2 adds the extra ticks and the fraction after an update,
        // and 3 ends the round and becomes 0 on the next pass. An update goes 0, 1, 2, 3 and a
        // draw goes 0, 1, 3.
        int state = 0;
        double owedTime = 0;
        double fraction = 0;
        int32_t lastReading = 0;
        int32_t updatesSinceDraw = 0;
        bool updatedSinceDraw = true;
        int32_t lastCheck = 0;
        int32_t fastChecks = 0;

        while (!IsShutdownRequested()) {
            // The place where an error reported by another thread gets shown; that thread itself
            // waits without end.
            CheckFatalError();
            if (!window || window->isQuit())
                break;
            if (state == 3)
                state = 0;
            // The rest of this pass still runs, but state 1 does no work once loading has failed,
            // and the loop condition then ends the loop.
            if (loadingFailed)
                RequestShutdown();
            int32_t now = GetAppTime();
            // While this is above zero FlushDeferredDeletes does nothing, so a widget can ask for
            // its own deletion from one of its methods and still exist when the method returns.
            ++updateDepth;

            bool vsyncPacing = waitForVSync && !vsyncBroken;
            int32_t refresh = window->getRefreshRate();
            if (refresh <= 0)
                refresh = 60;
            // Once vertical-sync pacing is off the frame is the plain 10 ms step: a frame of the
            // display's length would run one update per much shorter frame, and the game fast.
            double frameTime = vsyncPacing ? 1000.0 / refresh : 10.0;
            // Game logic aims at 100 ticks per second. At 60 Hz a frame lasts 16.67 ms and is
            // worth 1.667 ticks; paced by the clock, a 10 ms step is worth exactly one.
            float updatesPerFrame = vsyncPacing ? 100.0f / float(refresh) : 1.0f;

            switch (state) {
            case 0:
                // Delivers window events to AppEventCallback, which queues them. As long as the
                // queue had something in it the state stays 0, so input is dealt with before the
                // next update.
                window->processEvents();
                if (!ProcessQueuedEvents(0))
                    state = 1;
                break;
            case 1: {
                if (loadingFailed || IsShutdownRequested())
                    break;
                // Paced by the clock, waiting time is added here. PresentFrame adds time as well,
                // but both move lastReading forward, so no interval is counted twice. A zero
                // reading adds nothing on the first visit.
                if (!vsyncPacing) {
                    if (lastReading != 0)
                        owedTime = std::min(owedTime + std::clamp(double(now - lastReading), 0.0, kMaxOwed),
                                            kMaxOwed);
                    lastReading = now;
                }
                bool update;
                // After ten ticks without a frame a draw is forced, so a slow machine still shows
                // something. While loading is not finished this limit does not apply.
                if (++updatesSinceDraw >= 10 && loadingFinished)
                    update = false;
                else if (!vsyncPacing)
                    update = owedTime >= frameTime;
                else
                    update = !updatedSinceDraw || double(int32_t(0.75 * frameTime)) <= owedTime;
                // With vertical sync, one update follows each drawn frame, and a further one comes
                // before drawing if three quarters of a frame are owed: at 60 Hz 0.75 * 16.67 is
                // cut to 12 ms. By the clock, an update needs a full 10 ms owed.
                if (update) {
                    // At 60 Hz, 100 of these updates take about 1667 ms. A block that takes 800 ms
                    // or less counts as fast, and three fast blocks in a row turn clock pacing on;
                    // one slower block starts the count again.
                    if (++updatesSinceCheck >= 100) {
                        // Updates running well ahead of real time mean the display presents much
                        // faster than its rate says: pace by the clock instead.
                        if (uint32_t(now - lastCheck) > 800) {
                            fastChecks = 0;
                        } else if (++fastChecks >= 3) {
                            vsyncBroken = true;
                        }
                        lastCheck = now;
                        updatesSinceCheck = 0;
                    }
                    UpdateTick();
                    state = 2;
                    updatedSinceDraw = true;
                } else if (!IsShutdownRequested()) {
                    state = 3;
                    updatesSinceDraw = 0;
                    // A frame is drawn only if something was updated since the last one. Otherwise
                    // the pass sleeps for what remains of the step: with 3.4 of 10 ms owed it
                    // waits 6 ms.
                    if (updatedSinceDraw) {
                        // Reading the clock on both sides makes a slow draw a step of its own, so
                        // its time is capped apart from that of the presentation.
                        GetAppTime();
                        DrawFrame(graphics);
                        GetAppTime();
                        PresentFrame(lastReading, owedTime);
                        updatedSinceDraw = false;
                    } else {
                        int32_t wait = int32_t(frameTime - owedTime);
                        if (wait > 0)
                            Sleep(wait);
                    }
                }
                break;
            }
            case 2: {
                state = 3;
                // One tick has already run in state 1, so the part above 1 is saved up. At 60 Hz
                // it grows by 0.667 a pass: the second pass reaches 1.333, runs one extra tick and
                // keeps 0.333. Paced by the clock it adds nothing.
                fraction += double(updatesPerFrame) - 1.0;
                bool stopped = false;
                while (fraction >= 1.0) {
                    if (IsShutdownRequested()) {
                        stopped = true;
                        break;
                    }
                    ++updatesSinceDraw;
                    UpdateTick();
                    fraction -= 1.0;
                }
                if (!stopped && !IsShutdownRequested()) {
                    UpdateFraction(updatesPerFrame);
                    owedTime -= frameTime;
                    // With vertical sync 0.2 ms more than a frame is paid off and the rest held at
                    // zero or above, so small timing errors drain away and do not build up into an
                    // extra update.
                    if (vsyncPacing)
                        owedTime = std::max(owedTime - 0.2, 0.0);
                }
                break;
            }
            default:
                state = 0;
                break;
            }

            --updateDepth;
            // With the depth back down, waiting widgets are deleted first. Fonts and images
            // follow, because a deleted widget may have held the last use of one.
            FlushDeferredDeletes();
            if (fontManager)
                fontManager->DeleteUnused(false);
            if (imageManager)
                imageManager->DeleteUnused(false);
        }
    }

    // The same shutdown follows every end of the loop, also when initialisation asked for it
    // before the first pass, so the game's hook always releases what it made. A quit that came
    // through the window (a close, a termination signal) stops the loader too, so the game never
    // waits for a whole load to end.
    RequestShutdown();
    FlushDeferredDeletes();
    // The loader may still be using the managers, so it has to be finished before the hook and
    // ReleaseManagers take things away.
    WaitForLoadingThread();
    KMiscTools::logMessage("Seconds       = %g", double(uint32_t(GetAppTime())) / 1000.0);
    ShutdownHook();
    // Catches the widgets that the shutdown hook itself deferred, while the managers still exist.
    FlushDeferredDeletes();
    ReleaseManagers();
    // Must come before the settings are deleted. From then on the null pointer keeps the volume
    // and mute methods from writing the file again.
    WriteSettings();
    delete stringTable;
    stringTable = nullptr;
    delete settings;
    settings = nullptr;
    if (window)
        window->requestQuit();
}

void PineAppBase::UpdateTick() {
    // The loader thread just raises loaderDone; the completion hook runs here, once, on the thread
    // that updates. loadingFinished is set before the hook, so GetLoadingProgress already returns
    // 1 inside it.
    if (loaderDone && !loadingFinished) {
        loadingFinished = true;
        LoadingThreadCompleted();
        delete loadingThread;
        loadingThread = nullptr;
    }
    if (HasFocus())
        MusicSoundBase::ResumeAllSounds();
    // The sound and music managers are left alone until the loader has ended, since they are in
    // its reach while it runs.
    if (loadingFinished && loaderDone) {
        if (soundManager)
            soundManager->Update();
        if (musicManager)
            musicManager->Update();
    }
    if (widgetManager)
        widgetManager->UpdateTick();
    UpdateFpsCounter().Tick();
}

void PineAppBase::UpdateFraction(float value) {
    if (widgetManager)
        widgetManager->UpdateFraction(value);
    UpdateFractionFpsCounter().Tick();
}

void PineAppBase::DrawFrame(Graphics* g) {
    // Puts the view back to no shift, no rotation and zoom 1, so a view left over from earlier
    // drawing does not move the frame.
    if (window)
        window->setWorldView(0, 0, 0, 1, false);
    if (g)
        g->PrepareForDraw();
    // The dirty counter ticks only if DrawScreen reports true, so it can stay below the draw rate.
    if (!IsShutdownRequested() && widgetManager && g && widgetManager->DrawScreen(g))
        DirtyFpsCounter().Tick();
}

void PineAppBase::PresentFrame(int32_t& lastReading, double& owedTime) {
    // Order of a frame: the screen image is copied to the window, then the cursor and the overlays
    // are drawn on top, then the buffers are flipped. Cursor and overlays thus stay out of the
    // screen image and need no erasing from it.
    if (gUseScreenImage && gScreenImage) {
        // Ends the screen image's pass on its picture too.
        Graphics::EndRenderTarget();
        if (KGraphic* picture = gScreenImage->GetKGraphic()) {
            picture->setTextureFiltering(true);
            picture->setTextureWrapMode(2);
            picture->blitRect(0, 0, float(width), float(height), 0, 0, false, false);
        }
    }
    // Draws the game's own cursor picture in place of the system pointer, which SetCursorKind has
    // hidden. Kind 11 is left undrawn.
    if (window && window->isCursorInWindow() && cursorKind != 11 && customCursors) {
        PineImage* image = cursorImages[cursorKind];
        KGraphic* picture = image ? image->GetKGraphic() : nullptr;
        if (picture) {
            float imageWidth = float(image->GetWidth());
            float imageHeight = float(image->GetHeight());
            // Centres the picture on the pointer, one pixel up and to the left: with the mouse at
            // 100 and a width of 32 the left edge is 100 - 1 - 16 = 83.
            int16_t x = int16_t(int32_t(float(KInputPoll::getMouseX()) - 1 - imageWidth * 0.5f));
            int16_t y = int16_t(int32_t(float(KInputPoll::getMouseY()) - 1 - imageHeight * 0.5f));
            picture->blitAlphaRect(0, 0, imageWidth, imageHeight, x, y);
        }
    }
    DrawPerfOverlay();
    DrawDebugOverlay();
    if (window)
        window->flipBackBuffer(true);
    // A picture first drawn in this frame let go of its decoded pixels; lying between blocks that
    // stay, their pages would otherwise stay with the process for the rest of the level.
    if (PineImage::TakeDecodeReleased())
        platform::releaseFreedMemory();
    if (!firstFrameShown) {
        firstFrameShown = true;
        KMiscTools::logMessage("First frame shown");
    }
    DrawFpsCounter().Tick();
    GetAppTime();
    // Opens drawing into the screen image again after the flip, for what is drawn before the next
    // frame.
    if (gUseScreenImage && gScreenImage && graphics)
        graphics->PrepareForDraw();
    // Charges the time since the last reading to the caller's account, held between 0 and 200 ms.
    // With vertical sync pacing this is the one place where owed time grows.
    int32_t now = GetAppTime();
    if (lastReading != 0)
        owedTime = std::clamp(double(now - lastReading) + owedTime, 0.0, 200.0);
    lastReading = now;
}

// A widget may be handed in several times during one pass. It is listed once, so the flush does
// not delete it twice.
void PineAppBase::DeferDelete(Widget* widget) {
    if (std::find(deferredDeletions.begin(), deferredDeletions.end(), widget) == deferredDeletions.end())
        deferredDeletions.push_back(widget);
}

void PineAppBase::FlushDeferredDeletes() {
    if (updateDepth != 0)
        return;
    // The list is swapped out first because a widget's destructor may defer further widgets. Those
    // land in the emptied member and wait for the next flush, and the loop here is not disturbed.
    std::vector<Widget*> pending;
    pending.swap(deferredDeletions);
    for (Widget* widget : pending)
        delete widget;
}

// --- input ----------------------------------------------------------------------------------

void PineAppBase::QueueWindowEvent(const KEvent& event) {
    // Filters by type and keeps a copy, so nothing is handled inside the window's callback and the
    // engine's event need not outlive the call. Other types are dropped.
    switch (event.type) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
    case 11:
    case 12:
    case 13:
    case 14:
    case 50:
    case 100:
    case 101:
    case 102:
    case 103:
        eventQueue.push_back(event);
        break;
    default:
        break;
    }
}

bool PineAppBase::ProcessQueuedEvents(int) {
    if (eventQueue.empty())
        return false;
    while (!eventQueue.empty()) {
        // The event is copied and removed before it is dispatched. A handler that opens a message
        // box or queues more input therefore does not meet the same event again, and what it
        // queues is handled in this same loop.
        KEvent event = eventQueue.front();
        eventQueue.pop_front();
        DispatchEvent(event);
    }
    return true;
}

void PineAppBase::DispatchEvent(const KEvent& event) {
    // Widgets get 1 for button 1, -1 for button 2 and 3 for button 3. Zero means an unknown
    // button, and its event is not passed on.
    auto buttonCode = [](int32_t button) {
        switch (button) {
        case 1:
            return 1;
        case 2:
            return -1;
        case 3:
            return 3;
        default:
            return 0;
        }
    };
    switch (event.type) {
    case 1:
        if (widgetManager)
            widgetManager->MouseMove(event.mouseX, event.mouseY);
        break;
    case 2:
    case 3:
        if (int code = buttonCode(event.button); code != 0 && widgetManager) {
            if (event.type == 2)
                widgetManager->MouseUp(event.mouseX, event.mouseY, code);
            else
                widgetManager->MouseDown(event.mouseX, event.mouseY, code);
        }
        break;
    case 6: {
        int key = event.keyCode;
        // Debug keys come first and are kept from the widgets when they were used up.
        if (HandleDebugKey(key))
            break;
        // Control with Enter switches the screen mode and still reaches the widgets as a key
        // press, whereas Control with D ends here.
        if (key == kKeyEnter) {
            if (isControlDown())
                ToggleWindowed();
        } else if (key == kKeyD && isControlDown()) {
            debugMode = !debugMode;
            break;
        }
        if (widgetManager)
            widgetManager->KeyDown(key);
        break;
    }
    case 7:
        if (widgetManager)
            widgetManager->KeyUp(event.keyCode);
        break;
    case 8:
        // Sent as a press with a doubled code: 2 for button 1 and -2 for button 2. Other buttons
        // are ignored.
        if (widgetManager && (event.button == 1 || event.button == 2))
            widgetManager->MouseDown(event.mouseX, event.mouseY, event.button == 1 ? 2 : -2);
        break;
    case 11:
        // One notch is 120 units, so 240 becomes 2. The division cuts toward zero, and a movement
        // below a full notch arrives as 0.
        if (widgetManager)
            widgetManager->MouseWheel(event.wheelDelta / 120);
        break;
    case 13:
        // Back in full screen the whole picture is marked for redrawing, not just what changed.
        if (!windowed && widgetManager)
            widgetManager->MarkAllDirty();
        GotFocus();
        break;
    case 14:
        LostFocus();
        break;
    case 50:
        if (widgetManager)
            widgetManager->KeyChar(wchar_t(event.character));
        break;
    default:
        break;
    }
}

void PineAppBase::GotFocus() {
    MusicSoundBase::ResumeAllSounds();
    KMiscTools::logMessage("Game got focus");
}

void PineAppBase::LostFocus() {
    if (soundManager)
        MusicSoundBase::PauseAllSounds();
    KMiscTools::logMessage("Game lost focus");
}

// --- loading thread -------------------------------------------------------------------------

void PineAppBase::StartLoadingThread() {
    // The loader runs at most once per application. A later call, such as the automatic start
    // after a manual one, does nothing.
    if (loaderStarted)
        return;
    loaderStarted = true;
    delete loadingThread;
    loadingThread = nullptr;
    // loaderDone is raised after LoadingThreadProc has returned, as the thread's last act.
    // UpdateTick and WaitForLoadingThread rely on that to know that loading has stopped touching
    // shared data.
    loadingThread = new KSysThread(
        [](void* user, int32_t argument) {
            LoadingThreadEntry(user, argument);
            static_cast<PineAppBase*>(user)->loaderDone = true;
        },
        this, 0);
    loadingThread->setPriority(-1);
}

float PineAppBase::GetLoadingProgress() const {
    if (loadingFinished)
        return 1.0f;
    // Read once into a local, because the loader can change it between the test for zero and the
    // division. With 30 of 120 steps done the result is 0.25, and a count beyond the total is held
    // at 1.
    int32_t total = loadingTotal;
    if (!loaderStarted || total == 0)
        return 0.0f;
    return std::min(1.0f, float(loadingDone) / float(total));
}

void PineAppBase::WaitForLoadingThread() {
    // Polls every 20 ms and does not block at once: a loader that hit a fatal error sleeps forever
    // and will not raise loaderDone, so CheckFatalError has to run here to end the program.
    while (loaderStarted && !loaderDone) {
        CheckFatalError();
        Sleep(20);
    }
    // The pointer is null if UpdateTick has already completed the loading. Otherwise the thread is
    // joined before the caller releases anything.
    if (loadingThread)
        loadingThread->waitForCompletion();
}

// --- volumes --------------------------------------------------------------------------------

void PineAppBase::SetMusicVolume(int volume) {
    bool changed = volume != musicVolume;
    musicVolume = volume;
    // While muted, 0 goes to the mixer but the chosen volume stays in the member, so Unmute can
    // bring it back.
    if (musicManager)
        MusicSoundBase::SetGlobalMusicVolume(IsMuted() ? 0 : musicVolume);
    // Saved only on a real change. Before ReadSettings and after the shutdown there is no settings
    // object, and then nothing is written.
    if (changed && settings)
        WriteSettings();
}

void PineAppBase::SetSfxVolume(int volume) {
    bool changed = volume != sfxVolume;
    sfxVolume = volume;
    if (soundManager)
        MusicSoundBase::SetGlobalSoundVolume(IsMuted() ? 0 : sfxVolume);
    // Follows SetMusicVolume: calling it with the present value sends the volume again without
    // touching the file.
    if (changed && settings)
        WriteSettings();
}

void PineAppBase::Mute(bool automatic) {
    // Mutes are counted, so two requests need two releases. Automatic ones are also counted apart,
    // which keeps them out of the saved setting: with 2 mutes, 1 of them automatic, Muted is saved
    // as true, and with 1 of 1 as false.
    ++muteCount;
    if (automatic)
        ++automaticMuteCount;
    if (soundManager)
        soundManager->MuteLoopingSamples(true);
    // The volumes are unchanged; the calls are made so that the new mute state reaches the mixer.
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
    if (!automatic && settings)
        WriteSettings();
}

void PineAppBase::Unmute(bool automatic) {
    // An unmatched release is ignored, so the count does not drop below zero and swallow a later
    // mute.
    if (muteCount <= 0)
        return;
    --muteCount;
    if (automatic && automaticMuteCount > 0)
        --automaticMuteCount;
    if (soundManager)
        soundManager->MuteLoopingSamples(false);
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
    if (!automatic && settings)
        WriteSettings();
}

void PineAppBase::PlaySample(int sampleId, bool loop, unsigned argument) {
    if (!soundManager)
        return;
    // A looping start does not use the argument.
    if (loop)
        soundManager->LoopSample(sampleId, 0);
    else if (argument != 0)
        soundManager->PlaySample(sampleId, argument);
    else
        soundManager->PlaySample(sampleId);
}

// --- settings and string table --------------------------------------------------------------

std::wstring PineAppBase::GetUserSettingsPath() {
    return GetUserDataFolder() + L"settings.xml";
}

void PineAppBase::ReadSettings() {
    if (!settings)
        settings = new PineProperties();
    // The shipped file is read first and the user's file over it into the same store. A key absent
    // from the user's file therefore keeps its shipped value.
    PinePropertiesParser parser(settings);
    parser.ParsePropertiesFile(kSettingsFile);
    ReadUserSettings();

    // Members are overwritten only for keys that exist, so a default stays in place where neither
    // file has an entry.
    if (settings->HasBoolean(L"IsWindowed"))
        windowed = settings->GetBoolean(L"IsWindowed");
    // Volumes run 0..100 whatever the file says.
    if (settings->HasInteger(L"MusicVolume"))
        musicVolume = std::clamp(settings->GetInteger(L"MusicVolume"), 0, 100);
    if (settings->HasInteger(L"SfxVolume"))
        sfxVolume = std::clamp(settings->GetInteger(L"SfxVolume"), 0, 100);
    // A saved mute comes back as one manual mute, so a single Unmute lifts it.
    if (settings->HasBoolean(L"Muted"))
        muteCount = settings->GetBoolean(L"Muted") ? 1 : 0;
    if (settings->HasBoolean(L"WaitForVSync"))
        waitForVSync = settings->GetBoolean(L"WaitForVSync");
}

void PineAppBase::ReadUserSettings() {
    constexpr uint64_t kMaxSettingsBytes = 1 << 20;
    std::wstring folder = GetUserDataFolder();
    Buffer::RemoveInterruptedWrites(folder);
    std::wstring path = GetUserSettingsPath();
    std::string narrow = NarrowString(path);
    platform::FileStatus info;
    if (!platform::statPath(narrow, &info))
        return; // a first start: the defaults serve
    // The size is tested before any parsing. The limit is 1048576 bytes, and a file of exactly
    // that size is still read.
    if (info.size > kMaxSettingsBytes) {
        KMiscTools::logMessage("Pine::PineAppBase::ReadSettings : WARNING : \"%s\" is larger than 1 MiB; the "
                               "default settings are used",
                               narrow.c_str());
        return;
    }
    // Read on the side first: a damaged file must not leave half of itself over the defaults.
    PineProperties check;
    PinePropertiesParser checker(&check);
    if (!checker.ParsePropertiesFile(path)) {
        KMiscTools::logMessage("Pine::PineAppBase::ReadSettings : WARNING : \"%s\" is damaged; the default "
                               "settings are used",
                               narrow.c_str());
        return;
    }
    PinePropertiesParser parser(settings);
    parser.ParsePropertiesFile(path);
}

// Writes the store as it stands, without taking over the current volumes or screen mode first;
// WriteSettings does that before calling it.
bool PineAppBase::SaveSettingsStore() {
    PinePropertiesWriter writer(settings);
    std::wstring path = GetUserSettingsPath();
    if (writer.WriteXML(path))
        return true;
    KMiscTools::logMessage("Pine::PineAppBase::WriteSettings : ERROR : cannot write \"%s\"",
                           NarrowString(path).c_str());
    return false;
}

bool PineAppBase::WriteSettings() {
    if (!settings)
        return false;
    // The live members are copied into the store first, since changes such as a new screen mode
    // are not put there when they happen.
    settings->SetBoolean(L"IsWindowed", windowed);
    settings->SetInteger(L"MusicVolume", musicVolume);
    settings->SetInteger(L"SfxVolume", sfxVolume);
    settings->SetBoolean(L"Muted", muteCount - automaticMuteCount > 0);
    settings->SetBoolean(L"WaitForVSync", GetWaitForVSync());
    return SaveSettingsStore();
}

// Like the three readers below, returns false and leaves the target untouched when the key is
// absent, so callers can put their default in it beforehand.
bool PineAppBase::ReadStringVectorSetting(const std::wstring& key, std::vector<std::wstring>* value) const {
    if (!settings || !value || !settings->HasStringVector(key))
        return false;
    *value = settings->GetStringVector(key);
    return true;
}

bool PineAppBase::ReadStringSetting(const std::wstring& key, std::wstring* value) const {
    if (!settings || !value || !settings->HasString(key))
        return false;
    *value = settings->GetString(key);
    return true;
}

bool PineAppBase::ReadIntSetting(const std::wstring& key, int* value) const {
    if (!settings || !value || !settings->HasInteger(key))
        return false;
    *value = settings->GetInteger(key);
    return true;
}

bool PineAppBase::ReadBoolSetting(const std::wstring& key, bool* value) const {
    if (!settings || !value || !settings->HasBoolean(key))
        return false;
    *value = settings->GetBoolean(key);
    return true;
}

// Without save only the store in memory changes and the result is true; the value reaches the disk
// with the next save of any setting. The two writers below work the same way.
bool PineAppBase::WriteStringSetting(const std::wstring& key, const std::wstring& value, bool save) {
    if (!settings)
        return false;
    settings->SetString(key, value);
    return !save || SaveSettingsStore();
}

bool PineAppBase::WriteIntSetting(const std::wstring& key, int value, bool save) {
    if (!settings)
        return false;
    settings->SetInteger(key, value);
    return !save || SaveSettingsStore();
}

bool PineAppBase::WriteBoolSetting(const std::wstring& key, bool value, bool save) {
    if (!settings)
        return false;
    settings->SetBoolean(key, value);
    return !save || SaveSettingsStore();
}

bool PineAppBase::LoadStringTable() {
    if (!stringTable)
        stringTable = new PineProperties();
    PinePropertiesParser parser(stringTable);
    // The language is picked by the command-line flag at the moment of loading, so a later change
    // of the flag needs another call.
    return parser.ParsePropertiesFile(russianTexts ? L"res/xml/string_rus.xml" : kStringTableFile);
}

// --- diagnostics ----------------------------------------------------------------------------

bool PineAppBase::HandleDebugKey(int keyCode) {
    if (!debugMode)
        return false;
    // Made on the first key press of any kind while debug mode is on, before the key is looked at.
    // The overlays test both pointers and draw nothing until then.
    if (!g_debugFont) {
        // The data's own font, so the overlay looks the same whatever fonts the machine has.
        g_debugFont = new PineFont(L"res/fonts/DejaVuSans.ttf");
        g_debugFont->SetSize(8);
        // The null target makes the overlays draw to the window and not into the screen image.
        g_debugGraphics = new Graphics(nullptr);
        g_debugGraphics->SetFont(g_debugFont);
    }
    switch (keyCode) {
    case kKeyF1:
        // Steps through off, bottom and top: 0, 1, 2 and back to 0.
        debugOverlayMode = (debugOverlayMode + 1) % 3;
        return true;
    case kKeyF2:
        // The first press starts measuring; the second stops it and shows the results.
        if (Profiler::IsRunning()) {
            Profiler::Stop();
            ShowMessageBox(WidenString(Profiler::GetResults()), L"Perf Results");
        } else {
            Profiler::Start();
        }
        return true;
    case kKeyF3:
        perfOverlay = !perfOverlay;
        return true;
    case kKeyF8:
        globalValues->Reload();
        return true;
    case kKeyF11:
        SaveScreenshot();
        // Unlike the other debug keys this one is passed on, so widgets see the key press as well.
        return false;
    default:
        return false;
    }
}

void PineAppBase::DrawPerfOverlay() {
    if (!perfOverlay || !g_debugFont || !g_debugGraphics)
        return;
    // The first two counters share a line. The box is just wide enough for one counter and three
    // spaces, and its fourth line leaves room for that pair to wrap.
    std::wstring text = DrawFpsCounter().GetText() + DirtyFpsCounter().GetText() + L"\n" +
                        UpdateFpsCounter().GetText() + L"\n" + UpdateFractionFpsCounter().GetText();
    int lineHeight = g_debugFont->GetLineHeight();
    int boxWidth = g_debugFont->StringWidth(UpdateFractionFpsCounter().GetText() + L"   ");
    Rect box(width - boxWidth, height - 4 * lineHeight, boxWidth, 4 * lineHeight);
    g_debugGraphics->SetColor(Color(0, 0, 0, 255));
    g_debugGraphics->FillRect(box.x, box.y, box.width, box.height);
    g_debugGraphics->SetColor(Color(255, 255, 255, 255));
    g_debugGraphics->SetFont(g_debugFont);
    g_debugGraphics->DrawStringWordWrapped(box, text, -1, -1, 1);
}

void PineAppBase::DrawDebugOverlay() {
    if (debugOverlayMode == 0 || !g_debugFont || !g_debugGraphics || !window)
        return;
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    time_t seconds = time(nullptr);
    tm local = platform::localTime(seconds);
    std::string now =
        FormatString("%s %s %02d %02d:%02d:%02d %d", kDays[local.tm_wday % 7], kMonths[local.tm_mon % 12],
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
    const char* renderer = rendererKind == 3   ? "DX9"
                           : rendererKind == 0 ? "DX8"
                           : rendererKind == 1 ? "OpenGL"
                                               : "";
    // Zeroed beforehand, so the line is simply empty if no name is filled in.
    char adapter[256] = {0};
    window->getAdapterName(adapter, sizeof(adapter));
    int total = window->getTotalVideoMemoryKB();
    std::vector<std::string> lines = {
        FormatString("^FFFFFF^Game Version: %s, Current Time: %s", NarrowString(version).c_str(),
                     now.c_str()),
        FormatString("^FFFF00^%s %s", renderer, windowed ? "Windowed" : "Fullscreen"),
        FormatString("^FFFF00^BackBuffer: %dx%dx%d  DisplayMode: %dx%d @ %dHz", window->getWindowWidth(),
                     window->getWindowHeight(), window->getDepth(), window->getDesktopWidth(),
                     window->getDesktopHeight(), window->getRefreshRate()),
        FormatString("^FF8000^%s", adapter),
        FormatString("^FF00FF^%s", KMiscTools::getOSVersionString()),
        FormatString("^00FF80^Video Memory: [%d Kb] Used / [%d Kb] Availiable",
                     total - window->getAvailableVideoMemoryKB(), total),
    };
    int lineHeight = g_debugFont->GetLineHeight();
    int boxWidth = 0;
    for (const std::string& line : lines)
        boxWidth = std::max(boxWidth, g_debugFont->StringWidth(WidenString(line)));
    // The 6 has to match the number of entries in lines, or the last ones fall outside the
    // background.
    int boxHeight = lineHeight * 6;
    // Mode 1 sits at the bottom: with a height of 600 and lines of 12 pixels the box starts at 600
    // - 72 = 528. Mode 2 starts at the top.
    int y = debugOverlayMode == 1 ? height - boxHeight : 0;
    g_debugGraphics->SetColor(Color(0, 0, 0, 128));
    g_debugGraphics->FillRect(0, y, boxWidth, boxHeight);
    g_debugGraphics->SetColor(Color(255, 255, 255, 255));
    g_debugGraphics->SetFont(g_debugFont);
    for (const std::string& line : lines) {
        g_debugGraphics->DrawColorCodedString(WidenString(line), 0, y, -1);
        y += lineHeight;
    }
}

void PineAppBase::SaveScreenshot() {
    std::wstring folder = GetUserDataFolder() + L"_screenshots";
    int next = 0;
    // Numbering goes on after the highest number found: with images 0, 1 and 5 the next is 6, and
    // gaps are not filled. With nothing found it starts at 0.
    KMiscTools::enumerateFolder(NarrowString(folder).c_str(), ScreenshotFileCallback, &next);
    MakeDirectories(folder);
    std::wstring path = folder + L"/" + FormatWideString(L"image%d.png", next);
    if (window) {
        // Between frames the screen image's next pass is open, and a read would come from it:
        // close it so the back buffer is read. Drawing opens it again.
        if (gUseScreenImage && gScreenImage)
            Graphics::EndRenderTarget();
        window->saveBackBuffer(NarrowString(path).c_str(), 3, 0, 0);
    }
}

void PineAppBase::PrepareForMessageBox() {
    if (window)
        window->suspendFullScreen();
}

void PineAppBase::ShowMessageBox(const std::wstring& text, const std::wstring& caption) {
    // Without a window nothing is shown or logged, so fatal errors during an early start go
    // through StopOnFatalError, which does not need one.
    if (!window)
        return;
    // Full screen is suspended so the system's dialog can be seen. RestoreAfterMessageBox at the
    // end is the counterpart and has to follow on each path that comes this far.
    PrepareForMessageBox();
    std::string narrowCaption = NarrowString(caption);
    std::string narrowText = NarrowString(text);
    KMiscTools::logMessage("%s", narrowCaption.c_str());
    KMiscTools::logMessage("%s", narrowText.c_str());
    KMiscTools::messageBox(narrowCaption.c_str(), narrowText.c_str());
    RestoreAfterMessageBox();
}

void PineAppBase::ShowFatalError(const std::string& text) {
    ShowFatalError(WidenString(text));
}

void PineAppBase::ShowFatalError(const std::wstring& text) {
    ShowMessageBox(text, L"FATAL ERROR");
}

void PineAppBase::StopOnFatalError(const std::string& text) {
    // Does not return on any thread. Another thread than the main one leaves its text and then
    // sleeps, because the dialog and the exit belong to the main thread. Once the flag is up,
    // later errors leave the text alone.
    if (!IsMainThread()) {
        {
            std::lock_guard<std::mutex> guard(fatalErrorLock);
            if (!fatalErrorPending)
                fatalErrorText = text;
        }
        // Raised after the text is stored, so a main thread that sees the flag also finds the
        // message.
        fatalErrorPending = true;
        // The main thread ends the program at its next step; this thread does nothing more.
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // An error can come before Init has opened the log, and the message should still be written.
    if (!KMiscTools::isLogEnabled())
        OpenLog();
    KMiscTools::logMessage("FATAL ERROR");
    KMiscTools::logMessage("%s", text.c_str());
    if (window)
        PrepareForMessageBox();
    KMiscTools::messageBox("FATAL ERROR", text.c_str());
    // Other threads may be in the middle of anything: no exit-time destructors under them.
    KMiscTools::closeLog();
    _exit(kFatalErrorExitStatus);
}

void PineAppBase::CheckFatalError() {
    // Called on each pass of the main loop and while waiting for the loader, so the usual case is
    // this quick return.
    if (!fatalErrorPending || !IsMainThread())
        return;
    std::string text;
    {
        // The text is copied out and the lock released before StopOnFatalError, which does not
        // come back and would otherwise hold the lock during the dialog.
        std::lock_guard<std::mutex> guard(fatalErrorLock);
        text = fatalErrorText;
    }
    StopOnFatalError(text);
}

// --- cursors --------------------------------------------------------------------------------

void PineAppBase::SetCursorKind(int kind) {
    // A kind out of range keeps the present one, but the code below still applies it again.
    // SetCustomCursorsEnabled uses that to refresh the pointer.
    if (kind >= 0 && kind < kCursorKinds)
        cursorKind = kind;
    // With a picture for this kind the system pointer is hidden, and PresentFrame draws the
    // picture at the mouse position.
    if (customCursors && cursorImages[cursorKind]) {
        KInputPoll::hidePointer();
        return;
    }
    KInputPoll::showPointer();
    // Indexed by cursor kind, so the order is fixed. It covers the kinds 0 to 10, and a higher
    // kind leaves the shape as it was.
    static const platform::SystemCursor kShapes[] = {
        platform::SystemCursor::Arrow,      platform::SystemCursor::Hand,
        platform::SystemCursor::Hand,       platform::SystemCursor::TextBeam,
        platform::SystemCursor::NotAllowed, platform::SystemCursor::SizeAll,
        platform::SystemCursor::SizeNeSw,   platform::SystemCursor::SizeNs,
        platform::SystemCursor::SizeNwSe,   platform::SystemCursor::SizeWe,
        platform::SystemCursor::Wait,
    };
    // Kind 2 prefers the hand made by Init and falls back to the system's hand when that could not
    // be created.
    if (cursorKind == 2 && handCursor)
        platform::setCursor(handCursor);
    else if (cursorKind < 11)
        platform::setSystemCursor(kShapes[cursorKind]);
}

int PineAppBase::GetCursorKind() {
    return cursorKind;
}

void PineAppBase::SetCursorImage(int kind, PineImage* image) {
    // The picture stays the caller's: the destructor does not delete it, so it has to live as long
    // as it is set here. Hiding the system pointer for it waits for the next SetCursorKind.
    if (kind >= 0 && kind < kCursorKinds)
        cursorImages[kind] = image;
}

void PineAppBase::SetCustomCursorsEnabled(bool on) {
    customCursors = on;
    SetCursorKind(cursorKind);
}

// --- rate counters --------------------------------------------------------------------------

void PerfCounter::Tick() {
    // Without an application the time is 0, which reads as not started, so no rate is worked out.
    int32_t now = gApp ? gApp->GetAppTime() : 0;
    if (lastReading == 0) {
        lastReading = now;
        count = 0;
    } else if (uint32_t(now - lastReading) > 1000) {
        // The rate is fixed about once a second and scaled to the real length: 60 ticks in 1005 ms
        // give 59.7, cut to 59. The tick that closes a period is counted as the first of the next.
        rate = int32_t(1000.0 / double(uint32_t(now - lastReading)) * count);
        count = 0;
        lastReading = now;
    }
    ++count;
}

std::wstring PerfCounter::GetText() const {
    // A dash stands for no rate yet, which also covers a rate that rounds down to 0.
    std::wstring value = rate == 0 ? L"-" : FormatWideString(L"%3d", rate);
    return name + L": " + value + L" Hz";
}

PerfCounter& DrawFpsCounter() {
    // Built on first use, like the three counters below, so it is ready whichever method asks
    // first.
    static PerfCounter counter(L"DrawFPS");
    return counter;
}

PerfCounter& DirtyFpsCounter() {
    static PerfCounter counter(L"DirtyFPS");
    return counter;
}

PerfCounter& UpdateFpsCounter() {
    static PerfCounter counter(L"Update  FPS");
    return counter;
}

PerfCounter& UpdateFractionFpsCounter() {
    static PerfCounter counter(L"UpdateF FPS");
    return counter;
}

} // namespace Pine

// --- engine callbacks -----------------------------------------------------------------------

bool AppEventCallback(KEvent* event) {
    // Only queues the event. The handling waits for state 0 of the main loop, where widgets may
    // safely change or go away.
    if (gApp && event && event->type != 0)
        gApp->QueueWindowEvent(*event);
    return true;
}

bool AppWindowHook(platform::WindowHandle, uint32_t message, uintptr_t wParam, intptr_t) {
    if (!gApp)
        return true;
    // Virtual key 13 with a system key message is Alt and Enter. The second form is a command
    // whose high word 1 marks an accelerator, with 1024 as its id. Both switch the mode directly,
    // without passing through the event queue.
    if (message == platform::kWmSysKeyDown && (wParam & 0xFFFF) == 13)
        gApp->ToggleWindowed();
    else if (message == platform::kWmCommand && ((wParam >> 16) & 0xFFFF) == 1 && (wParam & 0xFFFF) == 1024)
        gApp->ToggleWindowed();
    return true;
}

void AppCrashHandler(bool isAssertion, uint32_t code, const char* text, bool, uintptr_t,
                     const char* sourceFile, int32_t sourceLine, int32_t frameCount, const uintptr_t* frames,
                     const char* const* frameTexts) {
    // The handler only writes to the log. Null texts are replaced because a null pointer must not
    // reach %s.
    KMiscTools::logMessage(
        "Pine: EXCEPTION CAUGHT: \n\tIsAssert = %s\n\tException Code: %0X\n\t%s\n\tOccurred in "
        "%s\n\tOn Line: %i\n\t",
        isAssertion ? "true" : "false", code, text ? text : "(null)", sourceFile ? sourceFile : "(null)",
        sourceLine);
    KMiscTools::logMessage("Begin Stack Dump:");
    // A null frame list ends the loop at once, whatever the count says, and a frame without text
    // still gets its address logged.
    for (int32_t i = 0; frames && i < frameCount; ++i) {
        const char* frameText = frameTexts && frameTexts[i] ? frameTexts[i] : "(null)";
        // The address is padded to two digits per byte, which is 16 digits on a 64-bit system.
        KMiscTools::logMessage("\n\t%s @ %0*llx", frameText, int(sizeof(uintptr_t) * 2),
                               static_cast<unsigned long long>(frames[i]));
    }
}

// --- lookups --------------------------------------------------------------------------------

std::wstring GetStringByWideName(const std::wstring& id) {
    Pine::PineProperties* table = gApp ? gApp->GetStringTable() : nullptr;
    if (!table)
        return std::wstring();
    std::wstring value = table->GetString(id);
    // Quotes around a text protect spaces at its ends and are taken off here, one at each side. A
    // text that is a single quote character matches as both front and back and becomes empty.
    if (!value.empty() && value.front() == L'"' && value.back() == L'"')
        value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::wstring();
    return value;
}

std::wstring GetStringByName(const std::string& id) {
    return GetStringByWideName(WidenString(id));
}

Pine::PineImage* GetImageByWideName(const std::wstring& id, bool throwing) {
    Pine::ResourceManager* resources = gApp ? gApp->GetResourceManager() : nullptr;
    // Before Init has made the resource manager and after the shutdown, the caller's choice
    // decides between an exception and a null pointer.
    if (!resources) {
        if (throwing)
            throw Pine::ResourceManagerException(L"GetImageByWideName : ERROR : no resource manager");
        return nullptr;
    }
    // The resource manager keeps the loaded image, so the pointer outlives the handle.
    return throwing ? resources->GetImageThrow(id).GetObject() : resources->GetImage(id).GetObject();
}

Pine::PineImage* GetImageByName(const std::string& id, bool throwing) {
    return GetImageByWideName(WidenString(id), throwing);
}

Pine::PineFont* GetFontByWideName(const std::wstring& id) {
    Pine::ResourceManager* resources = gApp ? gApp->GetResourceManager() : nullptr;
    // There is no quiet variant for fonts: a manager that does not exist raises an exception.
    if (!resources)
        throw Pine::ResourceManagerException(L"GetFontByWideName : ERROR : no resource manager");
    return resources->GetFontThrow(id).GetObject();
}

Pine::PineFont* GetFontByName(const std::string& id) {
    return GetFontByWideName(WidenString(id));
}

int GetSoundByName(const std::string& id, bool throwing) {
    Pine::ResourceManager* resources = gApp ? gApp->GetResourceManager() : nullptr;
    if (!resources) {
        if (throwing)
            throw Pine::ResourceManagerException(L"GetSoundByName : ERROR : no resource manager");
        // The answer without a resource manager is -1, in place of a sound id.
        return -1;
    }
    std::wstring wide = WidenString(id);
    return throwing ? resources->GetSoundThrow(wide) : resources->GetSoundId(wide);
}
