// Loading every group of the demo manifest through the resource manager, against decoding the
// same files directly with the engine's codecs (images through KImage, samples through KSound,
// TrueType faces through KTrueText) in the same run. A third run decodes the images into engine
// pictures, as every image load does (the picture also prepares its texels), so the manager's own
// share can be told from the engine's. BM_LoadingAgainstDecoding runs the manager's load and the
// codecs' decodes by turns, each timed on the processor, and gives the medians and their ratio
// (goal: loading_over_decoding at most 1.15).
#include "bench/Runs.h"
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

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times loading these groups through ResourceManager against decoding the same files without it.
// On its first call scene() sets up a window, the application's managers and the lists of files
// that a first load through ListingManager used; the benchmarks work from that Scene, or skip if
// it is not ready. A manager load is only comparable when the image and font caches start empty,
// so each one is followed by destroying the manager and then calling Purge. The loaded results are
// released outside the measured spans.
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
    // Deletes in reverse order of creation. The fields belong to the base class, whose destructor
    // runs next, so they are set to null rather than left dangling.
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
    // To be called after the groups are loaded and while the manager lives, since an image entry
    // without a picture is left out. The lists hold copies of the paths and stay valid when the
    // manager is gone.
    void List(std::vector<std::string>* images, std::vector<std::string>* sounds,
              std::vector<FontFile>* fonts) {
        std::set<std::wstring> seen;
        for (auto& [id, res] : imageMap) {
            Pine::PineImage* image = static_cast<ImageRes*>(res)->image.GetObject();
            // Several ids can share one picture file; it is listed, and so decoded by the
            // baselines, once.
            if (image && seen.insert(image->GetPath()).second)
                images->push_back(NarrowString(image->GetPath()));
        }
        // A sound's path may lack its extension: for a/b the files a/b, a/b.ogg and a/b.wav are
        // tried in this order and the first that exists is taken. If none exists, the sound is
        // left out without an error.
        for (auto& [id, res] : soundMap)
            for (const char* extension : {"", ".ogg", ".wav"})
                if (std::filesystem::is_regular_file(NarrowString(res->path) + extension)) {
                    sounds->push_back(NarrowString(res->path) + extension);
                    break;
                }
        std::set<std::wstring> faces;
        for (auto& [id, res] : fontMap) {
            auto* font = static_cast<FontRes*>(res);
            // The bar keeps path and variant apart in the key. A face used in several sizes is
            // listed once, with the size of the first entry met in the map.
            if (faces.insert(font->path + L"|" + font->variant).second)
                fonts->push_back({NarrowString(font->path), font->size});
        }
    }
};

// Stays not ready if a step of the set-up fails; the other fields then hold whatever was made up
// to that point.
struct Scene {
    KWindow* window = nullptr;
    std::unique_ptr<BenchApp> app;
    std::vector<std::string> images;
    std::vector<std::string> sounds;
    std::vector<ListingManager::FontFile> fonts;
    bool ready = false;
};

Scene& scene() {
    // Made on the first call and never freed, so a failed set-up is not tried again and the window
    // and managers are not torn down at exit.
    static Scene* s = [] {
        auto* made = new Scene();
        // Lets the benchmark run without a display or a sound card, while a driver already named
        // in the environment wins. This has to come before the window is created, because SDL
        // reads the variables when it starts.
        if (!std::getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!std::getenv("SDL_AUDIODRIVER"))
            setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef KELVARA_TEST_BIN_DIR
        // The res/ paths are relative, so the working directory must be set before the manifest is
        // opened.
        if (chdir(KELVARA_TEST_BIN_DIR) != 0)
            return made;
#endif
        made->window = KRendererFactory::createWindow(K_RENDERER_OPENGL, false);
        if (!made->window || !made->window->createGameWindow(320, 240, 32, true, "resource benchmark"))
            return made;
        made->app = std::make_unique<BenchApp>();
        {
            // The inner block ends this manager's life before the caches are emptied below, the
            // same order as in the timed runs.
            ListingManager manager;
            if (!manager.ParseResourcesFile(L"res/xml/resources.xml"))
                return made;
            for (const wchar_t* group : kGroups)
                if (!manager.LoadGroup(group))
                    return made;
            manager.List(&made->images, &made->sounds, &made->fonts);
        }
        // The listing's pictures and faces leave the caches, or the first timed load would find
        // them there and decode nothing.
        made->app->Fonts()->DeleteUnused(true);
        made->app->Images()->DeleteUnused(true);
        // A load that yields no pictures counts as a failed set-up; empty sound or font lists do
        // not.
        made->ready = !made->images.empty();
        return made;
    }();
    return *s;
}

