#pragma once

#include "platform/direct3d/D3dTypes.h"

#include <cstdint>

namespace platform {

class D3dDevice;

// Counted like the interface objects it stands for: made with one reference, destroyed when
// the last one is released.
class D3dObject {
  public:
    D3dObject(const D3dObject&) = delete;
    D3dObject& operator=(const D3dObject&) = delete;

    virtual uint32_t addRef();
    virtual uint32_t release();
    uint32_t getReferenceCount() const { return references; }

  protected:
    D3dObject() = default;
    virtual ~D3dObject() = default;

    uint32_t references = 1;
};

// Something a device made: it keeps its device alive, and the device knows what it holds in
// which pool (a reset fails while default-pool objects live) and how much video memory it uses.
class D3dResource : public D3dObject {
  public:
    D3dPool getPool() const { return pool; }
    D3dDevice* getDevice() const { return device; }
    uint64_t getVideoBytes() const { return videoBytes; }

  protected:
    // A tracked resource keeps its device alive and counts for resets and memory; the surfaces
    // of a texture's levels and the device's own back buffer and depth buffer are not tracked.
    D3dResource(D3dDevice* device, D3dPool pool, uint64_t videoBytes, bool tracked = true);
    ~D3dResource() override;

    D3dDevice* device;
    D3dPool pool;
    uint64_t videoBytes;
    bool tracked;
};

} // namespace platform
