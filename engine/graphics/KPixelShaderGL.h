#pragma once

#include "engine/graphics/KPixelShader.h"

#include <cstdint>

// The pixel shader of the OpenGL renderer: an ARB fragment program of the current context. Its
// constants are the program's local parameters, so each shader keeps its own. The OpenGL
// window binds the program in setPixelShader.
class KPixelShaderGL : public KPixelShader {
  public:
    KPixelShaderGL();
    ~KPixelShaderGL() override;

    bool loadProgram(const void* program) override;
    void setConstant(int32_t index, const float values[4]) override;

    // The context's program name; 0 when none was made or it was released.
    uint32_t getProgram() const { return program; }

    // Before the context goes: every shader deletes its program.
    static void releaseAll();
    static KList<KPixelShaderGL>& instances() { return shaders; }

  private:
    void release();

    uint32_t program = 0;

    static KList<KPixelShaderGL> shaders;
};
