/*
 * Holds the current player's progress and the highscore table in memory and keeps them in step
 * with the files. SelectUser leads to LoadProfile; when there is no name, that opens the name
 * prompt, whose answer returns through OnDialogResult to AddUser and so to SelectUser again.
 * Changes to progress end in SaveProfile, which also carries the new total into the highscores.
 * Progress queries and updates work on the table of the play mode the profile is set to. A damaged
 * file is set aside and replaced by defaults in memory.
 */
#include "game/profiles/ProfileManager.h"

#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "framework/util/Buffer.h"
#include "framework/util/PugiXml.h"
#include "framework/util/Utils.h"
#include "game/profiles/IProfilePrompts.h"
#include "platform/system/Files.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Pine {

namespace {

const wchar_t* const kProfileReadError = L"Could not read contents of user profile";
const wchar_t* const kUsersReadError = L"Could not read contents of users.dat";
const wchar_t* const kScoresReadError = L"Could not read contents of scores.dat";
const wchar_t* const kVersionError = L"Save file version is not equal to current one";

const wchar_t* const kBuiltInNames[2][6] = {{L"OLIVIA", L"HENRY", L"GRACE", L"OSCAR", L"MABEL", L"ARTHUR"},
                                            {L"\u0410\u041D\u041D\u0410", L"\u0418\u0412\u0410\u041D",
                                             L"\u041E\u041B\u042C\u0413\u0410", L"\u041F\u0401\u0422\u0420",
                                             L"\u041D\u0418\u041D\u0410", L"\u0413\u041B\u0415\u0411"}};
const int kBuiltInScores[6] = {204840, 196030, 189370, 187400, 182780, 172400};
constexpr int kBuiltInSecond = 40;

// Without an application object the text goes to the log, so the same code runs where no box can
// be shown.
void showMessage(const std::wstring& text, const std::wstring& caption) {
    if (gApp)
        gApp->ShowMessageBox(text, caption);
    else
        KMiscTools::logMessage("%s: %s", NarrowString(caption).c_str(), NarrowString(text).c_str());
}

// The box is captioned "FATAL ERROR", but the game goes on with defaults.
void showFatal(const std::wstring& text) {
    if (gApp)
        gApp->ShowFatalError(text);
    else
        KMiscTools::logMessage("FATAL ERROR: %s", NarrowString(text).c_str());
}

// users.dat as narrow names. False after reporting and setting aside a damaged list.
bool readUsers(std::vector<std::string>& names, bool* existed = nullptr) {
    // Names stays empty on failure, because ParseUsers fills it on success alone.
    names.clear();
    const std::wstring path = PlayerFiles::GetUsersPath();
    Buffer buffer;
    PlayerFiles::Status status = PlayerFiles::Load(path, buffer);
    // A damaged list still counts as existing; this tells it apart from a first start, which also
    // yields no names but returns true.
    if (existed)
        *existed = status != PlayerFiles::Status::Missing;
    if (status == PlayerFiles::Status::Missing)
        return true;
    if (status == PlayerFiles::Status::Ok)
        status = PlayerFiles::ParseUsers(buffer.GetData(), size_t(buffer.GetByteCount()), names);
    if (status == PlayerFiles::Status::Ok)
        return true;
    // Once the file has been moved, the next call finds it Missing and starts from an empty list,
    // so the damage is reported once and a new player can then be added.
    PlayerFiles::KeepAside(path);
    return false;
}

bool writeUsers(const std::vector<std::string>& names) {
    Buffer buffer;
    // The && keeps a half-built buffer from being saved when a name is too long.
    return PlayerFiles::BuildUsers(names, buffer) && PlayerFiles::Save(PlayerFiles::GetUsersPath(), buffer);
}

// "index" as a decimal number 0-41; -1 for anything else, which has no list to go to.
int parseLevelIndex(const pugi::xml_node& level) {
    const char* text = level.attribute("index").value();
    const char* end = text + std::char_traits<char>::length(text);
    int value = -1;
    // from_chars takes neither leading spaces nor a plus sign, and stop must reach the end: "41"
    // gives 41, while "42", "7x", " 7" and a missing attribute give -1.
    auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || text == end || value < 0 ||
        value >= ProfileManager::kAchievementLists)
        return -1;
    return value;
}

