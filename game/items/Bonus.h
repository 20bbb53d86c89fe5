#pragma once

#include "game/items/LevelItem.h"

#include <memory>

namespace Pine {

class NPyroEffect;

// A pickup: done the moment a worker reaches it, then it flies to the bonus panel, whose kind
// decides what it does.
class Bonus : public LevelItem {
  public:
    enum BonusKind {
        KIND_NONE = 0,
        KIND_BOOTS = 1,
        KIND_CLOCK = 2,
        KIND_RES_BOOST = 3,
        KIND_ROAD_BOOST = 4,
        KIND_ACTION_BOOST = 5
    };

    Bonus();
    ~Bonus() override;

    void DrawTopLayer(Graphics& g) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void StartAction() override;
    void PlayAppearEffect() override;
    void StartItemParticle() override;

    // The comet to the panel, from the middle of the picture.
    void SendToPanel();
    int GetBonusKind() const;
    static int KindOfSubtype(const std::string& subtypeName);
    NPyroEffect& GetParticles() { return *particles; }

  private:
    std::unique_ptr<NPyroEffect> particles;
};

} // namespace Pine
