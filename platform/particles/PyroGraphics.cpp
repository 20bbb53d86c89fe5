/*
 * Gives devices default behaviour for the optional buffer and drawing calls. A device that does
 * not override CreateVertexBuffer or RenderQuads reports failure from them, while the calls for
 * the second buffer kind are built on those two, through an adaptor that owns the plain buffer and
 * deletes it with itself.
 */
#include "platform/particles/PyroGraphics.h"

#include <cstring>

namespace PyroParticles {
namespace PyroGraphics {

int IDevice::CreateVertexBuffer(IVertexBuffer** buffer, uint32_t, uint32_t, uint32_t, uint32_t) {
    if (buffer)
        *buffer = nullptr;
    return 1;
}

int IDevice::CreateVertexBuffer2(IVertexBuffer2** buffer, uint32_t vertexCount, uint32_t vertexSize,
                                 uint32_t format, uint32_t flags) {
    IVertexBuffer* plain = nullptr;
    int result = CreateVertexBuffer(&plain, vertexCount, vertexSize, format, flags);
    if (result != 0)
        return result;
    *buffer = new CVertexBuffer2Adaptor(plain, vertexSize);
    return 0;
}

int IDevice::RenderQuads(IVertexBuffer*, uint32_t, uint32_t, uint32_t) {
    return 1;
}

int IDevice::RenderQuads2(IVertexBuffer2* buffer, uint32_t firstQuad, uint32_t quadCount, uint32_t flags) {
    // No buffer counts as nothing to draw, hence success.
    if (!buffer)
        return 0;
    return RenderQuads(buffer->GetBuffer(), firstQuad, quadCount, flags);
}

CVertexBuffer2Adaptor::CVertexBuffer2Adaptor(IVertexBuffer* buffer, uint32_t vertexSize)
    : buffer(buffer), vertexSize(vertexSize) {}

CVertexBuffer2Adaptor::~CVertexBuffer2Adaptor() {
    delete buffer;
}

int CVertexBuffer2Adaptor::Fill(const void* source, uint32_t byteOffset, uint32_t byteCount) {
    if (!buffer)
        return 1;
    int result = buffer->Lock();
    if (result != 0)
        return result;
    auto* data = static_cast<uint8_t*>(buffer->GetData());
    // Without data or bytes nothing is copied, but Unlock still pairs with the Lock above and
    // gives the result.
    if (data && byteCount > 0)
        std::memcpy(data + byteOffset, source, byteCount);
    return buffer->Unlock();
}

} // namespace PyroGraphics
} // namespace PyroParticles
