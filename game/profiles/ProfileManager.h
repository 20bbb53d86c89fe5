#pragma once

#include <string>

namespace Pine {

// Stand-in for the player list, progress and highscores until they are built: it only selects
// a player by name.
class ProfileManager {
  public:
    ProfileManager() = default;
    virtual ~ProfileManager() = default;

    // Makes the player current and stores the name in the setting "UserName" without saving.
    virtual void SelectUser(const std::wstring& name);
    virtual void LoadAchievements() {}
    virtual void LoadLevelInfo() {}
    virtual bool LoadProfile() { return true; }
    // The play mode of the current player: normal, else relax.
    virtual bool IsNormalMode() const { return true; }
    const std::wstring& GetCurrentUser() const { return currentUser; }

  private:
    std::wstring currentUser;
};

} // namespace Pine
