/*
 * Translates device formats into the OpenGL formats that store and read them. Both functions
 * answer false for a format outside their list and then leave the outputs untouched, so the result
 * must be tested before they are used.
 */
#include "platform/direct3d/D3dGlFormat.h"

namespace platform {

bool d3dGlFormat(D3dFormat format, D3dGlFormat& out) {
    switch (format) {
    case D3dFormat::A8R8G8B8:
        // Unsized, so that the storage follows the BGRA data given: the rasteriser's fast paths
        // take that layout as a target.
        out = {GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
        return true;
    case D3dFormat::X8R8G8B8:
        out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
        return true;
    case D3dFormat::R5G6B5:
        // This type is not reversed, so the first component of GL_RGB, red, takes the highest
        // bits: 0xF800 is pure red.
        out = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        return true;
    case D3dFormat::X1R5G5B5:
        // The reversed type puts the first component, blue, in the lowest bits: 0x001F is blue,
        // 0x7C00 red.
        out = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        return true;
    case D3dFormat::A1R5G5B5:
        out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        return true;
    case D3dFormat::A4R4G4B4:
        out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
        return true;
    default:
        return false;
    }
}

bool d3dGlDepthFormat(D3dFormat format, GLenum& internalFormat, bool& stencil) {
    switch (format) {
    case D3dFormat::D16:
        internalFormat = GL_DEPTH_COMPONENT16;
        stencil = false;
        return true;
    case D3dFormat::D24X8:
        internalFormat = GL_DEPTH_COMPONENT24;
        stencil = false;
        return true;
    case D3dFormat::D24S8:
        internalFormat = GL_DEPTH24_STENCIL8;
        stencil = true;
        return true;
    default:
        return false;
    }
}

} // namespace platform
