#include "framework/util/Buffer.h"
#include "game/profiles/PlayerFiles.h"
#include "game/profiles/ProfileManager.h"
#include "tests/game/profiles/ProfilesTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

namespace {

using namespace profiletest;
using Pine::PlayerFiles;
using Pine::ProfileManager;

// Saves the three player files over and over, each pass with a new generation number in every
// record; says it is ready once it is about to save. It runs in a copy of the program of its own.
[[noreturn]] void saveForever() {
    ProfilesApp app;
    ProfileManager profiles;
    profiles.SelectUser(L"BOB");
    testsupport::childReady();
    for (int32_t generation = 1;; ++generation) {
        for (int level = 1; level <= 41; ++level) {
            profiles.GetLevelTable().levels[level].state = 1;
            profiles.GetLevelTable().levels[level].score = generation;
        }
        profiles.SaveProfile();
        ProfileManager::SaveUserList({L"BOB", L"G" + std::to_wstring(generation)});
    }
}
[[maybe_unused]] const bool saverRegistered = testsupport::registerChildJob("profile-saver", saveForever);

// A whole file from one pass: every record of it from the same generation.
void expectWholeFiles() {
    Pine::Buffer buffer;
    ASSERT_EQ(PlayerFiles::Load(PlayerFiles::GetProfilePath(L"BOB"), buffer), PlayerFiles::Status::Ok);
    Pine::ProfileData progress;
    ASSERT_EQ(PlayerFiles::ParseProfile(buffer.GetData(), size_t(buffer.GetByteCount()), progress),
              PlayerFiles::Status::Ok);
    EXPECT_EQ(buffer.GetByteCount(), PlayerFiles::kProfileFileSize);
    const int32_t generation = progress.normal.levels[1].score;
    for (int level = 1; level <= 41; ++level)
        ASSERT_EQ(progress.normal.levels[level].score, generation) << level;

    ASSERT_EQ(PlayerFiles::Load(PlayerFiles::GetScoresPath(), buffer), PlayerFiles::Status::Ok);
    Pine::HighscoreTable scores;
    ASSERT_EQ(PlayerFiles::ParseScores(buffer.GetData(), size_t(buffer.GetByteCount()), scores),
              PlayerFiles::Status::Ok);
    EXPECT_EQ(buffer.GetByteCount(), PlayerFiles::kScoresFileSize);
    bool found = false;
    for (const Pine::HighscoreEntry& row : scores)
        if (row.builtIn == 0 && row.GetName() == L"BOB")
            found = row.score > 0 && row.score % 41 == 0;
    EXPECT_TRUE(found);

    ASSERT_EQ(PlayerFiles::Load(PlayerFiles::GetUsersPath(), buffer), PlayerFiles::Status::Ok);
    std::vector<std::string> names;
    ASSERT_EQ(PlayerFiles::ParseUsers(buffer.GetData(), size_t(buffer.GetByteCount()), names),
              PlayerFiles::Status::Ok);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "BOB");
    EXPECT_EQ(names[1].substr(0, 1), "G");
}

// Whether a killed write left anything behind; the start-up clean-up must then leave exactly the
// three player files.
bool removeHalfWrittenFiles() {
    const std::set<std::string> whole = {"profile_BOB.dat", "scores.dat", "users.dat"};
    auto listFolder = [] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(userFolder()))
            names.insert(entry.path().filename().string());
        return names;
    };
    bool any = listFolder() != whole;
    Pine::Buffer::RemoveInterruptedWrites(WidenString(userFolder()));
    EXPECT_EQ(listFolder(), whole);
    return any;
}

TEST(ProfileKill, FilesReadBackWholeAfterKillsAtRandomMoments) {
    clearUserFolder();
    ProfilesApp app;
    std::mt19937 random(43);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    {
        // Whole files to start from.
        ProfileManager profiles;
        profiles.SelectUser(L"BOB");
        for (int level = 1; level <= 41; ++level)
            profiles.GetLevelTable().levels[level] = Pine::LevelProgress{1, 1000, 0, 0, 0, 0, 0};
        profiles.SaveProfile();
        ProfileManager::SaveUserList({L"BOB", L"G0"});
    }
    // Each round starts a copy of this program: under Wine a start takes one to two seconds on a
    // busy machine, where two hundred rounds ran past the test's time; fifty keep it well within,
    // and most of them still land inside writes.
    const int rounds = testsupport::runningUnderWine() ? 50 : 200;
    int killedMidWrite = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        testsupport::KillableChild saver("profile-saver");
        ASSERT_TRUE(saver.started());
        ASSERT_TRUE(saver.waitReady());
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_TRUE(saver.kill());
        expectWholeFiles();
        if (HasFatalFailure())
            return;
        killedMidWrite += removeHalfWrittenFiles() ? 1 : 0;
    }
    // Nothing was ever found damaged and set aside.
    for (const char* name : {"profile_BOB.dat.bad", "scores.dat.bad", "users.dat.bad"})
        EXPECT_FALSE(userFileExists(name)) << name;
    // Evidence that the kills did land inside writes.
    EXPECT_GT(killedMidWrite, 0);
}

} // namespace
