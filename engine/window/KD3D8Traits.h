#pragma once

#include "engine/window/KD3D9Traits.h"
#include "platform/direct3d/Direct3D8.h"

class KWindowD3D;
class KGraphicD3D;
class KBatchD3D;
class KPixelShaderD3D;

// The Direct3D 8 renderer: the Direct3D 9 traits with the older interface's classes, log prefix
// and module, and its one-call render-target switch.
struct KD3D8Traits : KD3D9Traits {
    using Interface = platform::Direct3D8;
    using Window = KWindowD3D;
    using Graphic = KGraphicD3D;
    using Batch = KBatchD3D;
    using PixelShader = KPixelShaderD3D;

    static constexpr bool kOlderInterface = true;
    static constexpr const char* kPrefix = "D3D8: ";
    static constexpr const char* kLibrary = "d3d8.dll";
    static constexpr const char* kCreateFunction = "Direct3DCreate8";
    static constexpr const char* kInterfaceName = "Direct3D8";
    static constexpr uint32_t kSdkVersion = 220;

    static Interface* createInterface(void (*entry)()) {
        return platform::Direct3D8::createFromEntry(entry, kSdkVersion);
    }
    // The render target and its depth surface are set together: a picture without a depth
    // surface draws with none, and the back buffer gets the window's own back (none without one).
    static void beginTarget(Device* device, platform::D3dSurface* surface, platform::D3dSurface* depth) {
        device->setRenderTarget(0, surface);
        device->setDepthStencilSurface(depth);
    }
    static void endTarget(Device* device, platform::D3dSurface* backBuffer, platform::D3dSurface* depth) {
        device->setRenderTarget(0, backBuffer);
        device->setDepthStencilSurface(depth);
    }
};
