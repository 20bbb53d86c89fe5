/*
 * Deletes the shader's OpenGL program together with its resource object.
 */
#include "platform/direct3d/D3dPixelShader.h"

#include "platform/direct3d/D3dDevice.h"
#include "platform/direct3d/D3dGlFunctions.h"

namespace platform {

D3dPixelShader::D3dPixelShader(D3dDevice* owner, uint32_t program)
    : D3dResource(owner, D3dPool::Managed, 0), glName(program) {}

D3dPixelShader::~D3dPixelShader() {
    // The device is still alive here: the base destructor, which releases it, runs afterwards.
    if (glName && device->makeCurrent()) {
        GLuint name = glName;
        device->gl().deletePrograms(1, &name);
    }
}

} // namespace platform
