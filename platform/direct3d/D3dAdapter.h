#pragma once

#include "platform/direct3d/D3dTypes.h"

#include <cstdint>
#include <string>

namespace platform {

// What the one display adapter of the device layer offers, shared by both interface faces:
// display mode, identifier, capabilities, which formats it takes for what, and the video memory
// budget. The OpenGL facts are probed once on a hidden window of their own.
struct D3dAdapterSettings {
    // The video memory the adapter reports and the budget default-pool resources must fit in;
    // managed textures count against it but are never refused (they could be paged out).
    uint64_t videoMemoryBytes = uint64_t(256) << 20;
    // Report (and enforce) square-only textures.
    bool squareTexturesOnly = false;
    // The description in the adapter identifier; empty: the OpenGL renderer's name.
    std::string description;
};

// The settings in force; tests may change them (before making devices).
D3dAdapterSettings& d3dAdapterSettings();

class D3dAdapter {
  public:
    // The probe ran and found OpenGL able to carry a device.
    static bool isAvailable();
    static D3dResult getDisplayMode(D3dDisplayMode* mode);
    static D3dResult getIdentifier(D3dAdapterIdentifier* identifier);
    static D3dResult getCaps(D3dCaps* caps);
    static D3dResult checkDeviceFormat(D3dFormat adapterFormat, uint32_t usage, D3dResourceType type,
                                       D3dFormat format);
    static D3dResult checkDepthStencilMatch(D3dFormat adapterFormat, D3dFormat renderTargetFormat,
                                            D3dFormat depthFormat);
    // Video memory in use by every device, and what is left of the budget.
    static uint64_t videoBytesUsed();
    static uint64_t videoBytesFree();
    static bool isTextureFormat(D3dFormat format);
    static bool isRenderTargetFormat(D3dFormat format);
    static bool isDepthFormat(D3dFormat format);
    static bool isDisplayFormat(D3dFormat format);
    static uint32_t maxTextureSize();
};

} // namespace platform
