#pragma once

#include "platform/direct3d/D3dObject.h"

#include <cstdint>
#include <vector>

namespace platform {

// Vertices in memory, drawn from where they lie; a lock hands out the memory itself, so a
// discarding lock and a no-overwrite lock cost the same.
class D3dVertexBuffer : public D3dResource {
  public:
    D3dResult lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    D3dResult unlock();

    // Device side.
    const uint8_t* getData() const { return bytes.data(); }
    uint32_t getLength() const { return uint32_t(bytes.size()); }
    uint32_t getFvf() const { return fvf; }
    bool isLocked() const { return locked; }

  private:
    friend class D3dDevice;
    D3dVertexBuffer(D3dDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, D3dPool pool);

    std::vector<uint8_t> bytes;
    uint32_t usage;
    uint32_t fvf;
    bool locked = false;
};

} // namespace platform
