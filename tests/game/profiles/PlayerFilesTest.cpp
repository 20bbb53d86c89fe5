/*
 * Pins down the bytes of the profile, scores and user list files, and what ProfileManager does
 * when one is damaged or a player is added, renamed or deleted. Data enters through a manager or
 * is written straight to disk, then is compared with the file bytes or with what a manager loaded.
 * Constructing a manager loads the scores and selecting a player loads the profile, so damaged
 * bytes must be on disk before those calls. A damaged file is moved to its name plus .bad, and the
 * application object records the message box.
 */
#include "framework/util/Buffer.h"
#include "game/profiles/PlayerFiles.h"
#include "game/profiles/ProfileManager.h"
#include "tests/game/profiles/ProfilesTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

using namespace profiletest;
using Pine::LevelProgress;
using Pine::PlayerFiles;
using Pine::ProfileManager;

class PlayerFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { clearUserFolder(); }
    // A fixture member is built before the test body and destroyed after it, so the application
    // outlives the managers that tests create as locals, including whatever their destructors do.
    ProfilesApp app;
};

// --- golden bytes ---------------------------------------------------------------------------

TEST_F(PlayerFilesTest, ProfileFileHoldsTheRecordsAtTheirOffsets) {
    ProfileManager profiles;
    profiles.SelectUser(L"BOB");
    Pine::ProfileData& data = profiles.GetProgress();
    // Seven values of four bytes each, in file order, make up the 28 bytes of a record.
    data.normal.levels[1] = LevelProgress{1, 1500, 30, 4, 1, 125400, 0x5A};
    data.normal.levels[41].state = 2;
    data.normal.levels[41].score = 7;
    data.normal.wonLevelsCount = 1;
    data.normal.storedBestCounts[3] = 2;
    data.normal.openingComicsShown = 1;
    data.normal.valleyTutorialShown = 1;
    data.normal.episodeComicsShown[4] = 1;
    data.relax.levels[2].state = 2;
    data.relax.levels[2].score = 300;
    data.relax.episodeComicsShown[0] = 1;
    profiles.SaveProfile();

    // File offset = 1 (version byte) + offset in the profile; the normal table starts at 4, the
    // relax table at 1212, record n at table + 4 + 28n.
    std::string expected(6517, '\0');
    // Byte 0 is format version 3; byte 1 is the low byte of the mode, 1 for normal.
    put(expected, 0, "\x03\x01");
    // Level 1 lies at 1 + 4 + 4 + 28 * 1 = 37, and level 41 on the next line at 1 + 4 + 4 + 28 *
    // 41 = 1157.
    put(expected, 37, le32(1) + le32(1500) + le32(30) + le32(4) + le32(1) + le32(125400) + le32(0x5A));
    put(expected, 1157, le32(2) + le32(7));
    put(expected, 1185, le32(1));                    // won in a row
    put(expected, 1201, le32(2));                    // stored expert count of episode 3
    put(expected, 1205, std::string("\x01\x01", 2)); // opening comics, valley tutorial
    // The episode flags are single bytes starting at 1207, so episode 4 is at 1211. The relax
    // table repeats the layout 1208 bytes further on, which puts its episode 0 flag at 2415.
    put(expected, 1211, "\x01");                     // comics after episode 4
    put(expected, 1273, le32(2) + le32(300));        // relax level 2
    put(expected, 2415, "\x01");                     // relax comics flag of episode 0
    EXPECT_EQ(testsupport::readFile(userFile("profile_BOB.dat")), expected);
}

