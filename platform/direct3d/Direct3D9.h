#pragma once

#include "platform/direct3d/D3dDevice.h"

#include <cstdint>

namespace platform {

// The interface object of the newer face: adapter queries and device creation. Made by the
// "Direct3DCreate9" entry of the built-in "d3d9.dll" module.
class Direct3D9 : public D3dObject {
  public:
    static constexpr uint32_t kSdkVersion = 32;

    uint32_t getAdapterCount() const { return 1; }
    D3dResult getAdapterDisplayMode(uint32_t adapter, D3dDisplayMode* mode);
    D3dResult getAdapterIdentifier(uint32_t adapter, uint32_t flags, D3dAdapterIdentifier* identifier);
    D3dResult checkDeviceFormat(uint32_t adapter, D3dDeviceType type, D3dFormat adapterFormat, uint32_t usage,
                                D3dResourceType resourceType, D3dFormat format);
    D3dResult checkDepthStencilMatch(uint32_t adapter, D3dDeviceType type, D3dFormat adapterFormat,
                                     D3dFormat renderTargetFormat, D3dFormat depthFormat);
    D3dResult getDeviceCaps(uint32_t adapter, D3dDeviceType type, D3dCaps* caps);
    D3dResult createDevice(uint32_t adapter, D3dDeviceType type, WindowHandle focusWindow,
                           uint32_t behaviorFlags, D3dPresentParameters* parameters, D3dDevice** device);

    static Direct3D9* create(uint32_t sdkVersion);
    // The interface object that a "d3d9.dll" module's "Direct3DCreate9" entry makes. A built-in
    // stand-in's entry makes the layer's own; the system's own module (Windows) makes the
    // system's, which the object returned forwards every call to.
    static Direct3D9* createFromEntry(void (*entry)(), uint32_t sdkVersion);

  protected:
    Direct3D9() = default;
};

// The module entry point: the interface object, or none for another interface version.
using Direct3DCreate9Function = Direct3D9* (*)(uint32_t sdkVersion);

// A window that a device will draw into must carry an OpenGL surface: the parameters of the
// window are made so, and the pixel format chosen. Call before the window is created.
void prepareDeviceWindow(WindowParams& params);

// Registers the built-in "d3d9.dll", "d3d8.dll" and "ddraw.dll" stand-ins.
void registerDirect3DModules();

// Every device in existence becomes lost (a test's way of pulling the rug).
void loseDirect3DDevices();

// Whether the devices are the system's own (Windows) rather than the layer's over OpenGL.
#ifdef _WIN32
inline constexpr bool kSystemDirect3D = true;
#else
inline constexpr bool kSystemDirect3D = false;
#endif

} // namespace platform
