#pragma once

#include "platform/direct3d/D3dTypes.h"

#include <cstdint>

namespace platform {

class D3dDevice;

// Releases a system object behind one of the layer's (only the layer on the system's own
// Direct3D, on Windows, has them).
void releaseD3dSystemObject(void* object, uint32_t version);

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
    virtual ~D3dObject();

    // The system object behind another object of the layer.
    static void* systemOf(const D3dObject* object) { return object ? object->system : nullptr; }

    uint32_t references = 1;
    // Where the layer runs on the system's own Direct3D (Windows): the system's object behind this
    // one, released with it, and the interface version it belongs to (8 or 9).
    void* system = nullptr;
    uint32_t systemVersion = 0;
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
