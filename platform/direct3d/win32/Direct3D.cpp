// The device layer on the system's own Direct3D: every object stands in front of the system's
// object of the same kind and forwards its calls through the table of its interface version.

#include "platform/direct3d/D3dDevice.h"
#include "platform/direct3d/Direct3D8.h"
#include "platform/direct3d/Direct3D9.h"
#include "platform/direct3d/DirectDraw.h"
#include "platform/direct3d/win32/SystemApi.h"

#include <windows.h>

#include <ddraw.h>

#include <algorithm>
#include <cstring>

namespace platform {

using direct3dsystem::SystemApi;
using direct3dsystem::SystemPresentation;
using direct3dsystem::systemApi;

namespace {

// The list is built on first use, so it is ready whatever order the static objects start in. It
// holds plain pointers and owns none of the devices.
std::vector<D3dDevice*>& deviceList() {
    static std::vector<D3dDevice*> devices;
    return devices;
}

// Pairs the caller's parameters with the system's handle of the window to show in. The parameters'
// own window comes first; the fallback is the focus window when a device is made and the
// remembered window when it is reset.
SystemPresentation systemPresentation(const D3dPresentParameters& parameters, WindowHandle fallback) {
    SystemPresentation presentation;
    presentation.parameters = parameters;
    presentation.deviceWindow = getSystemWindow(parameters.deviceWindow ? parameters.deviceWindow : fallback);
    return presentation;
}

} // namespace

// --- Objects -------------------------------------------------------------------------------

void releaseD3dSystemObject(void* object, uint32_t version) {
    // The version must be the one the object was made under, since it picks the function table
    // that the object is called through.
    systemApi(version).release(object);
}

// --- Interface objects ---------------------------------------------------------------------

Direct3D9* Direct3D9::create(uint32_t) {
    return nullptr; // the system's module makes them (createFromEntry)
}

Direct3D8* Direct3D8::create(uint32_t) {
    return nullptr;
}

Direct3D9* Direct3D9::createFromEntry(void (*entry)(), uint32_t sdkVersion) {
    void* made = direct3dsystem::systemApi9().createInterface(entry, sdkVersion);
    if (!made)
        return nullptr;
    auto* direct3d = new Direct3D9();
    // These two fields belong together: each forwarded call hands the first to the table that the
    // second selects, so neither may be set without the other.
    direct3d->system = made;
    direct3d->systemVersion = 9;
    return direct3d;
}

Direct3D8* Direct3D8::createFromEntry(void (*entry)(), uint32_t sdkVersion) {
    void* made = direct3dsystem::systemApi8().createInterface(entry, sdkVersion);
    if (!made)
        return nullptr;
    auto* direct3d = new Direct3D8();
    direct3d->system = made;
    // The methods inherited from Direct3D9 look their table up by this number, so the 8 alone
    // turns them to the older interface and none needs an override.
    direct3d->systemVersion = 8;
    return direct3d;
}

D3dResult Direct3D9::getAdapterDisplayMode(uint32_t adapter, D3dDisplayMode* mode) {
    // The adapter number goes on unchecked here and in the queries below: the system may have
    // several adapters, and it judges which numbers are valid.
    return systemApi(systemVersion).getAdapterDisplayMode(system, adapter, mode);
}

D3dResult Direct3D9::getAdapterIdentifier(uint32_t adapter, uint32_t flags, D3dAdapterIdentifier* identifier) {
    return systemApi(systemVersion).getAdapterIdentifier(system, adapter, flags, identifier);
}

D3dResult Direct3D9::checkDeviceFormat(uint32_t adapter, D3dDeviceType type, D3dFormat adapterFormat,
                                       uint32_t usage, D3dResourceType resourceType, D3dFormat format) {
    return systemApi(systemVersion).checkDeviceFormat(system, adapter, type, adapterFormat, usage, resourceType,
                                                      format);
}

D3dResult Direct3D9::checkDepthStencilMatch(uint32_t adapter, D3dDeviceType type, D3dFormat adapterFormat,
                                            D3dFormat renderTargetFormat, D3dFormat depthFormat) {
    return systemApi(systemVersion).checkDepthStencilMatch(system, adapter, type, adapterFormat,
                                                           renderTargetFormat, depthFormat);
}

D3dResult Direct3D9::getDeviceCaps(uint32_t adapter, D3dDeviceType type, D3dCaps* caps) {
    return systemApi(systemVersion).getAdapterCaps(system, adapter, type, caps);
}

D3dResult Direct3D9::createDevice(uint32_t adapter, D3dDeviceType type, WindowHandle focusWindow,
                                  uint32_t behaviorFlags, D3dPresentParameters* parameters, D3dDevice** device) {
    // Both are dereferenced before the system is asked, so a null has to be stopped here. From the
    // next line on, a failure leaves *device null.
    if (!device || !parameters)
        return kD3dErrInvalidCall;
    *device = nullptr;
    SystemApi& api = systemApi(systemVersion);
    void* made = nullptr;
    D3dResult result = api.createDevice(system, adapter, type, getSystemWindow(focusWindow), behaviorFlags,
                                        systemPresentation(*parameters, focusWindow), &made);
    if (d3dFailed(result))
        return result;
    // The wrapper is made only once the system's device exists: its constructor enters it in the
    // device list, where a device without a system object must not appear.
    auto* wrapped = new D3dDevice();
    wrapped->system = made;
    wrapped->systemVersion = systemVersion;
    // The window is kept already resolved, so that a later reset whose parameters name no window
    // still shows in the same one.
    wrapped->window = parameters->deviceWindow ? parameters->deviceWindow : focusWindow;
    wrapped->creation.adapter = adapter;
    wrapped->creation.deviceType = type;
    wrapped->creation.focusWindow = focusWindow;
    wrapped->creation.behaviorFlags = behaviorFlags;
    // Later wrappers for the back buffer and the automatic depth surface take their format and
    // size from this copy.
    wrapped->presentation = *parameters;
    *device = wrapped;
    return kD3dOk;
}

void prepareDeviceWindow(WindowParams&) {
    // The system's devices draw into any window.
}

void registerDirect3DModules() {
    // The system has the real modules.
}

void loseDirect3DDevices() {
    // loseDevice only sets a state, so the list does not change while it is walked.
    for (D3dDevice* device : D3dDevice::allDevices())
        device->loseDevice();
}

// --- DirectDraw ----------------------------------------------------------------------------

DirectDraw* directDrawCreate() {
    return nullptr;
}

// Unlike the entry of the built-in module, this one has the system's four-argument signature and
// calling convention. Both must match the real function, or the call would upset the stack on
// 32-bit Windows.
DirectDraw* DirectDraw::createFromEntry(void (*entry)()) {
    if (!entry)
        return nullptr;
    using Create = HRESULT(WINAPI*)(GUID*, void**, REFIID, IUnknown*);
    void* made = nullptr;
    // The null first argument asks for the active display driver. IID_IDirectDraw7 has to agree
    // with the cast in getAvailableVideoMemory, which uses the object as an IDirectDraw7.
    if (FAILED(reinterpret_cast<Create>(entry)(nullptr, &made, IID_IDirectDraw7, nullptr)) || !made)
        return nullptr;
    auto* display = new DirectDraw();
    display->system = made;
    display->systemVersion = 9; // released as any other system object
    return display;
}

D3dResult DirectDraw::getAvailableVideoMemory(uint64_t* total, uint64_t* free) {
    if (!total && !free)
        return kD3dErrInvalidCall;
    DDSCAPS2 caps{};
    // Both flags together narrow the question to memory on the card itself, leaving out system
    // memory that the card reaches over the bus.
    caps.dwCaps = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    // The system writes 32-bit counts while the caller's are 64-bit, so its answers land in locals
    // first. This also lets both be asked for when the caller wants only one.
    DWORD systemTotal = 0, systemFree = 0;
    HRESULT hr = static_cast<IDirectDraw7*>(system)->GetAvailableVidMem(&caps, &systemTotal, &systemFree);
    if (FAILED(hr))
        return D3dResult(hr);
    if (total)
        *total = systemTotal;
    if (free)
        *free = systemFree;
    return kD3dOk;
}

// --- Device --------------------------------------------------------------------------------

D3dDevice::D3dDevice() {
    // Each device is listed from construction to destruction, which is how loseDirect3DDevices
    // reaches it.
    deviceList().push_back(this);
}

D3dDevice::~D3dDevice() {
    auto& devices = deviceList();
    // Without this the list would keep a pointer to freed memory, and the next forced loss would
    // follow it.
    devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
}

const std::vector<D3dDevice*>& D3dDevice::allDevices() {
    return deviceList();
}

D3dResult D3dDevice::create(WindowHandle, uint32_t, D3dPresentParameters*, D3dDevice** device) {
    // Made by the interface objects only, over the system's own device.
    if (device)
        *device = nullptr;
    return kD3dErrNotAvailable;
}

void D3dDevice::resourceCreated(D3dResource* resource) {
    videoBytesUsed += resource->getVideoBytes();
    if (resource->getPool() == D3dPool::Default)
        liveDefaultPool++;
}

// Takes back exactly what resourceCreated added. The totals hold only if a resource reports the
// same byte count and pool on both calls, so neither may change during its life.
void D3dDevice::resourceDestroyed(D3dResource* resource) {
    videoBytesUsed -= resource->getVideoBytes();
    if (resource->getPool() == D3dPool::Default)
        liveDefaultPool--;
}

// A forced loss (loseDevice) is answered here as the system answers a real one: lost once, then
// in need of a reset, which goes to the system's device as any other reset does.
D3dResult D3dDevice::testCooperativeLevel() {
    // After loseDevice the first call reports the loss and moves on, and later calls ask for a
    // reset until one succeeds. A caller that waits for the second answer before it resets
    // therefore gets through both stages.
    if (health == Health::LostOnce) {
        health = Health::NeedsReset;
        return kD3dErrDeviceLost;
    }
    if (health == Health::NeedsReset)
        return kD3dErrDeviceNotReset;
    // With no forced loss pending the system's answer stands. A real loss is not recorded in
    // health, which stays Good.
    return systemApi(systemVersion).testCooperativeLevel(system);
}

void D3dDevice::loseDevice() {
    // Nothing is done to the system's device: present refuses from now on, but calls such as
    // beginScene and clear still reach it.
    health = Health::LostOnce;
}

D3dResult D3dDevice::reset(D3dPresentParameters* parameters) {
    if (!parameters)
        return kD3dErrInvalidCall;
    // Direct3D refuses a reset while default-pool resources are still held, so callers must
    // release theirs first, including any surfaces got from getBackBuffer or
    // getDepthStencilSurface.
    D3dResult result = systemApi(systemVersion).reset(system, systemPresentation(*parameters, window));
    if (d3dFailed(result))
        return result;
    // The state changes only after the system has agreed. A failed reset keeps the old parameters
    // and leaves a forced loss pending, so the caller can simply try again.
    presentation = *parameters;
    health = Health::Good;
    return kD3dOk;
}

D3dResult D3dDevice::present() {
    // This stops a forced loss only; a real one comes back as the result of the system's own call
    // below.
    if (health != Health::Good)
        return kD3dErrDeviceLost;
    return systemApi(systemVersion).present(system);
}

D3dResult D3dDevice::beginScene() {
    return systemApi(systemVersion).beginScene(system);
}

D3dResult D3dDevice::endScene() {
    return systemApi(systemVersion).endScene(system);
}

D3dResult D3dDevice::clear(uint32_t count, const D3dRect* rects, uint32_t flags, uint32_t color, float z,
                           uint32_t stencil) {
    return systemApi(systemVersion).clear(system, count, rects, flags, color, z, stencil);
}

D3dResult D3dDevice::setViewport(const D3dViewport* newViewport) {
    // The table takes the viewport by value or reference, so a null pointer cannot be passed on
    // for the system to refuse.
    if (!newViewport)
        return kD3dErrInvalidCall;
    return systemApi(systemVersion).setViewport(system, *newViewport);
}

D3dResult D3dDevice::getViewport(D3dViewport* current) const {
    return systemApi(systemVersion).getViewport(system, current);
}

uint32_t D3dDevice::getAvailableTextureMem() const {
    return systemApi(systemVersion).getAvailableTextureMem(system);
}

D3dResult D3dDevice::getCreationParameters(D3dDeviceCreationParameters* parameters) const {
    // The answer is the record that createDevice filled in, so the system is not asked and the
    // window is the platform's handle, not the system's.
    if (!parameters)
        return kD3dErrInvalidCall;
    *parameters = creation;
    return kD3dOk;
}

D3dResult D3dDevice::getDeviceCaps(D3dCaps* caps) const {
    return systemApi(systemVersion).getDeviceCaps(system, caps);
}

D3dResult D3dDevice::getBackBuffer(uint32_t swapChain, uint32_t index, D3dBackBufferType, D3dSurface** surface) {
    // The table's call has no swap chain argument, so any chain but the first is refused rather
    // than silently answered with the first. The index is left for the system to judge.
    if (!surface || swapChain != 0)
        return kD3dErrInvalidCall;
    *surface = nullptr;
    void* made = nullptr;
    D3dResult result = systemApi(systemVersion).getBackBuffer(system, index, &made);
    if (d3dFailed(result))
        return result;
    // Each call makes a new wrapper over the system's surface, so two wrappers can stand for one
    // back buffer and comparing their addresses does not tell. It carries 0 bytes and is untracked
    // because it stands for a surface that the device already has.
    auto* wrapped = new D3dSurface(this, D3dSurface::Kind::BackBuffer, presentation.backBufferFormat,
                                   presentation.backBufferWidth, presentation.backBufferHeight, D3dPool::Default, 0,
                                   false);
    wrapped->system = made;
    wrapped->systemVersion = systemVersion;
    *surface = wrapped;
    return kD3dOk;
}

D3dResult D3dDevice::getDepthStencilSurface(D3dSurface** surface) {
    if (!surface)
        return kD3dErrInvalidCall;
    *surface = nullptr;
    void* made = nullptr;
    D3dResult result = systemApi(systemVersion).getDepthStencilSurface(system, &made);
    // A success without a surface becomes kD3dErrNotFound, so a wrapper never stands over a null
    // system object.
    if (d3dFailed(result) || !made)
        return d3dFailed(result) ? result : kD3dErrNotFound;
    auto* wrapped = new D3dSurface(this, D3dSurface::Kind::AutoDepth, presentation.autoDepthStencilFormat,
                                   presentation.backBufferWidth, presentation.backBufferHeight, D3dPool::Default, 0,
                                   false);
    wrapped->system = made;
    wrapped->systemVersion = systemVersion;
    *surface = wrapped;
    return kD3dOk;
}

D3dResult D3dDevice::setRenderTarget(uint32_t index, D3dSurface* surface) {
    // A render target is required, whereas setDepthStencilSurface below takes null to mean drawing
    // without a depth buffer.
    if (!surface)
        return kD3dErrInvalidCall;
    // The system knows nothing of the wrappers, so its own object is taken out of the wrapper
    // before the call, as with the other resources handed to a device.
    return systemApi(systemVersion).setRenderTarget(system, index, surface->system);
}

D3dResult D3dDevice::setDepthStencilSurface(D3dSurface* surface) {
    return systemApi(systemVersion).setDepthStencilSurface(system, surface ? surface->system : nullptr);
}

D3dResult D3dDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                   D3dFormat format, D3dPool pool, D3dTexture** texture) {
    if (!texture)
        return kD3dErrInvalidCall;
    *texture = nullptr;
    SystemApi& api = systemApi(systemVersion);
    void* made = nullptr;
    D3dResult result = api.createTexture(system, width, height, levels, usage, format, pool, &made);
    if (d3dFailed(result))
        return result;
    // An estimate for the accounting, from the top level alone: 256 by 256 at 4 bytes a pixel
    // counts as 262144, with smaller levels left out. The width is widened first so that the
    // product cannot wrap at 32 bits. System memory costs no video bytes.
    uint64_t bytes = pool == D3dPool::SystemMemory ? 0 : uint64_t(width) * height * d3dFormatBytes(format);
    // The level count is read back from the finished texture because a request for 0 levels means
    // the full chain: for 256 by 256 that is 9 levels, and the wrapper's level table needs the
    // real number.
    auto* wrapped = new D3dTexture(this, width, height, api.getLevelCount(made), usage, format, pool, bytes);
    wrapped->system = made;
    wrapped->systemVersion = systemVersion;
    *texture = wrapped;
    return kD3dOk;
}

