#include "engine/system/KRendererFactory.h"

#include "engine/window/KWindow.h"

#include <new>

namespace {

int32_t g_rendererType = K_RENDERER_NONE;

// The renderers' classes, by kind. A kind without a renderer built into this program makes
// nothing.
KWindow* makeWindow(int32_t kind, bool wantDepthBuffer) {
    (void)wantDepthBuffer;
    switch (kind) {
    default:
        return nullptr;
    }
}

KGraphic* makeGraphic(int32_t kind) {
    switch (kind) {
    default:
        return nullptr;
    }
}

KBatch* makeBatch(int32_t kind) {
    switch (kind) {
    default:
        return nullptr;
    }
}

} // namespace

KWindow* KRendererFactory::createWindow(int32_t kind, bool wantDepthBuffer) {
    if (kind != K_RENDERER_D3D8 && kind != K_RENDERER_OPENGL && kind != K_RENDERER_D3D9)
        return nullptr;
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
