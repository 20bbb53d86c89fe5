#pragma once

#include "platform/direct3d/D3dObject.h"

#include <cstdint>

namespace platform {

// The one question the renderers ask of the older display interface: how much local video
// memory the adapter has. Made by the "DirectDrawCreateEx" entry of the built-in "ddraw.dll".
class DirectDraw : public D3dObject {
  public:
    // Total and free bytes of local video memory.
    D3dResult getAvailableVideoMemory(uint64_t* total, uint64_t* free);

    // The object that a "ddraw.dll" module's "DirectDrawCreateEx" entry makes: the layer's own
    // from a built-in stand-in, one over the system's from the system's own module (Windows).
    static DirectDraw* createFromEntry(void (*entry)());

  private:
    friend DirectDraw* directDrawCreate();
    DirectDraw() = default;
};

using DirectDrawCreateFunction = DirectDraw* (*)();
DirectDraw* directDrawCreate();

} // namespace platform
