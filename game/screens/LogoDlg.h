#pragma once

#include "framework/widgets/Widget.h"

namespace Pine {

class GameApp;

// Stand-in for the logo screen until the game screens are built: one plain logo shown for a
// second, then the loading screen is asked for.
class LogoDlg : public Widget {
  public:
    static constexpr int kShowTicks = 100;

    explicit LogoDlg(GameApp* application) : application(application) {}

    void Update() override;
    void Draw(Graphics* g) override;

  private:
    GameApp* application;
    int ticks = 0;
};

} // namespace Pine
