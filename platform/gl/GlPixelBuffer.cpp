/*
 * Renders into caller-owned textures through framebuffer objects. The entry points are looked up
 * once, when a context of ours is first found current, and the outcome stays in one shared table;
 * a null genFramebuffers there means unsupported or not yet loaded. Creating a buffer ends with
 * the window's framebuffer bound, so drawing into the buffer starts only with
 * makeGlPixelBufferCurrent. The GL calls need a current context, those of destruction included.
 */
#include "platform/gl/GlContext.h"

#include "platform/gl/GlContextBackend.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace platform {

struct GlPixelBufferRecord {
    // Both names are 0 until generated; depthBuffer stays 0 when no depth was asked for, and
    // destruction skips such names.
    GLuint framebuffer = 0;
    GLuint depthBuffer = 0;
    int width = 0;
    int height = 0;
};

namespace {

struct FramebufferFunctions {
    // Set once a lookup was tried, whether or not it succeeded.
    bool loaded = false;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
};

FramebufferFunctions framebuffers;

bool loadFramebufferFunctions() {
    if (framebuffers.loaded)
        return framebuffers.genFramebuffers != nullptr;
    // Without a context the lookup cannot work, so loaded stays false and a later call tries
    // again.
    if (!hasCurrentGlContext())
        return false;
    framebuffers.loaded = true;
    auto load = [](const char* name) { return getGlProcAddress(name); };
    framebuffers.genFramebuffers = (PFNGLGENFRAMEBUFFERSPROC)load("glGenFramebuffers");
    framebuffers.deleteFramebuffers = (PFNGLDELETEFRAMEBUFFERSPROC)load("glDeleteFramebuffers");
    framebuffers.bindFramebuffer = (PFNGLBINDFRAMEBUFFERPROC)load("glBindFramebuffer");
    framebuffers.framebufferTexture2D = (PFNGLFRAMEBUFFERTEXTURE2DPROC)load("glFramebufferTexture2D");
    framebuffers.genRenderbuffers = (PFNGLGENRENDERBUFFERSPROC)load("glGenRenderbuffers");
    framebuffers.deleteRenderbuffers = (PFNGLDELETERENDERBUFFERSPROC)load("glDeleteRenderbuffers");
    framebuffers.bindRenderbuffer = (PFNGLBINDRENDERBUFFERPROC)load("glBindRenderbuffer");
    framebuffers.renderbufferStorage = (PFNGLRENDERBUFFERSTORAGEPROC)load("glRenderbufferStorage");
    framebuffers.framebufferRenderbuffer =
        (PFNGLFRAMEBUFFERRENDERBUFFERPROC)load("glFramebufferRenderbuffer");
    framebuffers.checkFramebufferStatus = (PFNGLCHECKFRAMEBUFFERSTATUSPROC)load("glCheckFramebufferStatus");
    const char* version = (const char*)glGetString(GL_VERSION);
    const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
    // A driver may return addresses for functions it does not support, so the version or the
    // extension list must vouch for them too. A version of 3.3 passes by its first two characters;
    // 2.1 passes only with the extension listed. Either string may be null.
    bool advertised = (version && version[0] >= '3' && version[1] == '.') ||
                      (extensions && std::strstr(extensions, "GL_ARB_framebuffer_object"));
    if (!advertised || !framebuffers.genFramebuffers || !framebuffers.deleteFramebuffers ||
        !framebuffers.bindFramebuffer || !framebuffers.framebufferTexture2D ||
        !framebuffers.genRenderbuffers || !framebuffers.deleteRenderbuffers ||
        !framebuffers.bindRenderbuffer || !framebuffers.renderbufferStorage ||
        !framebuffers.framebufferRenderbuffer || !framebuffers.checkFramebufferStatus) {
        // This one pointer is the flag the other functions test, so clearing it turns the feature
        // off for good even if some lookups worked.
        framebuffers.genFramebuffers = nullptr;
        return false;
    }
    return true;
}

} // namespace

void bindGlWindowFramebuffer() {
    // The binding is state of the context, so without this call drawing would keep going into the
    // last pixel buffer.
    if (framebuffers.genFramebuffers)
        framebuffers.bindFramebuffer(GL_FRAMEBUFFER, 0);
}

const char* getGlWindowSystemExtensions() {
    // The question itself may trigger the lookup, so asking before a context is current gives the
    // short list, and asking again later may give the long one.
    if (hasGlPixelBuffers())
        return "WGL_EXT_swap_control WGL_ARB_pixel_format WGL_ARB_pbuffer WGL_ARB_render_texture";
    return "WGL_EXT_swap_control";
}

bool hasGlPixelBuffers() {
    return loadFramebufferFunctions();
}

GlPixelBufferHandle createGlPixelBuffer(uint32_t textureTarget, uint32_t texture, int width, int height,
                                        int depthBits) {
    if (!loadFramebufferFunctions() || width <= 0 || height <= 0)
        return nullptr;
    auto* buffer = new GlPixelBufferRecord();
    buffer->width = width;
    buffer->height = height;
    framebuffers.genFramebuffers(1, &buffer->framebuffer);
    framebuffers.bindFramebuffer(GL_FRAMEBUFFER, buffer->framebuffer);
    framebuffers.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, textureTarget, texture, 0);
    // The depth buffer takes the given size and has 16 bits for any positive depthBits.
    if (depthBits > 0) {
        framebuffers.genRenderbuffers(1, &buffer->depthBuffer);
        framebuffers.bindRenderbuffer(GL_RENDERBUFFER, buffer->depthBuffer);
        framebuffers.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        framebuffers.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                             buffer->depthBuffer);
        // Unbinding does not undo the attachment made above.
        framebuffers.bindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    bool complete = framebuffers.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    framebuffers.bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        destroyGlPixelBuffer(buffer);
        return nullptr;
    }
    return buffer;
}

bool makeGlPixelBufferCurrent(GlPixelBufferHandle buffer) {
    if (!buffer || !loadFramebufferFunctions())
        return false;
    // Only the binding changes; the viewport stays as the caller left it.
    framebuffers.bindFramebuffer(GL_FRAMEBUFFER, buffer->framebuffer);
    return true;
}

void queryGlPixelBufferSize(GlPixelBufferHandle buffer, int& width, int& height) {
    width = buffer ? buffer->width : 0;
    height = buffer ? buffer->height : 0;
}

bool isGlPixelBufferLost(GlPixelBufferHandle) {
    return false;
}

void destroyGlPixelBuffer(GlPixelBufferHandle buffer) {
    if (!buffer)
        return;
    // The texture is left alone, as it belongs to the caller.
    if (loadFramebufferFunctions()) {
        if (buffer->depthBuffer)
            framebuffers.deleteRenderbuffers(1, &buffer->depthBuffer);
        if (buffer->framebuffer)
            framebuffers.deleteFramebuffers(1, &buffer->framebuffer);
    }
    delete buffer;
}

} // namespace platform
