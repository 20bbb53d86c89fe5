#pragma once

#include <string>

namespace Pine {

// Told about every tweened command of an animation that completes.
class IXmlEffectListener {
  public:
    virtual ~IXmlEffectListener() = default;
    virtual void OnCommandComplete(std::string effectName, std::string completion, std::string actionId) = 0;
};

} // namespace Pine
