/*
 * Counts references to the layer's objects and ties each tracked resource to its device.
 */
#include "platform/direct3d/D3dObject.h"

#include "platform/direct3d/D3dDevice.h"

namespace platform {

D3dObject::~D3dObject() {
    if (system)
        releaseD3dSystemObject(system, systemVersion);
}

uint32_t D3dObject::addRef() {
    return ++references;
}

uint32_t D3dObject::release() {
    // Kept in a local because the member is gone after the delete.
    uint32_t left = --references;
    if (left == 0)
        delete this;
    return left;
}

D3dResource::D3dResource(D3dDevice* owner, D3dPool resourcePool, uint64_t bytes, bool isTracked)
    : device(owner), pool(resourcePool), videoBytes(bytes), tracked(isTracked) {
    if (tracked) {
        device->addRef();
        device->resourceCreated(this);
    }
}

D3dResource::~D3dResource() {
    if (tracked) {
        // The device must be told before its reference is dropped, since that release may destroy
        // it.
        device->resourceDestroyed(this);
        device->release();
    }
}

} // namespace platform
