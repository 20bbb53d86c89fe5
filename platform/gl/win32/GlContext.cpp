/*
 * Runs OpenGL contexts on Windows through WGL. The chosen format is only remembered until
 * createGlContext applies it to the window's device context, which must happen before a WGL
 * context can be made there. Each record holds its device context from creation to
 * deleteGlContext. One process-wide pointer names the record last made current, and the pixel
 * buffer code relies on it before looking up functions.
 */
#include "platform/gl/GlContext.h"

#include "platform/gl/GlContextBackend.h"

#include "platform/window/win32/Win32Window.h"

#include <windows.h>

namespace platform {

struct GlContextRecord {
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
};

namespace {

GlContextRecord* currentContext = nullptr;
// Used by the next createGlContext; these defaults hold if no format was chosen.
int g_colorBits = 32;
int g_depthBits = 0;
using SwapIntervalProc = BOOL(WINAPI*)(int);

} // namespace

bool chooseGlPixelFormat(int colorBits, int depthBits) {
    g_colorBits = colorBits <= 16 ? 16 : 32;
    g_depthBits = depthBits;
    return true;
}

GlContextHandle createGlContext(WindowHandle window) {
    HWND hwnd = isWindow(window) ? window->hwnd : nullptr;
    if (!hwnd)
        return nullptr;
    HDC deviceContext = GetDC(hwnd);
    PIXELFORMATDESCRIPTOR wanted{};
    wanted.nSize = sizeof(wanted);
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    // The colour count leaves out alpha, so 32 asks for 24.
    wanted.cColorBits = BYTE(g_colorBits == 16 ? 16 : 24);
    wanted.cDepthBits = BYTE(g_depthBits);
    wanted.iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(deviceContext, &wanted);
    // A window's format is set once: a context made again on it keeps the first one.
    if (format == 0 || (GetPixelFormat(deviceContext) == 0 && !SetPixelFormat(deviceContext, format, &wanted))) {
        ReleaseDC(hwnd, deviceContext);
        return nullptr;
    }
    HGLRC context = wglCreateContext(deviceContext);
    // The new context must also become current for creation to succeed; otherwise it is deleted
    // before its device context is released.
    if (!context || !wglMakeCurrent(deviceContext, context)) {
        if (context)
            wglDeleteContext(context);
        ReleaseDC(hwnd, deviceContext);
        return nullptr;
    }
    auto* record = new GlContextRecord{hwnd, deviceContext, context};
    currentContext = record;
    return record;
}

bool makeGlContextCurrent(GlContextHandle context) {
    if (!context) {
        wglMakeCurrent(nullptr, nullptr);
        currentContext = nullptr;
        return true;
    }
    if (!wglMakeCurrent(context->deviceContext, context->context))
        return false;
    currentContext = context;
    bindGlWindowFramebuffer();
    return true;
}

void deleteGlContext(GlContextHandle context) {
    if (!context)
        return;
    // A current context is detached before it is deleted, and the pointer cleared so nothing
    // reaches the freed record.
    if (currentContext == context) {
        wglMakeCurrent(nullptr, nullptr);
        currentContext = nullptr;
    }
    wglDeleteContext(context->context);
    ReleaseDC(context->window, context->deviceContext);
    delete context;
}

bool isGlContextCurrent(GlContextHandle context) {
    // WGL answers for the calling thread, the pointer for the whole process; both must match.
    return context && currentContext == context && wglGetCurrentContext() == context->context;
}

bool swapGlBuffers(GlContextHandle context) {
    return context && SwapBuffers(context->deviceContext);
}

bool getGlDrawableSize(WindowHandle window, int& width, int& height) {
    getWindowClientSize(window, width, height);
    return width > 0 && height > 0;
}

bool hasGlSwapControl() {
    // The lookup needs a current context, hence the first test.
    return currentContext && getGlProcAddress("wglSwapIntervalEXT");
}

bool setGlSwapInterval(int interval) {
    auto swapInterval = reinterpret_cast<SwapIntervalProc>(getGlProcAddress("wglSwapIntervalEXT"));
    return swapInterval && swapInterval(interval);
}

// The context's own entry points, else the 1.1 ones the system's OpenGL module exports.
void* getGlProcAddress(const char* name) {
    if (!name)
        return nullptr;
    PROC proc = wglGetProcAddress(name);
    auto value = reinterpret_cast<intptr_t>(proc);
    // wglGetProcAddress may report failure as 1, 2, 3 or -1 as well as null. It gives nothing for
    // the 1.1 functions, so a name such as glGetString is found in the module below.
    if (value != 0 && value != 1 && value != 2 && value != 3 && value != -1)
        return reinterpret_cast<void*>(proc);
    static HMODULE system = LoadLibraryW(L"opengl32.dll");
    return system ? reinterpret_cast<void*>(GetProcAddress(system, name)) : nullptr;
}

bool hasCurrentGlContext() {
    return currentContext != nullptr;
}

} // namespace platform
