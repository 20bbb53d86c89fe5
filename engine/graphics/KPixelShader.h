#pragma once

#include "engine/system/KList.h"

#include <cstdint>

// A pixel shader of the current renderer, made from its program. The programs are fragment
// programs in the ARB assembly language (the renderers draw with OpenGL underneath); the
// Direct3D devices read their constants as program environment parameters, OpenGL as local
// ones. Selected with KWindow::setPixelShader.
class KPixelShader : public KObjectListable {
  public:
    KPixelShader() = default;
    ~KPixelShader() override = default;
    KPixelShader(const KPixelShader&) = delete;
    KPixelShader& operator=(const KPixelShader&) = delete;

    // Makes the shader from its program; false when the renderer refuses it.
    virtual bool loadProgram(const char* program) = 0;
    // Sets one four-float constant of the shader.
    virtual void setConstant(int32_t index, const float values[4]) = 0;
};
