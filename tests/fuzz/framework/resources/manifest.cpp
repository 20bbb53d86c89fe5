#include "framework/app/PineAppBase.h"
#include "framework/graphics/ImageManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "tests/fuzz/framework/xml/FuzzInput.h"

namespace {

// Every image is an empty picture, so loading touches no files; fonts, sounds, music and movies
// have no manager or no file and fail the way missing ones do.
class EmptyImages : public Pine::ImageManager {
  public:
    Pine::PineImage* LoadImageFileW(const std::wstring&, bool, bool) override {
        return new Pine::PineImage();
    }
};

class FuzzApp : public Pine::PineAppBase {
  public:
    FuzzApp() { imageManager = &images; }
    ~FuzzApp() override { imageManager = nullptr; }
    EmptyImages images;
};

class GroupWalker : public Pine::ResourceManager {
  public:
    void LoadEveryGroup() {
        std::vector<std::wstring> groups;
        for (auto& [id, list] : groupMap)
            groups.push_back(id);
        for (const std::wstring& group : groups) {
            StartLoadGroup(group);
            int steps = 0;
            while (LoadNextResource())
                steps++;
            GetNumResources(group);
            UnloadGroup(group);
        }
        for (auto& [id, res] : imageMap)
            GetImage(id);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzApp* app = new FuzzApp();
    // Cel counts are taken as written and sized into frame tables; numbers of up to six digits
    // still overflow every product and sum, without asking for gigabytes.
    int digits = 0;
    for (size_t i = 0; i < size; i++) {
        digits = data[i] >= '0' && data[i] <= '9' ? digits + 1 : 0;
        if (digits > 6)
            return 0;
    }
    std::string path = writeFuzzInput(data, size, ".xml");
    if (path.empty())
        return 0;
    {
        GroupWalker manager;
        manager.ParseResourcesFile(WidenString(path));
        manager.GetNumResources(L"");
        manager.LoadEveryGroup();
    }
    app->images.DeleteUnused(false);
    return 0;
}
