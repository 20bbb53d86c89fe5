/*
 * Answers questions about level settings and the current speed factors. The setting readers fall
 * back to a zero value when there is no level data or no such setting. The speed getters combine
 * settings, the running bonus, the cheat flag and what the buildings add; nothing is cached, so a
 * new bonus or building counts from the next call.
 */
#include "game/board/LevelBoard.h"

#include "framework/dialogs/XmlAttribute.h"
#include "game/board/IBoardHost.h"
#include "game/managers/BuildingsManager.h"
#include "game/managers/LevelManager.h"
#include "game/level/LevelData.h"
#include "game/items/LevelItem.h"

namespace Pine {

namespace {

// The numbers are matched against LevelManager::activeBonus, so both sides must change together.
enum BonusKind {
    BONUS_BOOTS = 1,
    BONUS_CLOCK = 2,
    BONUS_RES_BOOST = 3,
    BONUS_ROAD_BOOST = 4,
    BONUS_ACTION_BOOST = 5
};

bool IsCheatMode() {
    IBoardHost* game = GetBoardHost();
    return game && game->IsCheatMode();
}

} // namespace

int LevelBoard::GetSettingInt(const std::string& key) const {
    ptr::CountedPointer<XmlAttribute> setting = levelData ? levelData->GetSetting(key) : nullptr;
    return setting ? setting->AsInt() : 0;
}

bool LevelBoard::GetSettingBool(const std::string& key) const {
    ptr::CountedPointer<XmlAttribute> setting = levelData ? levelData->GetSetting(key) : nullptr;
    return setting ? setting->AsBool() : false;
}

float LevelBoard::GetSettingFloat(const std::string& key) const {
    ptr::CountedPointer<XmlAttribute> setting = levelData ? levelData->GetSetting(key) : nullptr;
    return setting ? setting->AsFloat() : 0.0f;
}

std::string LevelBoard::GetSettingString(const std::string& key) const {
    ptr::CountedPointer<XmlAttribute> setting = levelData ? levelData->GetSetting(key) : nullptr;
    return setting ? std::string(setting->AsString()) : std::string();
}

float LevelBoard::GetWorkerSpeed() {
    if (!mainCastle)
        return workerBaseSpeed;
    int level = mainCastle->GetGameValueInt("level");
    // Worked in double with the factors as single-precision constants, as the speeds were tuned.
    double base = double(workerBaseSpeed);
    // Levels 1, 2, 3 and 4 give 1.0, 1.3, 1.48 and 1.66. Both formulas meet at 1.3 for level 2, so
    // the speed does not jump where they change over.
    double factor =
        level < 3 ? double(level - 1) * double(0.3f) + 1.0 : double(level - 2) * double(0.18f) + double(1.3f);
    return float(base * factor);
}

float LevelBoard::GetBonusSpeed(bool animalRule) {
    // An animal on the map grants the bonus before the manager is looked at. With no cause at all
    // the result is 0, not a factor of 1.
    if (animalRule && IsAnimalOnMap())
        return GetSettingFloat("bonus_speed");
    const LevelManager& level = *GetLevelManager();
    if ((IsCheatMode() && level.fastWorkers) || level.activeBonus == BONUS_BOOTS)
        return GetSettingFloat("bonus_speed");
    return 0.0f;
}

float LevelBoard::GetWorkSpeedFactor() {
    const LevelManager& level = *GetLevelManager();
    if ((IsCheatMode() && level.fastWorkers) || level.activeBonus == BONUS_ROAD_BOOST)
        return 2.0f;
    // The bonus above replaces the workshop boost instead of adding to it. Without it a boost of
    // 0.25 gives 1.25.
    const BuildingsManager& buildings = *managers.GetAs<BuildingsManager>(MANAGER_BUILDINGS);
    return float(1.0 + double(buildings.GetWorkshopBoost()));
}

float LevelBoard::GetActionSpeedFactor() {
    const LevelManager& level = *GetLevelManager();
    if ((IsCheatMode() && level.fastWorkers) || level.activeBonus == BONUS_ACTION_BOOST)
        return 2.0f;
    const BuildingsManager& buildings = *managers.GetAs<BuildingsManager>(MANAGER_BUILDINGS);
    return float(1.0 + double(buildings.GetBlacksmithBoost()));
}

int LevelBoard::GetDeliveryBonus() {
    const LevelManager& level = *GetLevelManager();
    const BuildingsManager& buildings = *managers.GetAs<BuildingsManager>(MANAGER_BUILDINGS);
    // Here the bonus and the buildings do stack: the bonus is a flat 1 on top of their sum.
    return (level.activeBonus == BONUS_RES_BOOST ? 1 : 0) + buildings.SumAddValue();
}

} // namespace Pine
