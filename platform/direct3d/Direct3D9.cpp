/*
 * Answers the interface objects of both faces over OpenGL. registerDirect3DModules publishes the
 * creation entries by name; createFromEntry takes such an entry, casts it back to its real type
 * and calls it, which leads to create and its version check. The adapter queries and createDevice
 * then check the adapter number, and the device type where one is given, before D3dAdapter or
 * D3dDevice does the work.
 */
#include "platform/direct3d/Direct3D9.h"

#include "platform/direct3d/D3dAdapter.h"
#include "platform/direct3d/Direct3D8.h"
#include "platform/direct3d/DirectDraw.h"
#include "platform/gl/GlContext.h"
#include "platform/system/Module.h"

namespace platform {

namespace {

Direct3D9* direct3DCreate9(uint32_t sdkVersion) {
    return Direct3D9::create(sdkVersion);
}

Direct3D8* direct3DCreate8(uint32_t sdkVersion) {
    return Direct3D8::create(sdkVersion);
}

// There is one adapter, number 0, and it offers hardware devices only.
bool isAdapter(uint32_t adapter, D3dDeviceType type) {
    return adapter == 0 && type == D3dDeviceType::Hardware;
}

} // namespace

void releaseD3dSystemObject(void*, uint32_t) {
    // The layer over OpenGL has no system objects behind its own.
}

Direct3D9* Direct3D9::create(uint32_t sdkVersion) {
    if (sdkVersion != kSdkVersion)
        return nullptr;
    return new Direct3D9();
}

Direct3D8* Direct3D8::create(uint32_t sdkVersion) {
    // The name finds this class's own 220, which hides the 32 inherited from Direct3D9, so
    // create(32) gives null here.
    if (sdkVersion != kSdkVersion)
        return nullptr;
    return new Direct3D8();
}

Direct3D9* Direct3D9::createFromEntry(void (*entry)(), uint32_t sdkVersion) {
    // The entry must really have this signature, as a call through any other type is undefined.
    return entry ? reinterpret_cast<Direct3DCreate9Function>(entry)(sdkVersion) : nullptr;
}

Direct3D8* Direct3D8::createFromEntry(void (*entry)(), uint32_t sdkVersion) {
    return entry ? reinterpret_cast<Direct3DCreate8Function>(entry)(sdkVersion) : nullptr;
}

D3dResult Direct3D9::getAdapterDisplayMode(uint32_t adapter, D3dDisplayMode* mode) {
    if (adapter != 0)
        return kD3dErrInvalidCall;
    return D3dAdapter::getDisplayMode(mode);
}

D3dResult Direct3D9::getAdapterIdentifier(uint32_t adapter, uint32_t, D3dAdapterIdentifier* identifier) {
    if (adapter != 0)
        return kD3dErrInvalidCall;
    return D3dAdapter::getIdentifier(identifier);
}

D3dResult Direct3D9::checkDeviceFormat(uint32_t adapter, D3dDeviceType type, D3dFormat adapterFormat,
                                       uint32_t usage, D3dResourceType resourceType, D3dFormat format) {
    if (!isAdapter(adapter, type))
        return kD3dErrInvalidCall;
    return D3dAdapter::checkDeviceFormat(adapterFormat, usage, resourceType, format);
}

D3dResult Direct3D9::checkDepthStencilMatch(uint32_t adapter, D3dDeviceType type, D3dFormat adapterFormat,
                                            D3dFormat renderTargetFormat, D3dFormat depthFormat) {
    if (!isAdapter(adapter, type))
        return kD3dErrInvalidCall;
    return D3dAdapter::checkDepthStencilMatch(adapterFormat, renderTargetFormat, depthFormat);
}

D3dResult Direct3D9::getDeviceCaps(uint32_t adapter, D3dDeviceType type, D3dCaps* caps) {
    if (!isAdapter(adapter, type))
        return kD3dErrInvalidCall;
    return D3dAdapter::getCaps(caps);
}

D3dResult Direct3D9::createDevice(uint32_t adapter, D3dDeviceType type, WindowHandle focusWindow,
                                  uint32_t behaviorFlags, D3dPresentParameters* parameters,
                                  D3dDevice** device) {
    // A refusal here leaves *device as it was, so the caller must go by the result.
    if (!isAdapter(adapter, type) || !device)
        return kD3dErrInvalidCall;
    return D3dDevice::create(focusWindow, behaviorFlags, parameters, device);
}

void prepareDeviceWindow(WindowParams& params) {
    params.openGL = true;
    // The back buffer is a surface of the device's own; the window only shows it.
    chooseGlPixelFormat(32, 0);
}

void registerDirect3DModules() {
    // The casts drop the signatures, so each name must stay with the function whose type the
    // matching createFromEntry casts back to.
    registerModule("d3d9.dll", {{"Direct3DCreate9", reinterpret_cast<ModuleProc>(&direct3DCreate9)}});
    registerModule("d3d8.dll", {{"Direct3DCreate8", reinterpret_cast<ModuleProc>(&direct3DCreate8)}});
    registerModule("ddraw.dll", {{"DirectDrawCreateEx", reinterpret_cast<ModuleProc>(&directDrawCreate)}});
}

void loseDirect3DDevices() {
    for (D3dDevice* device : D3dDevice::allDevices())
        device->loseDevice();
}

} // namespace platform
