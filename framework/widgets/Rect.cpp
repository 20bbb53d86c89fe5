/*
 * Computes an overlap from edges: the larger left and top, the smaller right and bottom, turned
 * back into a position and size.
 */
#include "framework/widgets/Rect.h"

#include <algorithm>

namespace Pine {

Rect Rect::Intersection(const Rect& other) const {
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int right = std::min(x + width, other.x + other.width);
    const int bottom = std::min(y + height, other.y + other.height);
    if (right - left < 0 || bottom - top < 0)
        return Rect();
    return Rect(left, top, right - left, bottom - top);
}

} // namespace Pine
