#pragma once

#include "framework/controls/NControl.h"
#include "framework/effects/IXmlEffectListener.h"
#include "framework/widgets/Widget.h"
#include "game/hud/RibbonTip.h"
#include "game/scenery/Weather.h"
#include "game/anim/IMultiAnimObjectListener.h"
#include "game/anim/MultiAnimObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Pine {

class NDialog;
class PineImage;
class ProfileManager;
class XmlEffect;

// The animated picture behind the main menu: the sky, the gods' hill whose four gods light up by
// turns, the goddess with her swaying clothes, tree and hat and her blinking eyes, two swaying
// branches, clouds drifting along the bottom, and two ribbons: the play mode and the text the
// menu sets (its greeting). It plays only while its dialog is shown.
class NMainField : public Widget,
                   public NControl,
                   public IXmlEffectListener,
                   public IMultiAnimObjectListener {
  public:
    static constexpr int kGlows = 4;
    // The swaying pieces, in the order they are updated.
    enum Piece { BRANCH_1, BRANCH_2, CLOTHES_LEFT, CLOTHES_RIGHT, GODNESS_TREE, HAT, kPieces };

    NMainField(NDialog* owner, const std::string& id);
    ~NMainField() override;

    void SetText(const std::wstring& newText);
    const std::wstring& GetText() const { return textRibbon.text; }

    void Update() override;
    void Draw(Graphics* g) override;

    void OnCommandComplete(std::string effectName, std::string completion, std::string actionId) override;
    void OnAnimPartFinished(std::string name, ptr::CountedPointer<AbstractAnimPart> part) override;

    const RibbonTip& GetModeRibbon() const { return modeRibbon; }
    const RibbonTip& GetTextRibbon() const { return textRibbon; }
    const MultiAnimObject& GetGlow(int index) const { return glows[index]; }
    const MultiAnimObject& GetEye(int index) const { return eyes[index]; }
    const XmlEffect& GetPiece(Piece piece) const { return *pieces[piece]; }
    const Weather& GetWeather() const { return weather; }
    uint8_t GetModeShown() const { return modeShown; }
    int GetWindClock() const { return windClock; }

  private:
    bool OwnerShown() const;
    ProfileManager* Profiles() const;
    void ShowMode();
    // Keeps the mode ribbon clear above the text ribbon.
    void PlaceModeRibbon();
    // A blank pause, then the god's picture fading in and out again, at fresh random times.
    void BuildGlow(int index);
    void DrawSkewed(Graphics* g, PineImage* image, Piece piece, float baseX, float baseY, bool hanging);

    NDialog* ownerDialog;
    RibbonTip modeRibbon;
    RibbonTip textRibbon;
    Weather weather;
    MultiAnimObject eyes[2];
    MultiAnimObject glows[kGlows];
    PineImage* sky = nullptr;
    PineImage* gods = nullptr;
    PineImage* front = nullptr;
    PineImage* branches[2] = {nullptr, nullptr};
    PineImage* clothesLeft = nullptr;
    PineImage* clothesRight = nullptr;
    PineImage* godnessTree = nullptr;
    PineImage* hat = nullptr;
    PineImage* godStone = nullptr;
    PineImage* eyeImages[2] = {nullptr, nullptr};
    PineImage* godImages[kGlows] = {nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<XmlEffect> pieces[kPieces];
    uint8_t modeShown = 0;
    int windClock = 0;
    int showMin = 0;
    int showMax = 0;
    int pauseMin = 0;
    int pauseMax = 0;
};

} // namespace Pine
