#pragma once

#include "platform/direct3d/Direct3D9.h"

#include <cstdint>

namespace platform {

// The interface object of the older face: the same adapter queries and the same devices, made
// by the "Direct3DCreate8" entry of the built-in "d3d8.dll" module.
class Direct3D8 : public Direct3D9 {
  public:
    static constexpr uint32_t kSdkVersion = 220;

    static Direct3D8* create(uint32_t sdkVersion);
    // As Direct3D9::createFromEntry, for a "d3d8.dll" module's "Direct3DCreate8" entry.
    static Direct3D8* createFromEntry(void (*entry)(), uint32_t sdkVersion);

  private:
    Direct3D8() = default;
};

// The module entry point: the interface object, or none for another interface version.
using Direct3DCreate8Function = Direct3D8* (*)(uint32_t sdkVersion);

} // namespace platform
