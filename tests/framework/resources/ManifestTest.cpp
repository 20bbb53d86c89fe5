/*
 * Checks how ResourceManager turns an XML manifest into resource records, without loading the
 * resources themselves. Each test writes a manifest into a temporary folder, parses it from there,
 * and then looks at the return value, the error text, the group counts or the records.
 * InspectableManager opens the protected maps for this, one per resource type. The fixture keeps
 * one folder and one manager per test, and a test that needs several independent parses makes
 * extra managers, since records and error text stay in the manager after a parse.
 */
#include "framework/resources/ResourceManager.h"

#include "engine/resource/KResource.h"
#include "framework/util/Utils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Pine::ResourceManager;

// Exposes the records the manifest produced.
class InspectableManager : public ResourceManager {
  public:
    // Looks the id up with find, so asking for an id that is missing gives null and adds no entry
    // that would disturb later counts. The downcast depends on imageMap holding ImageRes records
    // and nothing else; the four accessors below rely on the same rule for their own maps.
    ImageRes* Image(const std::wstring& id) {
        auto found = imageMap.find(id);
        return found == imageMap.end() ? nullptr : static_cast<ImageRes*>(found->second);
    }
    FontRes* Font(const std::wstring& id) {
        auto found = fontMap.find(id);
        return found == fontMap.end() ? nullptr : static_cast<FontRes*>(found->second);
    }
    SoundRes* Sound(const std::wstring& id) {
        auto found = soundMap.find(id);
        return found == soundMap.end() ? nullptr : static_cast<SoundRes*>(found->second);
    }
    MusicRes* Music(const std::wstring& id) {
        auto found = musicMap.find(id);
        return found == musicMap.end() ? nullptr : static_cast<MusicRes*>(found->second);
    }
    MovieRes* Movie(const std::wstring& id) {
        auto found = movieMap.find(id);
        return found == movieMap.end() ? nullptr : static_cast<MovieRes*>(found->second);
    }
};

// GoogleTest builds a new fixture for each test, so neither files nor records pass from one test
// to the next. The folder is declared before the manager and therefore outlives it on destruction.
class Manifest : public ::testing::Test {
  protected:
    // Runs before each test body, so the user folder already points at this test's own directory
    // when the first manifest is parsed.
    void SetUp() override { KResource::setUserFolder(dir.path().c_str()); }

    // Parses the text as a manifest file; the error text is left in the manager.
    bool Parse(const std::string& text) {
        // Each manifest of a test goes to the same path, which is why Suffix can name the file
        // without being told which text was parsed.
        testsupport::writeFile(path(), text);
        return manager.ParseResourcesFile(WidenString(path()));
    }
    std::string path() const { return dir.file("resources.xml"); }
    std::wstring Suffix(int line) const {
        return L" On Line " + std::to_wstring(line) + L" in File '" + WidenString(path()) + L"'.";
    }

    testsupport::TempDir dir;
    InspectableManager manager;
};

// Pairs a manifest with the message expected for it. The message leaves out the line and file,
// because the path is known only at run time and the test appends them.
struct BrokenCase {
    const char* body;
    const wchar_t* error;
};

