#pragma once

#include "framework/dialogs/ButtonListener.h"
#include "framework/widgets/Widget.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/TweenerListener.h"
#include "platform/tween/TweenerParam.h"

#include <memory>
#include <string>

namespace Pine {

class IGameApp;
class NProgressBar;
class PineFont;
class PineImage;

// Shown while the loading thread reads the game's data: a background, a logo, a bar that follows
// the loading progress and a waiting text. It fades in from black and, once loading has finished,
// out to black, at whose end the application opens the main menu.
class LoadingScreen : public Widget, public ButtonListener, public tween::TweenerListener {
  public:
    explicit LoadingScreen(IGameApp* application);
    ~LoadingScreen() override;
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;

    // Started by the application when the screen comes up.
    void StartFadeIn();
    // Loading has finished: redraw and fade out.
    void SetLoadingComplete();
    bool IsLoadingComplete() const { return loadingComplete; }

    void AddedToManager(WidgetManager* widgetManager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void ButtonPress(ButtonWidget*) override {}
    void ButtonDepress(ButtonWidget*) override {}
    void onComplete(tween::TweenerParam& param) override;

    NProgressBar* GetBar() const { return bar.get(); }
    float GetFadeAlpha() const { return fadeAlpha; }

  private:
    IGameApp* application;
    PineImage* background = nullptr;
    PineImage* logo = nullptr;
    PineFont* font = nullptr;
    std::unique_ptr<NProgressBar> bar;
    float fadeAlpha = 0.0f;
    tween::Tweener tweener;
    tween::TweenerParam fadeOutTween;
    tween::TweenerParam fadeInTween;
    std::wstring text;
    bool loadingComplete = false;
};

} // namespace Pine
