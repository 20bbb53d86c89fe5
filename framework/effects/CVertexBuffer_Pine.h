#pragma once

#include "platform/particles/PyroGraphics.h"

#include <cstdint>
#include <memory>

namespace PyroParticles {

// A vertex buffer of the particle device: plain memory, so locking costs nothing.
class CVertexBuffer_Pine : public PyroGraphics::IVertexBuffer {
  public:
    CVertexBuffer_Pine(uint32_t vertexCount, uint32_t vertexSize, uint32_t format);

    int Lock() override { return 0; }
    int Unlock() override { return 0; }
    int LockRange(uint32_t, uint32_t) override { return 0; }
    int UnlockRange() override { return 0; }
    void* GetData() override { return data.get(); }

    uint32_t GetVertexSize() const { return vertexSize; }
    uint32_t GetFormat() const { return format; }

  private:
    std::unique_ptr<uint8_t[]> data;
    uint32_t format;
    uint32_t vertexSize;
};

} // namespace PyroParticles
