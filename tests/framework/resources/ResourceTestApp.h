/*
 * Gives the resource tests an application object with working managers, one shared OpenGL window
 * and a way to write exact test pictures. The window must exist before images are decoded, so
 * fixtures call WindowEnvironment::Get first.
 */
#pragma once

#include "engine/image/KImage.h"
#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindow.h"
#include "framework/app/PineAppBase.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/ImageManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/Utils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace restest {

// The application object with the caches and sound managers the resource manager reaches.
class ResourceTestApp : public Pine::PineAppBase {
  public:
    ResourceTestApp() {
        imageManager = new Pine::ImageManager();
        fontManager = new Pine::FontManager();
        soundManager = new Pine::SoundManager();
        musicManager = new Pine::MusicManager();
    }
    // Runs before the base class destructor, so the pointers are cleared to keep it from seeing
    // deleted managers.
    ~ResourceTestApp() override {
        delete musicManager;
        delete soundManager;
        delete fontManager;
        delete imageManager;
        musicManager = nullptr;
        soundManager = nullptr;
        fontManager = nullptr;
        imageManager = nullptr;
    }
    Pine::ImageManager* Images() const { return imageManager; }
    // Takes ownership of the new cache. No image from the old one may still be held, since it is
    // deleted at once.
    void UseImages(Pine::ImageManager* images) {
        delete imageManager;
        imageManager = images;
    }
};

// Images decode into engine pictures, so the tests run with one off-screen OpenGL window.
class WindowEnvironment {
  public:
    static KWindow* Get() {
        // The static is set up on the first call only. A failure is remembered too: later calls
        // return null without trying again.
        static KWindow* window = [] {
            KWindow* made = KRendererFactory::createWindow(K_RENDERER_OPENGL, false);
            if (made && !made->createGameWindow(320, 240, 32, true, "resource tests")) {
                delete made;
                made = nullptr;
            }
            return made;
        }();
        return window;
    }
};

// Pixels given as 0xAARRGGBB, written in the codec's byte order.
inline bool WriteImage(const std::string& path, int width, int height, const std::vector<uint32_t>& argb,
                       int type = KImage::kTypePng) {
    auto* pixels = new uint32_t[argb.size()];
    for (size_t i = 0; i < argb.size(); i++) {
        uint32_t p = argb[i];
        // Swaps red and blue and keeps green and alpha: 0xFF102030 becomes 0xFF302010.
        pixels[i] = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16) | (p & 0xFF000000u);
    }
    KImage image;
    image.setPixels(width, height, true, pixels);
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!image.encodeImage(type, &data, &size))
        return false;
    // The size is passed because encoded data can contain zero bytes, which would cut a plain C
    // string short.
    testsupport::writeFile(path, std::string(reinterpret_cast<char*>(data), size));
    delete[] data;
    return true;
}

} // namespace restest
