#pragma once

#include <string>

namespace Pine {

// Told where a scrolled view now starts.
class ScrollListener {
  public:
    virtual ~ScrollListener() = default;
    virtual void ScrollPosition(const std::string& id, double position) = 0;
};

} // namespace Pine
