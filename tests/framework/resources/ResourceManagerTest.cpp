/*
 * Runs a real ResourceManager over small files written to a temporary folder and checks what it
 * loads, returns, refuses and releases. A test builds manifest text, Parse wraps and saves it, and
 * groups are then loaded whole with LoadGroup or record by record with StartLoadGroup and
 * LoadNextResource. Lookups hand back the loaded objects, whose sizes and pixels are compared with
 * values worked out by hand. The manager keeps one pending error that stops loading and colours
 * later lookups until a group is started, so the order of calls matters. Images live in the app's
 * cache, which outlasts a single manager.
 */
#include "framework/resources/ResourceManager.h"

#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineMovie.h"
#include "tests/framework/resources/ResourceTestApp.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

using Pine::PineImage;
using Pine::ResourceManager;
using Pine::ResourceManagerException;

// Six different opaque colours laid out as A B C over D E F in rgb.png, so that after a turn or a
// mirror each value tells where its pixel went.
constexpr uint32_t A = 0xFF102030, B = 0xFF405060, C = 0xFF708090, D = 0xFFA0B0C0, E = 0xFFC0D0E0,
                   F = 0xFFE0F001;

// Builds a mono 16-bit PCM wave in memory: 400 zero bytes are 200 silent samples at 22050 Hz. The
// byte rate is 22050 * 2 = 44100, and the RIFF size is 36 header bytes plus 400, so 436.
std::string TinyWave() {
    std::string pcm(400, '\0');
    // Writes the low byte first, as RIFF needs, whatever the host's byte order. For example
    // le(436, 4) gives B4 01 00 00.
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; i++)
            s.push_back(char((v >> (8 * i)) & 0xFF));
        return s;
    };
    return "RIFF" + le(36 + uint32_t(pcm.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(22050, 4) + le(44100, 4) + le(2, 2) + le(16, 2) + "data" + le(uint32_t(pcm.size()), 4) + pcm;
}

// A demo movie with a 160 x 128 picture (made by the build's movie maker).
std::string DemoMovie() {
    return testsupport::readFile(testsupport::binDir() + "/res/movies/plain.ogv");
}

class Resources : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here makes googletest skip the test body, so no test goes on without a
        // window or its input files.
        ASSERT_NE(restest::WindowEnvironment::Get(), nullptr) << "no off-screen OpenGL window";
        KResource::setUserFolder(dir.path().c_str());
        logPath = dir.file("log.txt");
        KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
        ASSERT_TRUE(restest::WriteImage(dir.file("rgb.png"), 3, 2, {A, B, C, D, E, F}));
        ASSERT_TRUE(restest::WriteImage(dir.file("gray.png"), 2, 1, {0xFF808080, 0xFF808080}));
        // Each pixel has its own blue value, 0x11 to 0x66, so an alpha value taken from this
        // picture can be traced back to its place.
        ASSERT_TRUE(
            restest::WriteImage(dir.file("alpha.png"), 3, 2,
                                {0xFF000011, 0xFF000022, 0xFF000033, 0xFF000044, 0xFF000055, 0xFF000066}));
        // One column by two rows is the size of one cel when rgb.png, 3 x 2, is split into 3
        // columns and 1 row.
        ASSERT_TRUE(restest::WriteImage(dir.file("cel.png"), 1, 2, {0xFF0000AA, 0xFF0000BB}));
        testsupport::writeFile(dir.file("tone.wav"), TinyWave());
        testsupport::writeFile(dir.file("clip.ogv"), DemoMovie());
        testsupport::writeFile(dir.file("face.ttf"),
                               testsupport::readFile(testsupport::binDir() + "/res/fonts/DejaVuSans.ttf"));
    }
    void TearDown() override { KMiscTools::closeLog(); }

    // A manifest whose default folder is the test's folder.
    bool Parse(const std::string& body) {
        // The leading group holds only the default path and adds nothing to the resource count.
        // Its default carries over to the groups in the body, which is why they can name files
        // without a folder. Each call overwrites the same manifest file.
        testsupport::writeFile(dir.file("resources.xml"),
                               "<ResourceManifest><Resources id=\"G\"><SetDefaults path=\"" + dir.path() +
                                   "\"/></Resources>" + body + "</ResourceManifest>");
        return manager->ParseResourcesFile(WidenString(dir.file("resources.xml")));
    }
    std::wstring Path(const std::string& name) { return WidenString(dir.file(name)); }
    // Copies the pixels row by row from the top, so index = y * width + x. An image without bits
    // gives an empty vector, which is why callers check the size before indexing.
    static std::vector<uint32_t> Pixels(PineImage* image) {
        uint32_t* bits = image->GetBits();
        if (!bits)
            return {};
        return std::vector<uint32_t>(bits, bits + size_t(image->GetWidth()) * size_t(image->GetHeight()));
    }
    // Returns the text of the exception, or a marker that matches no expected message when the
    // lookup succeeds. It also checks that the narrow and wide forms of the text agree. Exceptions
    // of another type pass through and fail the test.
    std::wstring ThrownText(const std::function<void()>& lookup) {
        try {
            lookup();
        } catch (const ResourceManagerException& error) {
            EXPECT_EQ(std::string(error.what()), NarrowString(error.GetText()));
            return error.GetText();
        }
        return L"(nothing thrown)";
    }

    testsupport::TempDir dir;
    std::string logPath;
    // Members are destroyed in reverse order, so the manager goes first and can still reach the
    // app's caches and sound manager while it lets go of its resources. Keep app declared before
    // manager.
    restest::ResourceTestApp app;
    std::unique_ptr<ResourceManager> manager = std::make_unique<ResourceManager>();
};

