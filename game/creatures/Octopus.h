#pragma once

#include "game/anim/IMultiAnimObjectListener.h"
#include "game/anim/MultiAnimObject.h"
#include "game/creatures/Animal.h"

namespace Pine {

// The animal that surfaces from the water: frame animations instead of the item's effect. It is
// on the map from the start, so it can be kicked while it still surfaces.
class Octopus : public Animal, public IMultiAnimObjectListener {
  public:
    Octopus();
    ~Octopus() override;

    // Its animation is drawn about the hit area's centre: the element's own test covers it.
    bool HitTest(int x, int y) const override { return checked && BaseElement::HitTest(x, y); }
    void Draw(Graphics& g) override;
    void DrawTopLayer(Graphics& g) override;
    void Update(int elapsedMs) override;
    void Appear() override;
    void DriveOut() override;
    void SetAnimSequence(int n) override;

    void OnAnimPartFinished(std::string name, ptr::CountedPointer<AbstractAnimPart> part) override;

    MultiAnimObject& GetAnimation() { return *animation; }

  private:
    // Plays one part under the sequence name.
    void Play(const std::string& name, AbstractAnimPart* part);

    ptr::CountedPointer<MultiAnimObject> animation;
};

} // namespace Pine
