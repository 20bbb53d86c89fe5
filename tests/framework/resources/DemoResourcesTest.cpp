#include "framework/resources/ResourceManager.h"

#include "tests/framework/resources/ResourceTestApp.h"

#include <filesystem>

namespace {

using Pine::ResourceManager;

// Walks the records of every kind.
class DemoManager : public ResourceManager {
  public:
    template <typename Visit> void ForEachRecord(Visit visit) {
        for (ResMap* map : {&imageMap, &soundMap, &musicMap, &fontMap, &movieMap})
            for (auto& [id, res] : *map)
                visit(*res);
    }
};

// The groups the application loads: two at start-up, the rest behind the loading screen, and
// last the groups of the screens that load their own: the levels' and their episodes' looks,
// which the level loading screen loads, the main menu's and the valleys screen's.
const wchar_t* const kGroups[] = {
    L"INIT",    L"LOADING_SCREEN", L"MAIN_MENU", L"MAP_MENU",       L"INGAME_INTERFACE", L"LEVELS_SHARED",
    L"EP01",    L"TUTORIAL",       L"COMICS",    L"BLAST",          L"SOUNDS",           L"EP02",
    L"EP04",    L"LEVEL01",        L"LEVEL02",   L"LEVEL03",        L"LEVEL04",          L"LEVEL05",
    L"LEVEL06", L"LEVEL07",        L"LEVEL08",   L"MAIN_MENU_ONLY", L"LEVEL_LOAD_MENU",  L"LEVEL_VALLEY"};

// The file a record names, with the image extension search of the loader.
std::filesystem::path FindFile(const ResourceManager::BaseRes& res) {
    std::filesystem::path bin(testsupport::binDir());
    std::filesystem::path bare = bin / NarrowString(res.path);
    if (std::filesystem::is_regular_file(bare))
        return bare;
    if (res.type == ResourceManager::TYPE_IMAGE)
        for (const char* extension : {".gif", ".jpg", ".png", ".tga", ".bmp"})
            if (std::filesystem::is_regular_file(bin / (NarrowString(res.path) + extension)))
                return bin / (NarrowString(res.path) + extension);
    if (res.type == ResourceManager::TYPE_SOUND)
        for (const char* extension : {".ogg", ".wav"})
            if (std::filesystem::is_regular_file(bin / (NarrowString(res.path) + extension)))
                return bin / (NarrowString(res.path) + extension);
    return {};
}

TEST(DemoResources, EveryGroupLoadsAndEveryFileExists) {
    ASSERT_NE(restest::WindowEnvironment::Get(), nullptr) << "no off-screen OpenGL window";
    restest::ResourceTestApp app;
    DemoManager manager;
    ASSERT_TRUE(manager.ParseResourcesFile(L"res/xml/resources.xml")) << NarrowString(manager.GetErrorText());

    int declared = 0;
    manager.ForEachRecord([&](const ResourceManager::BaseRes& res) {
        SCOPED_TRACE(NarrowString(res.id));
        declared++;
        EXPECT_FALSE(res.skip);
        EXPECT_FALSE(FindFile(res).empty()) << "no file for " << NarrowString(res.path);
        bool known = false;
        for (const wchar_t* group : kGroups)
            known = known || res.groupId == group;
        EXPECT_TRUE(known) << "group " << NarrowString(res.groupId);
    });
    EXPECT_GT(declared, 0);

    // Start-up groups at once, the others a step at a time as the loading thread does.
    ASSERT_TRUE(manager.LoadGroup(L"INIT")) << NarrowString(manager.GetErrorText());
    ASSERT_TRUE(manager.LoadGroup(L"LOADING_SCREEN")) << NarrowString(manager.GetErrorText());
    int total = 0, steps = 0;
    for (size_t i = 2; i < std::size(kGroups); i++)
        total += manager.GetNumResources(kGroups[i]);
    for (size_t i = 2; i < std::size(kGroups); i++) {
        manager.StartLoadGroup(kGroups[i]);
        while (manager.LoadNextResource())
            steps++;
        ASSERT_FALSE(manager.HadError()) << NarrowString(manager.GetErrorText());
    }
    EXPECT_EQ(steps, total);

    manager.ForEachRecord([&](const ResourceManager::BaseRes& res) {
        SCOPED_TRACE(NarrowString(res.id));
        EXPECT_TRUE(res.IsLoaded());
    });
    // What the start-up and the loading screen look up.
    EXPECT_EQ(manager.GetImageThrow(L"IMAGE_CURSOR")->GetWidth(), 32);
    EXPECT_EQ(manager.GetImageThrow(L"IMAGE_CURSOR_BUSY")->GetWidth(), 32);
    EXPECT_EQ(manager.GetImageThrow(L"IMAGE_LOADING_BG")->GetWidth(), 1024);
    EXPECT_EQ(manager.GetImageThrow(L"IMAGE_LOADING_BAR_LOADING")->GetNumRows(), 2);
    EXPECT_TRUE(manager.GetImageThrow(L"IMAGE_LOADING_LOGO"));
    EXPECT_TRUE(manager.GetFontThrow(L"LFONT_MENU_WHITE_14"));
    EXPECT_TRUE(manager.GetFontThrow(L"FONT_DEFAULT"));
    EXPECT_GE(manager.GetSoundThrow(L"SND_BTN_CLICK_METAL"), 0);
}

} // namespace