TEST_F(Resources, GroupLoadsAtOnceAndStepByStep) {
    ASSERT_TRUE(Parse("<Resources id=\"Menu\">"
                      "<Image id=\"RGB\" path=\"rgb.png\"/><Image id=\"PROG\" path=\"!program\"/>"
                      "<Image id=\"BLANK\" path=\"!blank\"/><Sound id=\"TONE\" path=\"tone\"/>"
                      "<Font id=\"FONT\" path=\"face.ttf\" size=\"17\"/><Image id=\"GRAY\" path=\"gray\"/>"
                      "<Movie id=\"CLIP\" path=\"clip.ogv\"/></Resources>"));
    // Seven records are listed but six count: the "!program" image is not something the manager
    // loads, and looking it up still throws after the group has loaded.
    ASSERT_EQ(manager->GetNumResources(L"Menu"), 6);

    manager->StartLoadGroup(L"MENU");
    int steps = 0;
    // LoadNextResource returns false both at the end of the group and on an error, so the step
    // count and HadError have to be checked together.
    while (manager->LoadNextResource())
        steps++;
    EXPECT_EQ(steps, manager->GetNumResources(L"menu"));
    EXPECT_FALSE(manager->HadError()) << NarrowString(manager->GetErrorText());

    EXPECT_EQ(manager->GetImageThrow(L"RGB")->GetWidth(), 3);
    EXPECT_EQ(manager->GetImageThrow(L"GRAY")->GetWidth(), 2); // found by the extension search
    EXPECT_EQ(manager->GetImageThrow(L"BLANK")->GetWidth(), 0);
    EXPECT_GE(manager->GetSoundThrow(L"TONE"), 0);
    EXPECT_EQ(manager->GetSoundId(L"TONE"), manager->GetSoundThrow(L"TONE"));
    EXPECT_EQ(manager->GetFontThrow(L"FONT")->GetSize(), 17);
    EXPECT_EQ(manager->GetMovieThrow(L"CLIP")->GetWidth(), 160);
    EXPECT_EQ(manager->GetImage(L"RGB").GetObject(), manager->GetImageThrow(L"RGB").GetObject());
    EXPECT_THROW(manager->GetImageThrow(L"PROG"), ResourceManagerException);

    // Everything is loaded, so a second pass has nothing to do.
    manager->StartLoadGroup(L"Menu");
    EXPECT_FALSE(manager->LoadNextResource());
    EXPECT_TRUE(manager->LoadGroup(L"menu"));
    EXPECT_TRUE(manager->IsGroupLoaded(L"MENU"));
    // A group that is not defined has nothing to load, which counts as success. Starting it also
    // clears the error.
    EXPECT_TRUE(manager->LoadGroup(L"NEVER_DEFINED"));
    EXPECT_FALSE(manager->HadError());
}

// The expected text is built from the folder at run time, because messages about a record's own
// file carry the full path. Those about a companion alpha picture repeat the name as the manifest
// has it, and those about scaling name the record's id.
struct FailureCase {
    const char* resource;
    std::function<std::wstring(const std::wstring& dir)> error;
};

