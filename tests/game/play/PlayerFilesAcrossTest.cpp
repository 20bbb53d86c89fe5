#include "framework/util/Buffer.h"
#include "framework/util/Utils.h"
#include "game/menus/NMainField.h"
#include "game/map/Dot.h"
#include "game/map/MapDlg.h"
#include "game/map/NMapField.h"
#include "game/profiles/PlayerFiles.h"
#include "game/profiles/ProfileData.h"
#include "game/profiles/ProfileManager.h"
#include "tests/game/play/PlaySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// A player's folder carried from one system to the other plays on: the program greets the player
// by name, shows the progress and the highscores the folder holds, and writes back the same bytes.
// Run alone, the folder is the one this system's game code writes. With KELVARA_PLAYER_FILES_FROM
// naming a folder, the folder is that one instead (the other system's, which
// scripts/wine/player-files-across.sh hands over), and KELVARA_PLAYER_FILES_TO names a folder that
// gets what the program left, for the other system to open.

namespace {

using playtest::PlayRecords;
using programtest::ProgramScript;

namespace fs = std::filesystem;

// Names outside ASCII, in the player file's name as well as inside the files: the current player
// in Cyrillic, another listed and in the highscores with a Latin letter outside ASCII.
const std::string kPlayer = "\xD0\x96\xD0\x95\xD0\x9D\xD0\xAF"; // ЖЕНЯ
const std::wstring kPlayerWide = L"\u0416\u0415\u041D\u042F";
const std::string kOther = "ZO\xC3\x8B";                         // ZOË
const std::wstring kOtherWide = L"ZO\u00CB";
const std::vector<int> kScores = {3500, 3840};
constexpr int kTotal = 3500 + 3840;

fs::path Utf8Path(const std::string& name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Bytes(const Pine::Buffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), size_t(buffer.GetByteCount()));
}

// The highscores of the normal mode: the other player among the built-in rows, the current one
// last with the total of the levels won.
Pine::HighscoreTable Highscores() {
    struct Row {
        std::wstring name;
        int score, second, builtIn;
    };
    const Row rows[] = {{L"OLIVIA", 204840, 40, 1}, {L"HENRY", 196030, 40, 1}, {kOtherWide, 190000, 0, 0},
                        {L"GRACE", 189370, 40, 1},  {L"OSCAR", 187400, 40, 1}, {L"MABEL", 182780, 40, 1},
                        {kPlayerWide, kTotal, 0, 0}};
    Pine::HighscoreTable table;
    for (size_t row = 0; row < std::size(rows); ++row) {
        table[row].SetName(rows[row].name);
        table[row].score = rows[row].score;
        table[row].second = rows[row].second;
        table[row].builtIn = uint8_t(rows[row].builtIn);
    }
    return table;
}

// The player files this system's game code writes for the two players, by file name (UTF-8).
std::vector<std::pair<std::string, std::string>> ThisSystemsFiles() {
    Pine::Buffer users, profile, scores;
    Pine::PlayerFiles::BuildUsers({kPlayer, kOther}, users);
    // The first two levels won before evening in both modes, the opening comics and the valleys'
    // tutorial seen, as the map stores them.
    Pine::PlayerFiles::BuildProfile(playtest::WonBefore(3, kScores), profile);
    Pine::PlayerFiles::BuildScores(Highscores(), scores);
    // The settings as the game writes them: UTF-8 after its signature (without one they are read
    // a byte a character).
    return {{"settings.xml", "\xEF\xBB\xBF<Properties><String id=\"UserName\">" + kPlayer + "</String></Properties>"},
            {"users.dat", Bytes(users)},
            {"profile_" + kPlayer + ".dat", Bytes(profile)},
            {"scores.dat", Bytes(scores)}};
}

// The player's folder given to the program: the other system's, when there is one.
void SetUpFolder(const std::string& userFolder) {
    const char* from = std::getenv("KELVARA_PLAYER_FILES_FROM");
    if (from && *from) {
        for (const fs::directory_entry& entry : fs::directory_iterator(Utf8Path(from)))
            fs::copy_file(entry.path(), Utf8Path(userFolder) / entry.path().filename());
        return;
    }
    for (const auto& [name, bytes] : ThisSystemsFiles())
        WriteFile(Utf8Path(userFolder + name), bytes);
}