D3dResult D3dDevice::createDepthStencilSurface(uint32_t width, uint32_t height, D3dFormat format,
                                               uint32_t multiSample, uint32_t quality, bool discard,
                                               D3dSurface** surface) {
    if (!surface)
        return kD3dErrInvalidCall;
    *surface = nullptr;
    void* made = nullptr;
    D3dResult result = systemApi(systemVersion).createDepthStencilSurface(system, width, height, format, multiSample,
                                                                          quality, discard, &made);
    if (d3dFailed(result))
        return result;
    // Counted at 4 bytes a pixel whatever the format, so 1024 by 768 adds 3145728. Unlike the
    // surfaces fetched from the device, this one is a new allocation and is tracked.
    auto* wrapped = new D3dSurface(this, D3dSurface::Kind::DepthStencil, format, width, height, D3dPool::Default,
                                   uint64_t(width) * height * 4, true);
    wrapped->system = made;
    wrapped->systemVersion = systemVersion;
    *surface = wrapped;
    return kD3dOk;
}

D3dResult D3dDevice::getRenderTargetData(D3dSurface* renderTarget, D3dSurface* destination) {
    if (!renderTarget || !destination)
        return kD3dErrInvalidCall;
    return systemApi(systemVersion).getRenderTargetData(system, renderTarget->system, destination->system);
}