TEST_F(Resources, FailuresNameWhatFailed) {
    const FailureCase cases[] = {
        {"<Image id=\"X\" path=\"missing.png\"/>",
         [](auto& d) { return L"Failed to load image: " + d + L"/missing.png"; }},
        {"<Music id=\"X\" path=\"missing.ogg\"/>",
         [](auto& d) { return L"Failed to load stream: " + d + L"/missing.ogg"; }},
        {"<Movie id=\"X\" path=\"rgb.png\"/>",
         [](auto& d) {
             return L"Pine::ResourceManager::DoLoadMovie : ERROR : Failed to load Movie: " + d + L"/rgb.png";
         }},
        {"<Image id=\"X\" path=\"rgb.png\" alphaimage=\"nothing.png\"/>",
         [](auto&) { return std::wstring(L"Failed to load alpha image: nothing.png"); }},
        {"<Image id=\"X\" path=\"rgb.png\" alphagrid=\"nothing.png\"/>",
         [](auto&) { return std::wstring(L"Failed to load AlphaGridImage: nothing.png"); }},
        {"<Image id=\"X\" path=\"scale0\" scalex=\"0%\"/>",
         [](auto&) {
             // The size after scaling must be at least one pixel. Both "0%" and "0px" come to
             // nothing, and "wide" below is not a number, so all of them end in the same range
             // error.
             return std::wstring(L"Pine::ResourceManager::DoLoadImage : ERROR : Scale X out of range: X");
         }},
        {"<Image id=\"X\" path=\"scale1\" scalex=\"0px\"/>",
         [](auto&) {
             return std::wstring(L"Pine::ResourceManager::DoLoadImage : ERROR : Scale X out of range: X");
         }},
        {"<Image id=\"X\" path=\"scale2\" scaley=\"wide\"/>",
         [](auto&) {
             return std::wstring(L"Pine::ResourceManager::DoLoadImage : ERROR : Scale Y out of range: X");
         }},
    };
    for (const FailureCase& failure : cases) {
        SCOPED_TRACE(failure.resource);
        // The old manager has to go first: it holds the images of the last case, and the cache
        // purge on the next line drops only those no longer in use. Without both steps rgb.png
        // could come from the cache instead of being treated afresh with this case's attributes.
        manager = std::make_unique<ResourceManager>();
        app.Images()->DeleteUnused(true);
        // Scale cases each need a fresh cache entry: copy the picture under their name.
        for (const char* name : {"scale0", "scale1", "scale2"})
            testsupport::writeFile(dir.file(std::string(name) + ".png"),
                                   testsupport::readFile(dir.file("rgb.png")));
        ASSERT_TRUE(Parse("<Resources id=\"G\">" + std::string(failure.resource) + "</Resources>"));
        EXPECT_FALSE(manager->LoadGroup(L"G"));
        EXPECT_TRUE(manager->HadError());
        EXPECT_EQ(manager->GetErrorText(), failure.error(WidenString(dir.path())));
        EXPECT_FALSE(manager->IsGroupLoaded(L"G"));
    }

    // Sizes that do not match.
    manager = std::make_unique<ResourceManager>();
    app.Images()->DeleteUnused(true);
    // The companion paths are written in full because the default folder is not put before them.
    // In group A a 3 x 2 picture meets a 2 x 1 alpha. In group B gray.png is 2 x 1 with two
    // columns, so a cel is 1 x 1 while the grid is 2 x 1; the message names gray.png twice because
    // it plays both parts.
    ASSERT_TRUE(Parse(
        "<Resources id=\"A\"><Image id=\"X\" path=\"rgb.png\" alphaimage=\"" + dir.file("gray.png") +
        "\"/></Resources><Resources id=\"B\"><Image id=\"Y\" path=\"gray.png\" cols=\"2\" alphagrid=\"" +
        dir.file("gray.png") + "\"/></Resources>"));
    EXPECT_FALSE(manager->LoadGroup(L"A"));
    EXPECT_EQ(manager->GetErrorText(),
              L"Pine::ResourceManager::LoadAlphaImage : ERROR : AlphaImage size mismatch "
              L"between " +
                  Path("rgb.png") + L" and " + Path("gray.png"));
    // Loading B starts with a clean error, so the text checked next is B's own and not the one
    // left by A.
    EXPECT_FALSE(manager->LoadGroup(L"B"));
    EXPECT_EQ(manager->GetErrorText(),
              L"Pine::ResourceManager::LoadAlphaGridImage : ERROR : AlphaGridImage size "
              L"mismatch between " +
                  Path("gray.png") + L" and " + Path("gray.png"));
}

