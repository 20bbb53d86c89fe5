/*
 * Creates, switches and deletes OpenGL contexts on SDL windows. The pixel format is chosen first,
 * since SDL applies the attributes to windows made afterwards; a context made on such a window is
 * then current at once. One process-wide pointer remembers our current context, and the pixel
 * buffer code asks about it before loading its functions.
 */
#include "platform/gl/GlContext.h"

#include "platform/gl/GlContextBackend.h"

#include <SDL2/SDL.h>

namespace platform {

struct GlContextRecord {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

namespace {

GlContextRecord* currentContext = nullptr;

} // namespace

bool chooseGlPixelFormat(int colorBits, int depthBits) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // Loaded once for the process: unloading the driver with every window costs time and
    // leaves its allocations without a module to account for them.
    static bool libraryLoaded = false;
    // SDL counts loads of the library, so this extra one outlives the last window; a failed load
    // is tried again on the next call.
    if (!libraryLoaded && SDL_GL_LoadLibrary(nullptr) == 0)
        libraryLoaded = true;
    // 16 bits or fewer ask for 5-6-5 and anything above for 8-8-8, so 32 gives 24 bits of colour
    // and no alpha.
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
    // SDL has already made the new context current, so only the pointer needs updating.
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
    // On failure the previous context stays recorded as current.
    if (SDL_GL_MakeCurrent(context->window, context->context) != 0)
        return false;
    currentContext = context;
    bindGlWindowFramebuffer();
    return true;
}

void deleteGlContext(GlContextHandle context) {
    if (!context)
        return;
    // Clearing the pointer keeps later calls from reaching the deleted record.
    if (currentContext == context) {
        SDL_GL_MakeCurrent(context->window, nullptr);
        currentContext = nullptr;
    }
    SDL_GL_DeleteContext(context->context);
    delete context;
}

bool isGlContextCurrent(GlContextHandle context) {
    // The pointer is shared by all threads while SDL answers for the calling one, so both must
    // agree.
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

bool hasCurrentGlContext() {
    return currentContext != nullptr;
}

} // namespace platform
