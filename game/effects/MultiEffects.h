#pragma once

#include "framework/effects/BaseEffect.h"

#include <memory>
#include <vector>

namespace Pine {

// Many short effects of one kind behind one effect: draw, update and hide reach each of them.
// Finished effects are reused, so the pool only grows while effects overlap. It never has an
// image of its own.
template <typename Effect> class MultiEffects : public BaseEffect {
  public:
    MultiEffects() = default;
    ~MultiEffects() override { Clear(); }

    void Draw(Graphics& g, float drawX, float drawY) override {
        for (auto& effect : effects)
            effect->Draw(g, drawX, drawY);
    }
    void Update(int elapsedMs) override {
        for (auto& effect : effects)
            effect->Update(elapsedMs);
    }
    void Hide() override {
        for (auto& effect : effects)
            effect->Hide();
    }

    // The first effect that is not active, else a new one; the caller sets it up and shows it.
    Effect* AddEffect() {
        for (auto& effect : effects)
            if (!effect->active)
                return effect.get();
        effects.push_back(std::make_unique<Effect>());
        return effects.back().get();
    }
    void Clear() { effects.clear(); }

    size_t GetCount() const { return effects.size(); }
    Effect* GetEffect(size_t index) const { return effects[index].get(); }

  private:
    std::vector<std::unique_ptr<Effect>> effects;
};

} // namespace Pine
