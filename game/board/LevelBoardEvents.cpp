/*
 * Carries the board through the turning points of a level: evening, time over, win and the closing
 * of the win banner. A win comes in steps: TryAnnounceWin waits for the workers and posts
 * level_won, OnLevelWon stops play, shows the banner and records the result, and
 * OnWinEffectClicked opens the statistics. The handlers share the running, won and dim flags.
 */
#include "game/board/LevelBoard.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/FontManager.h"
#include "framework/sound/SoundManager.h"
#include "game/board/GameLookups.h"
#include "game/board/IBoardDialogs.h"
#include "game/board/IBoardHost.h"
#include "game/board/GameEventId.h"
#include "game/managers/LevelManager.h"
#include "game/board/NPlayer.h"
#include "game/resources/Resources.h"
#include "game/workers/UnitsManager.h"
#include "game/profiles/ProfileManager.h"

namespace Pine {

namespace {

ProfileManager* GetProfiles() {
    IBoardHost* game = GetBoardHost();
    return game ? game->GetProfileManager() : nullptr;
}

void UseNormalCursor() {
    if (gApp && gApp->IsCustomCursorsEnabled())
        gApp->SetCursorKind(0);
}

} // namespace

bool LevelBoard::IsBeforeEvening() const {
    const LevelManager& clock = *GetLevelManager();
    if (clock.totalTime <= 0)
        return true;
    // Both sides are cast because integer division would give 0 for any time short of the total.
    // The test is strict: a fraction exactly equal to the limit already counts as evening.
    return float(clock.remainingTime) / float(clock.totalTime) > LevelManager::kEveningJumpFraction;
}

void LevelBoard::TryAnnounceWin() {
    if (!waitingForIdleWorkers)
        return;
    ptr::CountedPointer<UnitsManager> units = GetUnitsManager();
    // The win is held back until no worker is busy, so this has to be called again until the
    // counts match.
    if (units->CountIdleWorkers() != units->GetWorkerCount())
        return;
    // Cleared before the event is posted, so one raised flag leads to one level_won event even if
    // this method is entered again.
    waitingForIdleWorkers = false;
    EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::level_won), this, 0, 0);
    units->CelebrateAll();
}

void LevelBoard::OnTimeOver() {
    UseNormalCursor();
    running = false;
    won = false;
    NPlayer::GetInstance()->StopAllSounds();
    NPlayer::GetInstance()->StopMusic();
    if (IBoardDialogs* dialogs = GetBoardDialogs())
        dialogs->OpenTimeOut();
}

void LevelBoard::OnEvening() {
    evening = true;
    // Tells OnLevelWon that the board is already darkened, so a win in the evening does not add
    // winDim on top of eveningDim.
    dim = true;
    tweener.addTween(eveningDim);
    PineFont* ribbonFont = GetFontByName("FONT_MENU_BROWN_14");
    ribbonTip->ShowSliding(width, height, ribbonFont, 10, -20, GetStringByName("GAME_EVENING_RIBBON"));
}

void LevelBoard::OnLevelWon() {
    UseNormalCursor();
    PlaySoundByName("SND_GAME_WIN");
    running = false;
    won = true;
    levelWon = true;
    NPlayer::GetInstance()->StopAmbient();
    NPlayer::GetInstance()->StopMusic();
    winEffect->Show();
    signals.Start();
    if (!dim) {
        dim = true;
        tweener.addTween(winDim);
    }
    RecordLevelResult();
}

void LevelBoard::RecordLevelResult() {
    ProfileManager* profiles = GetProfiles();
    if (!profiles)
        return;
    const Resources& stock = *Resources::GetInstance();
    const LevelManager& clock = *GetLevelManager();
    const int sum = stock.GetFood() + stock.GetStones() + stock.GetGold() + stock.GetWood();
    // Whole seconds and stock units count ten points each: 65400 left and 12 units give 10 * (65 +
    // 12) = 770. Outside normal mode only the stock's own score counts.
    const int bonus = profiles->IsNormalMode() ? 10 * (clock.remainingTime / 1000 + sum) : 0;
    profiles->SetCurrentLevel(levelNumber);
    // This is a reference, so the writes below change the manager's last result itself, and they
    // must come before SaveLevelResult.
    LevelProgress& result = profiles->GetLastResult();
    // The table is indexed by the level number itself, from 1. Starting from its entry keeps the
    // fields that are not overwritten below; a number out of range starts from a blank record.
    if (levelNumber >= 1 && levelNumber <= LevelTable::kLastLevel)
        result = profiles->GetLevelTable().levels[levelNumber];
    else
        result = LevelProgress();
    result.state = IsBeforeEvening() ? LevelProgress::kWonExpert : LevelProgress::kWon;
    result.score = bonus + stock.score;
    result.resources = sum;
    result.builtSites = stock.builtSites;
    result.artefacts = stock.foundArtefacts;
    result.elapsedMs = clock.elapsedTime;
    profiles->SaveLevelResult();
}

void LevelBoard::OnWinEffectClicked() {
    winEffect->Hide();
    if (gApp)
        if (SoundManager* sounds = gApp->GetSoundManager()) {
            sounds->ClearLoopingSamples();
            sounds->StopAllSamples();
        }
    if (IBoardDialogs* dialogs = GetBoardDialogs())
        dialogs->OpenStatistics(levelNumber);
}

} // namespace Pine
