/*
 * Gives the device layer one abstract table of Direct3D calls, so that the code above it need not
 * care which interface version is in use. A caller picks a table by version number, makes the
 * interface object, makes a device from it, and hands these objects back as plain void pointers in
 * later calls. The pointers carry no version, so an object has to go back to a table of the
 * version that made it. Results are the system's own codes, apart from calls the table refuses
 * itself. Objects obtained here are given back through release.
 */
#pragma once

// The system's own Direct3D behind the device layer on Windows. The layer's objects hold the
// system's object behind them; the calls go through the table of their interface version, which
// turns the layer's values and records into the system's and back. Version 9 and version 8 are
// made from one template (SystemApiImpl.h), each in a source file of its own, since the two
// versions' system headers cannot be included together.

#include "platform/direct3d/D3dTypes.h"

#include <cstdint>

namespace platform::direct3dsystem {

// Goes into both createDevice and reset. The table takes the system's device window from the field
// here, not from the parameters.
struct SystemPresentation {
    D3dPresentParameters parameters;
    void* deviceWindow = nullptr; // the system's window
};

// The table keeps no state for a device: apart from version and createInterface, each call names
// the object it acts on as its first argument. That argument is not tested for null, except by
// release.
class SystemApi {
  public:
    virtual ~SystemApi() = default;
    virtual uint32_t version() const = 0;

    // The interface object from the module's entry point.
    virtual void* createInterface(void (*entry)(), uint32_t sdkVersion) = 0;
    virtual D3dResult getAdapterDisplayMode(void* direct3d, uint32_t adapter, D3dDisplayMode* mode) = 0;
    virtual D3dResult getAdapterIdentifier(void* direct3d, uint32_t adapter, uint32_t flags,
                                           D3dAdapterIdentifier* identifier) = 0;
    virtual D3dResult checkDeviceFormat(void* direct3d, uint32_t adapter, D3dDeviceType type,
                                        D3dFormat adapterFormat, uint32_t usage, D3dResourceType resourceType,
                                        D3dFormat format) = 0;
    virtual D3dResult checkDepthStencilMatch(void* direct3d, uint32_t adapter, D3dDeviceType type,
                                             D3dFormat adapterFormat, D3dFormat renderTargetFormat,
                                             D3dFormat depthFormat) = 0;
    virtual D3dResult getAdapterCaps(void* direct3d, uint32_t adapter, D3dDeviceType type, D3dCaps* caps) = 0;
    // Writes *device even when the call fails, so go by the result and do not expect an older
    // pointer to survive there.
    virtual D3dResult createDevice(void* direct3d, uint32_t adapter, D3dDeviceType type, void* focusWindow,
                                   uint32_t behaviorFlags, const SystemPresentation& presentation,
                                   void** device) = 0;

