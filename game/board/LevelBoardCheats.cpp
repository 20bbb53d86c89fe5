/*
 * Turns single typed letters into debugging actions on the running level, and does so only while
 * the host reports cheat mode. Some letters flip drawing flags of the board, others change the
 * level manager or the stock. The cheats that end a level set the remaining time to a fraction of
 * the total, and the winning ones then complete the goals.
 */
#include "game/board/LevelBoard.h"

#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "game/board/IBoardHost.h"
#include "game/managers/LevelManager.h"
#include "game/resources/Resources.h"

namespace Pine {

namespace {

// Single-precision factors widened, as the level tests were balanced with them.
constexpr float kDefeatFactor = 0.1f;
// Has to stay above LevelManager::kEveningJumpFraction, because RecordLevelResult grades a win as
// expert by IsBeforeEvening.
constexpr float kExpertFactor = 0.9f;
constexpr int kCheatResources = 10;

bool CheatModeOn() {
    IBoardHost* game = GetBoardHost();
    return game && game->IsCheatMode();
}

int TimeLeftAt(const LevelManager& level, float factor) {
    // The product is cut, not rounded. 0.9f widened is slightly below 0.9, so a total of 200000
    // gives 179999, while 0.1f is slightly above 0.1 and gives 20000.
    return int(double(level.totalTime) * double(factor));
}

} // namespace

void LevelBoard::HandleCheatKey(wchar_t character) {
    if (!CheatModeOn())
        return;
    switch (character) {
    case L'B':
        showBounds = !showBounds;
        break;
    case L'C':
        showWave = !showWave;
        break;
    case L'D':
        CheatDefeatLevel();
        KMiscTools::logMessage("CHEAT: defeat level (D)");
        break;
    case L'E':
        CheatCompleteExpert();
        KMiscTools::logMessage("CHEAT: complete level expert (E)");
        break;
    case L'F': {
        ptr::CountedPointer<LevelManager> level = GetLevelManager();
        level->fastWorkers = !level->fastWorkers;
        if (level->fastWorkers)
            KMiscTools::logMessage("CHEAT: speed boost bonus enabled (F)");
        else
            KMiscTools::logMessage("-CHEAT: speed boost bonus disabled (F)");
        break;
    }
    case L'I':
        drawItems = !drawItems;
        break;
    case L'R':
        CheatAddResources();
        KMiscTools::logMessage("CHEAT: add resources (R)");
        break;
    case L'T':
        showTiles = !showTiles;
        // The tiles image is built on the first showing only and reused by later toggles. A valley
        // board or one without tiled cells gets none.
        if (showTiles && !valley && !tilesImage && !tiledCells.empty())
            MakeTilesImage();
        break;
    case L'V':
        CheatCompleteLevel();
        KMiscTools::logMessage("CHEAT: complete level (V)");
        break;
    default:
        break;
    }
}

void LevelBoard::CheatDefeatLevel() {
    ptr::CountedPointer<LevelManager> level = GetLevelManager();
    level->remainingTime = TimeLeftAt(*level, kDefeatFactor);
}

void LevelBoard::CheatCompleteLevel() {
    ptr::CountedPointer<LevelManager> level = GetLevelManager();
    // The time is written before the goals complete, so whatever the completion triggers already
    // sees the reduced time.
    level->remainingTime = TimeLeftAt(*level, kDefeatFactor);
    level->CompleteAllGoals();
}

void LevelBoard::CheatCompleteExpert() {
    ptr::CountedPointer<LevelManager> level = GetLevelManager();
    level->remainingTime = TimeLeftAt(*level, kExpertFactor);
    level->CompleteAllGoals();
}

void LevelBoard::CheatAddResources() {
    Resources::GetInstance()->Add(kCheatResources, kCheatResources, kCheatResources, kCheatResources);
}

} // namespace Pine