// A single static list, so that GetAchievements can return a reference that outlives the call.
const AchievementList& emptyAchievements() {
    static const AchievementList empty;
    return empty;
}

} // namespace

// Starts with one empty list per index, so GetAchievements works before LoadAchievements has run.
ProfileManager::ProfileManager() : achievements(size_t(kAchievementLists)) {
    LoadScores();
}

// Saves the scores alone; progress is written by SaveProfile and by nothing here.
ProfileManager::~ProfileManager() {
    SaveScores();
}

// --- players --------------------------------------------------------------------------------

void ProfileManager::SelectUser(const std::wstring& name) {
    // The name must be set first, because LoadProfile takes its path from it. Progress held for
    // the previous player is dropped there, so whatever should be kept has to be saved before this
    // call.
    currentUser = name;
    LoadProfile();
    if (gApp)
        gApp->WriteStringSetting(L"UserName", name, false);
}

// False means a damaged file or one of another version. A missing file is normal for a new player
// and returns true with empty progress, as does an empty name.
bool ProfileManager::LoadProfile() {
    // The reset comes before every early return, so no path leaves the previous player's progress
    // in memory.
    progress.Reset();
    if (currentUser.empty()) {
        // Without a dialog flow (tools, tests) there is no one to ask.
        if (auto* prompts = dynamic_cast<IProfilePrompts*>(gApp))
            prompts->OpenEnterName(this, "first_profile", L"");
        return true;
    }
    const std::wstring path = PlayerFiles::GetProfilePath(currentUser);
    Buffer buffer;
    PlayerFiles::Status status = PlayerFiles::Load(path, buffer);
    if (status == PlayerFiles::Status::Missing)
        return true;
    ProfileData read;
    if (status == PlayerFiles::Status::Ok)
        status = PlayerFiles::ParseProfile(buffer.GetData(), size_t(buffer.GetByteCount()), read);
    if (status == PlayerFiles::Status::Ok) {
        // The sole place where file contents reach progress; all other outcomes keep the fresh
        // defaults.
        progress = read;
        return true;
    }
    // The player goes on from empty progress; the damaged file is kept for recovery instead of
    // being overwritten by the next save.
    if (status == PlayerFiles::Status::WrongVersion)
        showFatal(kVersionError);
    else
        showMessage(kProfileReadError, L"Message");
    PlayerFiles::KeepAside(path);
    return false;
}

void ProfileManager::SaveProfile() {
    // With no player there is neither a file to write nor a name for the highscore row.
    if (currentUser.empty())
        return;
    Buffer buffer;
    PlayerFiles::BuildProfile(progress, buffer);
    PlayerFiles::Save(PlayerFiles::GetProfilePath(currentUser), buffer);
    // The order counts: the total is taken from the progress just written, and the table has to be
    // updated before SaveScores writes it.
    UpdateHighscore(currentUser, GetTotalScore());
    SaveScores();
}

// Returns true once the name is listed and its player is current. False covers an empty name, a
// damaged list, a name already taken and a failed write; of these, the damaged list alone shows a
// message here.
bool ProfileManager::AddUser(const std::wstring& name) {
    const std::string narrow = NarrowString(name);
    if (narrow.empty())
        return false;
    std::vector<std::string> names;
    if (!readUsers(names)) {
        showFatal(kUsersReadError);
        return false;
    }
    if (std::find(names.begin(), names.end(), narrow) != names.end())
        return false;
    names.push_back(narrow);
    // The list is written before the player is selected, so a name that could not be stored never
    // becomes the current one.
    if (!writeUsers(names))
        return false;
    SelectUser(name);
    return true;
}

