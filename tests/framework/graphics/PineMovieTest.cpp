#include "framework/graphics/PineMovie.h"

#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "framework/util/Utils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first page of an Ogg Theora file: the identification header of a 320 x 240 picture.
std::string TheoraHeader() {
    std::string packet = std::string("\x80theora", 7) + std::string("\x03\x02\x01", 3) +
                         std::string("\x00\x14\x00\x0f", 4) + std::string("\x00\x01\x40\x00\x00\xf0", 6);
    packet.resize(42, '\0');
    return "OggS" + std::string(1, '\0') + std::string(1, '\x02') + std::string(20, '\0') +
           std::string(1, '\x01') + std::string(1, char(packet.size())) + packet;
}

class Movie : public ::testing::Test {
  protected:
    void SetUp() override {
        KResource::setUserFolder(dir.path().c_str());
        logPath = dir.file("log.txt");
        KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
        testsupport::writeFile(dir.file("clip.ogv"), TheoraHeader());
        testsupport::writeFile(dir.file("text.ogv"), "not a video at all, just some words");
    }
    void TearDown() override { KMiscTools::closeLog(); }

    testsupport::TempDir dir;
    std::string logPath;
};

TEST_F(Movie, OpensAndPlaysToItsEnd) {
    Pine::PineMovie movie;
    EXPECT_EQ(movie.GetWidth(), 0);
    EXPECT_EQ(movie.GetKGraphic(), nullptr);
    ASSERT_TRUE(movie.OpenFile(WidenString(dir.file("clip.ogv")), false));
    EXPECT_EQ(movie.GetWidth(), 320);
    EXPECT_EQ(movie.GetHeight(), 240);
    EXPECT_EQ(movie.GetMoviePath(), WidenString(dir.file("clip.ogv")));
    // One cel, no CPU pixels, whatever is asked.
    movie.SetNumRows(4);
    movie.SetNumCols(3);
    EXPECT_EQ(movie.GetNumRows(), 1);
    EXPECT_EQ(movie.GetNumCols(), 1);
    EXPECT_EQ(movie.GetBits(), nullptr);

    EXPECT_FALSE(movie.IsEnded());
    for (int i = 0; i < 3 && !movie.IsEnded(); i++)
        movie.Update();
    EXPECT_TRUE(movie.IsEnded());
    movie.Update();
    EXPECT_TRUE(movie.IsEnded());
    movie.Rewind();
    EXPECT_FALSE(movie.IsEnded());
    movie.Stop();
    movie.Update();
    EXPECT_TRUE(movie.IsEnded());
}

TEST_F(Movie, FilesThatAreNoVideoAreRefused) {
    Pine::PineMovie movie;
    EXPECT_FALSE(movie.OpenFileNarrow(dir.file("text.ogv"), true));
    EXPECT_FALSE(movie.OpenFileNarrow(dir.file("missing.ogv"), false));
    EXPECT_EQ(movie.GetWidth(), 0);
    KMiscTools::closeLog();
    std::string log = testsupport::readFile(logPath);
    EXPECT_NE(log.find("Pine::PineMovie::OpenFile: Error opening Movie File: " + dir.file("text.ogv")),
              std::string::npos);
    EXPECT_NE(log.find("Pine::PineMovie::OpenFile: Error opening Movie File: " + dir.file("missing.ogv")),
              std::string::npos);
}

} // namespace
