/*
 * Plays a small movie through PineMovie from opening to end, rewind and stop, and checks that
 * unusable files are refused with a log line. The fixture puts a good clip and a truncated one in
 * a temporary folder and opens the engine log there, so the tests can read back what was reported.
 */
#include "framework/graphics/PineMovie.h"

#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "framework/util/Utils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A demo movie of 25 frames of 160 x 128 (made by the build's movie maker).
std::string DemoMovie() {
    return testsupport::readFile(testsupport::binDir() + "/res/movies/plain.ogv");
}

class Movie : public ::testing::Test {
  protected:
    void SetUp() override {
        KResource::setUserFolder(dir.path().c_str());
        logPath = dir.file("log.txt");
        KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
        testsupport::writeFile(dir.file("clip.ogv"), DemoMovie());
        // Cut inside its headers: no playable video.
        testsupport::writeFile(dir.file("text.ogv"), DemoMovie().substr(0, 120));
    }
    // The log is closed before the folder that holds it goes away.
    void TearDown() override { KMiscTools::closeLog(); }

    testsupport::TempDir dir;
    std::string logPath;
};

TEST_F(Movie, OpensAndPlaysToItsEnd) {
    Pine::PineMovie movie;
    EXPECT_EQ(movie.GetWidth(), 0);
    EXPECT_EQ(movie.GetKGraphic(), nullptr);
    ASSERT_TRUE(movie.OpenFile(WidenString(dir.file("clip.ogv")), false));
    EXPECT_EQ(movie.GetWidth(), 160);
    EXPECT_EQ(movie.GetHeight(), 128);
    EXPECT_EQ(movie.GetMoviePath(), WidenString(dir.file("clip.ogv")));
    // One cel, no CPU pixels, whatever is asked.
    movie.SetNumRows(4);
    movie.SetNumCols(3);
    EXPECT_EQ(movie.GetNumRows(), 1);
    EXPECT_EQ(movie.GetNumCols(), 1);
    EXPECT_EQ(movie.GetBits(), nullptr);

    EXPECT_FALSE(movie.IsEnded());
    // A second of frames on the engine clock (each update waits a millisecond).
    for (int i = 0; i < 20000 && !movie.IsEnded(); i++)
        movie.Update();
    // The loop is capped at 20000 updates, so a movie that never ends fails here instead of
    // hanging.
    EXPECT_TRUE(movie.IsEnded());
    movie.Update();
    EXPECT_TRUE(movie.IsEnded());
    movie.Rewind();
    EXPECT_FALSE(movie.IsEnded());
    // Stopped after a rewind, the movie counts as ended at the next update although its frames
    // were not played.
    movie.Stop();
    movie.Update();
    EXPECT_TRUE(movie.IsEnded());
}

TEST_F(Movie, FilesThatAreNoVideoAreRefused) {
    Pine::PineMovie movie;
    EXPECT_FALSE(movie.OpenFileNarrow(dir.file("text.ogv"), true));
    EXPECT_FALSE(movie.OpenFileNarrow(dir.file("missing.ogv"), false));
    EXPECT_EQ(movie.GetWidth(), 0);
    // The log is closed before it is read, so that all its lines are in the file; TearDown then
    // closes it a second time.
    KMiscTools::closeLog();
    std::string log = testsupport::readFile(logPath);
    EXPECT_NE(log.find("Pine::PineMovie::OpenFile: Error opening Movie File: " + dir.file("text.ogv")),
              std::string::npos);
    EXPECT_NE(log.find("Pine::PineMovie::OpenFile: Error opening Movie File: " + dir.file("missing.ogv")),
              std::string::npos);
}

} // namespace
