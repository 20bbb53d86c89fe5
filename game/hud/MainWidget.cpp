/*
 * Runs the strip above the board: it shows stock, score, time, goals and bonus, and hands keys and
 * mouse input on to the board. The constructor makes the child widgets; SetBoard then adds them,
 * starts listening to events and puts the moving parts off screen. A level_loaded event starts the
 * intro tween, whose steps slide those parts in and whose end posts hud_shown. While the board
 * runs, Update feeds the time and bonus bars, and events refresh the counters.
 */
#include "game/hud/MainWidget.h"

#include "framework/app/PineAppBase.h"
#include "framework/controls/ButtonWidget.h"
#include "framework/controls/ControlSupport.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/board/IBoardDialogs.h"
#include "game/board/IBoardHost.h"
#include "game/hud/CriticalBar.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/managers/LevelManager.h"
#include "game/board/NPlayer.h"
#include "game/hud/ProgressBar.h"
#include "game/resources/Resources.h"
#include "game/hud/StaticTextWidget.h"
#include "game/hud/TasksList.h"
#include "game/profiles/ProfileManager.h"

namespace Pine {

namespace {

// Indexed by the Resource value, not by place on screen: stones at 550 stand left of gold at 626.
constexpr int kCounterX[MainWidget::RESOURCE_COUNT] = {398, 474, 626, 550}; // food, wood, gold, stones
constexpr int kCounterY = 32;
constexpr int kExtraY = 21;
constexpr int kLabelWidth = 36;
constexpr int kLabelHeight = 20;
constexpr int kScoreCaptionY = 4;
constexpr int kScoreValueY = 20;
constexpr int kBonusBarX = 676;
constexpr int kTimeBarX = 177;
constexpr int kBarsY = 26;
constexpr int kMenuButtonHeight = 48;
constexpr int kTipY = 50;
constexpr int kMoonX = 122;
constexpr int kBonusIconX = 876;
constexpr int kBonusIconY = 24;
constexpr int kBonusCoverX = 673;
constexpr int kRelaxCoverX = 176;
constexpr int kRelaxCoverY = 25;
// The panel's rectangle reaches this far below its picture, over the board's top.
constexpr int kReachBelow = 40;
// The order the counters are added in: food, wood, stones, gold.
constexpr MainWidget::Resource kAddOrder[MainWidget::RESOURCE_COUNT] = {MainWidget::FOOD, MainWidget::WOOD,
                                                                        MainWidget::STONES, MainWidget::GOLD};

// A value other than food, wood and gold reads as stones, so a further resource needs a case of
// its own.
int Amount(const Resources& stock, MainWidget::Resource resource) {
    switch (resource) {
    case MainWidget::FOOD:
        return stock.GetFood();
    case MainWidget::WOOD:
        return stock.GetWood();
    case MainWidget::GOLD:
        return stock.GetGold();
    default:
        return stock.GetStones();
    }
}

} // namespace

MainWidget::MainWidget() : intro(float(kIntroMs), tween::SINE, tween::EASE_OUT) {
    hasTransparencies = true;
    CreateChildren();
    tooltip.font = GetFontByName("FONT_INGAME_TASK_10");
    // The intro takes t and timeFill to 1 from where they stand, which is why level_loaded puts
    // both back to 0 before adding it.
    intro.addProperty(&t, 1.0f);
    intro.addProperty(&timeFill, 1.0f);
    tweener.addListener(this);
}

MainWidget::~MainWidget() {
    // The listener goes first, because a tween step would move the labels, the button and the time
    // bar that are deleted below.
    tweener.removeListener(this);
    // The casts give the list one common type. A child is taken out of the panel before it is
    // deleted, so the panel keeps no pointer to a deleted widget.
    for (Widget* child : {static_cast<Widget*>(scoreCaption), static_cast<Widget*>(scoreValue),
                          static_cast<Widget*>(bonusBar), static_cast<Widget*>(timeBar),
                          static_cast<Widget*>(goalsList), static_cast<Widget*>(menuButton)})
        RemoveWidget(child);
    for (int i = 0; i < RESOURCE_COUNT; ++i) {
        RemoveWidget(counters[i]);
        RemoveWidget(extras[i]);
        delete counters[i];
        delete extras[i];
    }
    delete scoreCaption;
    delete scoreValue;
    delete bonusBar;
    delete timeBar;
    delete goalsList;
    delete menuButton;
}

// Runs before the children exist, hence the null checks on them, and again when a board is set. A
// bar or button still without its picture then gets a second chance, and the bars take their size
// from it.
void MainWidget::LoadImages() {
    background = GetImageByName("IMAGE_II_MAINBAR_BG", false);
    scoreBar = GetImageByName("IMAGE_II_BAR_SCORE", false);
    moonSign = GetImageByName("IMAGE_II_SIGN_MOON", false);
    bonusCover = GetImageByName("IMAGE_II_MAINBAR_BONUS_COVER", false);
    bonusIcons = GetImageByName("IMG_SH_BONUS", false);
    relaxCover = GetImageByName("IMAGE_II_TIMEBAR_RELAX_COVER", false);
    const int barWidth = background ? background->GetWidth() : 1024;
    const int barHeight = background ? background->GetHeight() : kBoardTop;
    Resize(0, 0, barWidth, barHeight + kReachBelow);
    if (bonusBar && !bonusBar->image) {
        bonusBar->image = GetImageByName("IMG_II_BAR_BONUS", false);
        if (bonusBar->image)
            bonusBar->Resize(kBonusBarX, kBarsY, bonusBar->image->GetCelWidth(),
                             bonusBar->image->GetCelHeight());
    }
    if (timeBar && !timeBar->normal) {
        timeBar->normal = GetImageByName("IMAGE_II_PROGRESS_NORMAL", false);
        timeBar->critical = GetImageByName("IMAGE_II_PROGRESS_CRITICAL", false);
        if (timeBar->normal)
            timeBar->Resize(kTimeBarX, kBarsY, timeBar->normal->GetCelWidth(),
                            timeBar->normal->GetCelHeight());
    }
    if (menuButton && !menuButton->buttonImage) {
        PineImage* buttonImage = GetImageByName("IMAGE_MAIN_BUTTON", false);
        menuButton->buttonImage = menuButton->overImage = menuButton->downImage = buttonImage;
    }
}

void MainWidget::CreateChildren() {
    LoadImages();
    PineFont* countFont = GetFontByName("FONT_INGAME_COUNT_13");
    PineFont* taskFont = GetFontByName("FONT_INGAME_TASK_10");
    PineFont* scoreFont = GetFontByName("FONT_INGAME_BUTT_12");
    for (int i = 0; i < RESOURCE_COUNT; ++i) {
        counters[i] = new StaticTextWidget(Color(0, 0, 0), L"0", -1, countFont);
        counters[i]->Resize(kCounterX[i], kCounterY, kLabelWidth, kLabelHeight);
        extras[i] = new StaticTextWidget(Color(255, 0, 0), L"", -1, taskFont);
        extras[i]->Resize(kCounterX[i], kExtraY, kLabelWidth, kLabelHeight);
    }
    const int scoreWidth = scoreBar ? scoreBar->GetWidth() : 0;
    const int scoreHeight = scoreBar ? scoreBar->GetHeight() : 0;
    scoreCaption =
        new StaticTextWidget(Color(255, 255, 255), GetStringByName("INGAME_SCORE_TEXT"), 0, scoreFont);
    // Starts just left of the screen: a score picture 200 wide gives x -190 and width 190, so the
    // right edge is at 0. OnTweenStep gives the same place for t = 0.
    scoreCaption->Resize(10 - scoreWidth, kScoreCaptionY, scoreWidth - 10, scoreHeight);
    scoreValue = new StaticTextWidget(Color(255, 255, 255), L"0", 0, scoreFont);
    scoreValue->Resize(10 - scoreWidth, kScoreValueY, scoreWidth - 10, scoreHeight);

    bonusBar = new ProgressBar(GetImageByName("IMG_II_BAR_BONUS", false));
    bonusBar->Move(kBonusBarX, kBarsY);
    // The bars need not ask for repaints themselves, as the panel marks itself dirty in its own
    // Update once it has a board.
    bonusBar->repaintOnUpdate = false;
    timeBar = new CriticalBar(GetImageByName("IMAGE_II_PROGRESS_NORMAL", false),
                              GetImageByName("IMAGE_II_PROGRESS_CRITICAL", false));
    timeBar->Move(kTimeBarX, kBarsY);
    timeBar->repaintOnUpdate = false;
    goalsList = new TasksList();
    goalsList->Resize(170, 0, 834, 18);

    menuButton = new ButtonWidget("idMenuBtn", this, controls::SoundById("SND_BTN_SEL_METAL"),
                                  controls::SoundById("SND_BTN_CLICK_METAL"));
    PineImage* buttonImage = GetImageByName("IMAGE_MAIN_BUTTON", false);
    menuButton->buttonImage = menuButton->overImage = menuButton->downImage = buttonImage;
    menuButton->normalCel = 0;
    menuButton->overCel = 1;
    menuButton->downCel = 2;
    menuButton->label = GetStringByName("INGAME_MENU_BTN");
    menuButton->SetFont(GetFontByName("FONT_MENU_BROWN_14"));
    menuButton->SetColor(ButtonWidget::COLOR_LABEL, Color(255, 255, 255));
    menuButton->SetColor(ButtonWidget::COLOR_LABEL_HILITE, Color(255, 255, 255));
    menuButton->textOffsetX = -1;
    menuButton->textOffsetY = -1;
    menuButton->hasTransparencies = true;
    // At x 1024 the button lies just past the right edge of a 1024 wide panel; the intro slides it
    // left from there.
    menuButton->Resize(1024, 0, kMenuButtonWidth, kMenuButtonHeight);
}

void MainWidget::SetBoard(const ptr::CountedPointer<LevelBoard>& levelBoard) {
    // A null board is refused before anything has changed, so the panel keeps the state it had.
    if (!levelBoard)
        throw ptr::NullPointerException();
    board = levelBoard;
    LoadImages();
    for (Resource resource : kAddOrder)
        AddWidget(counters[resource]);
    for (Resource resource : kAddOrder)
        AddWidget(extras[resource]);
    AddWidget(scoreCaption);
    AddWidget(scoreValue);
    AddWidget(bonusBar);
    AddWidget(timeBar);
    AddWidget(goalsList);
    AddWidget(menuButton);

    tooltip.screenWidth = width;
    tooltip.screenHeight = height;
    tooltip.backgrounds[0] = GetImageByName("IMG_II_TIPS_BG", false);
    tooltip.MakeCanvas();
    EventsManager::GetInstance()->AddListener(this);

    // Without a remembered text, ShowTip takes the next tip as new even if it is the one shown
    // last.
    tipText.clear();
    timeFill = 0.0f;
    timeBar->SetValue(0.0f);
    // Hiding the bar in relax mode also turns off its tip, since MouseMove tests visible; Draw
    // puts the cover there instead.
    timeBar->SetVisible(!IsRelaxMode());

    menuButton->Resize(1024, 0, kMenuButtonWidth, kMenuButtonHeight);
    const int scoreWidth = scoreBar ? scoreBar->GetWidth() : 0;
    const int scoreHeight = scoreBar ? scoreBar->GetHeight() : 0;
    scoreCaption->Resize(10 - scoreWidth, kScoreCaptionY, scoreWidth - 10, scoreHeight);
    scoreValue->Resize(10 - scoreWidth, kScoreValueY, scoreWidth - 10, scoreHeight);

    bonusActive = false;
    bonusBar->SetVisible(false);
    t = 0.0f;
    shown = false;
    // The bonus comes first, because RefreshCounters writes the extra amounts this call sets.
    RefreshDeliveryBonus();
    RefreshCounters();
}

// Without a board host or a profile manager the game counts as normal, so the time bar stays in
// use.
bool MainWidget::IsRelaxMode() {
    IBoardHost* game = GetBoardHost();
    ProfileManager* profiles = game ? game->GetProfileManager() : nullptr;
    return profiles && !profiles->IsNormalMode();
}

void MainWidget::RefreshCounters() {
    const ptr::CountedPointer<Resources> stock = Resources::GetInstance();
    for (int i = 0; i < RESOURCE_COUNT; ++i) {
        counters[i]->text = std::to_wstring(Amount(*stock, Resource(i)));
        // An extra of 2 is written as +2; below 1 the label is left empty.
        extras[i]->text = extraAmounts[i] >= 1 ? L"+" + std::to_wstring(extraAmounts[i]) : std::wstring();
        counters[i]->MarkDirty();
        extras[i]->MarkDirty();
    }
}

// One delivery bonus applies to the four resources alike; without a board it is 0.
void MainWidget::RefreshDeliveryBonus() {
    const int extra = board ? board->GetDeliveryBonus() : 0;
    for (int& amount : extraAmounts)
        amount = extra;
}

void MainWidget::OnEvent(Event& event) {
    switch (event.id) {
    case ToInt(GameEventId::resource_food):
    case ToInt(GameEventId::resource_gold):
    case ToInt(GameEventId::resource_wood):
    case ToInt(GameEventId::resource_stones):
    case ToInt(GameEventId::building_repaired):
    case ToInt(GameEventId::building_complete):
        RefreshDeliveryBonus();
        RefreshCounters();
        break;
    case ToInt(GameEventId::bonus_activated): {
        ptr::CountedPointer<LevelManager> levelManager = board ? board->GetLevelManager() : nullptr;
        // The bar jumps to the current fraction here, and Update only moves its target from then
        // on.
        bonusBar->SetValue(levelManager ? levelManager->GetBonusTimeFraction() : 0.0f);
        bonusActive = true;
        bonusBar->SetVisible(true);
        // The event's first parameter carries the kind of bonus, which GetBonusCel turns into a
        // cel of the icon picture.
        bonusKind = event.param1;
        RefreshDeliveryBonus();
        RefreshCounters();
        break;
    }
    case ToInt(GameEventId::bonus_expired):
        bonusBar->SetValue(0.0f);
        bonusActive = false;
        bonusBar->SetVisible(false);
        // Kind 0 brings back cel 0, the one drawn while no bonus is active.
        bonusKind = 0;
        NPlayer::GetInstance()->PlaySound("SND_BONUS_END");
        RefreshDeliveryBonus();
        RefreshCounters();
        break;
    case ToInt(GameEventId::task_progress):
        RefreshCounters();
        break;
    case ToInt(GameEventId::level_loaded):
        t = 0.0f;
        timeFill = 0.0f;
        // Keeps the moon hidden during the intro, when the time bar fills up from 0 and so passes
        // through the critical range.
        shown = false;
        timeBar->SetValue(0.0f);
        bonusBar->SetValue(0.0f);
        // A level loaded in the middle of an intro would otherwise leave two tweens writing the
        // same values.
        tweener.removeAllTweens();
        tweener.addTween(intro);
        break;
    default:
        break;
    }
}

void MainWidget::Update() {
    Widget::Update();
    previousUpdateCount = updateCount;
    ++updateCount;
    tooltip.Update(10);
    if (!board)
        return;
    // The count was raised by one just above, so a step is 10. A running board holds the intro
    // where it is, so the intro has to end before play starts if the panel is to be fully shown.
    if (!board->IsRunning())
        tweener.step(10 * (updateCount - previousUpdateCount));
    if (updateCount % 2 == 0 && board->IsRunning()) {
        ptr::CountedPointer<LevelManager> levelManager = board->GetLevelManager();
        if (bonusActive && levelManager)
            bonusBar->SetTarget(levelManager->GetBonusTimeFraction());
        // A full bar stands for a missing level manager or a total of 0, which also avoids
        // dividing by zero. With 30 of 120 left the target is 0.25, just above the critical 0.246.
        float timeLeft = 1.0f;
        if (levelManager && levelManager->totalTime > 0)
            timeLeft = float(levelManager->remainingTime) / float(levelManager->totalTime);
        timeBar->SetTarget(timeLeft);
    }
    // Goals and score are refreshed on one update in ten, so a new score can show up to nine
    // updates late.
    if (updateCount % 10 == 0) {
        if (ptr::CountedPointer<LevelManager> levelManager = board->GetLevelManager())
            goalsList->Refresh(*levelManager);
        scoreValue->text = std::to_wstring(Resources::GetInstance()->score);
    }
    MarkDirty();
}

void MainWidget::onStep(tween::TweenerParam& param) {
    if (param == intro)
        OnTweenStep();
}

void MainWidget::onComplete(tween::TweenerParam& param) {
    if (param == intro)
        OnTweenFinished();
}

void MainWidget::OnTweenStep() {
    // The button uncovers itself from the right edge: with a width of 100, t = 0.5 puts it at 1024
    // - 50 = 974.
    menuButton->Move(1024 - int(t * float(kMenuButtonWidth)), menuButton->y);
    timeBar->SetValue(timeFill);
    for (StaticTextWidget* label : {scoreCaption, scoreValue}) {
        const float labelWidth = float(label->width);
        // Runs from minus the label's width up to 0: a label 190 wide is at -95 when t is 0.5.
        label->Move(int(t * labelWidth - labelWidth), label->y);
    }
}

void MainWidget::OnTweenFinished() {
    // Fixed end places replace the rounded ones of the last step. The time bar is set full before
    // shown turns true, so the moon test does not see a half-filled bar.
    menuButton->Move(kMenuButtonX, menuButton->y);
    timeBar->SetValue(1.0f);
    scoreCaption->Move(0, scoreCaption->y);
    scoreValue->Move(0, scoreValue->y);
    EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::hud_shown), this, 0, 0);
    shown = true;
}

