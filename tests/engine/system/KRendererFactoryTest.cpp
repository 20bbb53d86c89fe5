#include "engine/graphics/KGraphic.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(RendererFactory, RecordsTheKindOfTheWindowMadeLast) {
    // Before any window there is no kind to make pictures or batches for.
    EXPECT_EQ(KRendererFactory::getRendererType(), K_RENDERER_NONE);
    EXPECT_EQ(KRendererFactory::createGraphic(), nullptr);
    EXPECT_EQ(KRendererFactory::createBatch(), nullptr);

    EXPECT_EQ(KRendererFactory::createWindow(2, false), nullptr);
    EXPECT_EQ(KRendererFactory::getRendererType(), K_RENDERER_NONE);

    for (int32_t kind : {K_RENDERER_D3D9, K_RENDERER_D3D8, K_RENDERER_OPENGL}) {
        delete KRendererFactory::createWindow(kind, false);
        EXPECT_EQ(KRendererFactory::getRendererType(), kind);
    }
    // Kinds that do not exist make nothing and leave the recorded kind.
    for (int32_t kind : {2, -1, 4, 1000}) {
        EXPECT_EQ(KRendererFactory::createWindow(kind, false), nullptr);
        EXPECT_EQ(KRendererFactory::getRendererType(), K_RENDERER_OPENGL);
    }
    delete KRendererFactory::createGraphic();
}

} // namespace
