// Draws one 1024x768 frame with every kind of draw of the drawing context and saves it.
//
//   kelvara_drawing_demo <frame.png> [<reference.png>]
//
// The optional second file receives the frame shrunk to 64x48 (the mean of each 16x16 block),
// the form in which the drawing tests keep it as their reference.

#include "engine/image/KImage.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindow.h"
#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageManager.h"
#include "tools/drawing-demo/DemoScene.h"

#include <cstdio>
#include <memory>

namespace {

class DemoApp : public Pine::PineAppBase {
  public:
    DemoApp() { imageManager = new Pine::ImageManager(); }
    void Use(KWindow* w, Pine::ResourceManager* resources) {
        window = w;
        resourceManager = resources;
    }
    // Runs before the assets' owner lets go of them: see main.
    void Release() {
        window = nullptr;
        resourceManager = nullptr;
    }
    ~DemoApp() override {
        delete imageManager;
        imageManager = nullptr;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <frame.png> [<reference.png>]\n", argv[0]);
        return 2;
    }
    std::unique_ptr<KWindow> window(KRendererFactory::createWindow(K_RENDERER_OPENGL, false));
    if (!window || !window->createGameWindow(1024, 768, 32, true, "Kelvara drawing demo")) {
        std::fprintf(stderr, "cannot open an OpenGL window\n");
        return 1;
    }
    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
    int status = 0;
    {
        DemoApp app;
        drawdemo::DemoAssets assets;
        app.Use(window.get(), &assets.resources);
        Pine::Graphics g(nullptr);
        drawdemo::DrawScene(g, assets);
        Pine::Graphics::EndRenderTarget();
        app.Release();
        if (!window->saveBackBuffer(argv[1], KImage::kTypePng, 0, 0)) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            status = 1;
        } else if (argc > 2) {
            drawdemo::Picture frame;
            if (!drawdemo::ReadPng(argv[1], &frame) ||
                !drawdemo::WritePng(argv[2], drawdemo::Shrink(frame, 16))) {
                std::fprintf(stderr, "cannot write %s\n", argv[2]);
                status = 1;
            }
        }
    }
    window.reset();
    return status;
}