    // The result code tells whether the device can draw, is lost, or is ready for reset.
    virtual D3dResult testCooperativeLevel(void* device) = 0;
    // Resources in the default pool have to be released before this, or the system refuses the
    // reset.
    virtual D3dResult reset(void* device, const SystemPresentation& presentation) = 0;
    virtual D3dResult present(void* device) = 0;
    virtual D3dResult beginScene(void* device) = 0;
    virtual D3dResult endScene(void* device) = 0;
    virtual D3dResult clear(void* device, uint32_t count, const D3dRect* rects, uint32_t flags, uint32_t color,
                            float z, uint32_t stencil) = 0;
    virtual D3dResult setViewport(void* device, const D3dViewport& viewport) = 0;
    virtual D3dResult getViewport(void* device, D3dViewport* viewport) = 0;
    virtual uint32_t getAvailableTextureMem(void* device) = 0;
    virtual D3dResult getDeviceCaps(void* device, D3dCaps* caps) = 0;
    // The surface comes with a reference of its own, which the caller gives back through release.
    // The same holds for getDepthStencilSurface and getSurfaceLevel.
    virtual D3dResult getBackBuffer(void* device, uint32_t index, void** surface) = 0;
    virtual D3dResult getDepthStencilSurface(void* device, void** surface) = 0;
    // Version 8 has a single render target, so an index other than 0 is refused there.
    virtual D3dResult setRenderTarget(void* device, uint32_t index, void* surface) = 0;
    virtual D3dResult setDepthStencilSurface(void* device, void* surface) = 0;
    virtual D3dResult createTexture(void* device, uint32_t width, uint32_t height, uint32_t levels,
                                    uint32_t usage, D3dFormat format, D3dPool pool, void** texture) = 0;
    virtual D3dResult createDepthStencilSurface(void* device, uint32_t width, uint32_t height, D3dFormat format,
                                                uint32_t multiSample, uint32_t quality, bool discard,
                                                void** surface) = 0;
    virtual D3dResult getRenderTargetData(void* device, void* renderTarget, void* destination) = 0;
    virtual D3dResult createVertexBuffer(void* device, uint32_t length, uint32_t usage, uint32_t fvf,
                                         D3dPool pool, void** buffer) = 0;
    // Feeds stream 0. With version 8 the offset must be 0, so a range inside a shared buffer has
    // to be reached through the startVertex of drawPrimitive.
    virtual D3dResult setStreamSource(void* device, void* buffer, uint32_t offset, uint32_t stride) = 0;
    virtual D3dResult setFVF(void* device, uint32_t fvf) = 0;
    virtual D3dResult drawPrimitive(void* device, D3dPrimitive type, uint32_t startVertex,
                                    uint32_t primitiveCount) = 0;
    virtual D3dResult drawPrimitiveUP(void* device, D3dPrimitive type, uint32_t primitiveCount,
                                      const void* vertices, uint32_t stride) = 0;
    virtual D3dResult setTexture(void* device, uint32_t stage, void* texture) = 0;
    virtual D3dResult setSamplerState(void* device, uint32_t sampler, D3dSamplerState state, uint32_t value) = 0;
    virtual D3dResult setTextureStageState(void* device, uint32_t stage, D3dStageState state, uint32_t value) = 0;
    virtual D3dResult setRenderState(void* device, D3dRenderState state, uint32_t value) = 0;
    virtual D3dResult setTransform(void* device, D3dTransform kind, const float matrix[16]) = 0;
    // Event queries (version 9 only).
    virtual D3dResult createQuery(void* device, D3dQueryType type, void** query) = 0;
    // A shader from its byte code: version 9 gives an object, version 8 a handle (in *handle).
    virtual D3dResult createPixelShader(void* device, const uint32_t* code, void** shader, uint32_t* handle) = 0;
    // For version 8 handles. With version 9 it does nothing, and the shader object goes through
    // release instead.
    virtual void deletePixelShader(void* device, uint32_t handle) = 0;
    // Version 9 reads shader and version 8 reads handle, so both outputs of createPixelShader can
    // be passed on as they came.
    virtual D3dResult setPixelShader(void* device, void* shader, uint32_t handle) = 0;
    virtual D3dResult setPixelShaderConstantF(void* device, uint32_t start, const float* values,
                                              uint32_t count) = 0;
    virtual D3dResult setMaterial(void* device, const D3dMaterial& material) = 0;
    virtual D3dResult setLight(void* device, uint32_t index, const D3dLight& light) = 0;
    virtual D3dResult lightEnable(void* device, uint32_t index, bool enable) = 0;

    virtual uint32_t getLevelCount(void* texture) = 0;
    virtual D3dResult getLevelDesc(void* texture, uint32_t level, D3dSurfaceDesc* desc) = 0;
    virtual D3dResult getSurfaceLevel(void* texture, uint32_t level, void** surface) = 0;
    virtual D3dResult lockTexture(void* texture, uint32_t level, D3dLockedRect* locked, const D3dRect* rect,
                                  uint32_t flags) = 0;
    virtual D3dResult unlockTexture(void* texture, uint32_t level) = 0;

    virtual D3dResult getSurfaceDesc(void* surface, D3dSurfaceDesc* desc) = 0;
    virtual D3dResult lockSurface(void* surface, D3dLockedRect* locked, const D3dRect* rect, uint32_t flags) = 0;
    virtual D3dResult unlockSurface(void* surface) = 0;

    virtual D3dResult lockVertexBuffer(void* buffer, uint32_t offset, uint32_t size, void** data,
                                       uint32_t flags) = 0;
    virtual D3dResult unlockVertexBuffer(void* buffer) = 0;

    // Version 8 answers both query calls with an invalid-call result.
    virtual D3dResult issueQuery(void* query, uint32_t flags) = 0;
    virtual D3dResult getQueryData(void* query, void* data, uint32_t size, uint32_t flags) = 0;

    // Every object of either version is counted the system's way.
    virtual void release(void* object) = 0;
};

// Each version has one shared table that lives until the program ends; callers must not delete it.
SystemApi& systemApi9();
SystemApi& systemApi8();
SystemApi& systemApi(uint32_t version);

} // namespace platform::direct3dsystem
