#pragma once

#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"
#include "game/tutorials/TutorialArrow.h"
#include "game/level/TutorialTask.h"

#include <memory>
#include <string>
#include <vector>

class LevelData;

namespace Pine {

// Runs the level's tutorial steps: events become trigger words, the first waiting step whose
// condition matches opens the tutorial popup with its picture and text and points up to two
// arrows at items or at the road. The arrows go when the player acts on what they point at.
class TutorialsManager : public BaseManager {
  public:
    static constexpr int kArrowSlots = 2;

    TutorialsManager();
    ~TutorialsManager() override;

    // Set up by the level record instead of Init.
    virtual void LoadLevel(LevelBoard* levelBoard, const ptr::CountedPointer<LevelData>& record);
    void Update(int elapsedMs) override;
    void Draw(Graphics* graphics) override;
    void OnEvent(Event& event) override;
    // Fires at most one step: the first waiting one that matches; the item is the one an
    // "is_accessible" word is about.
    void CheckEvent(const std::string& word, const std::string& value, int number,
                    const ptr::CountedPointer<LevelItem>& item = ptr::CountedPointer<LevelItem>());

    // Points an arrow at the animal that keeps the workers in, for a player whose order it
    // refused; nothing when an arrow points there already or no animal is out. The arrow is one
    // tagged "animal", so it goes when the animal is driven off.
    void PointAtAnimal();

    const std::vector<ptr::CountedPointer<TutorialTask>>& GetTasks() const { return tasks; }
    int GetClickCount() const { return clickCounter; }
    const std::string& GetArrowTag(int slot) const { return arrowTags[slot]; }
    TutorialArrow* GetArrow(int slot) const { return arrows[slot].get(); }
    const std::vector<std::unique_ptr<TutorialArrow>>& GetHidingArrows() const { return hidingArrows; }

  private:
    // A new arrow in the slot; the one it held fades out.
    TutorialArrow& FreshArrow(int slot);
    void HideSlot(int slot);
    void HideArrowsTagged(const std::string& tag);

    int clickCounter = 0;
    std::vector<ptr::CountedPointer<TutorialTask>> tasks;
    std::string arrowTags[kArrowSlots];
    std::unique_ptr<TutorialArrow> arrows[kArrowSlots];
    std::vector<std::unique_ptr<TutorialArrow>> hidingArrows;
};

} // namespace Pine
