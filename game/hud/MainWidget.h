#pragma once

#include "framework/dialogs/ButtonListener.h"
#include "framework/events/EventListener.h"
#include "framework/util/CountedPointer.h"
#include "framework/widgets/Widget.h"
#include "game/hud/Tooltip.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/TweenerListener.h"
#include "platform/tween/TweenerParam.h"

#include <string>

namespace Pine {

class ButtonWidget;
class CriticalBar;
class LevelBoard;
class PineImage;
class ProgressBar;
class StaticTextWidget;
class TasksList;

// The bar along the top of the level screen: the four resource counters with what each delivery
// adds, the score, the time bar, the bonus bar and its icon, the goals line and the menu button.
// At each level start it slides in for a second and then tells the board to offer the click to
// start (event 65). Mouse input below the bar's picture goes on to the board.
class MainWidget : public Widget, public EventListener, public tween::TweenerListener, public ButtonListener {
  public:
    enum Resource { FOOD = 0, WOOD = 1, GOLD = 2, STONES = 3, RESOURCE_COUNT = 4 };
    static constexpr int kIntroMs = 1000;
    static constexpr int kBoardTop = 54;
    static constexpr int kMenuButtonX = 911;
    static constexpr int kMenuButtonWidth = 113;

    MainWidget();
    ~MainWidget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void KeyChar(wchar_t character) override;
    // The board's keys (Escape for the game menu) while the bar has the focus.
    void KeyDown(int key) override;
    void MouseMove(int mouseX, int mouseY) override;
    void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;

    void OnEvent(Event& event) override;
    void onStep(tween::TweenerParam& param) override;
    void onComplete(tween::TweenerParam& param) override;
    void ButtonPress(ButtonWidget*) override {}
    void ButtonDepress(ButtonWidget* button) override;

    // A level starts on this board; an empty one throws ptr::NullPointerException.
    virtual void SetBoard(const ptr::CountedPointer<LevelBoard>& levelBoard);
    void RefreshCounters();
    void RefreshDeliveryBonus();
    // The string's text under the bar at (x, y), unless it shows already.
    void ShowTip(int tipX, int tipY, const std::string& stringId);
    void OnTweenStep();
    void OnTweenFinished();

    const ptr::CountedPointer<LevelBoard>& GetBoard() const { return board; }
    StaticTextWidget* GetCounter(Resource resource) const { return counters[resource]; }
    StaticTextWidget* GetExtraLabel(Resource resource) const { return extras[resource]; }
    StaticTextWidget* GetScoreCaption() const { return scoreCaption; }
    StaticTextWidget* GetScoreValue() const { return scoreValue; }
    ProgressBar* GetBonusBar() const { return bonusBar; }
    CriticalBar* GetTimeBar() const { return timeBar; }
    TasksList* GetGoalsList() const { return goalsList; }
    ButtonWidget* GetMenuButton() const { return menuButton; }
    const Tooltip& GetTooltip() const { return tooltip; }
    const std::wstring& GetTipText() const { return tipText; }
    bool IsShown() const { return shown; }
    bool IsBonusActive() const { return bonusActive; }
    int GetBonusKind() const { return bonusKind; }
    // The bonus icon's cel for the active bonus kind.
    int GetBonusCel() const;
    // The moon shows once the bar is in and the time bar is at its critical look.
    bool IsMoonShown() const;
    // The level is played without a time limit.
    static bool IsRelaxMode();

  private:
    void CreateChildren();
    // Pictures of the bar and its parts; looked up again at each level start, as the panel's
    // groups may have been loaded after the bar was made.
    void LoadImages();
    // The tip box of a label: 38 pixels further left and 6 higher than the label.
    static bool InTipBox(const Widget& label, int pointX, int pointY);

    PineImage* background = nullptr;
    PineImage* scoreBar = nullptr;
    PineImage* moonSign = nullptr;
    PineImage* bonusCover = nullptr;
    PineImage* bonusIcons = nullptr;
    PineImage* relaxCover = nullptr;
    Tooltip tooltip;

    StaticTextWidget* counters[RESOURCE_COUNT] = {};
    StaticTextWidget* extras[RESOURCE_COUNT] = {};
    StaticTextWidget* scoreCaption = nullptr;
    StaticTextWidget* scoreValue = nullptr;
    ProgressBar* bonusBar = nullptr;
    CriticalBar* timeBar = nullptr;
    TasksList* goalsList = nullptr;
    ButtonWidget* menuButton = nullptr;

    bool bonusActive = false;
    int bonusKind = 0;
    ptr::CountedPointer<LevelBoard> board;
    tween::Tweener tweener;
    tween::TweenerParam intro;
    float t = 0.0f;
    float timeFill = 0.0f;
    int extraAmounts[RESOURCE_COUNT] = {};
    int updateCount = 0;
    int previousUpdateCount = 0;
    bool shown = false;
    std::wstring tipText;
};

} // namespace Pine
