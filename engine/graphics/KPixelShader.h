#pragma once

#include "engine/system/KList.h"

#include <cstdint>

// A pixel shader of the current renderer, made from its program in the renderer's own form, so
// whoever makes one picks the program for the renderer it runs on: the Direct3D renderers take
// the devices' shader byte code (tokens from a version token to the end token, versions 1.1 to
// 1.3 for Direct3D 8, also 2.0 for Direct3D 9), the OpenGL renderer the text of an ARB fragment
// program. Each shader's constants are the renderer's: the Direct3D device's shader constants,
// the OpenGL program's local parameters. Selected with KWindow::setPixelShader.
class KPixelShader : public KObjectListable {
  public:
    KPixelShader() = default;
    ~KPixelShader() override = default;
    KPixelShader(const KPixelShader&) = delete;
    KPixelShader& operator=(const KPixelShader&) = delete;

    // Makes the shader from its program; false when the renderer refuses it.
    virtual bool loadProgram(const void* program) = 0;
    // Sets one four-float constant of the shader.
    virtual void setConstant(int32_t index, const float values[4]) = 0;
};
