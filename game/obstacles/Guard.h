/*
 * Declares an item that owns its animation and listens to it, so the end of one sequence can
 * decide what comes next.
 */
#pragma once

#include "game/anim/IMultiAnimObjectListener.h"
#include "game/anim/MultiAnimObject.h"
#include "game/obstacles/IdolGuard.h"

#include <memory>

namespace Pine {

// The barbarian: an animated guard that idles until paid, then walks off fading and leaves the
// board.
class Guard : public IdolGuard, public IMultiAnimObjectListener {
  public:
    // Limits for how often the usual frames play before the idle picture gets its turn; drawn anew
    // for each sequence.
    static constexpr int kMinIdleRepeats = 9;
    static constexpr int kMaxIdleRepeats = 12;

    Guard();
    ~Guard() override;

    void Draw(Graphics& g) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void FinishAction() override;
    void OnWorkDone() override;
    void StartIdleSequence();

    void OnAnimPartFinished(std::string name, ptr::CountedPointer<AbstractAnimPart> part) override;

    MultiAnimObject& GetAnimation() { return *animation; }
    bool IsAnimating() const { return animating; }

  private:
    // Created in the constructor, before any other method can run, so the methods use it without a
    // null test.
    std::unique_ptr<MultiAnimObject> animation;
    bool animating = true;
};

} // namespace Pine
