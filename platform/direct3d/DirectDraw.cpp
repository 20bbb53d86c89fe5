/*
 * Answers the video memory question from the adapter layer, the total out of its settings and the
 * free bytes out of its accounting.
 */
#include "platform/direct3d/DirectDraw.h"

#include "platform/direct3d/D3dAdapter.h"

namespace platform {

DirectDraw* directDrawCreate() {
    return new DirectDraw();
}

DirectDraw* DirectDraw::createFromEntry(void (*entry)()) {
    return entry ? reinterpret_cast<DirectDrawCreateFunction>(entry)() : nullptr;
}

D3dResult DirectDraw::getAvailableVideoMemory(uint64_t* total, uint64_t* free) {
    // Either pointer may be null, but not both.
    if (!total && !free)
        return kD3dErrInvalidCall;
    if (total)
        *total = d3dAdapterSettings().videoMemoryBytes;
    if (free)
        *free = D3dAdapter::videoBytesFree();
    return kD3dOk;
}

} // namespace platform
