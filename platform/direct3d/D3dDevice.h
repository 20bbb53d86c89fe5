#pragma once

#include "platform/direct3d/D3dObject.h"
#include "platform/direct3d/D3dPixelShader.h"
#include "platform/direct3d/D3dQuery.h"
#include "platform/direct3d/D3dSurface.h"
#include "platform/direct3d/D3dTexture.h"
#include "platform/direct3d/D3dVertexBuffer.h"
#include "platform/gl/GlContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct D3dGlFunctions;

// A rendering device on a window, drawn with OpenGL. Every colour surface, the back buffer too,
// is rendered top row first into a framebuffer object; present copies the back buffer onto the
// window upside down and swaps. Positions are moved so that pixel centres lie on whole
// coordinates, as the interface this device stands for places them.
//
// Device loss: on demand (loseDevice, for tests) and while a full-screen device's window is
// not the foreground window. A lost device draws nothing and presents nothing; the
// cooperative-level test reports lost, then not-reset once a reset can succeed. A reset fails
// while default-pool resources or references to the back buffer or depth buffer are held, and
// the device then stays in need of one.
class D3dDevice : public D3dObject {
  public:
    // Makes a device (used by the interface objects). The window must carry an OpenGL surface
    // (prepareDeviceWindow).
    static D3dResult create(WindowHandle focusWindow, uint32_t behaviorFlags,
                            D3dPresentParameters* parameters, D3dDevice** device);

