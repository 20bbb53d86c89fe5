#pragma once

#include "framework/events/NGenerateTimer.h"
#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

class NProgressBar;
class NText;

// The screen between the map and a level: it loads the level and its pictures, shows the level's
// title, its introduction and its tasks, and fills a bar for three and a half seconds; then a
// click, Enter or Escape starts the level.
class LoadLevelDlg : public NDialog, public IGenerateListener {
  public:
    static constexpr int kWaitMs = 3500;

    LoadLevelDlg(IGameApp* application, int level);
    ~LoadLevelDlg() override;

    void OnActivate() override;
    void Update() override;
    // Any button, anywhere.
    void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;
    void OnSignal(std::string generatorName, std::string signalName) override;
    void OnGenerate() override;

    int GetLevel() const { return level; }
    bool IsReady() const { return ready; }
    NGenerateTimer& GetWaitTimer() { return waitTimer; }

  private:
    // Starts the level once it is ready; only the first call does.
    void StartWhenReady();

    NText* levelText = nullptr;
    NText* pretextText = nullptr;
    NText* tasksText = nullptr;
    NProgressBar* progressBar = nullptr;
    NGenerateTimer waitTimer;
    int level;
    bool ready = false;
    bool started = false;
    bool groupLoaded = false;
};

} // namespace Pine
