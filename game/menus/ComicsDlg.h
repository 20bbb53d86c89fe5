#pragma once

#include "framework/effects/IXmlEffectListener.h"
#include "framework/util/CountedPointer.h"
#include "game/menus/ComicsXml.h"
#include "game/screens/NDialog.h"

#include <memory>
#include <string>

namespace Pine {

class NText;
class XmlEffect;

// The full-screen comics player: plays the frames of a comic one after the other in a window
// of the screen, cross-fading between them through the animation "comics" and alternating the
// captions between two text controls. After the last frame (or on Skip) it goes on to the
// episode map, or, after the final comic, to the main menu with the highscores.
class ComicsDlg : public NDialog, public IXmlEffectListener {
  public:
    // The comic that ends the game and returns to the main menu.
    static constexpr const char* kFinalComics = "after_episode_comics_4";

    ComicsDlg(IGameApp* application, const std::string& comicsName);
    ~ComicsDlg() override;

    void OnActivate() override;
    void OnDeactivate() override;
    void Update() override;
    void Draw(Graphics* g) override;
    void ButtonDepress(ButtonWidget* button) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;
    void OnCommandComplete(std::string effectName, std::string completion, std::string actionId) override;

    // Shows the frame's caption on the text in use.
    void ShowCaption();
    // Starts the change to the next frame, or leaves after the last one.
    void EndFrame();

    const std::string& GetComicsName() const { return comicsName; }
    const ptr::CountedPointer<ComicsXml>& GetFrame() const { return frame; }
    int GetElapsed() const { return elapsed; }
    int GetFadeTime() const { return fadeTime; }
    bool IsFrameFinished() const { return frameFinished; }
    bool IsLeaving() const { return leaving; }
    bool IsChanging() const { return changing; }
    int GetTextIndex() const { return textIndex; }
    NText* GetText(int index) const { return texts[index & 1]; }
    XmlEffect* GetEffect() const { return effect.get(); }

    std::string comicsName;

  private:
    void CompleteFrameChange();
    void Leave();
    int EffectAlpha() const;

    ptr::CountedPointer<ComicsXml> frame;
    int elapsed = 0;
    bool frameFinished = false;
    bool leaving = false;
    bool changing = false;
    // Only the first way out counts.
    bool left = false;
    int fadeTime = 0;
    std::unique_ptr<XmlEffect> effect;
    NText* texts[2] = {nullptr, nullptr};
    int textIndex = 0;
};

} // namespace Pine