// The cels do not follow the order of the kinds: kind 4 is cel 4 and kind 5 is cel 3. Kind 1 and
// unlisted values share cel 0.
int MainWidget::GetBonusCel() const {
    switch (bonusKind) {
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 4;
    case 5:
        return 3;
    default:
        return 0;
    }
}

// Reads the value the bar shows and not the time left, so the moon appears together with the
// critical picture even while the bar is still running down.
bool MainWidget::IsMoonShown() const {
    return shown && timeBar->shown <= CriticalBar::kCriticalValue;
}

void MainWidget::Draw(Graphics* g) {
    if (background)
        g->DrawImage(background, 0, 0);
    if (scoreBar) {
        const float barWidth = float(scoreBar->GetWidth());
        // Slides in step with the score labels: at t = 0 its right edge is at x 0, as theirs is.
        g->DrawImage(scoreBar, int(t * barWidth - barWidth), 0);
    }
    if (moonSign && IsMoonShown())
        g->DrawImage(moonSign, kMoonX, 0);
    // The icon's constants are its centre: a cel of 40 by 40 is drawn at (856, 4).
    if (bonusIcons)
        g->DrawImageCel(bonusIcons, kBonusIconX - bonusIcons->GetCelWidth() / 2,
                        kBonusIconY - bonusIcons->GetCelHeight() / 2, GetBonusCel());
    if (bonusCover && !bonusActive)
        g->DrawImage(bonusCover, kBonusCoverX, 0);
    if (relaxCover && IsRelaxMode())
        g->DrawImage(relaxCover, kRelaxCoverX, kRelaxCoverY);
    // Drawn last so that the tip lies over the panel's pictures.
    tooltip.Draw(g);
}

