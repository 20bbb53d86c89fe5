/*
 * Answers queries about the display adapter from one OpenGL probe, whose outcome a static inside
 * facts() keeps for the life of the process. The first query that needs those facts pays for the
 * probe: a hidden window and context are made, every colour format is tried as a framebuffer
 * attachment, and both are destroyed again. The format checks combine the cached set with fixed
 * lists of texture, depth and display formats. Memory figures are not cached but summed over the
 * live devices at each call and set against the budget in the settings.
 */
#include "platform/direct3d/D3dAdapter.h"

#include "platform/direct3d/D3dDevice.h"
#include "platform/direct3d/D3dGlFunctions.h"
#include "platform/direct3d/D3dGlFormat.h"
#include "platform/gl/GlContext.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstring>
#include <set>

namespace platform {

namespace {

// The starting values are those of a machine without usable OpenGL: not available, a texture limit
// of 0 and no render target formats. A probe that gives up early can therefore return the record
// as it stands.
struct ProbedFacts {
    bool probed = false;
    bool available = false;
    std::string renderer;
    std::string version;
    uint32_t maxTextureSize = 0;
    std::set<D3dFormat> renderTargetFormats;
};

// Serves twice: as the candidates the probe tries as render targets, and as the whole answer of
// isTextureFormat. A format added here is offered for textures at once, without a test of its own.
const D3dFormat kColorFormats[] = {D3dFormat::X1R5G5B5, D3dFormat::R5G6B5,   D3dFormat::A1R5G5B5,
                                   D3dFormat::A4R4G4B4, D3dFormat::X8R8G8B8, D3dFormat::A8R8G8B8};

// Asks OpenGL, on a hidden window of its own, what the adapter can do. A device's context
// that was current stays current.
ProbedFacts& facts() {
    static ProbedFacts found;
    if (found.probed)
        return found;
    // Set before the work starts, so a probe that fails is not tried again and later queries get
    // the same unavailable record.
    found.probed = true;
    if (!initVideo() || !chooseGlPixelFormat(32, 0))
        return found;
    WindowParams params;
    params.title = "device probe";
    params.clientWidth = 64;
    params.clientHeight = 64;
    params.openGL = true;
    params.hidden = true;
    WindowHandle window = createWindow(params);
    if (!window)
        return found;
    GlContextHandle context = createGlContext(window);
    if (context && makeGlContextCurrent(context)) {
        D3dGlFunctions& gl = d3dGlFunctions();
        if (gl.load()) {
            const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            found.renderer = renderer ? renderer : "";
            found.version = version ? version : "";
            GLint size = 0;
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
            // A limit that is not positive becomes 1024, since a limit of 0 would refuse every
            // texture and back buffer.
            found.maxTextureSize = size > 0 ? uint32_t(size) : 1024;
            GLuint framebuffer = 0;
            gl.genFramebuffers(1, &framebuffer);
            gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            for (D3dFormat format : kColorFormats) {
                D3dGlFormat layout;
                if (!d3dGlFormat(format, layout))
                    continue;
                GLuint texture = 0;
                glGenTextures(1, &texture);
                glBindTexture(GL_TEXTURE_2D, texture);
                glTexImage2D(GL_TEXTURE_2D, 0, GLint(layout.internalFormat), 64, 64, 0, layout.format,
                             layout.type, nullptr);
                gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
                if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
                    found.renderTargetFormats.insert(format);
                // Detached before the texture is deleted, so the next format is judged on its own
                // attachment.
                gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
                glDeleteTextures(1, &texture);
            }
            gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
            gl.deleteFramebuffers(1, &framebuffer);
            // X8R8G8B8 is the one format that decides: an adapter that can render to 16-bit
            // formats alone counts as unavailable.
            found.available = found.renderTargetFormats.count(D3dFormat::X8R8G8B8) != 0;
        }
    }
    deleteGlContext(context);
    destroyWindow(window);
    // A device made before the probe keeps drawing in its own context.
    for (D3dDevice* device : D3dDevice::allDevices())
        if (device->makeCurrent())
            break;
    return found;
}

} // namespace

// Handed out by reference and read afresh at each use, so a changed budget, description or
// square-only flag takes effect with the next call that looks at it.
D3dAdapterSettings& d3dAdapterSettings() {
    static D3dAdapterSettings settings;
    return settings;
}

bool D3dAdapter::isAvailable() {
    return facts().available;
}

uint32_t D3dAdapter::maxTextureSize() {
    return facts().maxTextureSize;
}

D3dResult D3dAdapter::getDisplayMode(D3dDisplayMode* mode) {
    if (!mode || !initVideo())
        return kD3dErrInvalidCall;
    mode->width = uint32_t(desktopWidth());
    mode->height = uint32_t(desktopHeight());
    mode->refreshRate = uint32_t(desktopRefreshRate());
    // Desktops of 24 and 32 bits both report X8R8G8B8; any lower depth reports R5G6B5.
    mode->format = desktopBitsPerPixel() >= 24 ? D3dFormat::X8R8G8B8 : D3dFormat::R5G6B5;
    return kD3dOk;
}

D3dResult D3dAdapter::getIdentifier(D3dAdapterIdentifier* identifier) {
    if (!identifier)
        return kD3dErrInvalidCall;
    const ProbedFacts& found = facts();
    if (!found.available)
        return kD3dErrNotAvailable;
    *identifier = D3dAdapterIdentifier{};
    const std::string& description =
        d3dAdapterSettings().description.empty() ? found.renderer : d3dAdapterSettings().description;
    // snprintf cuts a long text to the size of the field and still ends it with a zero.
    std::snprintf(identifier->description, sizeof(identifier->description), "%s", description.c_str());
    std::snprintf(identifier->driver, sizeof(identifier->driver), "OpenGL %s", found.version.c_str());
    std::snprintf(identifier->deviceName, sizeof(identifier->deviceName), "display0");
    // Major and minor of the OpenGL version in the high words, as a driver version reads.
    unsigned major = 0, minor = 0;
    // A version text that begins with 4.6 gives 4 << 48 | 6 << 32; one that does not begin with a
    // number leaves both parts 0.
    std::sscanf(found.version.c_str(), "%u.%u", &major, &minor);
    identifier->driverVersion = (uint64_t(major) << 48) | (uint64_t(minor) << 32);
    return kD3dOk;
}

D3dResult D3dAdapter::getCaps(D3dCaps* caps) {
    if (!caps)
        return kD3dErrInvalidCall;
    const ProbedFacts& found = facts();
    if (!found.available)
        return kD3dErrNotAvailable;
    *caps = D3dCaps{};
    caps->devCaps = kD3dDevCapsHardwareTransformAndLight;
    caps->textureCaps =
        kD3dTextureCapsPow2 | (d3dAdapterSettings().squareTexturesOnly ? kD3dTextureCapsSquareOnly : 0);
    caps->maxTextureWidth = caps->maxTextureHeight = found.maxTextureSize;
    caps->vertexProcessingCaps = kD3dVertexProcessingTexGen | kD3dVertexProcessingDirectionalLights;
    caps->maxActiveLights = 8;
    caps->maxSimultaneousTextures = 2;
    // Shaders are reported only where fragment programs exist, because createPixelShader turns
    // each shader into one.
    caps->pixelShaderVersion = d3dGlFunctions().fragmentPrograms ? 0xFFFF0200u : 0;
    return kD3dOk;
}

bool D3dAdapter::isTextureFormat(D3dFormat format) {
    for (D3dFormat known : kColorFormats)
        if (known == format)
            return true;
    return false;
}

bool D3dAdapter::isRenderTargetFormat(D3dFormat format) {
    return facts().renderTargetFormats.count(format) != 0;
}

bool D3dAdapter::isDepthFormat(D3dFormat format) {
    return format == D3dFormat::D16 || format == D3dFormat::D24X8 || format == D3dFormat::D24S8;
}

bool D3dAdapter::isDisplayFormat(D3dFormat format) {
    return format == D3dFormat::X8R8G8B8 || format == D3dFormat::R5G6B5 || format == D3dFormat::X1R5G5B5;
}

// Depth usage is looked at first, so a request with both usage bits is answered as a depth
// request. A plain surface must also have a display format: A8R8G8B8 can pass as a render target
// texture but is refused as a render target surface.
D3dResult D3dAdapter::checkDeviceFormat(D3dFormat adapterFormat, uint32_t usage, D3dResourceType type,
                                        D3dFormat format) {
    if (!isAvailable())
        return kD3dErrNotAvailable;
    if (!isDisplayFormat(adapterFormat))
        return kD3dErrNotAvailable;
    if (usage & kD3dUsageDepthStencil)
        return isDepthFormat(format) ? kD3dOk : kD3dErrNotAvailable;
    if (usage & kD3dUsageRenderTarget) {
        if (type == D3dResourceType::Surface)
            return isDisplayFormat(format) && isRenderTargetFormat(format) ? kD3dOk : kD3dErrNotAvailable;
        return isRenderTargetFormat(format) ? kD3dOk : kD3dErrNotAvailable;
    }
    if (type == D3dResourceType::Surface)
        return isDisplayFormat(format) ? kD3dOk : kD3dErrNotAvailable;
    return isTextureFormat(format) ? kD3dOk : kD3dErrNotAvailable;
}

// Colour and depth formats are checked one by one and not against each other, so 16-bit colour
// with 24-bit depth passes.
D3dResult D3dAdapter::checkDepthStencilMatch(D3dFormat adapterFormat, D3dFormat renderTargetFormat,
                                             D3dFormat depthFormat) {
    if (!isAvailable() || !isDisplayFormat(adapterFormat))
        return kD3dErrNotAvailable;
    if (!isRenderTargetFormat(renderTargetFormat) || !isDepthFormat(depthFormat))
        return kD3dErrNotAvailable;
    return kD3dOk;
}

uint64_t D3dAdapter::videoBytesUsed() {
    uint64_t used = 0;
    for (D3dDevice* device : D3dDevice::allDevices())
        used += device->getVideoBytesUsed();
    return used;
}

// Managed textures count as used without being refused, so use can pass the budget. The difference
// is held at 0 then: 300 MB used of 256 MB leaves 0 rather than a huge unsigned number.
uint64_t D3dAdapter::videoBytesFree() {
    uint64_t budget = d3dAdapterSettings().videoMemoryBytes, used = videoBytesUsed();
    return used >= budget ? 0 : budget - used;
}

} // namespace platform
