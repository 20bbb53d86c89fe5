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

  private:
    friend DirectDraw* directDrawCreate();
    DirectDraw() = default;
};

using DirectDrawCreateFunction = DirectDraw* (*)();
DirectDraw* directDrawCreate();

} // namespace platform