TEST_F(PlayerFilesTest, ScoresFileHoldsFourteenRowsOf172Bytes) {
    {
        ProfileManager profiles;
        profiles.UpdateHighscore(L"BOB", 190000);
    } // saved on destruction

    // Within a row the name has a 32-byte UTF-16 field, followed by score at 32, second at 36 and
    // the built-in flag at 40. The rest of the 172 bytes stays zero, as do the seven relax rows,
    // which are not written here at all.
    auto row = [](std::string& image, int index, const std::wstring& name, int score, int second, int flag) {
        size_t at = 1 + 172 * size_t(index);
        put(image, at, utf16(name));
        put(image, at + 32, le32(score) + le32(second) + char(flag));
    };
    // One version byte and fourteen rows: 1 + 14 * 172 = 2409.
    std::string expected(2409, '\0');
    expected[0] = 3;
    row(expected, 0, L"OLIVIA", 204840, 40, 1);
    row(expected, 1, L"HENRY", 196030, 40, 1);
    row(expected, 2, L"BOB", 190000, 0, 0); // the empty built-in row it replaced had second 0
    row(expected, 3, L"GRACE", 189370, 40, 1);
    row(expected, 4, L"OSCAR", 187400, 40, 1);
    row(expected, 5, L"MABEL", 182780, 40, 1);
    row(expected, 6, L"ARTHUR", 172400, 40, 1);
    EXPECT_EQ(testsupport::readFile(userFile("scores.dat")), expected);
}

TEST_F(PlayerFilesTest, UsersFileHoldsCountedUtf8Names) {
    ProfileManager profiles;
    EXPECT_TRUE(profiles.AddUser(L"BOB"));
    EXPECT_TRUE(profiles.AddUser(L"\u0416\u0423\u041A")); // ЖУК
    // Each name follows a two-byte little-endian count of its UTF-8 bytes, not its letters: the
    // three Cyrillic letters count as 6. There is no version byte. The length 13 is passed because
    // the zero bytes would otherwise end the string, and the literal is split so that the B of BOB
    // is not read as part of the hex escape.
    EXPECT_EQ(testsupport::readFile(userFile("users.dat")), std::string("\x03\x00"
                                                                        "BOB"
                                                                        "\x06\x00"
                                                                        "\xD0\x96\xD0\xA3\xD0\x9A",
                                                                        13));
    // Adding a player also selects that player, so the last one added is current.
    EXPECT_EQ(profiles.GetUserName(), L"\u0416\u0423\u041A");
    std::vector<std::wstring> names;
    EXPECT_TRUE(ProfileManager::LoadUserList(names));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"BOB", L"\u0416\u0423\u041A"}));
}

// Every byte of a file, reserved and padding included, comes back as it was read.
TEST_F(PlayerFilesTest, ProfileRoundTripsByteForByte) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(43);
    std::string profile(6517, '\0');
    for (char& c : profile)
        c = char(random() & 0xFF);
    // Any other first byte would make the load stop at the version check.
    profile[0] = 3;
    testsupport::writeFile(userFile("profile_BOB.dat"), profile);
    ProfileManager profiles;
    profiles.SelectUser(L"BOB");
    // SelectUser has loaded the file once already; this call checks the result reported for a good
    // file. As the contents are random, a load or save that corrected odd values would fail the
    // comparison below.
    EXPECT_TRUE(profiles.LoadProfile());
    profiles.SaveProfile();
    EXPECT_EQ(testsupport::readFile(userFile("profile_BOB.dat")), profile);
    EXPECT_TRUE(app.boxes.empty());
}

TEST_F(PlayerFilesTest, ScoresRoundTripByteForByte) {
    std::mt19937 random(7);
    std::string scores(2409, '\0');
    for (char& c : scores)
        c = char(random() & 0xFF);
    scores[0] = 3;
    testsupport::writeFile(userFile("scores.dat"), scores);
    { ProfileManager profiles; }
    // The manager in the block above has been constructed and destroyed by now. The random scores
    // are in no useful order, so sorting or repairing rows on load would show up here once saved.
    EXPECT_EQ(testsupport::readFile(userFile("scores.dat")), scores);
    EXPECT_TRUE(app.boxes.empty());
}

// --- damaged files --------------------------------------------------------------------------

struct DamagedCase {
    const char* name;
    // The exact file contents; a std::string can carry the zero bytes that versioned() produces.
    std::string bytes;
    // The single box expected, in the "caption: text" form that ProfilesApp records.
    const char* box;
};

const char* const kProfileUnreadable = "Message: Could not read contents of user profile";
const char* const kVersion = "FATAL ERROR: Save file version is not equal to current one";