// Each manifest breaks one rule; the error text is the message, the line and the file.
const BrokenCase kBrokenCases[] = {
    {"<Foo/>", L"Pine::ResourceManager::ParseResourceFile : ERROR : Expecting ResourceManifest tag."},
    {"<ResourceManifest><Group id=\"A\"/></ResourceManifest>",
     L"Pine::ResourceManager::DoParseResources : ERROR : Invalid Section 'Group'."},
    {"<ResourceManifest><Resource id=\"A\"/></ResourceManifest>",
     L"Pine::ResourceManager::DoParseResources : ERROR : Invalid Section 'Resource'."},
    {"<ResourceManifest><Resources/></ResourceManifest>",
     L"Pine::ResourceManager::DoParseResources : ERROR : No id specified."},
    {"<ResourceManifest><Resources id=\"\"/></ResourceManifest>",
     L"Pine::ResourceManager::DoParseResources : ERROR : No id specified."},
    {"<ResourceManifest>stray<Resources id=\"A\"/></ResourceManifest>",
     L"Pine::ResourceManager::DoParseResources : ERROR : Element Not Expected 'stray'."},
    {"<ResourceManifest><Resources id=\"A\"><Picture path=\"a\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseResources : ERROR : Invalid Section 'Picture'."},
    {"<ResourceManifest><Resources id=\"A\">stray</Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseResources : ERROR : Element Not Expected 'stray'."},
    {"<ResourceManifest><Resources id=\"A\"><Image path=\"a\"><Image path=\"b\"/></Image></Resources>"
     "</ResourceManifest>",
     L"Pine::ResourceManager::ParseResources : ERROR : Unexpected element found 'Image'."},
    {"<ResourceManifest><Resources id=\"A\"><Image id=\"X\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseCommonResource : ERROR : No path specified."},
    {"<ResourceManifest><Resources id=\"A\"><Sound id=\"X\" path=\"\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseCommonResource : ERROR : No path specified."},
    {"<ResourceManifest><Resources id=\"A\"><Image id=\"X\" path=\"a\"/></Resources>"
     "<Resources id=\"B\"><Image id=\"X\" path=\"b\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseCommonResource : ERROR : Resource already defined."},
    {"<ResourceManifest><Resources id=\"A\"><Image path=\"a\" alpha=\"1\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::CheckResourceAttributes : ERROR : Unknown image modifier: 'alpha'."},
    {"<ResourceManifest><Resources id=\"A\"><SetDefaults folder=\"x\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::CheckResourceAttributes : ERROR : Unknown SetDefaults modifier: 'folder'."},
    {"<ResourceManifest><Resources id=\"A\"><Font path=\"a.ttf\" size=\"9\" bold=\"1\"/></Resources>"
     "</ResourceManifest>",
     L"Pine::ResourceManager::CheckResourceAttributes : ERROR : Unknown font modifier: 'bold'."},
    {"<ResourceManifest><Resources id=\"A\"><Sound path=\"a\" loop=\"1\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::CheckResourceAttributes : ERROR : Unknown sound modifier: 'loop'."},
    {"<ResourceManifest><Resources id=\"A\"><Music path=\"a\" preload=\"1\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::CheckResourceAttributes : ERROR : Unknown music modifier: 'preload'."},
    {"<ResourceManifest><Resources id=\"A\"><Movie path=\"a\" volume=\"1\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::CheckResourceAttributes : ERROR : Unknown movie modifier: 'volume'."},
    {"<ResourceManifest><Resources id=\"A\"><Image path=\"a\" "
     "wrapmode=\"tile\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseImageResource : ERROR : Invalid wrap mode: 'tile'"},
    {"<ResourceManifest><Resources id=\"A\"><Image path=\"a\" anim=\"Spin\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseImageResource : ERROR : Invalid animation type: 'Spin'"},
    {"<ResourceManifest><Resources id=\"A\"><Image path=\"a\" "
     "colorize=\"1,2,3\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseImageResource : ERROR : Colorize color out of range."},
    {"<ResourceManifest><Resources id=\"A\"><Image path=\"a\" colorize=\"1,2,3,256\"/></Resources>"
     "</ResourceManifest>",
     L"Pine::ResourceManager::ParseImageResource : ERROR : Colorize color out of range."},
    {"<ResourceManifest><Resources id=\"A\"><Image path=\"a\" "
     "rotation=\"0\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseImageResource : ERROR : Invalid rotation value."},
    {"<ResourceManifest><Resources id=\"A\"><Image path=\"a\" "
     "rotation=\"45\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseImageResource : ERROR : Invalid rotation value."},
    {"<ResourceManifest><Resources id=\"A\"><Sound path=\"s.wav\" "
     "volume=\"101\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseSoundResource : ERROR : Failed to load sound: s.wav, modifier volume must "
     L"be "
     L"in range [MIN_VOLUME..MAX_VOLUME]."},
    {"<ResourceManifest><Resources id=\"A\"><Music path=\"m.ogg\" "
     "volume=\"-1\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseMusicResource : ERROR : Failed to load stream: m.ogg, modifier volume "
     L"must be "
     L"in range [MIN_VOLUME..MAX_VOLUME]"},
    {"<ResourceManifest><Resources id=\"A\"><Font path=\"f.TTF\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseFontResource : ERROR : FreeType Font needs modifier 'size'."},
    {"<ResourceManifest><Resources id=\"A\"><Font path=\"f.ttf\" size=\"0\"/></Resources></ResourceManifest>",
     L"Pine::ResourceManager::ParseFontResource : ERROR : Free Type Font modifier 'size' out of range."},
};

