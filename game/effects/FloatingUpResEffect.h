#pragma once

#include "framework/effects/BaseEffect.h"
#include "game/board/IBoardEffects.h"
#include "game/effects/MultiEffects.h"

#include <memory>
#include <vector>
#include <string>

namespace Pine {

class PineFont;
class PineImage;

// A "+N" with its resource icon rising 160 pixels from where a building produced: it grows from
// a tenth of its size with a bounce and fades in, fades out from 0.75 s on, and is hidden when
// the rise ends at 1.5 s.
class FloatingUpResEffect : public BaseEffect {
  public:
    FloatingUpResEffect();
    ~FloatingUpResEffect() override;

    void onComplete(tween::TweenerParam& param) override;
    void DrawImage(Graphics& g, float drawX, float drawY) override;
    void Show() override;
    void Hide() override;

    // Kind 0 food, 1 wood, 2 gold, 3 stones (others show no icon). An amount below 1 changes
    // nothing.
    void Init(int resourceKind, int resourceAmount);

    // Where the rise starts.
    float startX = 0.0f;
    float startY = 0.0f;

    const std::wstring& GetText() const { return text; }
    int GetAmount() const { return amount; }
    int GetKind() const { return kind; }
    PineImage* GetIcon() const { return icon; }

    static constexpr int kPictureWidth = 128;
    static constexpr int kPictureHeight = 64;

    // A picture made as a render target, ready for a gain to draw into.
    static std::shared_ptr<PineImage> MakePicture();
    // The gain draws into this picture from now on.
    void AdoptPicture(std::shared_ptr<PineImage> made);

  private:
    void Render();

    std::wstring text;
    PineFont* font = nullptr;
    PineImage* icon = nullptr;
    int amount = 0;
    int kind = 0;
    std::shared_ptr<PineImage> picture;
    tween::TweenerParam rise;
    tween::TweenerParam grow;
    tween::TweenerParam fadeIn;
    tween::TweenerParam fadeOut;
};

// A building's gains: one effect for each gain while the others still rise.
class FloatingUpResEffects : public IResourceGains {
  public:
    // Pictures are made with the building, when its level starts, so that its gains, inside an
    // update, make none: two, as deliveries that follow each other closely show two gains rising
    // at once; later gains draw again into the finished ones'.
    static constexpr int kPicturesMade = 2;
    FloatingUpResEffects() {
        for (int i = 0; i < kPicturesMade; i++)
            spares.push_back(FloatingUpResEffect::MakePicture());
    }
    void Add(int resourceKind, int amount) override {
        const size_t before = effects.GetCount();
        FloatingUpResEffect* gain = effects.AddEffect();
        if (effects.GetCount() > before && !spares.empty()) {
            gain->AdoptPicture(std::move(spares.back()));
            spares.pop_back();
        }
        gain->Init(resourceKind, amount);
        gain->startX = 0.0f;
        gain->startY = 0.0f;
        gain->Show();
    }
    void Clear() override { effects.Clear(); }
    void Update(int elapsedMs) override { effects.Update(elapsedMs); }
    void Draw(Graphics& g, float drawX, float drawY) override { effects.Draw(g, drawX, drawY); }

    MultiEffects<FloatingUpResEffect> effects;
    std::vector<std::shared_ptr<PineImage>> spares;
};

} // namespace Pine
