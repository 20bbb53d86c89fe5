#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Pine {

// One action of an animation file: a tween of named properties, a wait, an instant change of
// values, or a change of image.
class XmlEffectAction {
  public:
    enum Type { MOVE = 0, CYCLE = 1, PINGPONG = 2, WAIT = 3, SET = 4, SETIMAGE = 5, SPLINE = 6 };

    virtual ~XmlEffectAction() = default;

    void Parse(const pugi::xml_node& element);
    // Overwrite the value at the first position of the named property; unknown names do nothing.
    void SetFromValue(const std::string& property, float value);
    void SetToValue(const std::string& property, float value);

    std::string id;
    int type = MOVE;
    int16_t transition = 0;
    int16_t equation = 2;
    float time = 0.0f;
    std::string imageId;
    std::vector<float> fromValues;
    std::vector<float> toValues;
    std::vector<std::string> propertyNames;
};

// The pieces of a comma-separated list, untrimmed; an empty text gives no pieces.
std::vector<std::string> SplitEffectList(const std::string& text);
// The longest decimal number at the start of the text after white space; 0 when there is none.
float ParseEffectNumber(const std::string& text);

} // namespace Pine