TEST_F(Manifest, BrokenManifestsReportTheirError) {
    for (const BrokenCase& broken : kBrokenCases) {
        SCOPED_TRACE(broken.body);
        // A fresh manager for each case keeps records of earlier cases out of the way. Several
        // bodies define the same group and ids, so a shared one could report a duplicate in place
        // of the expected error.
        InspectableManager fresh;
        testsupport::writeFile(path(), broken.body);
        EXPECT_FALSE(fresh.ParseResourcesFile(WidenString(path())));
        EXPECT_TRUE(fresh.HadError());
        EXPECT_EQ(fresh.GetErrorText(), broken.error + Suffix(1));
    }
}

TEST_F(Manifest, ReaderAndFileErrors) {
    std::wstring missing = WidenString(dir.file("none.xml"));
    EXPECT_FALSE(manager.ParseResourcesFile(missing));
    // The file was never opened, so there is no place to report: this message ends with the path
    // and has no line suffix.
    EXPECT_EQ(manager.GetErrorText(),
              L"Pine::ResourceManager::ParseResourcesFile : ERROR : Resource file not found: " + missing);

    // No element at all: the reader's (empty) text, with the place.
    InspectableManager empty;
    testsupport::writeFile(path(), "<!-- nothing -->\n");
    EXPECT_FALSE(empty.ParseResourcesFile(WidenString(path())));
    // rfind with position 0 only matches at the very start, which makes this a prefix test. The
    // two spaces after "ERROR :" are where the reader's empty text sits. The line number is left
    // open here.
    EXPECT_EQ(empty.GetErrorText().rfind(L"Pine::ResourceManager::ParseResourcesFile : ERROR :  On Line ", 0),
              0u)
        << NarrowString(empty.GetErrorText());

    // A syntax error inside a section is the reader's, reported by the section reader.
    InspectableManager broken;
    // The wrong end tag stands on the third line, since each "\n" in the text ends one. The find
    // below expects that number.
    testsupport::writeFile(path(),
                           "<ResourceManifest>\n<Resources id=\"A\">\n</Other>\n</ResourceManifest>\n");
    EXPECT_FALSE(broken.ParseResourcesFile(WidenString(path())));
    // Only the start is compared, so the rest of the reader's wording may change without failing
    // the test.
    EXPECT_EQ(
        broken.GetErrorText().rfind(L"Pine::ResourceManager::DoParseResources : ERROR : End 'Other'", 0), 0u)
        << NarrowString(broken.GetErrorText());
    EXPECT_NE(broken.GetErrorText().find(L" On Line 3 in File '"), std::wstring::npos);
}

TEST_F(Manifest, ErrorNamesTheLineAndKeepsEarlierRecords) {
    EXPECT_FALSE(Parse("<ResourceManifest>\n"
                       " <Resources id=\"A\">\n"
                       "  <Image id=\"OK\" path=\"a.png\"/>\n"
                       "  <Image id=\"BAD\" path=\"b.png\" rotation=\"0\"/>\n"
                       "  <Image id=\"LATER\" path=\"c.png\"/>\n"
                       " </Resources>\n"
                       "</ResourceManifest>\n"));
    EXPECT_EQ(manager.GetErrorText(),
              L"Pine::ResourceManager::ParseImageResource : ERROR : Invalid rotation value." + Suffix(4));
    EXPECT_NE(manager.Image(L"OK"), nullptr);
    // The record is defined before its modifiers are read.
    EXPECT_NE(manager.Image(L"BAD"), nullptr);
    // Parsing stops at the first error, so elements after it never become records.
    EXPECT_EQ(manager.Image(L"LATER"), nullptr);
    // Counts "OK" and "BAD". A failed parse does not roll back, and a caller that goes on after an
    // error still finds these two.
    EXPECT_EQ(manager.GetNumResources(L"A"), 2);
}

