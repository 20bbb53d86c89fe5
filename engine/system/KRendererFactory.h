#pragma once

#include "engine/system/KObjectBase.h"

#include <cstdint>

class KWindow;
class KGraphic;
class KBatch;

// Renderer kinds: -1 until a window is created.
enum KRendererType : int32_t {
    K_RENDERER_NONE = -1,
    K_RENDERER_D3D8 = 0,
    K_RENDERER_OPENGL = 1,
    K_RENDERER_D3D9 = 3,
};

// Makes the game window of a renderer kind and, for the kind recorded by the last window made,
// the pictures and batches everything else draws with. Nothing outside the engine names a
// renderer class.
class KRendererFactory {
  public:
    // A new window of kind 0, 1 or 3 (the kind is recorded even when none can be made); none
    // for any other kind, which leaves the recorded kind as it was.
    static KWindow* createWindow(int32_t kind, bool wantDepthBuffer);
    static KGraphic* createGraphic();
    static KBatch* createBatch();

    // The kind of the window made last (-1 before any).
    static int32_t getRendererType();
};
