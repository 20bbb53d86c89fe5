/*
 * Allocates vertexCount times vertexSize bytes, left uninitialised, which the buffer frees when
 * destroyed.
 */
#include "framework/effects/CVertexBuffer_Pine.h"

namespace PyroParticles {

CVertexBuffer_Pine::CVertexBuffer_Pine(uint32_t vertexCount, uint32_t size, uint32_t vertexFormat)
    : data(new uint8_t[size_t(vertexCount) * size_t(size)]), format(vertexFormat), vertexSize(size) {}

} // namespace PyroParticles
