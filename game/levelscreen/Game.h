#pragma once

#include "framework/dialogs/ButtonListener.h"
#include "framework/util/CountedPointer.h"
#include "framework/widgets/Widget.h"

class LevelData;

namespace Pine {

class EffectsLayer;
class IGameApp;
class LevelBoard;
class MainWidget;

// The full-screen widget that hosts a level: the player's stock, the in-level panel over the top,
// the panel's effects layer and the one level board, made at the first level start and reused
// for every level after it.
class Game : public Widget, public ButtonListener {
  public:
    explicit Game(IGameApp* application);
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void AddedToManager(WidgetManager* widgetManager) override;
    void RemovedFromManager(WidgetManager* widgetManager) override;
    void Update() override;
    void UpdateF(float fraction) override;
    void Draw(Graphics* g) override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    void GotFocus() override;
    // Escape asks for the game menu, as on the board.
    void KeyDown(int key) override;
    void ButtonPress(ButtonWidget* button) override { (void)button; }
    void ButtonDepress(ButtonWidget* button) override { (void)button; }

    virtual void StartLevel(int levelNumber);
    virtual void ExitLevel(bool unloadResources);
    // The level's starting stock, clock and bonus length.
    virtual void ApplyGameValues(const ptr::CountedPointer<LevelData>& levelData);
    // Also the board's paused flag; throws ptr::NullPointerException before the first level.
    virtual void SetPaused(bool pause);
    virtual void OnLostFocus();

    bool IsPaused() const { return paused; }
    // The level being played, -1 between levels.
    int GetLevel() const { return level; }
    IGameApp* GetApplication() const { return application; }
    const ptr::CountedPointer<LevelBoard>& GetBoard() const { return board; }
    MainWidget* GetPanel() const { return panel; }
    EffectsLayer* GetPanelLayer() const { return panelLayer; }

  private:
    IGameApp* application;
    bool paused = false;
    int level = -1;
    MainWidget* panel = nullptr;
    EffectsLayer* panelLayer = nullptr;
    ptr::CountedPointer<LevelBoard> board;
};

} // namespace Pine