void MainWidget::KeyChar(wchar_t character) {
    if (board)
        board->KeyChar(character);
}

void MainWidget::KeyDown(int key) {
    if (board)
        board->KeyDown(key);
}

void MainWidget::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseDown(mouseX, mouseY, button, clickCount);
    // The panel's rectangle reaches over the board's top, so clicks landing there are passed on.
    // The board counts from its own top: a click at kBoardTop arrives as y 0.
    if (board && mouseY >= kBoardTop)
        board->MouseDown(mouseX, mouseY - kBoardTop, button, clickCount);
}

// The box reaches 38 left of the label and 6 above it; its right and bottom edges are not part of
// it. The food counter at (398, 32), 36 by 20, covers x 360 to 433 and y 26 to 51, just short of
// the wood box that starts at 436.
bool MainWidget::InTipBox(const Widget& label, int pointX, int pointY) {
    return pointX >= label.x - 38 && pointX < label.x + label.width && pointY >= label.y - 6 &&
           pointY < label.y + label.height;
}

void MainWidget::MouseMove(int mouseX, int mouseY) {
    Widget::MouseMove(mouseX, mouseY);
    if (board && mouseY >= kBoardTop)
        board->MouseMove(mouseX, mouseY - kBoardTop);
    // The first match wins, so at most one tip is chosen per move.
    const char* tip = nullptr;
    if (timeBar->visible && timeBar->Contains(mouseX, mouseY))
        tip = "TOPTIP_TOTAL_TIME";
    else if (InTipBox(*counters[STONES], mouseX, mouseY))
        tip = "TOPTIP_STONES";
    else if (InTipBox(*counters[FOOD], mouseX, mouseY))
        tip = "TOPTIP_FOOD";
    else if (InTipBox(*counters[WOOD], mouseX, mouseY))
        tip = "TOPTIP_WOOD";
    else if (InTipBox(*counters[GOLD], mouseX, mouseY))
        tip = "TOPTIP_GOLD";
    else if (InTipBox(*scoreValue, mouseX, mouseY) || InTipBox(*scoreCaption, mouseX, mouseY))
        tip = "INGAME_SCORE_TIP";
    if (tip) {
        ShowTip(mouseX, kTipY, tip);
        return;
    }
    // Forgetting the text lets the same tip come up again when the mouse returns; ShowTip would
    // otherwise take it as already shown.
    tipText.clear();
    tooltip.Hide();
}

void MainWidget::ShowTip(int tipX, int tipY, const std::string& stringId) {
    const std::wstring text = GetStringByName(stringId);
    // Moving about inside one box changes nothing, so the tip stays where it first came up instead
    // of following the mouse.
    if (text == tipText)
        return;
    // Kept without the colour prefix, because the test above compares the plain text.
    tipText = text;
    tooltip.ShowAt(tipX, tipY, 0, GetStringByName("LINES_COLOR") + text);
}

void MainWidget::ButtonDepress(ButtonWidget* button) {
    if (button != menuButton)
        return;
    // With no dialogs registered the click does nothing.
    if (IBoardDialogs* dialogs = GetBoardDialogs())
        dialogs->OpenGameMenu();
}

} // namespace Pine