// False can also mean that the list was unreadable, in which case the message has been shown
// already.
bool ProfileManager::UserExists(const std::wstring& name) {
    std::vector<std::string> names;
    if (!readUsers(names)) {
        showFatal(kUsersReadError);
        return false;
    }
    const std::string narrow = NarrowString(name);
    return !narrow.empty() && std::find(names.begin(), names.end(), narrow) != names.end();
}

// On false the list is empty and no message is shown, unlike in AddUser and UserExists, so telling
// the player is up to the caller.
bool ProfileManager::LoadUserList(std::vector<std::wstring>& names) {
    names.clear();
    std::vector<std::string> narrow;
    bool ok = readUsers(narrow);
    for (const std::string& name : narrow)
        names.push_back(WidenString(name));
    return ok;
}

// Replaces the whole file with these names in the order given; a name left out is gone from
// users.dat, though its profile file stays until DeleteProfileFile.
bool ProfileManager::SaveUserList(const std::vector<std::wstring>& names) {
    std::vector<std::string> narrow;
    for (const std::wstring& name : names)
        narrow.push_back(NarrowString(name));
    return writeUsers(narrow);
}

// The file moves first, then the score row and the current name follow, so a refused rename leaves
// both of those as they were.
bool ProfileManager::RenameUser(const std::wstring& oldName, const std::wstring& newName) {
    if (oldName.empty() || newName.empty())
        return true;
    const std::wstring oldPath = PlayerFiles::GetProfilePath(oldName);
    const std::wstring newPath = PlayerFiles::GetProfilePath(newName);
    if (oldPath.empty() || newPath.empty() || !FileExists(oldPath))
        return true;
    // rename() here replaces an existing target, which the player may still miss: when it cannot
    // be moved aside, the rename is refused rather than destroying it.
    if (FileExists(newPath) && !PlayerFiles::KeepAside(newPath))
        return false;
    // Through the platform's own call: the C library's rename takes the system's narrow code page
    // on Windows, where a name outside it could not be moved.
    errno = 0;
    if (!platform::renameFile(NarrowString(oldPath), NarrowString(newPath))) {
        KMiscTools::logMessage("Pine::ProfileManager::RenameUser : ERROR : cannot rename %s (%s)",
                               NarrowString(oldPath).c_str(), errno != 0 ? strerror(errno) : "refused");
        // The progress stayed under the old name, so the player keeps it too: the caller must not
        // list the new name.
        return false;
    }
    // Only a player's own row: a built-in row may carry the same name.
    const std::wstring stored = HighscoreName(oldName);
    const int first = GetFirstScoreRow();
    // The first match ends the search, since UpdateHighscore reuses a stored name's row instead of
    // adding a second one.
    for (int row = first; row < first + kHighscoreRowsPerMode; ++row) {
        HighscoreEntry& entry = highscores[size_t(row)];
        if (entry.builtIn == 0 && entry.GetName() == stored) {
            entry.SetName(newName);
            break;
        }
    }
    SaveScores();
    if (oldName == currentUser)
        currentUser = newName;
    return true;
}

bool ProfileManager::DeleteProfileFile(const std::wstring& name) {
    if (name.empty())
        return true;
    const std::wstring path = PlayerFiles::GetProfilePath(name);
    if (!path.empty())
        RemoveFile(path);
    // Clearing the name keeps a later SaveProfile from writing the deleted file again. The list in
    // users.dat is not touched; the caller updates it through SaveUserList.
    if (name == currentUser)
        currentUser.clear();
    return true;
}