TEST_F(Manifest, PathsIdsAndDefaults) {
    ASSERT_TRUE(Parse("<?xml version=\"1.0\"?>\n<!-- demo -->\n<ResourceManifest>\n"
                      " <Resources id=\"First\">\n"
                      "  <Image path=\"plain.png\"/>\n"
                      "  <SetDefaults path=\"res/images/\" idprefix=\"IMG_\"/>\n"
                      "  <Image path=\"a.png\"/>\n"
                      "  <Image id=\"NAMED\" path=\"sub\\b.jpg\" alias=\"whatever\"/>\n"
                      "  <Image id=\"PROG\" path=\"!program\"/>\n"
                      "  <Image id=\"EMPTY\" path=\"!blank\"/>\n"
                      " </Resources>\n"
                      " <Resources id=\"second\">\n"
                      "  <Sound id=\"NAMED\" path=\"click\"/>\n"
                      "  <SetDefaults path=\"res\\fonts\\\"/>\n"
                      "  <Font path=\"bitmap.xml\"/>\n"
                      "  <Font path=\"nodot\"/>\n"
                      " </Resources>\n"
                      " <Resources id=\"FIRST\"><Image path=\"late.png\"/></Resources>\n"
                      "</ResourceManifest>\n"));
    // Without an id attribute the id comes from the path, minus its folder and extension:
    // "plain.png" gives "plain". This image precedes SetDefaults, so it gets neither folder nor
    // prefix.
    EXPECT_EQ(manager.Image(L"plain")->path, L"plain.png");
    // Both defaults apply: the prefix goes before the derived id and the folder before the path.
    EXPECT_EQ(manager.Image(L"IMG_a")->path, L"res/images/a.png");
    // The prefix is also put before an id that is written out. The backslash inside the path is
    // kept as it stands.
    EXPECT_EQ(manager.Image(L"IMG_NAMED")->path, L"res/images/sub\\b.jpg");
    // An attribute such as alias is accepted and stays readable in the attribute map, whereas an
    // unknown one such as "alpha" is an error in the table above.
    EXPECT_EQ(manager.Image(L"IMG_NAMED")->attributes.at(L"alias"), L"whatever");
    // A path that starts with '!' names no file, so the default folder is not put before it,
    // though the id still gets its prefix.
    EXPECT_EQ(manager.Image(L"IMG_PROG")->path, L"!program");
    EXPECT_TRUE(manager.Image(L"IMG_PROG")->skip);
    EXPECT_EQ(manager.Image(L"IMG_EMPTY")->path, L"!blank");
    // Only "!program" sets skip here; "!blank" stays a record that is counted and loaded like
    // others.
    EXPECT_FALSE(manager.Image(L"IMG_EMPTY")->skip);
    // Defaults hold across sections until the next SetDefaults, which resets the prefix too.
    EXPECT_EQ(manager.Sound(L"IMG_NAMED")->path, L"res/images/click");
    // The trailing backslash of the default folder gives way to a single '/', while the one in the
    // middle stays. The id "bitmap" without "IMG_" shows that the prefix is gone.
    EXPECT_EQ(manager.Font(L"bitmap")->path, L"res\\fonts/bitmap.xml");
    EXPECT_FALSE(manager.Font(L"bitmap")->trueType);
    // A path without a dot must be handled as well: having no extension, it does not count as a
    // TrueType font and needs no size.
    EXPECT_FALSE(manager.Font(L"nodot")->trueType);
    // Group ids join without regard to case; "!program" is not counted.
    EXPECT_EQ(manager.Image(L"late")->groupId, L"FIRST");
    // The group holds plain, a, NAMED, PROG, EMPTY and, from the third section, late. That is six
    // records, less the skipped PROG.
    EXPECT_EQ(manager.GetNumResources(L"first"), 5);
    EXPECT_EQ(manager.GetNumResources(L"Second"), 3);
    EXPECT_EQ(manager.GetNumResources(L"none"), 0);
    // The empty name stands for all groups, and here the skipped record does count: six images,
    // one sound and two fonts make 9.
    EXPECT_EQ(manager.GetNumResources(L""), 9);
}

