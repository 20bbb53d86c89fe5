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

    // The word must be the type. A stock word fires when the stock hits the value exactly, the
    // click count once it reaches the value; any other word needs the event's text to be the tag.
    bool Matches(const std::string& word, const std::string& eventValue, int number) const;

    std::string type;
    std::string tag;
    std::string value;
};
