#pragma once

#include <string>

// One task of the level, built by the level loader from the level file's task list.
class LevelGoal {
  public:
    LevelGoal() = default;
    virtual ~LevelGoal() = default;

    // text id: a string-table id; count is raised to at least 1.
    void Init(int count, const std::string& textId, const std::string& goalTag);

    const std::wstring& GetDisplayText() const { return text; }

    bool done = false;
    // Width and x of the goal's line in the HUD's goal list, set by the HUD.
    int hudWidth = 0;
    int hudX = 0;
    std::wstring line;
    std::wstring text;
    std::string tag;
    int target = 1;
    int remaining = 1;
    // The goal counts the stock (its tag begins with "resource_").
    bool tracksStock = false;
    bool cometLaunched = false;
};
