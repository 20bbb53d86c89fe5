#pragma once

#include <string>

// When a tutorial step fires: a trigger word, the tag the event must carry and a value for the
// stock and click triggers.
class TutorialCondition {
  public:
    TutorialCondition() = default;
    TutorialCondition(const std::string& type, const std::string& tag, const std::string& value)
        : type(type), tag(tag), value(value) {}
    virtual ~TutorialCondition() = default;

    std::string type;
    std::string tag;
    std::string value;
};
