#pragma once

#include "game/anim/AnimObject.h"
#include "game/anim/IAnimObjectListener.h"
#include "game/items/LevelItem.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Pine {

// A decoration that animates on its own: its own picture a set number of times, then one of its
// alternative animations picked at random (with its sound on the first run), then its own picture
// again. Without a picture of its own it rests unseen for a random pause between alternatives.
class Animation : public LevelItem, public IAnimObjectListener {
  public:
    Animation();
    ~Animation() override;

    void SetCell(int column, int row) override;
    void Draw(Graphics& g) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    ItemTooltip GetTooltip(bool checkState) override;
    void OnAnimEnd(PineImage* ended) override;

    void ChoosePause();
    void PlayNext();
    // Plays once from the start: the current run again, or at once the next alternative of an
    // item resting unseen.
    void Replay();
    // Stands still on one cel of its own picture: a picture whose cels are states, not steps.
    void HoldCel(int cel);

    AnimObject& GetAnimation() { return *animation; }
    PineImage* GetCurrent() const { return current; }
    const std::vector<PineImage*>& GetImages() const { return images; }
    const std::vector<std::string>& GetSounds() const { return sounds; }
    const std::vector<std::pair<int, int>>& GetSoundFrames() const { return soundFrames; }
    const std::vector<int>& GetRepeatCounts() const { return repeatCounts; }
    int GetRunsDone() const { return runsDone; }
    int GetRunsWanted() const { return runsWanted; }
    int GetPause() const { return pause; }
    int GetPauseElapsed() const { return pauseElapsed; }

    // Written by the fish manager: it stops the fish and plays them once now and then.
    bool active = true;
    bool playOnce = false;

  private:
    // The middle of the current picture, where the animation is drawn.
    void PlaceAnimation();
    void StartRun(const std::string& sound, const std::pair<int, int>& frames);
    // Takes alternative k at random: its picture, sound, frames and repeat count.
    void PickAlternative(std::string& sound, std::pair<int, int>& frames);

    std::unique_ptr<AnimObject> animation;
    std::vector<PineImage*> images;
    std::vector<std::string> sounds;
    std::vector<std::pair<int, int>> soundFrames;
    std::vector<int> repeatCounts;
    PineImage* current = nullptr;
    int runsDone = 0;
    int runsWanted = 0;
    int baseRuns = 0;
    int pauseMin = 0;
    int pauseMax = 0;
    int pause = 0;
    int pauseElapsed = 0;
    bool showTip = true;
};

} // namespace Pine
