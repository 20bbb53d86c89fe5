#pragma once

#include "game/anim/IMultiAnimObjectListener.h"
#include "game/anim/MultiAnimObject.h"
#include "game/buildings/Building.h"

#include <memory>
#include <string>

namespace Pine {

// A building whose worker is seen busy at it while it stands idle: a few passes of his work,
// then a few of a pause, over and over, the counts drawn anew at every round. The kinds name the
// two pictures, the work's sound and how often the work repeats.
class WorkerAnimatorBuilding : public Building, public IMultiAnimObjectListener {
  public:
    static constexpr int kPauseRepeatsMin = 3;
    static constexpr int kPauseRepeatsMax = 7;
    // The pause picture holds this frame this long.
    static constexpr int kPausePartFrame = 5;
    static constexpr int kPausePartMs = 500;

    struct Look {
        // Empty: the item's unit animation at Init.
        const char* workImage;
        // Empty: a silent work.
        const char* workSound;
        int workSoundFrame;
        int workRepeatsMin;
        int workRepeatsMax;
        const char* pauseImage;
        // The cheering worker replaces the busy one.
        bool cheers;
        // Shows the static picture beside the cheering worker.
        bool staticWhenCheering;
    };

    explicit WorkerAnimatorBuilding(const Look& look);
    ~WorkerAnimatorBuilding() override;

    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void DrawOverlayImages(Graphics& g) override;
    void ApplyNextLevel() override;
    void OnAnimPartFinished(std::string name, ptr::CountedPointer<AbstractAnimPart> part) override;

    void BuildSequence();
    void WorkerAnimatorUpdate(int elapsedMs);
    // The animation image's first cel, as it stands when nobody works.
    void DrawStaticPicture(Graphics& g);
    MultiAnimObject& GetAnimator() { return *animator; }
    const Look& GetLook() const { return look; }

    std::unique_ptr<MultiAnimObject> animator;
    PineImage* workImage = nullptr;
    PineImage* pauseImage = nullptr;

  protected:
    // Right after the building's own update, before the worker's.
    virtual void OnBuildingUpdated(int) {}
    // The worker starts or stops; the kinds add what goes with him.
    virtual void OnWorkerStarted() {}
    virtual void OnWorkerStopped() {}
    // The overlays the kind adds over the playing worker.
    virtual void DrawOverWorker(Graphics&) {}

  private:
    Look look;
};

} // namespace Pine