D3dResult D3dDevice::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, D3dPool pool,
                                        D3dVertexBuffer** buffer) {
    if (!buffer)
        return kD3dErrInvalidCall;
    *buffer = nullptr;
    void* made = nullptr;
    D3dResult result = systemApi(systemVersion).createVertexBuffer(system, length, usage, vertexFormat, pool, &made);
    if (d3dFailed(result))
        return result;
    // The memory is the system's, so the wrapper's byte vector stays empty and the length is
    // passed as 0. Vertices are reached through lock only; getLength gives 0 and getData has
    // nothing to show.
    auto* wrapped = new D3dVertexBuffer(this, 0, usage, vertexFormat, pool);
    wrapped->system = made;
    wrapped->systemVersion = systemVersion;
    *buffer = wrapped;
    return kD3dOk;
}

D3dResult D3dDevice::setStreamSource(uint32_t stream, D3dVertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    // The table's call takes no stream number, so only stream 0 can be served. A null buffer
    // unbinds the stream.
    if (stream != 0)
        return kD3dErrInvalidCall;
    return systemApi(systemVersion).setStreamSource(system, buffer ? buffer->system : nullptr, offset, stride);
}

D3dResult D3dDevice::setFVF(uint32_t vertexFormat) {
    return systemApi(systemVersion).setFVF(system, vertexFormat);
}

