/*
 * Derives sizes and kinds from format values: bytes per texel, depth or not, and bytes per vertex.
 */
#include "platform/direct3d/D3dTypes.h"

namespace platform {

uint32_t d3dFormatBytes(D3dFormat format) {
    switch (format) {
    case D3dFormat::R8G8B8:
        return 3;
    case D3dFormat::A8R8G8B8:
    case D3dFormat::X8R8G8B8:
        return 4;
    case D3dFormat::R5G6B5:
    case D3dFormat::X1R5G5B5:
    case D3dFormat::A1R5G5B5:
    case D3dFormat::A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

bool d3dIsDepthFormat(D3dFormat format) {
    switch (format) {
    case D3dFormat::D16:
    case D3dFormat::D15S1:
    case D3dFormat::D24X8:
    case D3dFormat::D32:
    case D3dFormat::D24S8:
    case D3dFormat::D24X4S4:
        return true;
    default:
        return false;
    }
}

// The two position forms exclude each other, the one with rhw going first. 0x144 (XyzRhw, Diffuse,
// Tex1) gives 16 + 4 + 8 = 28 bytes.
uint32_t d3dVertexSize(uint32_t fvf) {
    uint32_t size = 0;
    if (fvf & kD3dFvfXyzRhw)
        size += 16;
    else if (fvf & kD3dFvfXyz)
        size += 12;
    if (fvf & kD3dFvfNormal)
        size += 12;
    if (fvf & kD3dFvfDiffuse)
        size += 4;
    if (fvf & kD3dFvfSpecular)
        size += 4;
    // The field is a count, so 0x200 adds two sets of 8 bytes.
    size += ((fvf & kD3dFvfTexCountMask) >> 8) * 8;
    return size;
}

} // namespace platform