TEST_F(Resources, AMissingImageStopsItsGroupAMissingSoundDoesNot) {
    ASSERT_TRUE(Parse("<Resources id=\"G\"><Image id=\"FIRST\" path=\"rgb.png\"/>"
                      "<Sound id=\"QUIET\" path=\"nothing\"/><Image id=\"LOST\" path=\"lost.png\"/>"
                      "<Image id=\"AFTER\" path=\"gray.png\"/></Resources>"));
    // Stepping by hand shows where the group stops: FIRST and QUIET count as steps, LOST fails,
    // and AFTER is not reached.
    manager->StartLoadGroup(L"G");
    EXPECT_TRUE(manager->LoadNextResource());
    EXPECT_TRUE(manager->LoadNextResource()); // the sound is only logged
    EXPECT_FALSE(manager->LoadNextResource());
    EXPECT_TRUE(manager->HadError());
    EXPECT_EQ(manager->GetErrorText(), L"Failed to load image: " + Path("lost.png"));
    // While the error stands, the group goes no further.
    EXPECT_FALSE(manager->LoadNextResource());
    EXPECT_EQ(manager->GetImage(L"AFTER").GetObject(), nullptr);
    EXPECT_NE(manager->GetImage(L"FIRST").GetObject(), nullptr);
    EXPECT_EQ(manager->GetSoundId(L"QUIET"), -1);
    // The log has the path without an extension, just as the record gave it, since no file was
    // found to complete it.
    EXPECT_NE(testsupport::readFile(logPath).find("Failed to load sound: " + dir.file("nothing")),
              std::string::npos);

    // A lookup error while another is pending carries the pending text.
    EXPECT_EQ(ThrownText([&] { manager->GetSoundThrow(L"QUIET"); }),
              L"Failed to load image: " + Path("lost.png"));
    // Starting a group clears the error.
    EXPECT_TRUE(manager->LoadGroup(L"other"));
    EXPECT_EQ(ThrownText([&] { manager->GetSoundThrow(L"QUIET"); }),
              L"Pine::ResourceManager::GetSoundThrow : ERROR : Sound resource not found: QUIET");
}

// Parsing only records the paths. f.ttf and none.ogg do not exist, yet Parse succeeds, because no
// file is opened until its group is loaded.
TEST_F(Resources, Lookups) {
    ASSERT_TRUE(
        Parse("<Resources id=\"Later\"><Image id=\"IMG\" path=\"rgb.png\"/><Sound id=\"SND\" path=\"tone\"/>"
              "<Font id=\"FNT\" path=\"f.ttf\" size=\"9\"/><Movie id=\"MOV\" path=\"clip.ogv\"/>"
              "<Music id=\"MUS\" path=\"none.ogg\"/></Resources>"));
    struct Lookup {
        const wchar_t* id;
        std::function<void(ResourceManager&, const std::wstring&)> call;
        const wchar_t* text;
    };
    const Lookup lookups[] = {
        {L"IMG", [](ResourceManager& m, auto& id) { m.GetImageThrow(id); },
         L"Pine::ResourceManager::GetImageThrow : ERROR : Image resource not found: "},
        {L"SND", [](ResourceManager& m, auto& id) { m.GetSoundThrow(id); },
         L"Pine::ResourceManager::GetSoundThrow : ERROR : Sound resource not found: "},
        {L"MUS", [](ResourceManager& m, auto& id) { m.GetMusicThrow(id); },
         L"Pine::ResourceManager::GetMusicThrow : ERROR : Music resource not found: "},
        {L"FNT", [](ResourceManager& m, auto& id) { m.GetFontThrow(id); },
         L"Pine::ResourceManager::GetFontThrow : ERROR : Font resource not found: "},
        {L"MOV", [](ResourceManager& m, auto& id) { m.GetMovieThrow(id); },
         L"Pine::ResourceManager::GetMovieThrow : ERROR : Movie resource not found: "},
    };
    // Defined but not loaded, and not defined at all, are both not found.
    for (const Lookup& lookup : lookups) {
        for (std::wstring id : {std::wstring(lookup.id), std::wstring(L"NOPE")}) {
            SCOPED_TRACE(NarrowString(id));
            // Each failed lookup leaves an error pending, and the next one would repeat that text
            // instead of its own. Starting a group clears it before every call.
            manager->StartLoadGroup(L"");
            EXPECT_EQ(ThrownText([&] { lookup.call(*manager, id); }), lookup.text + id);
            EXPECT_TRUE(manager->HadError());
        }
    }
    // The getters without Throw report a missing resource by a null object or by -1 and raise no
    // exception.
    EXPECT_EQ(manager->GetImage(L"NOPE").GetObject(), nullptr);
    EXPECT_EQ(manager->GetImage(L"IMG").GetObject(), nullptr);
    EXPECT_EQ(manager->GetSoundId(L"NOPE"), -1);
    EXPECT_EQ(manager->GetSoundId(L"SND"), -1);
}

