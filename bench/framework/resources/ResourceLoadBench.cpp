// Loading every group of the demo manifest through the resource manager, against decoding the
// same files directly with the engine's codecs (images through KImage, samples through KSound,
// TrueType faces through KTrueText) in the same run. A third run decodes the images into engine
// pictures, as every image load does (the picture also prepares its texels), so the manager's own
// share can be told from the engine's.
#include "engine/graphics/KGraphic.h"
#include "engine/image/KImage.h"
#include "engine/resource/KResource.h"
#include "engine/sound/KSound.h"
#include "engine/system/KRendererFactory.h"
#include "engine/text/KTrueText.h"
#include "engine/window/KWindow.h"
#include "framework/app/PineAppBase.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/ImageManager.h"
#include "framework/graphics/PineFont.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/Utils.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const wchar_t* const kGroups[] = {
    L"INIT",     L"LOADING_SCREEN", L"MAIN_MENU", L"MAP_MENU", L"INGAME_INTERFACE", L"LEVELS_SHARED", L"EP01",
    L"TUTORIAL", L"COMICS",         L"BLAST",     L"SOUNDS"};

class BenchApp : public Pine::PineAppBase {
  public:
    BenchApp() {
        imageManager = new Pine::ImageManager();
        fontManager = new Pine::FontManager();
        soundManager = new Pine::SoundManager();
        musicManager = new Pine::MusicManager();
    }
    ~BenchApp() override {
        delete musicManager;
        delete soundManager;
        delete fontManager;
        delete imageManager;
        musicManager = nullptr;
        soundManager = nullptr;
        fontManager = nullptr;
        imageManager = nullptr;
    }
    Pine::ImageManager* Images() { return imageManager; }
    Pine::FontManager* Fonts() { return fontManager; }
};

// The files the manager read, as it found them.
class ListingManager : public Pine::ResourceManager {
  public:
    struct FontFile {
        std::string path;
        int size;
    };
    void List(std::vector<std::string>* images, std::vector<std::string>* sounds,
              std::vector<FontFile>* fonts) {
        std::set<std::wstring> seen;
        for (auto& [id, res] : imageMap) {
            Pine::PineImage* image = static_cast<ImageRes*>(res)->image.GetObject();
            if (image && seen.insert(image->GetPath()).second)
                images->push_back(NarrowString(image->GetPath()));
        }
        for (auto& [id, res] : soundMap)
            for (const char* extension : {"", ".ogg", ".wav"})
                if (std::filesystem::is_regular_file(NarrowString(res->path) + extension)) {
                    sounds->push_back(NarrowString(res->path) + extension);
                    break;
                }
        std::set<std::wstring> faces;
        for (auto& [id, res] : fontMap) {
            auto* font = static_cast<FontRes*>(res);
            if (faces.insert(font->path + L"|" + font->variant).second)
                fonts->push_back({NarrowString(font->path), font->size});
        }
    }
};

struct Scene {
    KWindow* window = nullptr;
    std::unique_ptr<BenchApp> app;
    std::vector<std::string> images;
    std::vector<std::string> sounds;
    std::vector<ListingManager::FontFile> fonts;
    bool ready = false;
};

Scene& scene() {
    static Scene* s = [] {
        auto* made = new Scene();
        if (!std::getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!std::getenv("SDL_AUDIODRIVER"))
            setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef KELVARA_TEST_BIN_DIR
        if (chdir(KELVARA_TEST_BIN_DIR) != 0)
            return made;
#endif
        made->window = KRendererFactory::createWindow(K_RENDERER_OPENGL, false);
        if (!made->window || !made->window->createGameWindow(320, 240, 32, true, "resource benchmark"))
            return made;
        made->app = std::make_unique<BenchApp>();
        ListingManager manager;
        if (!manager.ParseResourcesFile(L"res/xml/resources.xml"))
            return made;
        for (const wchar_t* group : kGroups)
            if (!manager.LoadGroup(group))
                return made;
        manager.List(&made->images, &made->sounds, &made->fonts);
        made->ready = !made->images.empty();
        return made;
    }();
    return *s;
}

void Purge(Scene& s) {
    s.app->Fonts()->DeleteUnused(true);
    s.app->Images()->DeleteUnused(true);
}

void BM_ManagerLoadsAllGroups(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no window or no demo data");
        return;
    }
    for (auto _ : state) {
        auto manager = std::make_unique<Pine::ResourceManager>();
        manager->ParseResourcesFile(L"res/xml/resources.xml");
        for (const wchar_t* group : kGroups)
            if (!manager->LoadGroup(group))
                state.SkipWithError("a group failed");
        state.PauseTiming();
        manager.reset();
        Purge(s);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ManagerLoadsAllGroups)->Unit(benchmark::kMillisecond);

// The samples and faces both baselines load the same way.
void LoadSoundsAndFaces(Scene& s, benchmark::State& state, std::vector<std::unique_ptr<KSound>>* sounds,
                        std::vector<std::unique_ptr<KTrueText>>* faces) {
    for (const std::string& path : s.sounds) {
        auto sound = std::make_unique<KSound>();
        if (!sound->loadSample(path.c_str(), 100, false, 2))
            state.SkipWithError("unreadable sound");
        sounds->push_back(std::move(sound));
    }
    for (const ListingManager::FontFile& font : s.fonts) {
        auto face = std::make_unique<KTrueText>(font.path.c_str());
        face->setHeightPix(font.size);
        faces->push_back(std::move(face));
    }
}

void BM_EnginePicturesDecodeTheSameFiles(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no window or no demo data");
        return;
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<KGraphic>> pictures;
        for (const std::string& path : s.images) {
            unsigned char* data = nullptr;
            uint32_t size = 0;
            if (!KResource::loadFile(path.c_str(), data, size))
                state.SkipWithError("unreadable image");
            std::unique_ptr<unsigned char[]> owned(data);
            std::unique_ptr<KGraphic> picture(KRendererFactory::createGraphic());
            if (!picture->loadPictureFromMemory(path.c_str(), data, size, true, true, true, 1, nullptr))
                state.SkipWithError("undecodable image");
            pictures.push_back(std::move(picture));
        }
        std::vector<std::unique_ptr<KSound>> sounds;
        std::vector<std::unique_ptr<KTrueText>> faces;
        LoadSoundsAndFaces(s, state, &sounds, &faces);
        benchmark::DoNotOptimize(pictures.data());
        state.PauseTiming();
        pictures.clear();
        sounds.clear();
        faces.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EnginePicturesDecodeTheSameFiles)->Unit(benchmark::kMillisecond);

void BM_CodecsDecodeTheSameFiles(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no window or no demo data");
        return;
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<KImage>> images;
        for (const std::string& path : s.images) {
            unsigned char* data = nullptr;
            uint32_t size = 0;
            if (!KResource::loadFile(path.c_str(), data, size))
                state.SkipWithError("unreadable image");
            std::unique_ptr<unsigned char[]> owned(data);
            auto image = std::make_unique<KImage>();
            if (!image->decodeImage(KImage::getTypeByExtension(path.c_str()), data, size))
                state.SkipWithError("undecodable image");
            images.push_back(std::move(image));
        }
        std::vector<std::unique_ptr<KSound>> sounds;
        std::vector<std::unique_ptr<KTrueText>> faces;
        LoadSoundsAndFaces(s, state, &sounds, &faces);
        benchmark::DoNotOptimize(images.data());
        state.PauseTiming();
        images.clear();
        sounds.clear();
        faces.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CodecsDecodeTheSameFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