// Belongs after each manager load, once the manager is destroyed, so that the next load has to
// decode its pictures and faces again.
void Purge(Scene& s) {
    s.app->Fonts()->DeleteUnused(true);
    s.app->Images()->DeleteUnused(true);
}

// Everything the manager loads, left loaded until the caller lets go.
bool ManagerLoad(std::unique_ptr<Pine::ResourceManager>* manager) {
    *manager = std::make_unique<Pine::ResourceManager>();
    (*manager)->ParseResourcesFile(L"res/xml/resources.xml");
    bool ok = true;
    // LoadGroup stands to the left of && so that it runs for each group even after one has failed.
    // The other way round, the first failure would skip the rest and shorten the timed work.
    for (const wchar_t* group : kGroups)
        ok = (*manager)->LoadGroup(group) && ok;
    return ok;
}

void BM_ManagerLoadsAllGroups(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no window or no demo data");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<Pine::ResourceManager> manager;
        if (!ManagerLoad(&manager))
            state.SkipWithError("a group failed");
        state.PauseTiming();
        // Freed while the clock is stopped. Left to the end of the scope, the destructor would run
        // after ResumeTiming and be counted.
        manager.reset();
        Purge(s);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ManagerLoadsAllGroups)->Unit(benchmark::kMillisecond);