TEST_F(Manifest, ModifierValues) {
    ASSERT_TRUE(
        Parse("<ResourceManifest><Resources id=\"A\">"
              "<Image id=\"PLAIN\" path=\"p\"/>"
              "<Image id=\"FLAGS\" path=\"f\" nopurge=\"0\" noblend=\"no\" mirrorx=\"\" mirrory=\"x\" "
              "wrapmode=\"Repeat\""
              " splice=\"True\" mode=\"vertical\" variant=\"v\" hue=\"-30\" scalex=\"50%\" scaley=\"0.25\"/>"
              "<Image id=\"MIRROR\" path=\"m\" wrapmode=\"MIRROR\" splice=\"t\" mode=\"Vertical\" "
              "alphaimage=\"al.png\"/>"
              "<Image id=\"GRID\" path=\"g\" rows=\"2\" cols=\"3\" alphagrid=\"gr.png\" colorize=\" 10, "
              "20,30 ,40\"/>"
              "<Image id=\"PING\" path=\"a\" rows=\"1\" cols=\"4\" anim=\"PingPong\" framedelay=\"50\""
              " begindelay=\"200\"/>"
              "<Image id=\"LOOP\" path=\"l\" total=\"3\" cols=\"4\" anim=\"Loop\" perframedelay=\"100,,300\""
              " framemap=\"2,1\" framedelay=\"50\" frames_per_sequence=\"2\" noalpha=\"1\"/>"
              "<Sound id=\"S\" path=\"s\"/><Sound id=\"S2\" path=\"s2\" volume=\"0\"/>"
              "<Music id=\"M\" path=\"m.ogg\" volume=\"55\" forceload=\"0\"/>"
              "<Font id=\"F\" path=\"f.ttf\" size=\"14abc\" variant=\"14\"/>"
              "<Movie id=\"V\" path=\"v.ogv\" preload=\"\"/><Movie id=\"V2\" path=\"v2.ogv\"/>"
              "</Resources></ResourceManifest>"));

    // With no modifiers given, this record shows the defaults, which the records below change one
    // by one.
    auto* plain = manager.Image(L"PLAIN");
    EXPECT_TRUE(plain->purge);
    EXPECT_TRUE(plain->blend);
    EXPECT_TRUE(plain->loadAlpha);
    EXPECT_TRUE(plain->splice);
    EXPECT_TRUE(plain->rowMajor);
    EXPECT_EQ(plain->wrapMode, 0);
    EXPECT_EQ(plain->rows * plain->cols * plain->total, 1);
    EXPECT_EQ(plain->anim.type, Pine::ANIM_NONE);
    // A red of -1 marks "no colorize given"; real components lie in 0 to 255, so it cannot be
    // mistaken for a colour.
    EXPECT_EQ(plain->colorize.red, -1);
    EXPECT_EQ(plain->rotation, 0);

    auto* flags = manager.Image(L"FLAGS");
    // For these flags the presence of the attribute counts and its value is ignored: nopurge="0"
    // and noblend="no" still switch off, and an empty mirrorx still switches on.
    EXPECT_FALSE(flags->purge);
    EXPECT_FALSE(flags->blend);
    EXPECT_TRUE(flags->mirrorX);
    EXPECT_TRUE(flags->mirrorY);
    EXPECT_EQ(flags->wrapMode, 1);
    // Unlike the flags above, splice is judged by its value, and case matters: "True" gives false,
    // while "t" on the next image gives true.
    EXPECT_FALSE(flags->splice);
    // The mode is compared with case as well: "vertical" turns row-major order off, "Vertical"
    // leaves the default.
    EXPECT_FALSE(flags->rowMajor);
    EXPECT_EQ(flags->variant, L"v");
    EXPECT_EQ(flags->hue, -30);
    // Scales are kept as text, so both a percentage and a plain factor survive parsing unchanged.
    EXPECT_EQ(flags->scaleX, L"50%");
    EXPECT_EQ(flags->scaleY, L"0.25");

    auto* mirror = manager.Image(L"MIRROR");
    EXPECT_EQ(mirror->wrapMode, 2);
    EXPECT_TRUE(mirror->splice);
    EXPECT_TRUE(mirror->rowMajor);
    EXPECT_EQ(mirror->alphaImagePath, L"al.png");
    // Naming a separate alpha image turns off loadAlpha, and so does an alpha grid or noalpha on
    // the images below.
    EXPECT_FALSE(mirror->loadAlpha);

    auto* grid = manager.Image(L"GRID");
    // No total is given, so it is rows times cols: 2 * 3 = 6.
    EXPECT_EQ(grid->total, 6);
    EXPECT_EQ(grid->alphaGridPath, L"gr.png");
    EXPECT_FALSE(grid->loadAlpha);
    // Blanks around the numbers are ignored. All four components are required, as the "1,2,3" case
    // in the error table shows.
    EXPECT_EQ(grid->colorize, Pine::Color(10, 20, 30, 40));

    auto* ping = manager.Image(L"PING");
    EXPECT_EQ(ping->anim.type, Pine::ANIM_PINGPONG);
    // Four cells run forwards and then back without repeating either end: 0 1 2 3 2 1, so n cells
    // give 2 * n - 2 steps, here 6.
    EXPECT_EQ(ping->anim.frameMap, (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(ping->anim.frameCount, 6);
    // There is one delay per step, not per cell. begindelay replaces the first one and framedelay
    // fills the other five.
    EXPECT_EQ(ping->anim.perFrameDelays, (std::vector<int32_t>{200, 50, 50, 50, 50, 50}));

    auto* loop = manager.Image(L"LOOP");
    EXPECT_EQ(loop->anim.type, Pine::ANIM_LOOP);
    // An explicit total wins over rows times cols, which would give 4 here.
    EXPECT_EQ(loop->total, 3);
    EXPECT_EQ(loop->anim.frameMap, (std::vector<int32_t>{2, 1}));
    // The delays follow the two entries of the frame map, so the third value, 300, is dropped. The
    // empty second entry falls back to framedelay, 50.
    EXPECT_EQ(loop->anim.perFrameDelays, (std::vector<int32_t>{100, 50}));
    EXPECT_EQ(loop->anim.framesPerSequence, 2);
    EXPECT_FALSE(loop->loadAlpha);

    EXPECT_EQ(manager.Sound(L"S")->volume, 100);
    // A volume of 0 is a valid setting and must not be taken for a missing one, which gives 100 as
    // for "S".
    EXPECT_EQ(manager.Sound(L"S2")->volume, 0);
    EXPECT_EQ(manager.Music(L"M")->volume, 55);
    // forceload="0" still turns it on, since again the presence of the attribute decides.
    EXPECT_TRUE(manager.Music(L"M")->forceLoad);
    EXPECT_TRUE(manager.Font(L"F")->trueType);
    // Reading the number stops at the first character that is not a digit, so "14abc" gives 14.
    EXPECT_EQ(manager.Font(L"F")->size, 14);
    // The variant is text, even when it looks like a number.
    EXPECT_EQ(manager.Font(L"F")->variant, L"14");
    EXPECT_TRUE(manager.Movie(L"V")->preload);
    EXPECT_FALSE(manager.Movie(L"V2")->preload);
}

TEST_F(Manifest, IdsAreUniquePerTypeAndCaseSensitive) {
    EXPECT_TRUE(
        Parse("<ResourceManifest><Resources id=\"A\">"
              "<Image id=\"X\" path=\"a\"/><Sound id=\"X\" path=\"a\"/><Image id=\"x\" path=\"a\"/>"
              "<Font id=\"X\" path=\"a.xml\"/><Music id=\"X\" path=\"a\"/><Movie id=\"X\" path=\"a\"/>"
              "</Resources></ResourceManifest>"));
    // "X" is used once in each of the five types, and "x" is a second image, which makes six
    // records. The group is asked for as "a" though declared as "A", so only resource ids depend
    // on case, not group ids.
    EXPECT_EQ(manager.GetNumResources(L"a"), 6);
}

TEST_F(Manifest, AnErrorLeftFromBeforeDoesNotFailAGoodFile) {
    // The failed lookup comes first on purpose. ParseResourcesFile has to judge the new file
    // alone, so an error state from an earlier call must not turn its result into false.
    EXPECT_THROW(manager.GetImageThrow(L"NONE"), Pine::ResourceManagerException);
    EXPECT_TRUE(
        Parse("<ResourceManifest><Resources id=\"A\"><Image path=\"a\"/></Resources></ResourceManifest>"));
    EXPECT_EQ(manager.GetNumResources(L"A"), 1);
}

TEST_F(Manifest, IntegerLists) {
    std::vector<int32_t> values;
    // An empty place between commas yields 0 and is not dropped, so later values keep their
    // positions. Per-frame delays depend on this to line up with their frames.
    manager.ParseIntVector(L"1,,2", values);
    EXPECT_EQ(values, (std::vector<int32_t>{1, 0, 2}));
    manager.ParseIntVector(L"", values);
    // Empty text gives a single 0, not an empty list. The vector is reused, so this also shows
    // that the call replaces the old contents and does not append.
    EXPECT_EQ(values, (std::vector<int32_t>{0}));
    manager.ParseIntVector(L" -7x, +3 ,99999999999", values);
    // Leading blanks and a sign are accepted, and trailing characters end the number. A value too
    // large for 32 bits is held at the highest int32_t, 2147483647, and does not wrap.
    EXPECT_EQ(values, (std::vector<int32_t>{-7, 3, 2147483647}));
}

} // namespace
