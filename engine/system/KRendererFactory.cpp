/*
 * Maps a renderer kind to newly allocated window, picture and batch objects. The kind given to
 * createWindow is kept in one global that createGraphic and createBatch read, so a window has to
 * be asked for first; until then both return null. Asking for a window of another kind switches
 * what later calls make and leaves objects already handed out as they are.
 */
#include "engine/system/KRendererFactory.h"

#include "engine/graphics/KBatchD3D.h"
#include "engine/graphics/KBatchD3D9.h"
#include "engine/graphics/KBatchGL.h"
#include "engine/graphics/KGraphicD3D.h"
#include "engine/graphics/KGraphicD3D9.h"
#include "engine/graphics/KGraphicGL.h"
#include "engine/window/KWindow.h"
#include "engine/window/KWindowD3D.h"
#include "engine/window/KWindowD3D9.h"
#include "engine/window/KWindowGL.h"

#include <new>

namespace {

int32_t g_rendererType = K_RENDERER_NONE;

// The renderers' classes, by kind. A kind without a renderer built into this program makes
// nothing.
KWindow* makeWindow(int32_t kind, bool wantDepthBuffer) {
    // With std::nothrow a failed allocation gives null, the same result as an unknown kind, so
    // callers need only one check.
    switch (kind) {
    case K_RENDERER_D3D9:
        return new (std::nothrow) KWindowD3D9(wantDepthBuffer);
    case K_RENDERER_D3D8:
        return new (std::nothrow) KWindowD3D(wantDepthBuffer);
    case K_RENDERER_OPENGL:
        return new (std::nothrow) KWindowGL(wantDepthBuffer);
    default:
        return nullptr;
    }
}

KGraphic* makeGraphic(int32_t kind) {
    switch (kind) {
    case K_RENDERER_D3D9:
        return new (std::nothrow) KGraphicD3D9();
    case K_RENDERER_D3D8:
        return new (std::nothrow) KGraphicD3D();
    case K_RENDERER_OPENGL:
        return new (std::nothrow) KGraphicGL();
    default:
        return nullptr;
    }
}

KBatch* makeBatch(int32_t kind) {
    switch (kind) {
    case K_RENDERER_D3D9:
        return new (std::nothrow) KBatchD3D9();
    case K_RENDERER_D3D8:
        return new (std::nothrow) KBatchD3D();
    case K_RENDERER_OPENGL:
        return new (std::nothrow) KBatchGL();
    default:
        return nullptr;
    }
}

} // namespace

KWindow* KRendererFactory::createWindow(int32_t kind, bool wantDepthBuffer) {
    if (kind != K_RENDERER_D3D8 && kind != K_RENDERER_OPENGL && kind != K_RENDERER_D3D9)
        return nullptr;
    // Recorded before the window is built, so code that runs during its construction and asks the
    // factory already sees the new kind.
    g_rendererType = kind;
    return makeWindow(kind, wantDepthBuffer);
}

KGraphic* KRendererFactory::createGraphic() {
    return makeGraphic(g_rendererType);
}

KBatch* KRendererFactory::createBatch() {
    return makeBatch(g_rendererType);
}

int32_t KRendererFactory::getRendererType() {
    return g_rendererType;
}