// An empty pixel list means that only the size is checked, as for the scaled cases, whose blended
// colours are not spelled out.
struct ModifierCase {
    const char* attributes;
    int width, height;
    std::vector<uint32_t> pixels;
};

TEST_F(Resources, PixelModifiersInTheirOrder) {
    // A turn of 90 is counterclockwise: A B C over D E F becomes C F, B E, A D. Colorizing
    // multiplies each channel by 255 and drops the low eight bits, so 0xFF becomes 0xFE, 0xA0
    // becomes 0x9F and 0x01 becomes 0. Scaling comes after the turn: 3 x 2 turns to 2 x 3, and
    // half of the width 2 gives 1 x 3. Scaling first would have ended at 2 x 1.
    const ModifierCase cases[] = {
        {"", 3, 2, {A, B, C, D, E, F}},
        {"rotation=\"90\"", 2, 3, {C, F, B, E, A, D}},
        {"rotation=\"180\"", 3, 2, {F, E, D, C, B, A}},
        {"rotation=\"270\"", 2, 3, {D, A, E, B, F, C}},
        {"mirrorx=\"1\"", 3, 2, {C, B, A, F, E, D}},
        {"mirrory=\"1\"", 3, 2, {D, E, F, A, B, C}},
        // Turned first, then mirrored.
        {"mirrorx=\"1\" rotation=\"90\"", 2, 3, {F, C, E, B, D, A}},
        {"colorize=\"255,255,255,255\" mirrory=\"1\"",
         3,
         2,
         {0xFE9FAFBF, 0xFEBFCFDF, 0xFEDFEF00, 0xFE0F1F2F, 0xFE3F4F5F, 0xFE6F7F8F}},
        {"scalex=\"200%\" scaley=\"1px\"", 6, 1, {}},
        {"scalex=\"1px\" scaley=\"150%\"", 1, 3, {}},
        {"scalex=\"0.5\" rotation=\"90\"", 1, 3, {}},
    };
    int n = 0;
    for (const ModifierCase& modifier : cases) {
        SCOPED_TRACE(modifier.attributes);
        // A variant per case, so every case gets an image of its own from the cache.
        std::string id = "M" + std::to_string(n++);
        ASSERT_TRUE(Parse("<Resources id=\"" + id + "\"><Image id=\"" + id +
                          "\" path=\"rgb.png\" variant=\"" + id + "\" " + modifier.attributes +
                          "/></Resources>"));
        ASSERT_TRUE(manager->LoadGroup(WidenString(id))) << NarrowString(manager->GetErrorText());
        // A plain pointer that is used only until the manager holding the image is replaced at the
        // end of the pass.
        PineImage* image = manager->GetImageThrow(WidenString(id)).GetObject();
        EXPECT_EQ(image->GetWidth(), modifier.width);
        EXPECT_EQ(image->GetHeight(), modifier.height);
        if (!modifier.pixels.empty())
            EXPECT_EQ(Pixels(image), modifier.pixels);
        manager = std::make_unique<ResourceManager>();
    }
}

