#pragma once

#include "framework/widgets/Widget.h"

namespace Pine {

class GameApp;

// Stand-in for the loading screen until the game screens are built: a progress bar that fades
// in, follows the loading progress and fades out once loading is complete.
class LoadingScreen : public Widget {
  public:
    static constexpr int kFadeTicks = 30;

    explicit LoadingScreen(GameApp* application) : application(application) {}

    void StartFadeIn() { fadeInTicks = 0; }
    // Loading has finished: redraw and fade out; the end of the fade hands over to the menu.
    void SetLoadingComplete();
    bool IsLoadingComplete() const { return loadingComplete; }

    void Update() override;
    void Draw(Graphics* g) override;

  private:
    GameApp* application;
    bool loadingComplete = false;
    int fadeInTicks = -1;
    int fadeOutTicks = -1;
};

} // namespace Pine