D3dResult D3dDevice::drawPrimitive(D3dPrimitive type, uint32_t startVertex, uint32_t primitiveCount) {
    return systemApi(systemVersion).drawPrimitive(system, type, startVertex, primitiveCount);
}

D3dResult D3dDevice::drawPrimitiveUP(D3dPrimitive type, uint32_t primitiveCount, const void* vertices,
                                     uint32_t stride) {
    return systemApi(systemVersion).drawPrimitiveUP(system, type, primitiveCount, vertices, stride);
}

D3dResult D3dDevice::setTexture(uint32_t stage, D3dTexture* texture) {
    // A null texture is passed on as null, which empties the stage.
    return systemApi(systemVersion).setTexture(system, stage, texture ? texture->system : nullptr);
}

D3dResult D3dDevice::setSamplerState(uint32_t sampler, D3dSamplerState state, uint32_t value) {
    return systemApi(systemVersion).setSamplerState(system, sampler, state, value);
}

D3dResult D3dDevice::setTextureStageState(uint32_t stage, D3dStageState state, uint32_t value) {
    return systemApi(systemVersion).setTextureStageState(system, stage, state, value);
}

D3dResult D3dDevice::setRenderState(D3dRenderState state, uint32_t value) {
    return systemApi(systemVersion).setRenderState(system, state, value);
}

