#pragma once

#include "platform/direct3d/Direct3D9.h"

#include <cstdint>

class KWindowD3D9;
class KGraphicD3D9;
class KBatchD3D9;
class KPixelShaderD3D9;

// What sets the Direct3D 9 renderer apart from its Direct3D 8 twin: its classes, its log
// prefix, its module, and the few device calls whose shape differs between the two interfaces.
// The window, picture, batch and pixel-shader code is shared and reads these.
struct KD3D9Traits {
    using Interface = platform::Direct3D9;
    using Device = platform::D3dDevice;
    using Window = KWindowD3D9;
    using Graphic = KGraphicD3D9;
    using Batch = KBatchD3D9;
    using PixelShader = KPixelShaderD3D9;
    using ShaderHandle = platform::D3dPixelShader*;

    static constexpr bool kOlderInterface = false;
    static constexpr const char* kPrefix = "D3D9: ";
    static constexpr const char* kLibrary = "d3d9.dll";
    static constexpr const char* kCreateFunction = "Direct3DCreate9";
    static constexpr const char* kInterfaceName = "Direct3D9";
    static constexpr uint32_t kSdkVersion = 32;

    static Interface* createInterface(void (*entry)()) {
        return platform::Direct3D9::createFromEntry(entry, kSdkVersion);
    }
    static platform::D3dResult setVertexFormat(Device* device, uint32_t fvf) { return device->setFVF(fvf); }
    static platform::D3dResult setSampler(Device* device, uint32_t stage, platform::D3dSamplerState state,
                                          uint32_t value) {
        return device->setSamplerState(stage, state, value);
    }
    // Drawing goes into a picture's surface; its depth surface replaces the current one when it
    // has one.
    static void beginTarget(Device* device, platform::D3dSurface* surface, platform::D3dSurface* depth) {
        device->setRenderTarget(0, surface);
        if (depth)
            device->setDepthStencilSurface(depth);
    }
    // Drawing returns to the back buffer, with the window's depth surface when it holds one.
    static void endTarget(Device* device, platform::D3dSurface* backBuffer, platform::D3dSurface* depth) {
        device->setRenderTarget(0, backBuffer);
        if (depth)
            device->setDepthStencilSurface(depth);
    }
    static platform::D3dResult copyRenderTarget(Device* device, platform::D3dSurface* source,
                                                platform::D3dSurface* destination) {
        return device->getRenderTargetData(source, destination);
    }
    static platform::D3dResult createDepthSurface(Device* device, uint32_t width, uint32_t height,
                                                  platform::D3dFormat format,
                                                  platform::D3dSurface** surface) {
        return device->createDepthStencilSurface(width, height, format, 0, 0, true, surface);
    }
    static platform::D3dResult getBackBuffer(Device* device, platform::D3dSurface** surface) {
        return device->getBackBuffer(0, 0, platform::D3dBackBufferType::Mono, surface);
    }
    static platform::D3dResult setStreamSource(Device* device, platform::D3dVertexBuffer* buffer,
                                               uint32_t stride) {
        return device->setStreamSource(0, buffer, 0, stride);
    }
    static platform::D3dResult createShader(Device* device, const uint8_t* code, uint32_t size,
                                            ShaderHandle* shader) {
        return device->createPixelShader(code, size, shader);
    }
    static void deleteShader(Device*, ShaderHandle shader) {
        if (shader)
            shader->release();
    }
    static void setShader(Device* device, ShaderHandle shader) { device->setPixelShader(shader); }
    static void setShaderConstant(Device* device, int32_t index, const float values[4]) {
        device->setPixelShaderConstantF(uint32_t(index), values, 1);
    }
};
