#pragma once

#include <string>

namespace Pine {

// Lists name themselves by their id.
class ListListener {
  public:
    virtual ~ListListener() = default;
    virtual void ListClicked(const std::string& id, int index, int clickCount) = 0;
    virtual void ListClosed(const std::string& id) = 0;
    virtual void ListHiliteChanged(const std::string& id, int oldIndex, int newIndex) = 0;
};

} // namespace Pine