D3dResult D3dDevice::setTransform(D3dTransform kind, const float matrix[16]) {
    return systemApi(systemVersion).setTransform(system, kind, matrix);
}

D3dResult D3dDevice::createQuery(D3dQueryType type, D3dQuery** query) {
    if (!query)
        return kD3dErrInvalidCall;
    *query = nullptr;
    void* made = nullptr;
    D3dResult result = systemApi(systemVersion).createQuery(system, type, &made);
    if (d3dFailed(result))
        return result;
    auto* wrapped = new D3dQuery(this, type);
    wrapped->system = made;
    wrapped->systemVersion = systemVersion;
    *query = wrapped;
    return kD3dOk;
}

// The program is the shader's byte code: the system's shader tokens.
D3dResult D3dDevice::createPixelShader(const uint8_t* program, uint32_t size, D3dPixelShader** shader) {
    // Shader code is a run of 32-bit tokens with at least a version token at the start and an end
    // token at the close, hence 8 bytes or more in whole words: 8 passes, 10 does not.
    if (!shader || !program || size < 8 || size % 4 != 0)
        return kD3dErrInvalidCall;
    *shader = nullptr;
    // The tokens are read as words: a copy keeps them aligned.
    std::vector<uint32_t> tokens(size / 4);
    std::memcpy(tokens.data(), program, size);
    void* made = nullptr;
    uint32_t handle = 0;
    // No size goes along: the reader stops at the end token, so a program without one would be
    // read past its end. An object and a handle are both asked for, which lets one call serve
    // either interface version.
    D3dResult result = systemApi(systemVersion).createPixelShader(system, tokens.data(), &made, &handle);
    if (d3dFailed(result))
        return result;
    auto* wrapped = new D3dPixelShader(this, handle);
    wrapped->system = made;
    wrapped->systemVersion = systemVersion;
    *shader = wrapped;
    return kD3dOk;
}

