#pragma once

#include "platform/tween/TweenerListener.h"
#include "platform/tween/TweenerParam.h"

#include <memory>
#include <vector>

namespace tween {

// Runs tweens of float properties and tells its listeners about them. Listener callbacks may add and
// remove tweens (the completing one included) and listeners while a step runs: removed tweens are never
// stepped again, and a tween added during a step waits for the next step.
class Tweener {
  public:
    Tweener() = default;
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;
    ~Tweener();

    // Copies the parameter; each property starts from its target's value at this moment.
    void addTween(const TweenerParam& param);
    // Removes the first running tween equal to the parameter.
    void removeTween(const TweenerParam& param);
    void removeAllTweens();

    void addListener(TweenerListener* listener);
    void removeListener(TweenerListener* listener);

    // Advances every tween by the elapsed milliseconds. A delay passes first (onStart when it has);
    // then onStep, then the targets move. A tween whose duration has passed gets its exact final values
    // and is completed (removed, onComplete) on the following step.
    void step(int elapsedMs);

  private:
    struct Tween {
        TweenerParam param;
        float delayElapsed = 0.0f;
        float elapsed = 0.0f;
        bool started = false;
        bool finished = false;
        bool removed = false;
    };

    template <typename Call> void notify(Call call);
    void advance(Tween& tween, float elapsedMs);
    void purge();

    std::vector<std::unique_ptr<Tween>> tweens;
    std::vector<TweenerListener*> listeners;
    bool stepping = false;
};

} // namespace tween
