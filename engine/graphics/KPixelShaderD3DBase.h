#pragma once

#include "engine/graphics/KPixelShader.h"

#include <cstdint>
#include <vector>

// The pixel shader of a Direct3D renderer: the device object and the byte code it was made
// from, so that it can be made again after a device reset. Shared by the Direct3D 9 shader and
// its Direct3D 8 twin (Traits).
template <class Traits> class KPixelShaderD3DBase : public KPixelShader {
  public:
    using Handle = typename Traits::ShaderHandle;

    KPixelShaderD3DBase();
    ~KPixelShaderD3DBase() override;

    bool loadProgram(const void* program) override;
    void setConstant(int32_t index, const float values[4]) override;

    // The device object; none while released or when it could not be made.
    Handle getHandle() const { return handle; }
    bool hasByteCode() const { return !byteCode.empty(); }

    // Around a device reset: every shader releases its device object, then makes it again.
    static void releaseAll();
    static void restoreAll();
    static KList<KPixelShaderD3DBase>& instances() { return shaders; }

  private:
    bool create();
    void release();

    std::vector<uint8_t> byteCode;
    Handle handle{};

    static KList<KPixelShaderD3DBase> shaders;
};
