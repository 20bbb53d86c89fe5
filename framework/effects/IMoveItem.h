#pragma once

namespace Pine {

class Graphics;

// A transient thing that is updated, drawn and dropped by its owner once it has finished.
class IMoveItem {
  public:
    virtual ~IMoveItem() = default;
    virtual void Draw(Graphics* graphics) = 0;
    virtual void Update(int elapsedMs) = 0;
    // False once finished.
    virtual bool IsActive() = 0;
    virtual void Start() = 0;
};

} // namespace Pine
