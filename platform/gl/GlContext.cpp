#include "platform/gl/GlContext.h"

#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace platform {

struct GlContextRecord {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

struct GlPixelBufferRecord {
    GLuint framebuffer = 0;
    GLuint depthBuffer = 0;
    int width = 0;
    int height = 0;
};

namespace {

GlContextRecord* currentContext = nullptr;

struct FramebufferFunctions {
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
    if (!currentContext)
        return false;
    framebuffers.loaded = true;
    auto load = [](const char* name) { return SDL_GL_GetProcAddress(name); };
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
    bool advertised = (version && version[0] >= '3' && version[1] == '.') ||
                      (extensions && std::strstr(extensions, "GL_ARB_framebuffer_object"));
    if (!advertised || !framebuffers.genFramebuffers || !framebuffers.deleteFramebuffers ||
        !framebuffers.bindFramebuffer || !framebuffers.framebufferTexture2D ||
        !framebuffers.genRenderbuffers || !framebuffers.deleteRenderbuffers ||
        !framebuffers.bindRenderbuffer || !framebuffers.renderbufferStorage ||
        !framebuffers.framebufferRenderbuffer || !framebuffers.checkFramebufferStatus) {
        framebuffers.genFramebuffers = nullptr;
        return false;
    }
    return true;
}

} // namespace

bool chooseGlPixelFormat(int colorBits, int depthBits) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // Loaded once for the process: unloading the driver with every window costs time and
    // leaves its allocations without a module to account for them.
    static bool libraryLoaded = false;
    if (!libraryLoaded && SDL_GL_LoadLibrary(nullptr) == 0)
        libraryLoaded = true;
    int channel = colorBits <= 16 ? 5 : 8;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colorBits <= 16 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    // The renderer draws with the fixed-function pipeline.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    return true;
}

GlContextHandle createGlContext(WindowHandle handle) {
    SDL_Window* window = getSdlWindow(handle);
    if (!window)
        return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return nullptr;
    auto* record = new GlContextRecord{window, context};
    currentContext = record;
    return record;
}

bool makeGlContextCurrent(GlContextHandle context) {
    if (!context) {
        if (currentContext)
            SDL_GL_MakeCurrent(currentContext->window, nullptr);
        currentContext = nullptr;
        return true;
    }
    if (SDL_GL_MakeCurrent(context->window, context->context) != 0)
        return false;
    currentContext = context;
    if (framebuffers.genFramebuffers)
        framebuffers.bindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void deleteGlContext(GlContextHandle context) {
    if (!context)
        return;
    if (currentContext == context) {
        SDL_GL_MakeCurrent(context->window, nullptr);
        currentContext = nullptr;
    }
    SDL_GL_DeleteContext(context->context);
    delete context;
}

bool isGlContextCurrent(GlContextHandle context) {
    return context && currentContext == context && SDL_GL_GetCurrentContext() == context->context;
}

bool swapGlBuffers(GlContextHandle context) {
    if (!context)
        return false;
    SDL_GL_SwapWindow(context->window);
    return true;
}

bool getGlDrawableSize(WindowHandle window, int& width, int& height) {
    width = height = 0;
    SDL_Window* sdl = getSdlWindow(window);
    if (!sdl)
        return false;
    SDL_GL_GetDrawableSize(sdl, &width, &height);
    return true;
}

bool hasGlSwapControl() {
    return currentContext != nullptr;
}

bool setGlSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void* getGlProcAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

const char* getGlWindowSystemExtensions() {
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
    if (depthBits > 0) {
        framebuffers.genRenderbuffers(1, &buffer->depthBuffer);
        framebuffers.bindRenderbuffer(GL_RENDERBUFFER, buffer->depthBuffer);
        framebuffers.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        framebuffers.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                             buffer->depthBuffer);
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
    if (loadFramebufferFunctions()) {
        if (buffer->depthBuffer)
            framebuffers.deleteRenderbuffers(1, &buffer->depthBuffer);
        if (buffer->framebuffer)
            framebuffers.deleteFramebuffers(1, &buffer->framebuffer);
    }
    delete buffer;
}

} // namespace platform
