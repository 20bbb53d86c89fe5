#include "framework/app/PineAppBase.h"
#include "framework/graphics/PineImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/FatalError.h"
#include "game/menus/ComicsXml.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Picture ids that start with "IMG_" exist (one small picture for all); others do not.
class FuzzResources : public Pine::ResourceManager {
  public:
    Pine::SharedItemRef<Pine::PineImage> GetImageThrow(const std::wstring& id) override {
        if (id.rfind(L"IMG_", 0) != 0)
            throw Pine::ResourceManagerException(L"Image resource not found: " + id);
        if (!picture) {
            picture = new Pine::PineImage();
            picture->Create(4, 4);
        }
        return Pine::SharedItemRef<Pine::PineImage>(picture, false);
    }
    Pine::PineImage* picture = nullptr;
};

class FuzzApp : public Pine::PineAppBase {
  public:
    Pine::ResourceManager* GetResourceManager() const override {
        return const_cast<FuzzResources*>(&resources);
    }
    FuzzResources resources;
};

// The reader takes its files from res/ of the working folder: every fuzz process gets a fresh
// folder of its own, removed at exit.
class ComicsFuzzTree {
  public:
    static ComicsFuzzTree& Get() {
        static ComicsFuzzTree tree;
        return tree;
    }
    void Write(const uint8_t* data, size_t size) {
        FILE* file = std::fopen("res/xml/comics/fuzz.xml", "wb");
        if (!file)
            std::abort();
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }

  private:
    ComicsFuzzTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder / "res/xml/comics");
        std::filesystem::current_path(folder);
        Pine::SetFatalErrorHandler([](const std::string&) {});
    }
    ~ComicsFuzzTree() {
        std::error_code ignored;
        std::filesystem::current_path(folder.parent_path(), ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
};

} // namespace

// The input is a comics frame file. A frame that reads has a time of 0 or more and only layers
// with a picture and a start zoom; its layers move for a few steps without trouble.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzApp app;
    ComicsFuzzTree::Get().Write(data, size);
    Pine::ComicsXml frame;
    if (!frame.Load("fuzz"))
        return 0;
    if (frame.timeMs < 0)
        std::abort();
    for (Pine::ComicsXml::Layer& layer : frame.layers) {
        if (!layer.image || layer.imageId.empty() || layer.zoomStart == 0.0f ||
            !std::isfinite(layer.zoomStart))
            std::abort();
        for (int step = 0; step < 3; ++step)
            layer.Advance(10);
    }
    return 0;
}
