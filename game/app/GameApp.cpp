#include "game/app/GameApp.h"

#include "engine/system/KInputPoll.h"
#include "engine/system/KMiscTools.h"
#include "framework/dialogs/XmlDialogManager.h"
#include "framework/effects/CGraphics_Pine.h"
#include "framework/events/EventsManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/Trace.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/levelscreen/Game.h"
#include "game/players/EnterNameDlg.h"
#include "game/board/NPlayer.h"
#include "game/level/LevelData.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/CheatKeys.h"
#include "game/screens/DialogManager.h"
#include "game/screens/LoadingScreen.h"
#include "game/screens/LogoDlg.h"
#include "platform/particles/IPyroParticleLibrary.h"
#include "platform/system/Process.h"
#include "platform/window/Window.h"

#include <algorithm>

namespace Pine {

namespace {

const wchar_t* const kLoaderGroups[] = {L"MAIN_MENU",     L"MAP_MENU", L"INGAME_INTERFACE",
                                        L"LEVELS_SHARED", L"EP01",     L"TUTORIAL",
                                        L"COMICS",        L"BLAST",    L"SOUNDS"};

const wchar_t* const kMusicStreams[] = {
    L"res/music/menu.ogg",   L"res/music/game01.ogg", L"res/music/game02.ogg", L"res/music/game03.ogg",
    L"res/music/game04.ogg", L"res/music/game05.ogg", L"res/music/game06.ogg"};

const wchar_t* const kShutdownGroups[] = {L"EP01",     L"LEVELS_SHARED", L"INGAME_INTERFACE", L"MAIN_MENU",
                                          L"MAP_MENU", L"INIT",          L"TUTORIAL",         L"COMICS",
                                          L"SOUNDS",   L"BLAST"};

// The event bus lives for the whole run and registers itself as the one instance.
EventsManager* g_eventBus = nullptr;

} // namespace

GameApp::GameApp() {
    waitForVSync = true;
    customCursors = true;
    width = 1024;
    height = 768;
    depth = 32;
    startLoaderAutomatically = false;
    levelData.reset(new LevelData());
    particleDevice = new PyroParticles::CGraphics_Pine(this);
    particleLibrary = CreateParticleLibrary(65802);
    if (particleLibrary)
        particleLibrary->SetDevice(particleDevice);
    if (!g_eventBus)
        g_eventBus = new EventsManager();
}

GameApp::~GameApp() {
    // A start that failed before the main loop still releases what the game made.
    if (!shutdownHookRan)
        GameApp::ShutdownHook();
    // Normally released by the shutdown hook already, before the caches went.
    levelData = nullptr;
    dialogManager = nullptr;
    xmlDialogManager = nullptr;
}

void GameApp::InitHook() {
    SetTitle(GetResString("TITLE_TEXT"));
    SetVersion(GetResString("TITLE_VERSION"));
    // Without its manifest or its first group the game has nothing to show: the start fails
    // with the manager's error instead of reaching an empty menu.
    if (!resourceManager->ParseResourcesFile(L"res/xml/resources.xml") ||
        !resourceManager->LoadGroup(L"INIT")) {
        loadingFailed = true;
        resourceManager->ShowResourceError(true);
        RequestShutdown();
        return;
    }
    profileManager = new ProfileManager();
    std::wstring userName;
    // An empty name is left by removing the last player: no player, as on the first start.
    if (ReadStringSetting(L"UserName", &userName) && !userName.empty()) {
        firstStart = false;
        profileManager->SelectUser(userName);
    }
    // The player's choice from the options, when there is one.
    ReadBoolSetting(L"CustomCursors", &customCursors);
    try {
        SetCustomCursor(customCursors);
    } catch (const ResourceManagerException& error) {
        // Without the cursor images the system pointer serves; the game goes on.
        KMiscTools::logMessage("Pine::GameApp::InitHook : ERROR : %s", error.what());
        SetCustomCursor(false);
    }
    SetCursorKind(12);

    if (!resourceManager->LoadGroup(L"LOADING_SCREEN")) {
        loadingFailed = true;
        resourceManager->ShowResourceError(true);
        RequestShutdown();
        return;
    }

    int32_t total = 0;
    for (const wchar_t* group : kLoaderGroups)
        total += resourceManager->GetNumResources(group);
    loadingTotal = total;

    dialogManager.reset(new DialogManager(this));

    // Without a logo to show, the logo screen hands over to the loading screen while it is
    // made, which then starts the loader: everything the loader and the flow need is ready.
    auto* logos = new LogoDlg(this);
    if (loadingScreen) {
        delete logos;
        return;
    }
    logoScreen = logos;
    logoScreen->Resize(0, 0, width, height);
    widgetManager->AddWidget(logoScreen);
    widgetManager->SetFocus(logoScreen);
}

void GameApp::ReleaseParticles() {
    // The library lets go of the device before the device goes.
    if (particleLibrary)
        particleLibrary->Shutdown();
    delete particleDevice;
    particleDevice = nullptr;
    if (particleLibrary) {
        DestroyParticleLibrary(particleLibrary);
        particleLibrary = nullptr;
    }
}

void GameApp::StartLoadingScreen() {
    KMiscTools::logMessage("Starting loading screen");
    if (logoScreen)
        logoScreen->SetVisible(false);
    if (loadingScreen)
        return;
    if (logoScreen) {
        widgetManager->RemoveWidget(logoScreen);
        DeferDelete(logoScreen);
        logoScreen = nullptr;
    }
    loadingScreen = new LoadingScreen(this);
    loadingScreen->Resize(0, 0, width, height);
    loadingScreen->StartFadeIn();
    widgetManager->AddWidget(loadingScreen);
    widgetManager->SetFocus(loadingScreen);
    StartLoadingThread();
}

void GameApp::LoadingThreadProc() {
    if (profileManager) {
        profileManager->LoadAchievements();
        profileManager->LoadLevelInfo();
    }
    xmlDialogManager.reset(new XmlDialogManager(this, "res/xml/dialogs.xml"));
    for (int id = 0; id < 7; ++id)
        musicManager->LoadStream(id, kMusicStreams[id]);
    for (int id = 0; id < 7; ++id)
        musicManager->StopStream(id);
    // The pauses after the resources add up to 10 ms each, as designed: a wake-up that comes
    // late on a busy machine has already left the main thread that time, so it is taken off the
    // next pauses instead of piling up in the load.
    int32_t owedPause = 0;
    for (const wchar_t* group : kLoaderGroups) {
        resourceManager->StartLoadGroup(group);
        while (resourceManager->LoadNextResource()) {
            ++loadingDone;
            if (IsShutdownRequested()) {
                KMiscTools::logMessage("Loading stopped at %d of %d resources", int(loadingDone),
                                       int(loadingTotal));
                return;
            }
            owedPause = std::min(owedPause + 10, 10);
            if (owedPause > 0) {
                int32_t start = KMiscTools::getMilliseconds();
                KMiscTools::pause(owedPause, false);
                owedPause -= KMiscTools::getMilliseconds() - start;
            }
        }
        if (resourceManager->HadError()) {
            // The box is a window call: the main thread shows it once loading has ended.
            resourceErrorPending = true;
            loadingFailed = true;
            return;
        }
    }
    KMiscTools::logMessage("Loading finished: %d resources", int(loadingDone));
    platform::releaseFreedMemory();
}

void GameApp::LoadingThreadCompleted() {
    if (resourceErrorPending.exchange(false))
        resourceManager->ShowResourceError(false);
    if (loadingFailed) {
        Trace("loading failed");
        return;
    }
    if (loadingScreen)
        loadingScreen->SetLoadingComplete();
    loaded = true;
}

void GameApp::FinishLoadingScreen() {
    if (loadingScreen) {
        widgetManager->RemoveWidget(loadingScreen);
        DeferDelete(loadingScreen);
        loadingScreen = nullptr;
    }
    resourceManager->UnloadGroup(L"LOADING_SCREEN");
    dialogManager->OpenMainMenu(false);
}

void GameApp::StartGame(int levelNumber) {
    if (!gameScreen)
        gameScreen = new Game(this);
    gameScreen->Resize(0, 0, width, height);
    widgetManager->AddWidget(gameScreen);
    widgetManager->SetFocus(gameScreen);
    gameScreen->StartLevel(levelNumber);
    inLevel = true;
}

void GameApp::EndGame(bool unloadResources) {
    if (!gameScreen)
        return;
    gameScreen->ExitLevel(unloadResources);
    widgetManager->RemoveWidget(gameScreen);
    inLevel = false;
}

void GameApp::LostFocus() {
    PineAppBase::LostFocus();
    if (loaded && gameScreen)
        gameScreen->OnLostFocus();
}

void GameApp::UpdateTick() {
    PineAppBase::UpdateTick();
    NPlayer::GetInstance()->Update();
}

void GameApp::PlayMusic(int streamId) {
    if (musicManager)
        musicManager->PlayStreamEx(streamId, -1, 0.6f, true);
}

void GameApp::ShutdownHook() {
    shutdownHookRan = true;
    // A loader failure ends the loop before the completion hook could show it.
    if (resourceErrorPending.exchange(false) && resourceManager)
        resourceManager->ShowResourceError(false);
    NPlayer::GetInstance()->StopAmbient();
    if (musicManager)
        for (int id = 0; id < 7; ++id)
            musicManager->StopStream(id);
    if (soundManager) {
        soundManager->ClearLoopingSamples();
        soundManager->StopAllSamples();
    }
    delete profileManager;
    profileManager = nullptr;
    Widget* screens[] = {loadingScreen, logoScreen, gameScreen};
    for (Widget* screen : screens) {
        if (!screen)
            continue;
        if (widgetManager)
            widgetManager->RemoveWidget(screen);
        delete screen;
    }
    loadingScreen = nullptr;
    logoScreen = nullptr;
    gameScreen = nullptr;
    if (widgetManager)
        widgetManager->RemoveAllNamedDialogs();
    ReleaseParticles();
    // What may hold images or fonts goes while the caches still exist.
    dialogManager = nullptr;
    xmlDialogManager = nullptr;
    levelData = nullptr;
    if (resourceManager)
        for (const wchar_t* group : kShutdownGroups)
            resourceManager->UnloadGroup(group);
    NPlayer::ReleaseInstance();
    CheatKeys::Release();
}

IBoardDialogs* GameApp::GetBoardDialogs() const {
    return dialogManager.get();
}

void GameApp::OpenEnterName(IDialogResult* listener, const std::string& tag, const std::wstring& name) {
    if (dialogManager)
        dialogManager->OpenEnterName(listener, tag, name);
}

bool GameApp::GetEnteredName(NDialog* sender, std::wstring& name) const {
    auto* prompt = dynamic_cast<EnterNameDlg*>(sender);
    if (!prompt)
        return false;
    name = prompt->GetName();
    return true;
}

} // namespace Pine
