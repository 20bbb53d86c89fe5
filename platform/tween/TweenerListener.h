#pragma once

namespace tween {

class TweenerParam;

// Told about every tween of the tweeners it is registered with. The parameter handed to onStart and
// onStep is the running tween's own record; onComplete gets a copy, taken after the tween left the list.
class TweenerListener {
  public:
    virtual ~TweenerListener() = default;
    virtual void onStart(TweenerParam& param) { (void)param; }
    virtual void onStep(TweenerParam& param) { (void)param; }
    virtual void onComplete(TweenerParam& param) { (void)param; }
};

} // namespace tween