D3dResult D3dDevice::setPixelShader(D3dPixelShader* shader) {
    // Object and handle travel together and the table uses what its version needs. A null shader
    // gives null and 0, which returns the device to its fixed texture stages.
    return systemApi(systemVersion).setPixelShader(system, shader ? shader->system : nullptr,
                                                   shader ? shader->getGlName() : 0);
}

D3dResult D3dDevice::setPixelShaderConstantF(uint32_t start, const float* values, uint32_t count) {
    if (!values)
        return kD3dErrInvalidCall;
    // Direct3D counts these constants in registers of four floats, so a count of 2 reads eight
    // values from the array.
    return systemApi(systemVersion).setPixelShaderConstantF(system, start, values, count);
}

D3dResult D3dDevice::setMaterial(const D3dMaterial* newMaterial) {
    if (!newMaterial)
        return kD3dErrInvalidCall;
    return systemApi(systemVersion).setMaterial(system, *newMaterial);
}

D3dResult D3dDevice::setLight(uint32_t index, const D3dLight* light) {
    if (!light)
        return kD3dErrInvalidCall;
    return systemApi(systemVersion).setLight(system, index, *light);
}

D3dResult D3dDevice::lightEnable(uint32_t index, bool enable) {
    return systemApi(systemVersion).lightEnable(system, index, enable);
}

// --- Textures and surfaces -----------------------------------------------------------------

D3dTexture::D3dTexture(D3dDevice* owner, uint32_t width, uint32_t height, uint32_t levelCount, uint32_t textureUsage,
                       D3dFormat textureFormat, D3dPool texturePool, uint64_t bytes)
    : D3dResource(owner, texturePool, bytes), format(textureFormat), usage(textureUsage), levels(levelCount) {
    // Each level halves the one above, and no side goes below 1. For 256 by 64, level 7 is 2 by 1:
    // 256 >> 7 is 2, while 64 >> 7 is 0 and is raised to 1.
    for (uint32_t i = 0; i < levelCount; i++) {
        levels[i].width = std::max(1u, width >> i);
        levels[i].height = std::max(1u, height >> i);
    }
}

D3dTexture::~D3dTexture() = default;

D3dResult D3dTexture::getLevelDesc(uint32_t level, D3dSurfaceDesc* desc) const {
    return systemApi(systemVersion).getLevelDesc(system, level, desc);
}

D3dResult D3dTexture::getSurfaceLevel(uint32_t level, D3dSurface** surface) {
    // The level is checked here, not left to the system, because it also indexes the wrapper's own
    // table below.
    if (!surface || level >= levels.size())
        return kD3dErrInvalidCall;
    *surface = nullptr;
    void* made = nullptr;
    D3dResult result = systemApi(systemVersion).getSurfaceLevel(system, level, &made);
    if (d3dFailed(result))
        return result;
    // The size comes from the table filled in by the constructor. The surface adds 0 bytes and is
    // untracked, since the texture already accounts for the memory.
    auto* wrapped = new D3dSurface(device, D3dSurface::Kind::TextureLevel, format, levels[level].width,
                                   levels[level].height, pool, 0, false);
    wrapped->system = made;
    wrapped->systemVersion = systemVersion;
    // The surface of a level keeps its texture, as the system's does.
    wrapped->container = this;
    wrapped->levelIndex = level;
    // Balanced by the release in the surface's destructor. A caller may thus drop the texture
    // first and go on using the surface.
    addRef();
    *surface = wrapped;
    return kD3dOk;
}

