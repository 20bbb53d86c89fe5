/*
 * Runs a level inside one full-screen widget: it owns the panel, its effects layer and a board
 * that is kept between levels. StartLevel empties the event bus and the stock, initialises the
 * board from the level data, wires panel and layer to it, applies the starting values, unpauses
 * and then announces the level. ExitLevel clears and hides the board, and can also unload the
 * level's resource groups. SetPaused, ApplyGameValues and OnLostFocus need the board, so they are
 * for use after the first StartLevel.
 */
#include "game/levelscreen/Game.h"

#include "framework/dialogs/XmlAttribute.h"
#include "framework/events/EventsManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/effects/EffectsLayer.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/managers/LevelManager.h"
#include "game/hud/MainWidget.h"
#include "game/resources/Resources.h"
#include "game/level/LevelData.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"

namespace Pine {

namespace {

constexpr int kGameKeyEscape = 24;

// The level's starting values are the numbers of its settings.
bool ReadGameValue(const LevelData& data, const char* key, int& value) {
    ptr::CountedPointer<XmlAttribute> setting = data.GetSetting(key);
    // A missing setting leaves value untouched and returns false, so the caller keeps its present
    // number.
    if (!setting)
        return false;
    value = setting->AsInt();
    return true;
}

} // namespace

Game::Game(IGameApp* gameApp) : application(gameApp) {
    Resources::CreateInstance();
    panel = new MainWidget();
    AddWidget(panel);
    panelLayer = new EffectsLayer();
    AddWidget(panelLayer);
    EventsManager::GetInstance()->Clear();
    Resources::GetInstance()->Reset();
}

Game::~Game() {
    // The level's board and managers listen to the bus; none may outlive the screen there.
    if (ptr::CountedPointer<EventsManager> bus = EventsManager::GetInstance())
        bus->Clear();
    if (board)
        RemoveWidget(board.get());
    // The panel and its layer leave the widget tree before they are deleted, so the tree holds no
    // dangling children.
    RemoveWidget(panel);
    RemoveWidget(panelLayer);
    delete panel;
    panelLayer->comets.Clear();
    panelLayer->blasts.Clear();
    delete panelLayer;
    Resources::ReleaseInstance();
    // The board is reference counted and may live on through another holder after the reset below,
    // so it must not keep a pointer to the deleted layer.
    if (board)
        board->SetHudLayer(nullptr);
    board.reset();
}

void Game::AddedToManager(WidgetManager* widgetManager) {
    Widget::AddedToManager(widgetManager);
}

void Game::RemovedFromManager(WidgetManager* widgetManager) {
    Widget::RemovedFromManager(widgetManager);
}

void Game::Update() {
    Widget::Update();
}

void Game::UpdateF(float) {}

// Paints nothing itself; the board, the panel and the effects layer are widgets of their own.
void Game::Draw(Graphics*) {}

void Game::Resize(int newX, int newY, int newWidth, int newHeight) {
    Widget::Resize(newX, newY, newWidth, newHeight);
}

void Game::GotFocus() {
    Widget::GotFocus();
    // Focus goes on to the board once there is one and this widget is in a manager.
    if (board && manager)
        manager->SetFocus(board.get());
}

void Game::KeyDown(int key) {
    if (key != kGameKeyEscape)
        return;
    if (ptr::CountedPointer<DialogManager> dialogs = GetDialogManager())
        dialogs->OpenGameMenu();
}

void Game::StartLevel(int levelNumber) {
    // Emptied before the board is initialised, so events and stock of the last level do not carry
    // into this one.
    EventsManager::GetInstance()->Clear();
    Resources::GetInstance()->Reset();
    if (!board) {
        board.reset(new LevelBoard());
        // The board takes the screen below the panel: it starts at kPanelHeight and is that much
        // shorter than the screen.
        board->Resize(0, LevelBoard::kPanelHeight, application->GetScreenWidth(),
                      application->GetScreenHeight() - LevelBoard::kPanelHeight);
        AddWidget(board.get());
    }
    gCurrentBoard = board.get();
    board->SetVisible(true);
    ptr::CountedPointer<LevelData> levelData = application->GetLevelData();
    board->Init(levelNumber, levelData);
    level = levelNumber;
    panel->SetBoard(board);
    panelLayer->board = board.get();
    board->SetHudLayer(panelLayer);
    // On the first start the board was added after the panel and the layer, so both are raised
    // again; the layer goes last and ends on top of the panel.
    BringToFront(panel);
    BringToFront(panelLayer);
    SetFocus(panel);
    // Follows Init and precedes the announcement, so the level's own numbers are in the stock and
    // the clock when level_loaded is posted.
    ApplyGameValues(levelData);
    SetPaused(false);
    EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::level_loaded), this, 0, 0);
}

void Game::ExitLevel(bool unloadResources) {
    if (board) {
        // The board is emptied and hidden, not destroyed; the next StartLevel shows it again.
        board->ClearLevel();
        board->SetVisible(false);
    }
    EventsManager::GetInstance()->Clear();
    Resources::GetInstance()->Reset();
    level = -1;
    if (unloadResources) {
        ptr::CountedPointer<LevelData> levelData = application->GetLevelData();
        // Both group names are copied out before Clear empties the level data they come from.
        std::wstring group = WidenString(levelData->GetResSection());
        std::wstring episode = WidenString(levelData->GetEpisodeSection());
        levelData->Clear();
        if (ResourceManager* resources = application->GetResourceManager()) {
            resources->UnloadGroup(group);
            // The EP01 group stays loaded when its levels end; another episode's group is unloaded
            // with the level's own.
            if (episode != L"EP01")
                resources->UnloadGroup(episode);
        }
    }
    if (ProfileManager* profiles = application->GetProfileManager())
        profiles->LoadProfile();
}

void Game::ApplyGameValues(const ptr::CountedPointer<LevelData>& levelData) {
    const LevelData& data = *levelData;
    Resources& stock = *Resources::GetInstance();
    LevelManager& clock = *board->GetLevelManager();
    int value = 0;
    if (ReadGameValue(data, "food", value))
        stock.SetFood(value);
    if (ReadGameValue(data, "wood", value))
        stock.SetWood(value);
    if (ReadGameValue(data, "gold", value))
        stock.SetGold(value);
    if (ReadGameValue(data, "stones", value))
        stock.SetStones(value);
    if (ReadGameValue(data, "hourtime_ms", value))
        clock.hourLength = value;
    if (ReadGameValue(data, "leveltime_ms", value)) {
        // In single precision, as the level times were tuned.
        float product = float(value) * 0.0234f;
        // For 60000 the product is 1404 and the quotient about 79575.6; the sum is cut to a total
        // of 80979 ms.
        float quotient = float(value) / 0.754f;
        int total = int(float(int(product)) + quotient);
        clock.totalTime = total;
        clock.remainingTime = total;
        clock.elapsedTime = 0;
    }
    if (ReadGameValue(data, "bootstime_ms", value))
        clock.bonusDuration = value;
    // Written to the same field as bootstime_ms, and later, so this one wins when a level sets
    // both.
    if (ReadGameValue(data, "bonustime_ms", value))
        clock.bonusDuration = value;
}

void Game::SetPaused(bool pause) {
    // The board is dereferenced first, so without one the call throws before paused changes.
    LevelBoard& levelBoard = *board;
    paused = pause;
    levelBoard.SetPaused(pause);
}

void Game::OnLostFocus() {
    // Raises only this widget's flag, not the board's as SetPaused does, and leaves the menu to
    // the board.
    paused = true;
    board->OpenGameMenu();
}

} // namespace Pine
