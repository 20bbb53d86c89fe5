/*
 * Fills tween records and compares two of them, taking the properties pairwise in the order they
 * were added.
 */
#include "platform/tween/TweenerParam.h"

namespace tween {

TweenerParam::TweenerParam(float time, short transition, short equation, float delay)
    : time(time), transition(transition), equation(equation), delay(delay) {}

void TweenerParam::addProperty(float* target, float finalValue) {
    // Only the address is kept, so the float must outlive any write through it.
    properties.push_back(TweenerProperty{target, 0.0f, finalValue});
}

bool TweenerParam::operator==(const TweenerParam& other) const {
    if (time != other.time || transition != other.transition || equation != other.equation ||
        name != other.name || properties.size() != other.properties.size())
        return false;
    // Equal sizes were checked above, so i is valid in both lists.
    for (size_t i = 0; i < properties.size(); ++i) {
        if (properties[i].target != other.properties[i].target ||
            properties[i].finalValue != other.properties[i].finalValue)
            return false;
    }
    return true;
}

} // namespace tween
