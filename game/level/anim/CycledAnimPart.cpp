/*
 * Reports the part as unfinished on each call, so waiting for its end never succeeds.
 */
#include "game/level/anim/CycledAnimPart.h"

namespace Pine {

bool CycledAnimPart::IsFinished() {
    return false;
}

} // namespace Pine
