/*
 * Checks how ProfileManager keeps its highscore table: where a total lands, what ties and repeated
 * names do, and which built-in names a fresh table starts with. The tests begin in an emptied user
 * folder, because a manager loads scores.dat when it is constructed and uses the built-in rows
 * when there is none. The application object comes first, since the language entry that picks the
 * names is in its string table. Results are compared as name and score pairs from one mode's half
 * of the table.
 */
#include "game/profiles/ProfileManager.h"
#include "tests/game/profiles/ProfilesTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace profiletest;
using Pine::ProfileManager;
using Rows = std::vector<std::pair<std::wstring, int>>;

// Row 6 has no name and 0 points, so the first total above 0 finds a free place there. After that
// a newcomer has to beat whatever stands last: BOB's 100 keeps out ANN's 50.
const Rows kBuiltIn = {{L"OLIVIA", 204840},
                       {L"HENRY", 196030},
                       {L"GRACE", 189370},
                       {L"OSCAR", 187400},
                       {L"MABEL", 182780},
                       {L"ARTHUR", 172400},
                       {L"", 0}};
const Rows kEmpty(7, {L"", 0});

// Copies seven rows from first on: 0 reads the normal mode's half, 7 the relax half in rows 7 to
// 13. A greater start would run past the fourteen rows.
Rows modeRows(const ProfileManager& profiles, int first) {
    Rows rows;
    for (int row = first; row < first + 7; ++row)
        rows.emplace_back(profiles.GetHighscores()[size_t(row)].GetName(),
                          profiles.GetHighscores()[size_t(row)].score);
    return rows;
}

class Highscores : public ::testing::Test {
  protected:
    void SetUp() override { clearUserFolder(); }
};

TEST_F(Highscores, UpdatesKeepEachModesSevenRowsBestFirst) {
    // A new name climbs only while its score is strictly greater than the row above: 190000 passes
    // 172400, 182780, 187400 and 189370 and stops below 196030, in row 2. A player's row takes the
    // newest total even when it is lower, so 10, 30, 20 leaves 20. Names are cut to 15 characters
    // and must be looked up in that form, or the 17-letter name would fill a second row.
    const struct {
        const char* name;
        bool relax;
        Rows updates;
        Rows expected;
    } cases[] = {
        {"a total of 0 enters nothing", false, {{L"BOB", 0}}, kBuiltIn},
        {"a new name takes the last row and climbs",
         false,
         {{L"BOB", 190000}},
         {{L"OLIVIA", 204840},
          {L"HENRY", 196030},
          {L"BOB", 190000},
          {L"GRACE", 189370},
          {L"OSCAR", 187400},
          {L"MABEL", 182780},
          {L"ARTHUR", 172400}}},
        {"an equal score stays below the row it ties",
         false,
         {{L"BOB", 187400}},
         {{L"OLIVIA", 204840},
          {L"HENRY", 196030},
          {L"GRACE", 189370},
          {L"OSCAR", 187400},
          {L"BOB", 187400},
          {L"MABEL", 182780},
          {L"ARTHUR", 172400}}},
        {"below the lowest row nothing changes",
         false,
         {{L"BOB", 100}, {L"ANN", 50}},
         {{L"OLIVIA", 204840},
          {L"HENRY", 196030},
          {L"GRACE", 189370},
          {L"OSCAR", 187400},
          {L"MABEL", 182780},
          {L"ARTHUR", 172400},
          {L"BOB", 100}}},
        {"a built-in row of the same name is not the player's",
         false,
         {{L"OSCAR", 200000}},
         {{L"OLIVIA", 204840},
          {L"OSCAR", 200000},
          {L"HENRY", 196030},
          {L"GRACE", 189370},
          {L"OSCAR", 187400},
          {L"MABEL", 182780},
          {L"ARTHUR", 172400}}},
        {"relax: repeated saves update one row",
         true,
         {{L"BOB", 10}, {L"BOB", 30}, {L"BOB", 20}},
         {{L"BOB", 20}, {L"", 0}, {L"", 0}, {L"", 0}, {L"", 0}, {L"", 0}, {L"", 0}}},
        {"relax: each new name enters the last row",
         true,
         {{L"BOB", 10}, {L"ANN", 5}, {L"CY", 7}},
         {{L"BOB", 10}, {L"CY", 7}, {L"ANN", 5}, {L"", 0}, {L"", 0}, {L"", 0}, {L"", 0}}},
        {"a long name matches its own shortened row",
         true,
         {{L"ABCDEFGHIJKLMNOPQ", 10}, {L"ABCDEFGHIJKLMNOPQ", 12}},
         {{L"ABCDEFGHIJKLMNO", 12}, {L"", 0}, {L"", 0}, {L"", 0}, {L"", 0}, {L"", 0}, {L"", 0}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // SetUp runs once for the whole test, not per case, so a scores.dat left by the previous
        // case would be loaded here.
        clearUserFolder();
        ProfilesApp app;
        ProfileManager profiles;
        // Mode 1 is normal and 0 is relax; it decides which half UpdateHighscore works on.
        profiles.SetMode(test.relax ? 0 : 1);
        for (const auto& [name, score] : test.updates)
            profiles.UpdateHighscore(name, score);
        EXPECT_EQ(modeRows(profiles, test.relax ? 7 : 0), test.expected);
        // The other mode's half never moves.
        EXPECT_EQ(modeRows(profiles, test.relax ? 0 : 7), test.relax ? kBuiltIn : kEmpty);
    }
}

TEST_F(Highscores, SavingAProfileEntersThePlayersTotal) {
    ProfilesApp app;
    ProfileManager profiles;
    profiles.SelectUser(L"BOB");
    profiles.GetLevelTable().levels[1].state = 1;
    profiles.GetLevelTable().levels[1].score = 100000;
    profiles.GetLevelTable().levels[2].score = 999999; // not won: not counted
    profiles.GetLevelTable().levels[41].state = 2;
    profiles.GetLevelTable().levels[41].score = 95000;
    profiles.SaveProfile();
    // States 1 and 2 both count: 100000 + 95000 = 195000, between 196030 and 189370, hence row 2.
    EXPECT_EQ(modeRows(profiles, 0)[2], (std::pair<std::wstring, int>{L"BOB", 195000}));

    // The first manager is still alive and its destructor has not run, so these rows come from the
    // scores.dat that SaveProfile wrote.
    ProfileManager reloaded;
    EXPECT_EQ(modeRows(reloaded, 0), modeRows(profiles, 0));
}

TEST_F(Highscores, BuiltInNamesFollowTheLanguageEntry) {
    // Only the single letter R, in either case, picks the second list; RU and an empty entry get
    // the first.
    const struct {
        std::wstring language;
        std::wstring firstName;
    } cases[] = {
        {L"R", L"\u0410\u041D\u041D\u0410"}, // second list
        {L"r", L"\u0410\u041D\u041D\u0410"},
        {L"RU", L"OLIVIA"},
        {L"", L"OLIVIA"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(NarrowString(test.language));
        clearUserFolder();
        ProfilesApp app(test.language);
        ProfileManager profiles;
        EXPECT_EQ(profiles.GetHighscores()[0].GetName(), test.firstName);
        EXPECT_EQ(profiles.GetHighscores()[0].second, 40);
        // The free last row is flagged built-in too, but has 0 in second where the top row has 40.
        EXPECT_EQ(profiles.GetHighscores()[6].builtIn, 1);
        EXPECT_EQ(profiles.GetHighscores()[6].second, 0);
    }
}

} // namespace
