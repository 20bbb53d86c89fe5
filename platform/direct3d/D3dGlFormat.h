#pragma once

#include "platform/direct3d/D3dTypes.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace platform {

// How the texels of a colour format are laid out for OpenGL: internal format, and the format
// and type that read the memory layout of the format as it stands (little-endian words, the
// highest named channel in the highest bits). Formats without alpha have an internal format
// without it, so they sample alpha 1.
struct D3dGlFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
};

bool d3dGlFormat(D3dFormat format, D3dGlFormat& out);
// The depth renderbuffer format, and whether it carries stencil.
bool d3dGlDepthFormat(D3dFormat format, GLenum& internalFormat, bool& stencil);

} // namespace platform
