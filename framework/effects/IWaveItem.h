#pragma once

namespace Pine {

// What the reachability wave tells an item it touches.
class IWaveItem {
  public:
    virtual ~IWaveItem() = default;
    virtual void SetAccessible(bool accessible) = 0;
};

} // namespace Pine