void ProfileManager::OnDialogResult(NDialog* sender, std::string tag, std::string result) {
    // The tag is the one LoadProfile opened the prompt with; answers to other dialogs and a
    // cancelled prompt are ignored.
    if (tag != "first_profile" || result != "ok")
        return;
    auto* prompts = dynamic_cast<IProfilePrompts*>(gApp);
    std::wstring name;
    // AddUser selects the new player too, which completes the LoadProfile call that had no name to
    // work with.
    if (prompts && prompts->GetEnteredName(sender, name))
        AddUser(name);
}

// --- highscores -----------------------------------------------------------------------------

void ProfileManager::LoadScores() {
    const std::wstring path = PlayerFiles::GetScoresPath();
    Buffer buffer;
    PlayerFiles::Status status = PlayerFiles::Load(path, buffer);
    // No file yet is the normal first start, so the built-in table appears without a message.
    if (status == PlayerFiles::Status::Missing) {
        ResetScores();
        return;
    }
    HighscoreTable read;
    if (status == PlayerFiles::Status::Ok)
        status = PlayerFiles::ParseScores(buffer.GetData(), size_t(buffer.GetByteCount()), read);
    if (status == PlayerFiles::Status::Ok) {
        highscores = read;
        return;
    }
    showFatal(status == PlayerFiles::Status::WrongVersion ? kVersionError : kScoresReadError);
    // Has to happen before the next SaveScores, at the latest the one in the destructor, which
    // would write over the damaged file.
    PlayerFiles::KeepAside(path);
    ResetScores();
}

void ProfileManager::SaveScores() {
    Buffer buffer;
    PlayerFiles::BuildScores(highscores, buffer);
    PlayerFiles::Save(PlayerFiles::GetScoresPath(), buffer);
}

// Fills rows 0 to 6, the normal mode's rows; the relax rows are not written here.
void ProfileManager::ResetScores() {
    const std::wstring language = GetStringByName("DEFAULT_L");
    // "R" or "r" picks the Cyrillic names; every other value gets the first list.
    const int list = (language == L"R" || language == L"r") ? 1 : 0;
    for (int row = 0; row < 6; ++row)
        SetScoreEntry(row, kBuiltInNames[list][row], kBuiltInScores[row], kBuiltInSecond);
    // The seventh row is left empty with score 0, so that a player's first positive total has a
    // place to go without pushing out a named row.
    SetScoreEntry(6, L"", 0, 0);
    SortScores();
}

// Rows outside the table are ignored. The row lands where it is put, so call SortScores after the
// last one.
void ProfileManager::SetScoreEntry(int row, const std::wstring& name, int score, int second) {
    if (row < 0 || row >= kHighscoreRows)
        return;
    HighscoreEntry& entry = highscores[size_t(row)];
    entry.SetName(name);
    entry.score = score;
    entry.second = second;
    // The mark makes UpdateHighscore and RenameUser pass over the row even when a player has the
    // same name.
    entry.builtIn = 1;
}

void ProfileManager::SortScores() {
    // Cocktail sort, best first; only strictly better rows move, so equal scores keep their order.
    int low = GetFirstScoreRow();
    int high = low + kHighscoreRowsPerMode - 1;
    // Rows before low and after high are final. Each round carries the best remaining row up to
    // low and the worst down to high. With three rows 10, 30, 20, the upward pass gives 30, 10, 20
    // and the downward pass 30, 20, 10; low and high then meet at 1.
    while (low < high) {
        for (int row = high; row > low; --row)
            if (highscores[size_t(row)].score > highscores[size_t(row - 1)].score)
                std::swap(highscores[size_t(row)], highscores[size_t(row - 1)]);
        ++low;
        for (int row = low; row < high; ++row)
            if (highscores[size_t(row)].score < highscores[size_t(row + 1)].score)
                std::swap(highscores[size_t(row)], highscores[size_t(row + 1)]);
        --high;
    }
}

