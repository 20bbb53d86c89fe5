#pragma once

#include <cstdint>

namespace PyroParticles {
namespace PyroGraphics {

// The library's quads, as it writes them into a vertex buffer: four vertices per quad in the
// order top-left, top-right, bottom-right, bottom-left, each kVertexSize bytes.
constexpr uint32_t kVertexSize = 28;
constexpr uint32_t kOffsetX = 0;      // float, caller's coordinates
constexpr uint32_t kOffsetY = 4;      // float
constexpr uint32_t kOffsetZ = 8;      // float, always 0
constexpr uint32_t kOffsetW = 12;     // float, always 1
constexpr uint32_t kOffsetColor = 16; // uint32 0xAARRGGBB, the same on all four vertices
constexpr uint32_t kOffsetU = 20;     // float 0..1 across the texture
constexpr uint32_t kOffsetV = 24;     // float 0..1 down the texture
constexpr uint32_t kVertexFormat = 0x144;

// Render states the library sets; a device may ignore any other state.
constexpr int kRenderStateAdditive = 4; // value 1: additive blending, 0: normal alpha blending

class IVertexBuffer {
  public:
    virtual ~IVertexBuffer() = default;
    virtual int Lock() = 0;
    virtual int Unlock() = 0;
    virtual int LockRange(uint32_t byteOffset, uint32_t byteCount) = 0;
    virtual int UnlockRange() = 0;
    virtual void* GetData() = 0;
};

class IVertexBuffer2 {
  public:
    virtual ~IVertexBuffer2() = default;
    virtual IVertexBuffer* GetBuffer() = 0;
    virtual uint32_t GetVertexSize() = 0;
    // Copies byteCount bytes from source into the buffer at byteOffset.
    virtual int Fill(const void* source, uint32_t byteOffset, uint32_t byteCount) = 0;
};

class ITexture {
  public:
    virtual ~ITexture() = default;
};

class IBitmap {
  public:
    virtual ~IBitmap() = default;
};

// A device's view of the pixels the library hands over: bytes red, green, blue, alpha, rows top
// first.
class CBitmap : public IBitmap {
  public:
    CBitmap(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch)
        : pixels(pixels), width(width), height(height), pitch(pitch) {}

    uint8_t* pixels; // not owned
    uint32_t width;
    uint32_t height;
    uint32_t pitch;
};

// The drawing device the program gives the library. Every operation returns 0 for success.
class IDevice {
  public:
    virtual ~IDevice() = default;

    virtual int SetMatrix(int kind, const float* matrix) = 0;
    virtual int SetRenderState(int state, int value) = 0;
    virtual int CreateVertexBuffer(IVertexBuffer** buffer, uint32_t vertexCount, uint32_t vertexSize,
                                   uint32_t format, uint32_t flags);
    // Made through CreateVertexBuffer and wrapped.
    virtual int CreateVertexBuffer2(IVertexBuffer2** buffer, uint32_t vertexCount, uint32_t vertexSize,
                                    uint32_t format, uint32_t flags);
    virtual int CreateIndexBuffer(void** buffer, uint32_t indexCount, uint32_t format, uint32_t flags) = 0;
    virtual int CreateTexture(ITexture** texture, IBitmap* bitmap, uint32_t flags) = 0;
    virtual int CreateBitmap(IBitmap** bitmap, uint8_t* pixels, uint32_t width, uint32_t height,
                             uint32_t pitch) = 0;
    virtual int SetTextureFilter(int linear) = 0;
    virtual int SetTexture(int stage, ITexture* texture) = 0;
    virtual int RenderQuads(IVertexBuffer* buffer, uint32_t firstQuad, uint32_t quadCount, uint32_t flags);
    virtual int RenderQuads2(IVertexBuffer2* buffer, uint32_t firstQuad, uint32_t quadCount, uint32_t flags);
    virtual int Flush() = 0;
};

// Gives a plain vertex buffer the fill operation of the second buffer kind.
class CVertexBuffer2Adaptor : public IVertexBuffer2 {
  public:
    CVertexBuffer2Adaptor(IVertexBuffer* buffer, uint32_t vertexSize);
    ~CVertexBuffer2Adaptor() override;
    CVertexBuffer2Adaptor(const CVertexBuffer2Adaptor&) = delete;
    CVertexBuffer2Adaptor& operator=(const CVertexBuffer2Adaptor&) = delete;

    IVertexBuffer* GetBuffer() override { return buffer; }
    uint32_t GetVertexSize() override { return vertexSize; }
    int Fill(const void* source, uint32_t byteOffset, uint32_t byteCount) override;

  private:
    IVertexBuffer* buffer; // owned
    uint32_t vertexSize;
};

} // namespace PyroGraphics
} // namespace PyroParticles
