/*
 * Lets a pass repeat by never reporting an end, even on the last frame.
 */
#include "game/anim/CycledAnimPart.h"

namespace Pine {

bool CycledAnimPart::IsFinished() {
    return false;
}

} // namespace Pine