TEST_F(Resources, ImageSettingsAlphaAndHue) {
    ASSERT_TRUE(
        Parse("<Resources id=\"G\">"
              "<Image id=\"PLAIN\" path=\"rgb.png\"/>"
              "<Image id=\"SET\" path=\"rgb.png\" variant=\"set\" noblend=\"1\" nopurge=\"1\" "
              "wrapmode=\"mirror\" rows=\"2\""
              " cols=\"3\" total=\"5\" mode=\"ver\" anim=\"once\" framedelay=\"40\" splice=\"no\"/>"
              "<Image id=\"ALPHA\" path=\"rgb.png\" variant=\"alpha\" alphaimage=\"" +
              dir.file("alpha.png") +
              "\"/>"
              "<Image id=\"GRID\" path=\"rgb.png\" variant=\"grid\" rows=\"1\" cols=\"3\" alphagrid=\"" +
              dir.file("cel.png") +
              "\"/>"
              "<Image id=\"HUE\" path=\"gray.png\" variant=\"hue\" hue=\"64\" colorize=\"255,0,0,255\"/>"
              "</Resources>"));
    ASSERT_TRUE(manager->LoadGroup(L"G")) << NarrowString(manager->GetErrorText());

    PineImage* plain = manager->GetImageThrow(L"PLAIN").GetObject();
    // PLAIN shows the defaults that the attributes of SET then turn round one by one.
    EXPECT_TRUE(plain->GetBlendFlag());
    EXPECT_TRUE(plain->GetPurgeBits());
    EXPECT_EQ(plain->GetWrapMode(), 0);
    EXPECT_TRUE(plain->GetSplice());
    EXPECT_TRUE(plain->GetRowMajor());

    PineImage* set = manager->GetImageThrow(L"SET").GetObject();
    EXPECT_FALSE(set->GetBlendFlag());
    EXPECT_FALSE(set->GetPurgeBits());
    EXPECT_EQ(set->GetWrapMode(), 2);
    EXPECT_FALSE(set->GetSplice());
    EXPECT_FALSE(set->GetRowMajor());
    EXPECT_EQ(set->GetNumRows(), 2);
    EXPECT_EQ(set->GetNumCols(), 3);
    // The explicit total wins over the grid: 2 rows by 3 columns would make 6 cels. The animation
    // lasts 5 cels * 40 = 200.
    EXPECT_EQ(set->GetNumCels(), 5);
    EXPECT_EQ(set->GetAnimInfo().type, Pine::ANIM_ONCE);
    EXPECT_EQ(set->GetAnimInfo().totalDuration, 200);

    // The alpha comes from the companion's blue channel.
    std::vector<uint32_t> alpha = Pixels(manager->GetImageThrow(L"ALPHA").GetObject());
    ASSERT_EQ(alpha.size(), 6u);
    // The companion's first pixel is 0xFF000011, so A keeps its colour and becomes 0x11102030. The
    // companion's own alpha of 0xFF plays no part.
    EXPECT_EQ(alpha[0], (A & 0xFFFFFF) | 0x11000000u);
    EXPECT_EQ(alpha[5], (F & 0xFFFFFF) | 0x66000000u);
    // One cel-sized grid gives every cel the same alpha.
    std::vector<uint32_t> grid = Pixels(manager->GetImageThrow(L"GRID").GetObject());
    ASSERT_EQ(grid.size(), 6u);
    // Indexes 1 and 4 are the top and bottom of the middle column. They get 0xAA and 0xBB from the
    // single cel, which shows that the grid is laid over the later cels too.
    EXPECT_EQ(grid[1] >> 24, 0xAAu);
    EXPECT_EQ(grid[4] >> 24, 0xBBu);

    // Colorized to red, then the hue turned a quarter of the way round: red becomes green-ish.
    std::vector<uint32_t> hue = Pixels(manager->GetImageThrow(L"HUE").GetObject());
    ASSERT_EQ(hue.size(), 2u);
    // Gray 0x80 colorized gives 0xFE7F0000, and the hue turn leaves that alpha alone. The order
    // matters: gray has no hue to turn, so turning first would leave plain red and green could not
    // exceed it.
    EXPECT_EQ(hue[0] >> 24, 0xFEu);
    EXPECT_LT((hue[0] >> 16) & 0xFF, (hue[0] >> 8) & 0xFF);
}

