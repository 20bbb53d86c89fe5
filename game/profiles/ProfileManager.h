#pragma once

#include "game/profiles/PlayerFiles.h"
#include "game/profiles/ProfileData.h"
#include "game/profiles/IDialogResult.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Pine {

// (base item name, new template name) pairs that a count of levels won in a row unlocks.
using AchievementList = std::vector<std::pair<std::string, std::string>>;
// The loading screen's picture and text for a level.
struct LevelInfo {
    std::string image;
    std::string text;
};

// Keeps the players and their progress: the player list (users.dat), the current player's
// progress (profile_<name>.dat) and the highscore table (scores.dat) in the per-user folder, the
// level list files, and the progress queries of the menu, map, statistics and valley screens.
// One instance, owned by the application.
class ProfileManager : public IDialogResult {
  public:
    static constexpr int kAchievementLists = 42; // indexed by the count of levels won in a row

    ProfileManager();
    ~ProfileManager() override;
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // Players.
    virtual void SelectUser(const std::wstring& name);
    virtual bool LoadProfile();
    virtual void SaveProfile();
    std::wstring GetUserName() const { return currentUser; }
    virtual bool AddUser(const std::wstring& name);
    virtual bool UserExists(const std::wstring& name);
    virtual bool RenameUser(const std::wstring& oldName, const std::wstring& newName);
    virtual bool DeleteProfileFile(const std::wstring& name);
    // The names of users.dat in file order; a missing file is an empty list. False when the file
    // is damaged (it is then kept aside and the list is empty); the caller reports it.
    static bool LoadUserList(std::vector<std::wstring>& names);
    static bool SaveUserList(const std::vector<std::wstring>& names);

    // Highscores.
    virtual void LoadScores();
    virtual void SaveScores();
    virtual void ResetScores();
    virtual void SetScoreEntry(int row, const std::wstring& name, int score, int second);
    virtual void SortScores();
    virtual void UpdateHighscore(const std::wstring& name, int score);
    const HighscoreTable& GetHighscores() const { return highscores; }
    // Row 0 of the current mode's seven rows.
    int GetFirstScoreRow() const { return progress.IsNormalMode() ? 0 : kHighscoreRowsPerMode; }

    // Progress of the current player.
    LevelTable& GetLevelTable() { return progress.GetTable(); }
    ProfileData& GetProgress() { return progress; }
    bool IsNormalMode() const { return progress.IsNormalMode(); }
    // 1 normal, 0 relax; saved by the caller.
    void SetMode(uint8_t mode) { progress.mode = mode; }
    LevelProgress& GetLastResult() { return lastResult; }
    int GetCurrentLevel() const { return currentLevel; }
    void SetCurrentLevel(int level) { currentLevel = level; }

    void OnDialogResult(NDialog* sender, std::string tag, std::string result) override;

    // Level list files, read once by the loading step.
    virtual void LoadAchievements();
    virtual void LoadLevelInfo();
    // The list for a won count; an empty list for any count without one.
    const AchievementList& GetAchievements(int wonCount) const;
    const std::map<int, LevelInfo>& GetLevelInfo() const { return levelInfo; }

    // Queries and updates on the current mode's table.
    int GetNextLevel() const;
    int CountWonLevels() const;
    std::array<int, LevelTable::kEpisodes> CountBestByEpisode() const;
    std::array<int, LevelTable::kEpisodes> GetStoredBestCounts() const;
    bool HasNewBestResults() const;
    bool HasAnyBestResult() const;
    void StoreMapProgress();
    int GetTotalScore() const;
    void SaveLevelResult();
    void CompleteNextLevel();

  private:
    ProfileData progress;
    std::wstring currentUser;
    HighscoreTable highscores;
    std::vector<AchievementList> achievements;
    std::map<int, LevelInfo> levelInfo;
    LevelProgress lastResult;
    int32_t currentLevel = 0;
};

} // namespace Pine