    D3dResult testCooperativeLevel();
    D3dResult reset(D3dPresentParameters* parameters);
    D3dResult present();
    D3dResult beginScene();
    D3dResult endScene();
    D3dResult clear(uint32_t count, const D3dRect* rects, uint32_t flags, uint32_t color, float z,
                    uint32_t stencil);
    D3dResult setViewport(const D3dViewport* viewport);
    D3dResult getViewport(D3dViewport* viewport) const;
    uint32_t getAvailableTextureMem() const;
    D3dResult getCreationParameters(D3dDeviceCreationParameters* parameters) const;
    D3dResult getDeviceCaps(D3dCaps* caps) const;
    D3dResult getBackBuffer(uint32_t swapChain, uint32_t index, D3dBackBufferType type, D3dSurface** surface);
    D3dResult getDepthStencilSurface(D3dSurface** surface);
    D3dResult setRenderTarget(uint32_t index, D3dSurface* surface);
    D3dResult setDepthStencilSurface(D3dSurface* surface);
    D3dResult createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                            D3dFormat format, D3dPool pool, D3dTexture** texture);
    D3dResult createDepthStencilSurface(uint32_t width, uint32_t height, D3dFormat format,
                                        uint32_t multiSample, uint32_t quality, bool discard,
                                        D3dSurface** surface);
    // Copies a render target (or the back buffer) into a system-memory surface of its size and
    // format.
    D3dResult getRenderTargetData(D3dSurface* renderTarget, D3dSurface* destination);
    D3dResult createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3dPool pool,
                                 D3dVertexBuffer** buffer);
    D3dResult setStreamSource(uint32_t stream, D3dVertexBuffer* buffer, uint32_t offset, uint32_t stride);
    D3dResult setFVF(uint32_t fvf);
    D3dResult drawPrimitive(D3dPrimitive type, uint32_t startVertex, uint32_t primitiveCount);
    D3dResult drawPrimitiveUP(D3dPrimitive type, uint32_t primitiveCount, const void* vertices,
                              uint32_t stride);
    D3dResult setTexture(uint32_t stage, D3dTexture* texture);
    D3dResult setSamplerState(uint32_t sampler, D3dSamplerState state, uint32_t value);
    D3dResult setTextureStageState(uint32_t stage, D3dStageState state, uint32_t value);
    D3dResult setRenderState(D3dRenderState state, uint32_t value);
    D3dResult setTransform(D3dTransform kind, const float matrix[16]);
    D3dResult createQuery(D3dQueryType type, D3dQuery** query);
    // The program is the shader's byte code, size bytes of tokens up to its end token
    // (D3dShaderCode.h).
    D3dResult createPixelShader(const uint8_t* program, uint32_t size, D3dPixelShader** shader);
    D3dResult setPixelShader(D3dPixelShader* shader);
    D3dResult setPixelShaderConstantF(uint32_t start, const float* values, uint32_t count);
    D3dResult setMaterial(const D3dMaterial* material);
    D3dResult setLight(uint32_t index, const D3dLight* light);
    D3dResult lightEnable(uint32_t index, bool enable);

    // The next cooperative-level test reports the device lost; later ones report that it
    // needs a reset, until one succeeds.
    void loseDevice();
    bool isFullScreen() const { return !presentation.windowed; }

    // Device side, for the resources and the other interface face.
    const D3dGlFunctions& gl() const { return *functions; }
    bool makeCurrent();
    void resourceCreated(D3dResource* resource);
    void resourceDestroyed(D3dResource* resource);
    uint64_t getVideoBytesUsed() const { return videoBytesUsed; }
    // Reads a colour surface held on the graphics side (render-target level or back buffer) into
    // memory laid out in the surface's format.
    bool readColorSurface(D3dSurface* surface, uint8_t* memory, uint32_t pitch);
    // Writes memory in the surface's format back into it.
    void writeColorSurface(D3dSurface* surface, const uint8_t* memory, uint32_t pitch);
    // Binds a texture on unit 0 to change its texels; the next draw binds again what it needs.
    void bindTextureForUpdate(uint32_t glName);
    // Every device that exists, oldest first.
    static const std::vector<D3dDevice*>& allDevices();

  protected:
    ~D3dDevice() override;

  private:
    friend class Direct3D9;
    D3dDevice();
    bool open(WindowHandle focusWindow, uint32_t behaviorFlags, const D3dPresentParameters& parameters);
    bool makeSwapSurfaces();
    void releaseSwapSurfaces();
    void applyPresentation();
    void setDefaultState();
    bool canDraw();
    void bindTargets();
    void applyViewport();
    void applyBlend();
    void applyRasterState();
    void applyStage(uint32_t stage);
    void applySampling(uint32_t stage);
    void applyTransforms(bool pretransformed);
    void applyShader();
    void applyLighting();
    void applyState(uint32_t fvf);
    void drawArrays(uint32_t fvf, const uint8_t* data, uint32_t stride, D3dPrimitive type,
                    uint32_t vertexCount);
    uint32_t targetHeight() const;
    // Clears a new colour texture through the spare framebuffer, every channel written.
    void clearNewColorTexture(uint32_t glName, float r, float g, float b, float a);
    // The vertices of a triangle list made of quads, as quads (into scratchQuads, vertexCount
    // updated); null when the list is not one.
    const uint8_t* packQuads(D3dPrimitive type, const uint8_t* data, uint32_t stride, uint32_t& vertexCount);

    struct Stage {
        D3dTexture* texture = nullptr;
        uint32_t colorOp = kD3dTopDisable, colorArg1 = kD3dTaTexture, colorArg2 = kD3dTaCurrent;
        uint32_t alphaOp = kD3dTopDisable, alphaArg1 = kD3dTaTexture, alphaArg2 = kD3dTaCurrent;
        uint32_t texCoordIndex = 0;
        // Address u, v, magnification, minification and mip filter.
        uint32_t sampling[5] = {kD3dAddressWrap, kD3dAddressWrap, kD3dFilterPoint, kD3dFilterPoint,
                                kD3dFilterNone};
    };
    static constexpr uint32_t kStages = 2;
    static constexpr uint32_t kLights = 8;

    enum Dirty : uint32_t {
        kDirtyTargets = 1u << 0,
        kDirtyViewport = 1u << 1,
        kDirtyBlend = 1u << 2,
        kDirtyRaster = 1u << 3,
        kDirtyStage0 = 1u << 4, // and kDirtyStage0 << n for stage n
        kDirtyTransforms = 1u << 8,
        kDirtyShader = 1u << 9,
        kDirtyLighting = 1u << 10,
        kDirtyAll = 0xFFFFFFFFu,
    };

    WindowHandle window = nullptr;
    GlContextHandle context = nullptr;
    const D3dGlFunctions* functions = nullptr;
    D3dDeviceCreationParameters creation;
    D3dPresentParameters presentation;
    enum class Health { Good, LostOnce, Lost, NeedsReset };
    Health health = Health::Good;
    bool operational();
    bool inScene = false;

    D3dSurface* backBuffer = nullptr;
    D3dSurface* autoDepth = nullptr;
    D3dSurface* renderTarget = nullptr;
    D3dSurface* depthStencil = nullptr;
    uint32_t drawFramebuffer = 0;
    uint32_t readFramebuffer = 0;
    uint32_t attachedColor = 0, attachedDepth = 0;
    bool attachedDepthHasStencil = false;

    D3dViewport viewport;
    uint32_t fvf = 0;
    D3dVertexBuffer* streamSource = nullptr;
    uint32_t streamOffset = 0, streamStride = 0;
    Stage stages[kStages];
    bool zEnable = false, zWrite = true, alphaBlend = false, dither = false, specular = false;
    bool lighting = true, colorVertex = true;
    uint32_t srcBlend = kD3dBlendOne, destBlend = kD3dBlendZero, cullMode = kD3dCullCounterClockwise;
    uint32_t ambient = 0;
    float world[16], view[16], projection[16];
    D3dPixelShader* pixelShader = nullptr;
    D3dMaterial material;
    D3dLight lights[kLights];
    bool lightEnabled[kLights] = {};
    uint32_t dirty = kDirtyAll;
    bool pretransformedMatrices = false; // the OpenGL matrices are set for screen positions
    // What the OpenGL side holds now, so unchanged settings are not sent again.
    uint32_t unitTexture[kStages] = {0, 0};
    int8_t unitEnabled[kStages] = {-1, -1}; // -1: not known, sent at the next draw
    uint64_t unitCombine[kStages] = {0, 0};
    bool glLightingOn = false;
    float shaderConstants[32][4] = {};
    std::vector<float> scratchPositions;
    std::vector<uint8_t> scratchColors;
    std::vector<uint8_t> scratchQuads;
    bool backBufferPaddedAlpha = false; // an X8R8G8B8 back buffer stored with an alpha of one
    bool alphaWritable = true;          // the OpenGL colour mask's alpha

    uint64_t videoBytesUsed = 0;
    uint32_t liveDefaultPool = 0;
};

} // namespace platform