TEST_F(Resources, ModifiersApplyOnceToTheImageAsLoaded) {
    ASSERT_TRUE(Parse("<Resources id=\"G\"><Image id=\"TURNED\" path=\"rgb.png\" rotation=\"90\"/>"
                      "<Image id=\"TWICE\" path=\"rgb.png\" rotation=\"90\"/>"
                      "<Image id=\"OTHER\" path=\"rgb.png\" variant=\"m\" mirrorx=\"1\"/></Resources>"));
    ASSERT_TRUE(manager->LoadGroup(L"G"));
    PineImage* turned = manager->GetImageThrow(L"TURNED").GetObject();
    // The second record shares the cached image and does not turn it again.
    EXPECT_EQ(manager->GetImageThrow(L"TWICE").GetObject(), turned);
    // A second turn by 90 would have left F E D C B A in a 3 x 2 picture.
    EXPECT_EQ(Pixels(turned), (std::vector<uint32_t>{C, F, B, E, A, D}));
    EXPECT_EQ(Pixels(manager->GetImageThrow(L"OTHER").GetObject()),
              (std::vector<uint32_t>{C, B, A, F, E, D}));

    // Unloading matches the group the way loading does.
    manager->UnloadGroup(L"g");
    EXPECT_FALSE(manager->IsGroupLoaded(L"G"));
    EXPECT_THROW(manager->GetImageThrow(L"TURNED"), ResourceManagerException);
    EXPECT_EQ(manager->GetImage(L"TURNED").GetObject(), nullptr);

    // Reloaded before the purge: the cached image comes back as it was.
    ASSERT_TRUE(manager->LoadGroup(L"G"));
    EXPECT_EQ(manager->GetImageThrow(L"TURNED").GetObject(), turned);
    EXPECT_EQ(Pixels(turned), (std::vector<uint32_t>{C, F, B, E, A, D}));

    // After the purge it is read from the file again and treated once.
    manager->UnloadGroup(L"G");
    // The purge deletes the unused images, so turned must not be used from here on. The checks
    // below look the image up again.
    app.Images()->DeleteUnused(false);
    EXPECT_EQ(app.Images()->GetEntryCount(), 0u);
    ASSERT_TRUE(manager->LoadGroup(L"G"));
    EXPECT_EQ(Pixels(manager->GetImageThrow(L"TURNED").GetObject()),
              (std::vector<uint32_t>{C, F, B, E, A, D}));
}

TEST_F(Resources, UnloadReleasesEveryKind) {
    ASSERT_TRUE(
        Parse("<Resources id=\"G\"><Image id=\"I\" path=\"rgb.png\"/><Sound id=\"S\" path=\"tone.wav\"/>"
              "<Font id=\"F\" path=\"face.ttf\" size=\"9\"/><Movie id=\"M\" path=\"clip.ogv\"/></Resources>"
              "<Resources id=\"H\"><Image id=\"KEEP\" path=\"gray.png\"/></Resources>"));
    ASSERT_TRUE(manager->LoadGroup(L"G"));
    ASSERT_TRUE(manager->LoadGroup(L"H"));
    int sound = manager->GetSoundThrow(L"S");
    // The slot is taken while the sound is loaded. This makes the later check mean something: the
    // same number can only be offered again once the unload has released the sample.
    ASSERT_NE(app.GetSoundManager()->FindFreeSampleId(), sound);
    manager->UnloadGroup(L"G");
    // The sample's slot is free again.
    EXPECT_EQ(app.GetSoundManager()->FindFreeSampleId(), sound);
    EXPECT_EQ(manager->GetSoundId(L"S"), -1);
    EXPECT_THROW(manager->GetFontThrow(L"F"), ResourceManagerException);
    EXPECT_THROW(manager->GetMovieThrow(L"M"), ResourceManagerException);
    // Clears the error left by the two lookups that threw. H is loaded already, so its image stays
    // as it is.
    manager->StartLoadGroup(L"H");
    EXPECT_NE(manager->GetImage(L"KEEP").GetObject(), nullptr);
    app.Images()->DeleteUnused(false);
    // Only KEEP is left, because the unload of G gave up its image and the purge then removed it.
    EXPECT_EQ(app.Images()->GetEntryCount(), 1u);
    // Steps again equal the count after an unload.
    manager->StartLoadGroup(L"G");
    int steps = 0;
    while (manager->LoadNextResource())
        steps++;
    EXPECT_EQ(steps, manager->GetNumResources(L"G"));
}