D3dResult D3dTexture::lockRect(uint32_t level, D3dLockedRect* locked, const D3dRect* rect, uint32_t flags) {
    // A null rect locks the whole level. The level must be unlocked through unlockRect with the
    // same number before the texture is drawn with.
    return systemApi(systemVersion).lockTexture(system, level, locked, rect, flags);
}

D3dResult D3dTexture::unlockRect(uint32_t level) {
    return systemApi(systemVersion).unlockTexture(system, level);
}

D3dSurface::D3dSurface(D3dDevice* owner, Kind surfaceKind, D3dFormat surfaceFormat, uint32_t surfaceWidth,
                       uint32_t surfaceHeight, D3dPool surfacePool, uint64_t bytes, bool isTracked)
    : D3dResource(owner, surfacePool, bytes, isTracked), kind(surfaceKind), format(surfaceFormat),
      width(surfaceWidth), height(surfaceHeight) {}

D3dSurface::~D3dSurface() {
    // Only surfaces from getSurfaceLevel have a container. This may be the texture's last
    // reference, so the texture can be destroyed here and must not be touched afterwards.
    if (container)
        container->release();
}

uint32_t D3dSurface::addRef() {
    // The surface keeps a count of its own. Its texture is held once for the wrapper's whole life,
    // not once for each reference to the surface.
    return D3dObject::addRef();
}

uint32_t D3dSurface::release() {
    return D3dObject::release();
}

D3dResult D3dSurface::getDesc(D3dSurfaceDesc* desc) const {
    return systemApi(systemVersion).getSurfaceDesc(system, desc);
}

D3dResult D3dSurface::lockRect(D3dLockedRect* locked, const D3dRect* rect, uint32_t flags) {
    return systemApi(systemVersion).lockSurface(system, locked, rect, flags);
}

D3dResult D3dSurface::unlockRect() {
    return systemApi(systemVersion).unlockSurface(system);
}

uint32_t D3dSurface::getGlName() const {
    // No OpenGL object lies behind a surface in this layer, so there is no name to give.
    return 0;
}

// --- Vertex buffers, queries, shaders ------------------------------------------------------

D3dVertexBuffer::D3dVertexBuffer(D3dDevice* owner, uint32_t, uint32_t bufferUsage, uint32_t vertexFormat,
                                 D3dPool bufferPool)
    : D3dResource(owner, bufferPool, 0), usage(bufferUsage), fvf(vertexFormat) {}

D3dResult D3dVertexBuffer::lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    // The flags count here: a discarding or no-overwrite lock lets the system hand out memory
    // without waiting for draws that still read the buffer.
    return systemApi(systemVersion).lockVertexBuffer(system, offset, size, data, flags);
}

D3dResult D3dVertexBuffer::unlock() {
    return systemApi(systemVersion).unlockVertexBuffer(system);
}

D3dQuery::D3dQuery(D3dDevice* owner, D3dQueryType queryType) : D3dResource(owner, D3dPool::Default, 0), type(queryType) {}

D3dResult D3dQuery::issue(uint32_t flags) {
    return systemApi(systemVersion).issueQuery(system, flags);
}

D3dResult D3dQuery::getData(void* data, uint32_t size, uint32_t flags) {
    // While the result is not yet in, Direct3D answers S_FALSE, which is a success code. A caller
    // must tell it from a plain OK before it reads the data.
    return systemApi(systemVersion).getQueryData(system, data, size, flags);
}

// The older interface names its shaders by handle (kept where the OpenGL program's name is).
D3dPixelShader::D3dPixelShader(D3dDevice* owner, uint32_t handle)
    : D3dResource(owner, D3dPool::Default, 0), glName(handle) {}

D3dPixelShader::~D3dPixelShader() {
    // A handle is deleted by a call on the device that made it, so the device must still be alive
    // at this point. Handle 0 means there is nothing to delete this way.
    if (glName)
        systemApi(systemVersion).deletePixelShader(systemOf(device), glName);
}

} // namespace platform