// Gives a player one row at most among the seven of the current block. With the built-in table, a
// new total of 190000 replaces the empty last row and is then sorted up to row 2, between 196030
// and 189370.
void ProfileManager::UpdateHighscore(const std::wstring& name, int score) {
    const int first = GetFirstScoreRow();
    const int last = first + kHighscoreRowsPerMode - 1;
    int lowest = 1000000000;
    for (int row = first; row <= last; ++row)
        lowest = std::min(lowest, int(highscores[size_t(row)].score));
    // A total of 0 is no result: it would only push an empty row's place to the player.
    if (score < lowest || score == 0)
        return;
    const std::wstring stored = HighscoreName(name);
    bool found = false;
    for (int row = first; row <= last && !found; ++row) {
        HighscoreEntry& entry = highscores[size_t(row)];
        if (entry.builtIn == 0 && entry.GetName() == stored) {
            // Overwritten even when the new total is smaller: the row follows the player's present
            // total, not the highest one ever reached.
            entry.score = score;
            found = true;
        }
    }
    if (!found) {
        // The last row is the one given up, which is the lowest as long as the table is sorted.
        // Clearing builtIn is what lets the player's next total find this row again.
        HighscoreEntry& entry = highscores[size_t(last)];
        entry.SetName(name);
        entry.score = score;
        entry.builtIn = 0;
    }
    SortScores();
}

// --- level list files -----------------------------------------------------------------------

void ProfileManager::LoadAchievements() {
    pugi::xml_document document;
    if (!LoadXmlDocument(document, "res/xml/levels/achievements.xml"))
        return;
    // Cleared after the document has loaded, so a failed load keeps the old lists and a repeated
    // one does not double the pairs.
    achievements.assign(size_t(kAchievementLists), AchievementList());
    for (pugi::xml_node level : document.child("root").child("levels").children("level")) {
        int index = parseLevelIndex(level);
        if (index < 0)
            continue;
        for (pugi::xml_node pair : level.children("a")) {
            std::string base = pair.attribute("base").value();
            std::string replacement = pair.attribute("new").value();
            // A pair needs both names. Pairs keep their file order, and two level nodes with the
            // same index add to one list.
            if (!base.empty() && !replacement.empty())
                achievements[size_t(index)].emplace_back(base, replacement);
        }
    }
}

void ProfileManager::LoadLevelInfo() {
    pugi::xml_document document;
    if (!LoadXmlDocument(document, "res/xml/levels/load_level.xml"))
        return;
    levelInfo.clear();
    // Every index gets an entry, so a level the file leaves out has empty texts instead of no
    // entry.
    for (int index = 0; index < kAchievementLists; ++index)
        levelInfo[index] = LevelInfo();
    for (pugi::xml_node level : document.child("root").child("levels").children("level")) {
        int index = parseLevelIndex(level);
        // Unlike the achievement lists, a later node with the same index replaces the earlier one.
        if (index >= 0)
            levelInfo[index] = LevelInfo{level.attribute("image").value(), level.attribute("text").value()};
    }
}

const AchievementList& ProfileManager::GetAchievements(int wonCount) const {
    // Out of range gives the shared empty list. A returned reference into achievements holds until
    // LoadAchievements rebuilds the lists.
    if (wonCount < 0 || size_t(wonCount) >= achievements.size())
        return emptyAchievements();
    return achievements[size_t(wonCount)];
}

// --- progress queries -----------------------------------------------------------------------

int ProfileManager::GetNextLevel() const {
    // Finds the first gap, not the level after the highest win: with 1, 2 and 4 won the answer is
    // 3. When all are won it stays at 41, so the result is always a valid record.
    const LevelTable& table = progress.GetTable();
    for (int level = 1; level <= LevelTable::kLastLevel; ++level)
        if (!table.levels[level].IsWon())
            return level;
    return LevelTable::kLastLevel;
}

int ProfileManager::CountWonLevels() const {
    const LevelTable& table = progress.GetTable();
    int count = 0;
    // Counts the unbroken run from level 1, so wins at 1, 2 and 4 count as 2. The bound is tested
    // first, which keeps count + 1 within the last record, 41.
    while (count < LevelTable::kLastLevel && table.levels[count + 1].IsWon())
        ++count;
    return count;
}

