#include "game/creatures/AnimalsManager.h"
#include "game/managers/LevelManager.h"
#include "game/scenery/Weather.h"
#include "tests/game/board/LevelTestSupport.h"

// The level's settings as the board reads them, with their defaults, and the speed and yield
// factors that bonuses, the castle and the cheats change.

namespace {

using leveltest::BoardFixture;

class BoardSettings : public BoardFixture {};

TEST_F(BoardSettings, GettersAndTheirDefaults) {
    StartOnBoard(90, "90");
    Pine::LevelBoard& board = Board();
    EXPECT_EQ(board.GetSettingInt("road_food"), 2);
    EXPECT_EQ(board.GetSettingInt("road_build_ms"), 2000);
    EXPECT_EQ(board.GetSettingInt("min_time_worker_in_building"), 0);
    EXPECT_FLOAT_EQ(board.GetSettingFloat("bonus_speed"), 20.5f);
    EXPECT_EQ(board.GetSettingFloat("worker_speed"), 0.0f);
    EXPECT_FALSE(board.GetSettingBool("show_tiles"));
    EXPECT_FALSE(board.GetSettingBool("show_bounds"));
    EXPECT_EQ(board.GetSettingString("episode_section"), "EP01");
    EXPECT_EQ(board.GetSettingString("fon_sound"), "");
    EXPECT_EQ(board.GetSettingString("shaded_animals"), "");
    // No worker speed in the file: the base speed.
    EXPECT_EQ(board.GetWorkerBaseSpeed(), 32.0f);
    EXPECT_FALSE(board.showTiles);
    EXPECT_TRUE(board.drawItems);
    EXPECT_EQ(dynamic_cast<Pine::Weather&>(*board.GetWeather()).kinds,
              (std::vector<Pine::enWeather>{Pine::WEATHER_RAIN, Pine::WEATHER_CLOUDS}));

    // A speed of 0.1 or less also walks at the base speed; a leading zero reads as octal.
    StartOnBoard(91, "91");
    Pine::LevelBoard& bare = Board();
    EXPECT_EQ(bare.GetWorkerBaseSpeed(), 32.0f);
    EXPECT_EQ(bare.GetSettingInt("road_wood"), 8);
    EXPECT_EQ(bare.GetSettingFloat("bonus_speed"), 0.0f);

    // The demo level walks at its own speed.
    StartOnBoard(1, "01");
    EXPECT_EQ(Board().GetWorkerBaseSpeed(), 40.0f);
}

// The castle's upgrade level speeds the workers up.
TEST_F(BoardSettings, WorkerSpeedFollowsTheCastle) {
    StartOnBoard(90, "90");
    Pine::LevelBoard& board = Board();
    ItemPtr castle = Tagged("castle");
    const float base = 32.0f;
    struct Case {
        int level;
        float speed;
    } cases[] = {
        {1, 32.0f},
        {2, float(double(base) * (1.0 * double(0.3f) + 1.0))},
        {3, float(double(base) * (1.0 * double(0.18f) + double(1.3f)))},
        {4, float(double(base) * (2.0 * double(0.18f) + double(1.3f)))},
        {5, float(double(base) * (3.0 * double(0.18f) + double(1.3f)))},
    };
    // The workers' manager has asked for the castle at the level's start.
    castle->gameValues["level"] = "5";
    EXPECT_EQ(board.GetWorkerSpeed(), cases[4].speed);
    ASSERT_EQ(board.GetMainCastle(), castle);
    for (const Case& c : cases) {
        castle->gameValues["level"] = std::to_string(c.level);
        EXPECT_EQ(board.GetWorkerSpeed(), c.speed) << c.level;
    }
    castle->gameValues["level"] = "2";
    EXPECT_EQ(board.GetWorkerSpeed(), 41.5999985f);
    castle->gameValues["level"] = "3";
    EXPECT_NEAR(board.GetWorkerSpeed(), 47.36f, 1e-4f);
}

// Bonuses and the cheat's fast workers against the buildings' boosts (none built yet).
TEST_F(BoardSettings, BonusAndCheatFactors) {
    StartOnBoard(90, "90");
    Pine::LevelBoard& board = Board();
    Pine::LevelManager& level = *board.GetLevelManager();
    ptr::CountedPointer<Pine::AnimalsManager> animals = board.GetAnimalsManager();
    struct Case {
        const char* name;
        int bonus;
        bool cheat, fast, animal, animalRule;
        float bonusSpeed, work, action;
        int delivery;
    } cases[] = {
        {"nothing", 0, false, false, false, true, 0.0f, 1.0f, 1.0f, 0},
        {"boots", 1, false, false, false, false, 20.5f, 1.0f, 1.0f, 0},
        {"clock", 2, false, false, false, false, 0.0f, 1.0f, 1.0f, 0},
        {"resources", 3, false, false, false, false, 0.0f, 1.0f, 1.0f, 1},
        {"road boost", 4, false, false, false, false, 0.0f, 2.0f, 1.0f, 0},
        {"action boost", 5, false, false, false, false, 0.0f, 1.0f, 2.0f, 0},
        {"fast without cheat", 0, false, true, false, false, 0.0f, 1.0f, 1.0f, 0},
        {"cheat without fast", 0, true, false, false, false, 0.0f, 1.0f, 1.0f, 0},
        {"cheat and fast", 0, true, true, false, false, 20.5f, 2.0f, 2.0f, 0},
        {"animal, going home", 0, false, false, true, true, 20.5f, 1.0f, 1.0f, 0},
        {"animal, going out", 0, false, false, true, false, 0.0f, 1.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level.activeBonus = c.bonus;
        level.fastWorkers = c.fast;
        app->SetCheatMode(c.cheat);
        animals->currentAnimal = c.animal ? Tagged("t_tree") : ItemPtr();
        EXPECT_EQ(board.GetBonusSpeed(c.animalRule), c.bonusSpeed);
        EXPECT_EQ(board.GetWorkSpeedFactor(), c.work);
        EXPECT_EQ(board.GetActionSpeedFactor(), c.action);
        EXPECT_EQ(board.GetDeliveryBonus(), c.delivery);
    }
    animals->currentAnimal.reset();
    app->SetCheatMode(false);

    // A level without "bonus_speed" has no extra speed, whatever the bonus.
    StartOnBoard(91, "91");
    Board().GetLevelManager()->activeBonus = 1;
    EXPECT_EQ(Board().GetBonusSpeed(true), 0.0f);
}

} // namespace

namespace {

// The weather of each level, by its episode and number.
TEST(LevelWeather, KindsByEpisodeAndLevel) {
    using W = std::vector<Pine::enWeather>;
    struct Case {
        const char* episode;
        int level;
        W kinds;
    } cases[] = {
        {"EP01", 1, {Pine::WEATHER_RAIN, Pine::WEATHER_CLOUDS}},
        {"EP01", 0, {Pine::WEATHER_VOLCANO}},
        {"EP02", 12, {Pine::WEATHER_SNOW}},
        {"EP03", 21, {Pine::WEATHER_SNOW}},
        {"EP03", 24, {Pine::WEATHER_RAIN}},
        {"EP03", 27, {Pine::WEATHER_RAIN}},
        {"EP03", 26, {Pine::WEATHER_NONE}},
        {"EP03", 28, {Pine::WEATHER_SANDSTORM}},
        {"EP03", 20, {}},
        {"EP04", 33, {Pine::WEATHER_VOLCANO}},
        {"EPV", 41, {Pine::WEATHER_CLOUDS_UPPER}},
        {"EPV", 40, {}},
        {"EP05", 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pine::LevelBoard::GetWeatherKinds(c.episode, c.level), c.kinds)
            << c.episode << " " << c.level;
}

} // namespace