// Counts the images the cache makes: one read ahead and then loaded is made once.
class MakingImageManager : public Pine::ImageManager {
  public:
    // Atomic, so the count stays right whichever thread makes an image.
    std::atomic<int> made{0};

  protected:
    PineImage* MakeImage() override {
        made++;
        return Pine::ImageManager::MakeImage();
    }
};

TEST_F(Resources, EachStepReadsTheGroupsNextImageAhead) {
    // The app takes ownership and deletes this cache in its destructor; the test keeps the pointer
    // just to read the count. The swap comes before any load, so no image of the deleted cache is
    // held.
    auto* images = new MakingImageManager();
    app.UseImages(images);
    ASSERT_TRUE(Parse("<Resources id=\"Menu\"><Image id=\"RGB\" path=\"rgb.png\"/>"
                      "<Sound id=\"TONE\" path=\"tone\"/><Image id=\"BLANK\" path=\"!blank\"/>"
                      "<Image id=\"GRAY\" path=\"gray\"/><Image id=\"CEL\" path=\"cel.png\" mirrory=\"1\"/>"
                      "<Image id=\"AGAIN\" path=\"rgb.png\"/><Image id=\"ALPHA\" path=\"alpha.png\"/>"
                      "</Resources>"));
    manager->StartLoadGroup(L"Menu");
    // The first image loads on its own. Each later one is read ahead once the step before it has
    // loaded: gray past the made-up image, alpha past the second record of rgb.png, which the
    // cache holds already. A read ahead that were replaced before it was taken would be made
    // twice.
    const int madeAfter[] = {1, 1, 2, 3, 3, 4, 4};
    for (int made : madeAfter) {
        ASSERT_TRUE(manager->LoadNextResource());
        EXPECT_EQ(images->made, made);
    }
    EXPECT_FALSE(manager->LoadNextResource());
    EXPECT_FALSE(manager->HadError()) << NarrowString(manager->GetErrorText());
    EXPECT_EQ(Pixels(manager->GetImageThrow(L"GRAY").GetObject()), std::vector<uint32_t>(2, 0xFF808080));
    // An image read ahead still gets its modifiers when its own step comes: 0xAA over 0xBB is
    // mirrored to 0xBB over 0xAA.
    EXPECT_EQ(Pixels(manager->GetImageThrow(L"CEL").GetObject()),
              (std::vector<uint32_t>{0xFF0000BB, 0xFF0000AA}));
    EXPECT_EQ(manager->GetImageThrow(L"AGAIN").GetObject(), manager->GetImageThrow(L"RGB").GetObject());
    EXPECT_EQ(manager->GetImageThrow(L"ALPHA")->GetWidth(), 3);
}

TEST_F(Resources, ThreadsLoadWhileTheMainThreadLooksUp) {
    std::string body = "<Resources id=\"INIT\"><Image id=\"SHOWN\" path=\"gray.png\"/></Resources><Resources "
                       "id=\"LATER\">";
    // The variants make 24 separate cache entries out of one file, so each step has a picture to
    // decode and mirror while the other thread looks things up.
    for (int i = 0; i < 24; i++)
        body += "<Image id=\"L" + std::to_string(i) + "\" path=\"rgb.png\" variant=\"" + std::to_string(i) +
                "\" mirrorx=\"1\"/>";
    ASSERT_TRUE(Parse(body + "</Resources>"));
    ASSERT_TRUE(manager->LoadGroup(L"INIT"));
    std::atomic<int> steps{0};
    // The thread uses manager and steps by reference, so it has to be joined before either goes
    // out of scope.
    std::thread loader([&] {
        manager->StartLoadGroup(L"LATER");
        while (manager->LoadNextResource())
            steps++;
    });
    int seen = 0;
    // The second limit ends the loop if the loader stops early on an error and steps stays below
    // 24.
    while (steps < 24 && seen < 100000) {
        EXPECT_EQ(manager->GetImageThrow(L"SHOWN")->GetWidth(), 2);
        // GetImage is used because the image may not be there yet. GetImageThrow would set the
        // shared error on a miss, and that would stop the loader's group.
        if (manager->GetImage(L"L" + std::to_wstring(seen % 24)).GetObject())
            seen++;
        EXPECT_EQ(manager->GetNumResources(L"LATER"), 24);
        seen++;
    }
    loader.join();
    EXPECT_EQ(steps, 24);
    EXPECT_FALSE(manager->HadError());
}

} // namespace