// The samples and faces both baselines load the same way.
void LoadSoundsAndFaces(Scene& s, benchmark::State& state, std::vector<std::unique_ptr<KSound>>* sounds,
                        std::vector<std::unique_ptr<KTrueText>>* faces) {
    // The samples and faces go into the caller's vectors, so the caller decides when they are
    // freed and can keep that out of the timing.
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

// A file's bytes through the resource layer, or none (the run marked failed).
std::unique_ptr<unsigned char[]> ReadImageFile(const std::string& path, benchmark::State& state, uint32_t& size) {
    unsigned char* data = nullptr;
    size = 0;
    if (!KResource::loadFile(path.c_str(), data, size))
        state.SkipWithError("unreadable image");
    // Takes ownership of the buffer that loadFile handed out and releases it with delete[].
    return std::unique_ptr<unsigned char[]>(data);
}

// Differs from the codec run in the images alone: each becomes a KGraphic from the renderer
// factory instead of a KImage. The gap between the two times is thus the cost of making engine
// pictures.
void BM_EnginePicturesDecodeTheSameFiles(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no window or no demo data");
        return;
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<KGraphic>> pictures;
        for (const std::string& path : s.images) {
            uint32_t size = 0;
            // Lives for this one picture, so reading the file and freeing its bytes are part of
            // the timed work, as they are in CodecsDecode.
            const std::unique_ptr<unsigned char[]> data = ReadImageFile(path, state, size);
            std::unique_ptr<KGraphic> picture(KRendererFactory::createGraphic());
            if (!picture->loadPictureFromMemory(path.c_str(), data.get(), size, true, true, true, 1, nullptr))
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

// What the codecs make of the same files, held until the caller lets go.
struct Decoded {
    std::vector<std::unique_ptr<KImage>> images;
    std::vector<std::unique_ptr<KSound>> sounds;
    std::vector<std::unique_ptr<KTrueText>> faces;
};

void CodecsDecode(Scene& s, benchmark::State& state, Decoded* decoded) {
    for (const std::string& path : s.images) {
        uint32_t size = 0;
        const std::unique_ptr<unsigned char[]> data = ReadImageFile(path, state, size);
        auto image = std::make_unique<KImage>();
        // The codec is chosen by the extension in the path, so a file has to be named after its
        // real format.
        if (!image->decodeImage(KImage::getTypeByExtension(path.c_str()), data.get(), size))
            state.SkipWithError("undecodable image");
        decoded->images.push_back(std::move(image));
    }
    LoadSoundsAndFaces(s, state, &decoded->sounds, &decoded->faces);
}

void BM_CodecsDecodeTheSameFiles(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no window or no demo data");
        return;
    }
    for (auto _ : state) {
        Decoded decoded;
        CodecsDecode(s, state, &decoded);
        benchmark::DoNotOptimize(decoded.images.data());
        state.PauseTiming();
        // Assigning an empty Decoded frees everything during the pause and leaves the destructor
        // at the end of the scope nothing to do.
        decoded = Decoded();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CodecsDecodeTheSameFiles)->Unit(benchmark::kMillisecond);

// Counts the time this thread has run, not its waiting or the work of other threads. 2 s and
// 500,000,000 ns give 2.5; just the difference between two readings is of use.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Sorts its own copy, so the caller's list keeps its order. Five values give the one at index 2,
// four give the mean of those at 1 and 2. The list must not be empty, or the index middle - 1
// would wrap around.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The manager's load and the codecs' decodes by turns (which goes first alternates), each timed
// on this thread's processor clock, which other work on a shared machine disturbs far less than
// the wall clock, and on the wall clock; the figures are the medians.
void BM_LoadingAgainstDecoding(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no window or no demo data");
        return;
    }
    // Each iteration adds one value to each of the four lists, so they stay equally long.
    std::vector<double> loading, decoding, loadingWall, decodingWall;
    bool managerFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            // True once in the two turns. With managerFirst set, turn 0 loads through the manager
            // and turn 1 decodes; with it clear, turn 0 decodes and turn 1 loads. Alternating
            // keeps an advantage of going first or second from always favouring the same side.
            if ((turn == 0) == managerFirst) {
                std::unique_ptr<Pine::ResourceManager> manager;
                const double start = ThreadSeconds();
                const auto wallStart = std::chrono::steady_clock::now();
                if (!ManagerLoad(&manager))
                    state.SkipWithError("a group failed");
                loading.push_back(ThreadSeconds() - start);
                loadingWall.push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
                // Comes after both clocks are read, so the counters leave the freeing out. The
                // benchmark's own reported time includes it, along with both turns, so the
                // counters are the figures to compare.
                manager.reset();
                Purge(s);
            } else {
                Decoded decoded;
                const double start = ThreadSeconds();
                const auto wallStart = std::chrono::steady_clock::now();
                CodecsDecode(s, state, &decoded);
                decoding.push_back(ThreadSeconds() - start);
                decodingWall.push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
            }
        }
        managerFirst = !managerFirst;
    }
    // If the loop never ran there is nothing for Median to work on; checking one list is enough.
    if (loading.empty())
        return;
    state.counters["loading_ms"] = Median(loading) * 1e3;
    state.counters["decoding_ms"] = Median(decoding) * 1e3;
    // The ratio of the two medians, not the median of the ratios per iteration: 460 ms of loading
    // against 400 ms of decoding gives 1.15, just within the goal.
    state.counters["loading_over_decoding"] = Median(loading) / Median(decoding);
    state.counters["wall_loading_over_decoding"] = Median(loadingWall) / Median(decodingWall);
    state.SetLabel("goal: loading_over_decoding <= 1.15");
}
BENCHMARK(BM_LoadingAgainstDecoding)->Unit(benchmark::kMillisecond)->Iterations(benchruns::Runs(5));

} // namespace

BENCHMARK_MAIN();
