#pragma once

#include "framework/util/CountedPointer.h"
#include "game/level/TutorialCondition.h"

#include <string>
#include <utility>
#include <vector>

namespace Pine {

// One tutorial step of the level: its picture and text, the road it may point at, its arrows
// (tag, side) and the conditions under which it fires.
class TutorialTask {
  public:
    using Arrow = std::pair<std::string, std::string>;

    TutorialTask() = default;
    virtual ~TutorialTask() = default;

    // The first arrow leads the arrow list, the further ones follow in order.
    void Init(const std::vector<ptr::CountedPointer<TutorialCondition>>& taskConditions,
              const std::string& taskImage, const std::string& taskText, const std::string& taskRoadTag,
              const std::string& arrowTag, const std::string& arrowSide,
              const std::vector<Arrow>& furtherArrows);

    // Not once shown; then any condition that matches.
    bool Matches(const std::string& word, const std::string& value, int number) const;

    std::vector<ptr::CountedPointer<TutorialCondition>> conditions;
    std::string image;
    std::string text;
    std::string roadTag;
    std::vector<Arrow> arrows;
    // Set when the step fires; a step fires once a level.
    bool shown = false;
};

} // namespace Pine