// Builds a file of zeros with only the version byte set. Size 0 gives an empty file, which has no
// byte to set.
std::string versioned(char version, size_t size) {
    std::string bytes(size, '\0');
    if (size)
        bytes[0] = version;
    return bytes;
}

TEST_F(PlayerFilesTest, DamagedProfileIsReportedKeptAsideAndReplacedByEmptyProgress) {
    // The version is judged before the length: ten bytes of version 4 give the version message,
    // while a lone version byte 3 is unreadable. One byte too many is refused just like one too
    // few, as a whole file has exactly 6517 bytes.
    const DamagedCase cases[] = {
        {"empty file", "", kProfileUnreadable},
        {"version byte only", versioned(3, 1), kProfileUnreadable},
        {"one byte short", versioned(3, 6516), kProfileUnreadable},
        {"version 2", versioned(2, 6517), kVersion},
        {"short version 4", versioned(4, 10), kVersion},
        {"one byte over", versioned(3, 6518), kProfileUnreadable},
        {"10 MiB appended", versioned(3, 6517 + (10 << 20)), kProfileUnreadable},
    };
    for (const DamagedCase& test : cases) {
        SCOPED_TRACE(test.name);
        clearUserFolder();
        // The application is shared by all cases, so boxes from the previous one must go before
        // the exact comparison below.
        app.boxes.clear();
        std::string bytes = test.bytes;
        // Only the long cases reach these offsets. Level 3's state is at 1 + 4 + 4 + 28 * 3 = 93,
        // so a load that copied the data before finding the damage would leave the level won.
        if (bytes.size() > 93) {
            bytes[1] = 1;  // normal mode
            bytes[93] = 1; // level 3 won, which a bad load must not keep
        }
        testsupport::writeFile(userFile("profile_BOB.dat"), bytes);
        ProfileManager profiles;
        profiles.SelectUser(L"BOB");
        // Comparing the whole vector also proves that the damage is reported once, not twice.
        EXPECT_EQ(app.boxes, std::vector<std::string>{test.box});
        // The empty file has no mode byte at all, so this 1 is the mode of fresh progress.
        EXPECT_EQ(profiles.GetProgress().mode, 1);
        EXPECT_EQ(profiles.GetLevelTable().levels[3].state, 0);
        EXPECT_EQ(testsupport::readFile(userFile("profile_BOB.dat.bad")), bytes);
        // The file is moved rather than copied, which leaves the name free for the next save.
        EXPECT_FALSE(userFileExists("profile_BOB.dat"));

        // The player plays on; the next save writes a whole version-3 file.
        profiles.GetLevelTable().levels[1].state = 1;
        profiles.SaveProfile();
        std::string saved = testsupport::readFile(userFile("profile_BOB.dat"));
        EXPECT_EQ(saved.size(), 6517u);
        EXPECT_EQ(saved[0], 3);
        EXPECT_EQ(testsupport::readFile(userFile("profile_BOB.dat.bad")), bytes);

        // The same damage again, now with a .bad file already there; LoadProfile reports it
        // through its return value.
        testsupport::writeFile(userFile("profile_BOB.dat"), bytes);
        EXPECT_FALSE(profiles.LoadProfile());
    }
}

TEST_F(PlayerFilesTest, DamagedScoresAreReportedKeptAsideAndReplacedByTheBuiltInRows) {
    const DamagedCase cases[] = {
        {"empty file", "", "FATAL ERROR: Could not read contents of scores.dat"},
        {"one row short", versioned(3, 2409 - 172), "FATAL ERROR: Could not read contents of scores.dat"},
        {"one byte over", versioned(3, 2410), "FATAL ERROR: Could not read contents of scores.dat"},
        {"10 MiB appended", versioned(3, 2409 + (10 << 20)),
         "FATAL ERROR: Could not read contents of scores.dat"},
        {"version 2", versioned(2, 2409), kVersion},
    };
    for (const DamagedCase& test : cases) {
        SCOPED_TRACE(test.name);
        clearUserFolder();
        app.boxes.clear();
        testsupport::writeFile(userFile("scores.dat"), test.bytes);
        // The constructor alone loads scores.dat, so the box is there without any further call.
        ProfileManager profiles;
        EXPECT_EQ(app.boxes, std::vector<std::string>{test.box});
        EXPECT_EQ(profiles.GetHighscores()[0].GetName(), L"OLIVIA");
        EXPECT_EQ(profiles.GetHighscores()[0].score, 204840);
        EXPECT_EQ(testsupport::readFile(userFile("scores.dat.bad")), test.bytes);
    }
}

