#include "engine/graphics/KBatchD3D.h"
#include "engine/graphics/KBatchD3D9.h"
#include "engine/graphics/KBatchGL.h"
#include "engine/graphics/KGraphicD3D.h"
#include "engine/graphics/KGraphicD3D9.h"
#include "engine/graphics/KGraphicGL.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindowD3D.h"
#include "engine/window/KWindowD3D9.h"
#include "engine/window/KWindowGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

// The class an object was made as; "none" for no object.
template <typename Base> std::string madeAs(Base* made) {
    std::unique_ptr<Base> owned(made);
    return owned ? typeid(*owned).name() : "none";
}

// Each kind makes its own renderer's window, and after it pictures and batches of that renderer
// only; any other kind makes nothing and leaves the pictures and batches to the last window's
// renderer.
TEST(RendererFactory, MakesTheClassesOfTheKindOfTheWindowMadeLast) {
    // Before any window there is no kind to make pictures or batches for.
    EXPECT_EQ(KRendererFactory::getRendererType(), K_RENDERER_NONE);
    EXPECT_EQ(KRendererFactory::createGraphic(), nullptr);
    EXPECT_EQ(KRendererFactory::createBatch(), nullptr);
    EXPECT_EQ(KRendererFactory::createWindow(2, false), nullptr);
    EXPECT_EQ(KRendererFactory::getRendererType(), K_RENDERER_NONE);

    struct Case {
        int32_t kind;
        std::string window, graphic, batch;
    };
    const Case cases[] = {
        {K_RENDERER_D3D9, typeid(KWindowD3D9).name(), typeid(KGraphicD3D9).name(), typeid(KBatchD3D9).name()},
        {K_RENDERER_OPENGL, typeid(KWindowGL).name(), typeid(KGraphicGL).name(), typeid(KBatchGL).name()},
        {K_RENDERER_D3D8, typeid(KWindowD3D).name(), typeid(KGraphicD3D).name(), typeid(KBatchD3D).name()},
        {K_RENDERER_D3D9, typeid(KWindowD3D9).name(), typeid(KGraphicD3D9).name(), typeid(KBatchD3D9).name()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(madeAs(KRendererFactory::createWindow(c.kind, false)), c.window);
        EXPECT_EQ(KRendererFactory::getRendererType(), c.kind);
        EXPECT_EQ(madeAs(KRendererFactory::createGraphic()), c.graphic);
        EXPECT_EQ(madeAs(KRendererFactory::createBatch()), c.batch);
        for (int32_t unknown : {2, -1, 4, 1000}) {
            EXPECT_EQ(KRendererFactory::createWindow(unknown, false), nullptr);
            EXPECT_EQ(KRendererFactory::getRendererType(), c.kind);
            EXPECT_EQ(madeAs(KRendererFactory::createGraphic()), c.graphic);
        }
    }
}

} // namespace
