#include "tests/support/TestSupport.h"
#include "tools/resgen/Manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The picture list the generator works from: the manifest's cel grids, the splash logos, the cel
// sizes from the per-area lists.

namespace {

// A stem listed twice takes the size of the list that comes last by name, on every machine
// (before, the folder's listing order decided, which differs between file systems).
TEST(CelSizes, ALaterListByNameWinsAndBadLinesAreSkipped) {
    testsupport::TempDir folder;
    testsupport::writeFile(folder.file("b_second.txt"), "# sizes\nshared 40 48\nonly_b 8 9\n");
    testsupport::writeFile(folder.file("a_first.txt"),
                           "shared 96 96\nbroken 12\nnegative -4 4\nonly_a 1 2\n");
    testsupport::writeFile(folder.file("notes.md"), "shared 1 1\n");
    const auto sizes = art::ReadCelSizes(folder.path());
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes.at("shared").width, 40);
    EXPECT_EQ(sizes.at("shared").height, 48);
    EXPECT_EQ(sizes.at("only_a").height, 2);
    EXPECT_EQ(sizes.at("only_b").width, 8);
}

TEST(PictureList, ManifestImagesAndSplashLogosOnceEachWithTheirGrids) {
    testsupport::TempDir folder;
    testsupport::writeFile(folder.file("manifest.xml"), R"(<ResourceManifest>
  <Resources id="A">
    <SetDefaults path="res/images/a/" idprefix="IMG_"/>
    <Image id="STRIP" path="strip" rows="2" cols="4"/>
    <Image id="BACK" path="back.jpg"/>
    <Image id="STRIP_RED" path="strip" variant="red" rows="2" cols="4"/>
    <Image id="UNNAMED" path=""/>
    <Sound id="SND" path="res/sounds/s"/>
  </Resources>
</ResourceManifest>)");
    testsupport::writeFile(folder.file("splash.xml"),
                           R"(<splash><frame image_path="res\logos\logo.png" time_ms="1"/></splash>)");
    testsupport::writeFile(folder.file("cels.txt"), "strip 16 8\n");
    std::vector<art::PictureFile> list;
    std::string problem;
    ASSERT_TRUE(art::ReadPictureList(folder.file("manifest.xml"), folder.file("splash.xml"), folder.path(),
                                     &list, &problem))
        << problem;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].path, "res/images/a/strip.png");
    EXPECT_EQ(list[0].id, "IMG_STRIP");
    EXPECT_EQ(list[0].picture.Width(), 64);
    EXPECT_EQ(list[0].picture.Height(), 16);
    EXPECT_EQ(list[1].path, "res/images/a/back.jpg");
    EXPECT_EQ(list[1].picture.celWidth, 64) << "the default cel";
    EXPECT_EQ(list[2].path, "res/logos/logo.png");
    EXPECT_EQ(list[2].id, "");

    EXPECT_FALSE(art::ReadPictureList(folder.file("missing.xml"), "", "", &list, &problem));
    EXPECT_NE(problem.find("missing.xml"), std::string::npos);
}

} // namespace