TEST_F(PlayerFilesTest, DamagedUserListIsReportedKeptAsideAndStartedAfresh) {
    // The second name announces 5 bytes but only 2 follow, so the file ends inside a record.
    const std::string torn("\x03\x00"
                           "BOB"
                           "\x05\x00"
                           "AN",
                           9);
    testsupport::writeFile(userFile("users.dat"), torn);
    ProfileManager profiles;
    // The failed call moves the file aside and selects nobody. The next AddUser then finds no list
    // and starts a new one; BOB, though whole in the torn file, is not carried over.
    EXPECT_FALSE(profiles.AddUser(L"ANN"));
    EXPECT_EQ(app.boxes, std::vector<std::string>{"FATAL ERROR: Could not read contents of users.dat"});
    EXPECT_EQ(profiles.GetUserName(), L"");
    EXPECT_EQ(testsupport::readFile(userFile("users.dat.bad")), torn);

    EXPECT_TRUE(profiles.AddUser(L"ANN"));
    EXPECT_EQ(testsupport::readFile(userFile("users.dat")), std::string("\x03\x00"
                                                                        "ANN",
                                                                        5));
    EXPECT_EQ(profiles.GetUserName(), L"ANN");

    // One byte is not even a complete count. The list is filled with X beforehand to show that a
    // failed load empties it instead of leaving old names.
    testsupport::writeFile(userFile("users.dat"), std::string("\x01", 1));
    std::vector<std::wstring> names{L"X"};
    EXPECT_FALSE(ProfileManager::LoadUserList(names));
    EXPECT_TRUE(names.empty());
}

// --- players --------------------------------------------------------------------------------

TEST_F(PlayerFilesTest, AddingAKnownNameChangesNothingAndSelectsNobody) {
    ProfileManager profiles;
    EXPECT_TRUE(profiles.AddUser(L"BOB"));
    // Deleting the profile clears the selection but keeps the name in users.dat. BOB is then known
    // while nobody is selected, which is what shows that the refused AddUser does not select him.
    profiles.DeleteProfileFile(L"BOB");
    EXPECT_EQ(profiles.GetUserName(), L"");
    const std::string before = testsupport::readFile(userFile("users.dat"));
    EXPECT_FALSE(profiles.AddUser(L"BOB"));
    EXPECT_EQ(profiles.GetUserName(), L"");
    EXPECT_EQ(testsupport::readFile(userFile("users.dat")), before);
    EXPECT_TRUE(profiles.UserExists(L"BOB"));
    // Names match as a whole, so the beginning of a known name is not a known name.
    EXPECT_FALSE(profiles.UserExists(L"BO"));
    EXPECT_FALSE(profiles.AddUser(L""));
}

TEST_F(PlayerFilesTest, SelectingAPlayerStoresTheNameSetting) {
    ProfileManager profiles;
    profiles.SelectUser(L"BOB");
    std::wstring stored;
    // The setting is written by SelectUser itself; no save is needed first.
    EXPECT_TRUE(app.ReadStringSetting(L"UserName", &stored));
    EXPECT_EQ(stored, L"BOB");
}

