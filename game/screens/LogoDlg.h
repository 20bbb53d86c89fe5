#pragma once

#include "framework/effects/IXmlEffectListener.h"
#include "framework/widgets/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace Pine {

class IGameApp;
class PineImage;
class XmlEffect;

// One logo of the splash file: the picture's path and how long it stays fully shown.
struct SplashFrame {
    std::string imagePath;
    int32_t timeMs = 0;
};

// The first screen: the splash logos one after another, each faded in, held and faded out by the
// "logo" animation. After the last one it hands over to the loading screen.
class LogoDlg : public Widget, public IXmlEffectListener {
  public:
    explicit LogoDlg(IGameApp* application);
    ~LogoDlg() override;
    LogoDlg(const LogoDlg&) = delete;
    LogoDlg& operator=(const LogoDlg&) = delete;

    void LoadSplashSettings();
    void StartNextLogo();

    void OnCommandComplete(std::string effectName, std::string completion, std::string actionId) override;
    void Update() override;
    void Draw(Graphics* g) override;

    const std::vector<SplashFrame>& GetFrames() const { return frames; }
    int GetCurrentFrame() const { return currentFrame; }
    PineImage* GetCurrentImage() const { return currentImage.get(); }
    XmlEffect* GetEffect() const { return effect.get(); }

  private:
    std::unique_ptr<XmlEffect> effect;
    std::vector<SplashFrame> frames;
    int32_t currentFrame = -1;
    std::unique_ptr<PineImage> currentImage;
    IGameApp* application;
};

} // namespace Pine