std::array<int, LevelTable::kEpisodes> ProfileManager::CountBestByEpisode() const {
    const LevelTable& table = progress.GetTable();
    std::array<int, LevelTable::kEpisodes> counts{};
    // Stops at 40 because level 41 belongs to no episode. Subtracting 1 puts level 10 in episode 0
    // (9 / 10) and level 11 in episode 1 (10 / 10).
    for (int level = 1; level <= LevelTable::kEpisodes * 10; ++level)
        if (table.levels[level].state == LevelProgress::kWonExpert)
            ++counts[size_t((level - 1) / 10)];
    return counts;
}

std::array<int, LevelTable::kEpisodes> ProfileManager::GetStoredBestCounts() const {
    const LevelTable& table = progress.GetTable();
    std::array<int, LevelTable::kEpisodes> counts{};
    for (int episode = 0; episode < LevelTable::kEpisodes; ++episode)
        counts[size_t(episode)] = table.storedBestCounts[episode];
    return counts;
}

// Compares the live counts with those StoreMapProgress last stored: 4 against a stored 3 in one
// episode is enough. Ask before calling StoreMapProgress, which makes the two equal.
bool ProfileManager::HasNewBestResults() const {
    auto counts = CountBestByEpisode();
    auto stored = GetStoredBestCounts();
    for (size_t episode = 0; episode < counts.size(); ++episode)
        if (counts[episode] > stored[episode])
            return true;
    return false;
}

bool ProfileManager::HasAnyBestResult() const {
    for (int count : CountBestByEpisode())
        if (count > 0)
            return true;
    return false;
}

void ProfileManager::StoreMapProgress() {
    LevelTable& table = progress.GetTable();
    // Both stored values must be set before SaveProfile, or the file would keep the old ones.
    table.wonLevelsCount = CountWonLevels();
    auto counts = CountBestByEpisode();
    for (int episode = 0; episode < LevelTable::kEpisodes; ++episode)
        table.storedBestCounts[episode] = counts[size_t(episode)];
    SaveProfile();
}

int ProfileManager::GetTotalScore() const {
    const LevelTable& table = progress.GetTable();
    // Summed wide: the scores come from a file and may be anything.
    long long total = 0;
    for (int level = 1; level <= LevelTable::kLastLevel; ++level)
        if (table.levels[level].IsWon())
            total += table.levels[level].score;
    // 41 scores of 32 bits fit easily in the wide sum but not in an int, so the total stops at the
    // limits instead of wrapping round.
    return int(std::clamp(total, (long long)INT_MIN, (long long)INT_MAX));
}

void ProfileManager::SaveLevelResult() {
    // Record 0 is unused, so a level outside 1 to 41 stores nothing; the profile is still saved.
    if (currentLevel >= 1 && currentLevel <= LevelTable::kLastLevel) {
        LevelProgress& stored = progress.GetTable().levels[currentLevel];
        // State outranks score: a win before evening with 100 points replaces a plain win with
        // 900, and a lost try never replaces a win. On a full tie the older record stays.
        if (lastResult.state > stored.state ||
            (lastResult.state == stored.state && lastResult.score > stored.score))
            stored = lastResult;
    }
    SaveProfile();
}

void ProfileManager::CompleteNextLevel() {
    LevelTable& table = progress.GetTable();
    // GetNextLevel would not serve here: it returns 41 also when every level is won, and a plain
    // win there would be raised to kWonExpert. This search then changes nothing. The level's score
    // is left as it is.
    for (int level = 1; level <= LevelTable::kLastLevel; ++level) {
        if (!table.levels[level].IsWon()) {
            table.levels[level].state = LevelProgress::kWonExpert;
            break;
        }
    }
    SaveProfile();
}

} // namespace Pine
