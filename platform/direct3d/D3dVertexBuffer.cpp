/*
 * Keeps a vertex buffer's contents in one byte vector, sized at construction; lock checks the
 * range and points straight into it.
 */
#include "platform/direct3d/D3dVertexBuffer.h"

namespace platform {

D3dVertexBuffer::D3dVertexBuffer(D3dDevice* owner, uint32_t length, uint32_t bufferUsage, uint32_t format,
                                 D3dPool bufferPool)
    : D3dResource(owner, bufferPool, bufferPool == D3dPool::SystemMemory ? 0 : length), bytes(length),
      usage(bufferUsage), fvf(format) {}

D3dResult D3dVertexBuffer::lock(uint32_t offset, uint32_t size, void** data, uint32_t) {
    // Subtracting first keeps the sum from wrapping: of 100 bytes, offset 60 with size 50 fails.
    if (!data || offset > bytes.size() || (size != 0 && size > bytes.size() - offset))
        return kD3dErrInvalidCall;
    *data = bytes.data() + offset;
    locked = true;
    return kD3dOk;
}

D3dResult D3dVertexBuffer::unlock() {
    locked = false;
    return kD3dOk;
}

} // namespace platform
