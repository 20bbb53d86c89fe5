#pragma once

namespace Pine {

class PineImage;

// Told by an AnimObject when the animation of an image reaches its last frame or wraps round.
class IAnimObjectListener {
  public:
    virtual ~IAnimObjectListener() = default;
    virtual void OnAnimEnd(PineImage* image) = 0;
};

} // namespace Pine
