#pragma once

#include "framework/effects/CGraphics_Pine.h"
#include "framework/events/EventsManager.h"
#include "framework/util/RandomGenerator.h"
#include "game/board/NPlayer.h"
#include "platform/particles/IPyroParticleLibrary.h"
#include "tests/framework/graphics/GLTestWindow.h"
#include "tests/game/board/BoardTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace visualstest {

// The demo data's shared level pictures and the particle library, as the game has them while a
// level runs; it draws into the given window (none for tests that only step time). The event
// bus is made fresh and the random numbers start from a known seed.
class VisualsApp : public boardtest::DemoApp {
  public:
    explicit VisualsApp(KWindow* testWindow, uint32_t seed = 1234) : DemoApp(testWindow) {
        device = new PyroParticles::CGraphics_Pine(this);
        library = CreateParticleLibrary(65802);
        library->SetDevice(device);
        library->SetRandomSeed(77);
        RandomGenerator::Instance().Seed(seed);
        new Pine::EventsManager();
    }
    ~VisualsApp() override {
        Pine::EventsManager::GetInstance()->Clear();
        Pine::NPlayer::ReleaseInstance();
        delete device;
        library->Shutdown();
        DestroyParticleLibrary(library);
    }
    // False with the failure reported.
    bool LoadLevelPictures() {
        if (!resources->ParseResourcesFile(L"res/xml/resources.xml")) {
            ADD_FAILURE() << NarrowString(resources->GetErrorText());
            return false;
        }
        for (const wchar_t* group : {L"LEVELS_SHARED", L"EP01"})
            if (!resources->LoadGroup(group)) {
                ADD_FAILURE() << NarrowString(resources->GetErrorText());
                return false;
            }
        return true;
    }
    PyroParticles::IPyroParticleLibrary* GetParticleLibrary() override { return library; }
    PyroParticles::CGraphics_Pine* GetParticleDevice() override { return device; }

    PyroParticles::IPyroParticleLibrary* library = nullptr;
    PyroParticles::CGraphics_Pine* device = nullptr;
};

// A window and the application with the level pictures loaded, for what is drawn over a level.
class VisualsFixture : public GLTestWindow {
  protected:
    void SetUp() override {
        GLTestWindow::SetUp();
        app = std::make_unique<VisualsApp>(window.get());
        ASSERT_TRUE(app->LoadLevelPictures());
    }
    void TearDown() override {
        app.reset();
        GLTestWindow::TearDown();
    }
    std::unique_ptr<VisualsApp> app;
};

// Keeps every event the bus hands out.
class EventLog : public Pine::EventListener {
  public:
    EventLog() { Pine::EventsManager::GetInstance()->AddListener(this); }
    void OnEvent(Pine::Event& event) override {
        ids.push_back(event.id);
        senders.push_back(event.sender);
        auto* complete = dynamic_cast<Pine::CompleteEvent*>(&event);
        texts.push_back(complete ? complete->text : std::string());
        firsts.push_back(event.param1);
    }
    int Count(int id) const {
        int count = 0;
        for (int seen : ids)
            count += seen == id;
        return count;
    }
    std::vector<int> ids;
    std::vector<void*> senders;
    std::vector<std::string> texts;
    std::vector<int> firsts;
};

} // namespace visualstest

namespace visualstest {

// Writes the draws the visuals make, one line each, with the context's colour, draw mode and
// translation at the time, and draws nothing.
class DrawRecorder : public Pine::Graphics {
  public:
    DrawRecorder() : Pine::Graphics(nullptr) {}

    void DrawImage(Pine::PineImage* image, int x, int y) override {
        Add("image " + Name(image) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void DrawImageWithMask(Pine::PineImage* image, Pine::PineImage*, int x, int y) override {
        Add("masked " + Name(image) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void DrawTrianglesTex(Pine::PineImage* image, const Pine::PineTriVertex* vertices, int count) override {
        Add("triangles " + Name(image) + " " + std::to_string(count));
        triangles.assign(vertices, vertices + 3 * count);
    }
    void FillRect(int x, int y, int width, int height) override {
        Add("fill " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
            std::to_string(height));
    }
    void DrawImageTransformSrc(Pine::PineImage* image, const Pine::Transform&, const Pine::Rect& src, float x,
                               float y) override {
        Add("transform " + Name(image) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)) + " " +
            boardtest::RecordingGraphics::RectText(src));
    }
    std::string Name(Pine::PineImage* image) const {
        for (const auto& [known, name] : names)
            if (known == image)
                return name;
        return "?";
    }
    // "what | r,g,b,a mode m colorize c dx" for each draw.
    void Add(const std::string& what) {
        calls.push_back(what);
        states.push_back(std::to_string(color.red) + "," + std::to_string(color.green) + "," +
                         std::to_string(color.blue) + "," + std::to_string(color.alpha) + " mode " +
                         std::to_string(drawMode) + (colorizeImages ? " colorize" : "") +
                         (linearFilter ? " linear" : "") + " dx " + std::to_string(int(translateX)));
    }
    std::vector<std::pair<Pine::PineImage*, std::string>> names;
    std::vector<std::string> calls;
    std::vector<std::string> states;
    std::vector<Pine::PineTriVertex> triangles;
};

// An image of a size whose pixels the function gives (0xAARRGGBB).
template <typename Pixel> std::unique_ptr<Pine::PineImage> Painted(int width, int height, Pixel pixel) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            pixels[size_t(y) * size_t(width) + size_t(x)] = pixel(x, y);
    auto image = std::make_unique<Pine::PineImage>(false);
    image->Create(width, height);
    image->SetPurgeBits(false);
    image->SetBits(pixels.data(), width, height);
    return image;
}

} // namespace visualstest
