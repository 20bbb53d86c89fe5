#pragma once

#include "framework/graphics/Spline.h"

namespace Pine {

// One piece of the road between two consecutive road points, cut from the road's strip.
class RoadSection {
  public:
    // The state is the type of the section's first road point.
    enum State : int {
        STATE_NONE = 0,   // never drawn or built
        STATE_ABSENT = 1, // drawn only once the road is idle
        STATE_BUILDABLE = 2,
        STATE_BUILT = 3,
        STATE_BRIDGE = 4, // under a bridge: passable once the bridge is finished
    };

    RoadSection() = default;
    virtual ~RoadSection() = default;

    SplinePoint start;
    SplinePoint end;
    SplinePoint middle;
    // Halfway between the start and the strip sample just before the end: where the marker is
    // drawn and where a bridge is looked for.
    SplinePoint markerPoint;
    // The cell under the middle, where a worker goes to build.
    int workRow = 0;
    int workColumn = 0;
    int firstSample = 0;
    int lastSample = 0;
    int state = STATE_NONE;
    // 0..1, how much of the building is done.
    float progress = 0;
    // Set once the section has been next in line; never cleared.
    bool frontier = false;
    // A worker has been sent to build it.
    bool busy = false;
    // The worker has arrived and started.
    bool workStarted = false;
};

} // namespace Pine
