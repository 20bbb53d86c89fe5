#pragma once

#include "framework/effects/SignEffect.h"
#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"

#include <string>
#include <vector>

namespace Pine {

// Hints at the items the level file names: a bobbing arrow over each until the player first
// sends a worker there. One sign is drawn at every hinted item, so they all bob in step.
class HelpManager : public BaseManager {
  public:
    static constexpr float kSignAmplitude = 5.0f;

    HelpManager();
    ~HelpManager() override;

    void Init(LevelBoard* levelBoard) override;
    void Update(int elapsedMs) override;
    void Draw(Graphics* graphics) override;
    void OnEvent(Event& event) override;

    // The level's help tags, in file order; each names the first board item with that tag.
    void SetHelpList(const std::vector<std::string>& tags);
    const std::vector<ptr::CountedPointer<LevelItem>>& GetHintedItems() const { return hintedItems; }
    const SignEffect& GetSign() const { return sign; }

    std::vector<std::string> helpTags;

  private:
    SignEffect sign;
    std::vector<ptr::CountedPointer<LevelItem>> hintedItems;
};

} // namespace Pine
