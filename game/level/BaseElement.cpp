/*
 * Holds the placement and hit-test state that board elements share, with empty drawing hooks for
 * subclasses to override.
 */
#include "game/level/BaseElement.h"

#include <algorithm>
#include <cstdint>

namespace Pine {

void BaseElement::SetCell(int column, int row) {
    cellColumn = column;
    cellRow = row;
    // Overwrites the depth cell as well, so a different depth has to be set after this call.
    depthColumn = column;
    depthRow = row;
}

void BaseElement::SetCenterOffset(int column, int row) {
    centerColumn = column;
    centerRow = row;
}

bool BaseElement::HitTest(int x, int y) const {
    if (hidden && !accessible)
        return false;
    // Widened: a pointer far off the board must not overflow the squares.
    int64_t dx = int64_t(x) - hitCenterX;
    // Compares squares to avoid taking absolute values: with centre 100 and half width 10, x from
    // 91 to 109 hits, while 90 and 110 miss.
    if (dx * dx >= hitHalfWidthSquared)
        return false;
    int64_t dy = int64_t(y) - hitCenterY;
    return dy * dy < hitHalfHeightSquared;
}

void BaseElement::Draw(Graphics&) {}
void BaseElement::DrawTransport(Graphics&) {}
void BaseElement::DrawPlain(Graphics&) {}
void BaseElement::DrawTopLayer(Graphics&) {}

void BaseElement::SetHitBounds(int centreX, int centreY, int halfWidth, int halfHeight) {
    hitCenterX = centreX;
    hitCenterY = centreY;
    hitHalfWidth = halfWidth;
    hitHalfHeight = halfHeight;
    // HitTest reads only these squares, so assigning hitHalfWidth or hitHalfHeight directly does
    // not change the hit area.
    hitHalfWidthSquared = halfWidth * halfWidth;
    hitHalfHeightSquared = halfHeight * halfHeight;
}

bool BaseElement::Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace Pine