// The folder the program left, for the other system; the log stays.
void HandOver(const std::vector<std::pair<std::string, std::string>>& files) {
    const char* to = std::getenv("KELVARA_PLAYER_FILES_TO");
    if (!to || !*to)
        return;
    for (const auto& [name, bytes] : files)
        if (name != "log.txt")
            WriteFile(Utf8Path(to) / Utf8Path(name), bytes);
}

// The main menu greets the player, whose list holds both players; Start Game opens the map with
// the third level open and the fourth closed; back in the main menu, the options' highscores show
// both players' rows. What the program writes back (the map stores the progress, the scores are
// saved on the way out) is the same bytes as the folder it was given.
TEST(PlayerFilesAcross, AnotherSystemsPlayerFolderPlaysOnAndIsWrittenBackAlike) {
    const auto outcome = PlayRecords(
        {"return.rec", "episode/end.rec"},
        [](playtest::RecordPlayer& game, std::string& result) {
            game.steps = {
                [&result](ProgramScript& g) {
                    Pine::NDialog* menu = g.Named("MainMenu");
                    auto* field = menu ? dynamic_cast<Pine::NMainField*>(menu->FindControl("idMainField").get())
                                       : nullptr;
                    if (!g.Settled("MainMenu") || !field || field->GetText().empty())
                        return false;
                    std::vector<std::wstring> names;
                    g.GetProfileManager()->LoadUserList(names);
                    result += "greeting " + NarrowString(field->GetText()) + ", players";
                    for (const std::wstring& name : names)
                        result += " " + NarrowString(name);
                    result += "; ";
                    return true;
                },
                [&result](ProgramScript& g) {
                    auto* map = dynamic_cast<Pine::MapDlg*>(g.Named("MapMenu"));
                    if (!g.Settled("MapMenu") || !map)
                        return false;
                    const Pine::LevelTable& table = g.GetProfileManager()->GetLevelTable();
                    for (int level = 1; level <= 3; ++level)
                        result += "level " + std::to_string(level) + " state " +
                                  std::to_string(table.levels[level].state) + " score " +
                                  std::to_string(table.levels[level].score) + ", ";
                    const Pine::NMapField::DotPtr third = map->GetMapField()->GetDot(2);
                    const Pine::NMapField::DotPtr fourth = map->GetMapField()->GetDot(3);
                    result += std::string("third ") + (third && third->visible ? "open" : "closed") + ", fourth " +
                              (fourth && fourth->visible ? "open" : "closed") + "; ";
                    return true;
                },
                [&result](ProgramScript& g) {
                    if (!g.Settled("HighscoresMenu"))
                        return false;
                    for (const char* row : {"3", "7"})
                        result += "highscore " + NarrowString(g.Text("HighscoresMenu", std::string("idN") + row)) +
                                  " " + NarrowString(g.Text("HighscoresMenu", std::string("idV") + row)) + "; ";
                    return true;
                },
            };
        },
        kPlayer, SetUpFolder);
    ASSERT_TRUE(outcome.ran) << outcome.output;
    EXPECT_EQ(outcome.result, "greeting Hello, " + kPlayer + "!, players " + kPlayer + " " + kOther +
                                  "; level 1 state 2 score 3500, level 2 state 2 score 3840, level 3 state 0 "
                                  "score 0, third open, fourth closed; highscore " +
                                  kOther + " 190000; highscore " + kPlayer + " " + std::to_string(kTotal) +
                                  "; steps 012")
        << outcome.log;

    // Every player file comes back as the bytes this system's code writes, whichever system wrote
    // the folder given: the formats know no system.
    const auto files = outcome.files;
    for (const auto& written : ThisSystemsFiles()) {
        const std::string& name = written.first;
        if (name == "settings.xml")
            continue;
        auto kept = std::find_if(files.begin(), files.end(), [&](const auto& file) { return file.first == name; });
        ASSERT_NE(kept, files.end()) << name;
        EXPECT_EQ(kept->second, written.second) << name;
    }
    EXPECT_EQ(outcome.log.find("ERROR"), std::string::npos) << outcome.log;
    HandOver(files);
}

} // namespace
