/*
 * Declares the drawing device that the particle library calls and the framework supplies with a
 * target. An effect must call SetContext before its emitters render, because RenderQuads draws
 * nothing while the context is null. Texture and draw mode persist between calls, so a draw uses
 * whatever was set last.
 */
#pragma once

#include "framework/graphics/PineTriVertex.h"
#include "platform/particles/PyroGraphics.h"

namespace Pine {
class Graphics;
class PineAppBase;
} // namespace Pine

namespace PyroParticles {

class CTexture_Pine;

// The particle library's drawing device: its quads become textured triangles drawn through the
// drawing context that the effect being rendered hands over.
class CGraphics_Pine : public PyroGraphics::IDevice {
  public:
    // Most quads in one draw call. The shared batch is sized from it at six vertices a quad, so
    // both change together.
    static constexpr int kBatchQuads = 100;

    explicit CGraphics_Pine(Pine::PineAppBase* application);
    ~CGraphics_Pine() override = default;
    CGraphics_Pine(const CGraphics_Pine&) = delete;
    CGraphics_Pine& operator=(const CGraphics_Pine&) = delete;

    int SetMatrix(int kind, const float* matrix) override;
    int SetRenderState(int state, int value) override;
    int CreateVertexBuffer(PyroGraphics::IVertexBuffer** buffer, uint32_t vertexCount, uint32_t vertexSize,
                           uint32_t format, uint32_t flags) override;
    int CreateIndexBuffer(void** buffer, uint32_t indexCount, uint32_t format, uint32_t flags) override;
    int CreateTexture(PyroGraphics::ITexture** texture, PyroGraphics::IBitmap* bitmap,
                      uint32_t flags) override;
    int CreateBitmap(PyroGraphics::IBitmap** bitmap, uint8_t* pixels, uint32_t width, uint32_t height,
                     uint32_t pitch) override;
    int SetTextureFilter(int linear) override;
    int SetTexture(int stage, PyroGraphics::ITexture* texture) override;
    int RenderQuads(PyroGraphics::IVertexBuffer* buffer, uint32_t firstQuad, uint32_t quadCount,
                    uint32_t flags) override;
    int Flush() override;

    // Set by each effect right before it renders.
    void SetContext(Pine::Graphics* graphics) { context = graphics; }
    Pine::Graphics* GetContext() const { return context; }
    int GetDrawMode() const { return drawMode; }
    Pine::PineAppBase* GetApplication() const { return application; }

  private:
    Pine::PineAppBase* application; // not owned
    // Not owned and not cleared after a draw, so it has to be set anew before rendering to another
    // target.
    Pine::Graphics* context = nullptr;
    // Not owned; while null, quads are drawn with a null image.
    CTexture_Pine* texture = nullptr;
    // 0 while additive drawing is on, otherwise 1.
    int drawMode = 1;
};

} // namespace PyroParticles
