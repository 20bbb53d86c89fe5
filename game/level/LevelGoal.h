#pragma once

#include <string>

// The most the stock holds of a resource; a stock goal beyond it can never be met.
constexpr int kStockCap = 999;

// One task of the level, built by the level loader from the level file's task list. Its
// behaviour (the steps towards it, the stock it may count, its line on the panel) belongs to the
// level's managers, which define it beside the level manager that drives the goals.
class LevelGoal {
  public:
    LevelGoal() = default;
    virtual ~LevelGoal() = default;

    // text id: a string-table id; count is raised to at least 1.
    void Init(int count, const std::string& textId, const std::string& goalTag);

    const std::wstring& GetDisplayText() const { return text; }

    // One step towards the goal; the last one completes it (a completed goal takes no more).
    void Step();
    // A stock goal's remaining count from the stock.
    void UpdateFromStock();
    // The goal's line for the panel, kept in `line`: the white code, the done or open picture,
    // the text and, while part of a count is met, what is left. The black code is not used.
    const std::wstring& GetText(const std::wstring& whiteCode, const std::wstring& blackCode,
                                const std::wstring& doneImage, const std::wstring& openImage);
    // The string-table format with its count in place of "%d" ("%%" gives "%"); nothing else of
    // the text is taken as a format.
    static std::wstring FormatCount(const std::wstring& format, int count);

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
