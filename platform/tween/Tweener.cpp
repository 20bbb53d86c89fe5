#include "platform/tween/Tweener.h"

#include <algorithm>

namespace tween {

Tweener::~Tweener() = default;

void Tweener::addTween(const TweenerParam& param) {
    auto tween = std::make_unique<Tween>();
    tween->param = param;
    for (TweenerProperty& property : tween->param.properties) {
        if (property.target)
            property.startValue = *property.target;
    }
    tweens.push_back(std::move(tween));
}

void Tweener::removeTween(const TweenerParam& param) {
    for (auto& tween : tweens) {
        if (!tween->removed && tween->param == param) {
            tween->removed = true;
            break;
        }
    }
    purge();
}

void Tweener::removeAllTweens() {
    for (auto& tween : tweens)
        tween->removed = true;
    purge();
}

void Tweener::addListener(TweenerListener* listener) {
    if (listener)
        listeners.push_back(listener);
}

void Tweener::removeListener(TweenerListener* listener) {
    auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
}

// Calls every listener registered now that is still registered when its turn comes.
template <typename Call> void Tweener::notify(Call call) {
    const std::vector<TweenerListener*> snapshot = listeners;
    for (TweenerListener* listener : snapshot) {
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            call(listener);
    }
}

void Tweener::step(int elapsedMs) {
    // A step from inside a callback of this tweener would step the same tweens twice.
    if (stepping)
        return;
    stepping = true;
    // Tweens appended by callbacks lie beyond this count; entries are only erased by purge, which
    // waits until the step is over, so the indices and the records stay valid throughout.
    const size_t count = tweens.size();
    for (size_t i = 0; i < count; ++i) {
        Tween& tween = *tweens[i];
        if (tween.removed)
            continue;
        if (tween.finished) {
            notify([&](TweenerListener* listener) { listener->onStep(tween.param); });
            if (tween.removed)
                continue;
            tween.removed = true;
            TweenerParam done = tween.param;
            notify([&](TweenerListener* listener) { listener->onComplete(done); });
            continue;
        }
        advance(tween, static_cast<float>(elapsedMs));
    }
    stepping = false;
    purge();
}

void Tweener::advance(Tween& tween, float elapsedMs) {
    if (!tween.started) {
        tween.delayElapsed += elapsedMs;
        if (tween.delayElapsed < tween.param.delay)
            return;
        // The part of this step that the delay did not use already counts for the tween.
        elapsedMs = tween.delayElapsed - tween.param.delay;
        tween.started = true;
        notify([&](TweenerListener* listener) { listener->onStart(tween.param); });
        if (tween.removed)
            return;
    }
    notify([&](TweenerListener* listener) { listener->onStep(tween.param); });
    if (tween.removed)
        return;
    tween.elapsed += elapsedMs;
    if (tween.elapsed >= tween.param.time) {
        for (const TweenerProperty& property : tween.param.properties) {
            if (property.target)
                *property.target = property.finalValue;
        }
        tween.finished = true;
        return;
    }
    const float eased = ease(tween.param.transition, tween.param.equation, tween.elapsed / tween.param.time);
    for (const TweenerProperty& property : tween.param.properties) {
        if (property.target)
            *property.target = property.startValue + (property.finalValue - property.startValue) * eased;
    }
}

void Tweener::purge() {
    if (stepping)
        return;
    std::erase_if(tweens, [](const std::unique_ptr<Tween>& tween) { return tween->removed; });
}

} // namespace tween
