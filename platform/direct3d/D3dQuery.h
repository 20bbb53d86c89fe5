#pragma once

#include "platform/direct3d/D3dObject.h"

#include <cstdint>

namespace platform {

// An event query: its data is ready once everything sent before its end was drawn.
class D3dQuery : public D3dResource {
  public:
    D3dResult issue(uint32_t flags);
    // kD3dOk with the answer (a bool) once ready; kD3dFalse while not.
    D3dResult getData(void* data, uint32_t size, uint32_t flags);

  private:
    friend class D3dDevice;
    D3dQuery(D3dDevice* device, D3dQueryType type);

    D3dQueryType type;
    bool issued = false;
};

} // namespace platform
