#pragma once

#include "game/board/BaseManager.h"

#include <string>
#include <vector>

namespace Pine {

// Stand-in for the help manager until it is built: it keeps the board it is set up with and the level's help
// tags.
class HelpManager : public BaseManager {
  public:
    virtual void SetHelpTags(const std::vector<std::string>& tags) { helpTags = tags; }

    std::vector<std::string> helpTags;
};

} // namespace Pine
