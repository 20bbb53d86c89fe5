#pragma once

#include "platform/direct3d/D3dObject.h"

#include <cstdint>

namespace platform {

// A pixel shader made from its byte code: over OpenGL the byte code becomes a fragment program
// in the ARB assembly language, the device's shader constants its environment parameters.
class D3dPixelShader : public D3dResource {
  public:
    uint32_t getGlName() const { return glName; }

  private:
    friend class D3dDevice;
    D3dPixelShader(D3dDevice* device, uint32_t glName);
    ~D3dPixelShader() override;

    uint32_t glName;
};

} // namespace platform