// Names reach the file system only as one plain file name in the per-user folder.
TEST_F(PlayerFilesTest, PlayerNamesBecomeOnePlainFileName) {
    // Separators, control characters and the percent sign become %XX for each UTF-8 byte, so
    // U+0085 gives %C2%85. Escaping % itself keeps names apart: "A/B" becomes A%2FB, and a player
    // really called "A%2FB" becomes A%252FB. Dots can stay, because without a separator they are
    // just part of one file name. A lone surrogate has no UTF-8 form and gets no path, like the
    // empty name.
    const struct {
        std::wstring name;
        std::wstring file; // "" = no profile file
    } cases[] = {
        {L"BOB", L"profile_BOB.dat"},
        {L"\u0416\u0423\u041A", L"profile_\u0416\u0423\u041A.dat"},
        {L"O'NEIL!", L"profile_O'NEIL!.dat"},
        {L"..", L"profile_...dat"},
        {L"../../X", L"profile_..%2F..%2FX.dat"},
        {L"A\\B", L"profile_A%5CB.dat"},
        {L"A\nB\x7F", L"profile_A%0AB%7F.dat"},
        {std::wstring(L"A\0B", 3), L"profile_A%00B.dat"},
        {L"A\u0085", L"profile_A%C2%85.dat"},
        {L"100%", L"profile_100%25.dat"},
        {L"", L""},
        {std::wstring(1, wchar_t(0xD800)), L""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(NarrowString(test.file));
        std::wstring path = PlayerFiles::GetProfilePath(test.name);
        if (test.file.empty()) {
            EXPECT_EQ(path, L"");
            continue;
        }
        EXPECT_EQ(path, WidenString(userFolder()) + test.file);
    }

    ProfileManager profiles;
    profiles.SelectUser(L"../../X");
    profiles.SaveProfile();
    EXPECT_TRUE(userFileExists("profile_..%2F..%2FX.dat"));
    // Selecting again reads the saved file back through the same escaped name, and must do so
    // without a message.
    profiles.SelectUser(L"../../X");
    EXPECT_TRUE(app.boxes.empty());
}

// The characters Windows refuses in a file name are escaped there (a player called "A:B" would
// otherwise have no file, or a stream of a file "profile_A"); Linux keeps its names, which the
// files already saved carry.
TEST_F(PlayerFilesTest, NamesWithCharactersTheSystemRefusesStillGetAFile) {
#ifdef _WIN32
    // Each refused character is replaced by its ASCII code: the colon becomes %3A, the asterisk
    // %2A, the question mark %3F.
    const std::wstring file = L"profile_A%3AB%2AC%3FD%22E%3CF%3EG%7C.dat";
#else
    const std::wstring file = L"profile_A:B*C?D\"E<F>G|.dat";
#endif
    const std::wstring name = L"A:B*C?D\"E<F>G|";
    EXPECT_EQ(PlayerFiles::GetProfilePath(name), WidenString(userFolder()) + file);
    ProfileManager profiles;
    profiles.SelectUser(name);
    profiles.GetLevelTable().levels[1] = LevelProgress{1, 1200, 0, 0, 0, 0, 0};
    profiles.SaveProfile();
    EXPECT_TRUE(userFileExists(NarrowString(file)));
    // A second manager has nothing in memory, so the 1200 must come from the file.
    ProfileManager again;
    again.SelectUser(name);
    EXPECT_EQ(again.GetLevelTable().levels[1].score, 1200);
    EXPECT_TRUE(app.boxes.empty());
}

TEST_F(PlayerFilesTest, RenamingMovesTheFileAndThePlayersOwnHighscoreRow) {
    ProfileManager profiles;
    profiles.SelectUser(L"OSCAR"); // also a built-in row's name
    // 250000 beats the top row's 204840, so the player enters row 0 and the built-in rows move
    // down one; the built-in OSCAR goes from row 3 to row 4.
    profiles.GetLevelTable().levels[1] = LevelProgress{1, 250000, 0, 0, 0, 0, 0};
    profiles.SaveProfile();
    testsupport::writeFile(userFile("profile_ZED.dat"), "orphan");

    // ZED's existing file is moved to .bad before OSCAR's takes its place. In the highscores only
    // the player's own row is renamed; the built-in flag tells it from the row of the same name.
    EXPECT_TRUE(profiles.RenameUser(L"OSCAR", L"ZED"));
    EXPECT_EQ(profiles.GetUserName(), L"ZED");
    EXPECT_FALSE(userFileExists("profile_OSCAR.dat"));
    EXPECT_EQ(testsupport::readFile(userFile("profile_ZED.dat")).size(), 6517u);
    EXPECT_EQ(testsupport::readFile(userFile("profile_ZED.dat.bad")), "orphan");
    const auto& rows = profiles.GetHighscores();
    EXPECT_EQ(rows[0].GetName(), L"ZED");
    EXPECT_EQ(rows[0].score, 250000);
    EXPECT_EQ(rows[4].GetName(), L"OSCAR");
    EXPECT_EQ(rows[4].builtIn, 1);

    // A rename the file system refuses (a name too long for a file) changes nothing, and says so.
    const std::wstring tooLong(300, L'Z');
    // With prefix and extension the name has 8 + 300 + 4 = 312 characters, more than the 255 that
    // common file systems allow.
    EXPECT_FALSE(profiles.RenameUser(L"ZED", tooLong));
    EXPECT_EQ(profiles.GetUserName(), L"ZED");
    EXPECT_TRUE(userFileExists("profile_ZED.dat"));
    EXPECT_EQ(profiles.GetHighscores()[0].GetName(), L"ZED");

    // Another player's file that cannot be moved aside (its kept-aside name is taken by a folder)
    // is not replaced: the rename is refused and both players keep their progress.
    testsupport::writeFile(userFile("profile_ANN.dat"), "another player");
    std::filesystem::create_directory(userFile("profile_ANN.dat.bad"));
    // With a file inside, the folder cannot be cleared by a plain remove, which fails on a folder
    // that is not empty.
    testsupport::writeFile(userFile("profile_ANN.dat.bad/inside"), "a folder");
    EXPECT_FALSE(profiles.RenameUser(L"ZED", L"ANN"));
    EXPECT_EQ(profiles.GetUserName(), L"ZED");
    EXPECT_EQ(testsupport::readFile(userFile("profile_ANN.dat")), "another player");
    EXPECT_EQ(testsupport::readFile(userFile("profile_ZED.dat")).size(), 6517u);
    EXPECT_EQ(profiles.GetHighscores()[0].GetName(), L"ZED");

    // Without a profile file, or with an empty name, nothing happens.
    EXPECT_TRUE(profiles.RenameUser(L"NOBODY", L"ANN"));
    // True here means that nothing failed, not that something was renamed.
    EXPECT_TRUE(profiles.RenameUser(L"ZED", L""));
    EXPECT_EQ(profiles.GetUserName(), L"ZED");
    EXPECT_TRUE(userFileExists("profile_ZED.dat"));

    // Deleting the current player's file also clears the selection.
    EXPECT_TRUE(profiles.DeleteProfileFile(L"ZED"));
    EXPECT_FALSE(userFileExists("profile_ZED.dat"));
    EXPECT_EQ(profiles.GetUserName(), L"");

    // Names outside ASCII move their file as well, and a damaged file under such a name is kept
    // aside: the file system gets the names in its own encoding on every system.
    profiles.SelectUser(L"ZO\u00cb");
    profiles.GetLevelTable().levels[1] = LevelProgress{1, 900, 0, 0, 0, 0, 0};
    profiles.SaveProfile();
    const std::wstring renamed = L"\u0416\u0415\u041d\u042f";
    // The target must not exist yet, so that the damaged file written next is the only thing the
    // rename can find there.
    ASSERT_FALSE(FileExists(PlayerFiles::GetProfilePath(renamed)));
    Pine::Buffer damaged;
    damaged.WriteBytes("damaged", 7);
    // Written through the wide path that the game itself uses, since the narrow helpers of these
    // tests take names as bytes.
    ASSERT_TRUE(Pine::Buffer::WriteToFile(PlayerFiles::GetProfilePath(renamed), damaged));
    EXPECT_TRUE(profiles.RenameUser(L"ZO\u00cb", renamed));
    EXPECT_EQ(profiles.GetUserName(), renamed);
    EXPECT_FALSE(FileExists(PlayerFiles::GetProfilePath(L"ZO\u00cb")));
    EXPECT_TRUE(FileExists(PlayerFiles::GetProfilePath(renamed)));
    EXPECT_TRUE(FileExists(PlayerFiles::GetProfilePath(renamed) + L".bad"));
    // A fresh manager shows that the progress moved with the file and is not just still in memory.
    ProfileManager reread;
    reread.SelectUser(renamed);
    EXPECT_EQ(reread.GetLevelTable().levels[1].score, 900);
}

} // namespace
