#include "game/scenery/Weather.h"

#include "tests/game/scenery/VisualsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Pine::Weather;
using visualstest::DrawRecorder;

// The weather over the demo data's pictures, stepped in the game's 10 ms ticks from a seed.
class WeatherTest : public visualstest::VisualsFixture {
  protected:
    int Live() const {
        int live = 0;
        for (const Pine::Particle& p : weather.pool)
            live += !p.dead;
        return live;
    }
    // Steps to the time, calling the check after each tick.
    void StepTo(int until, const std::function<void()>& check = {}) {
        for (; now < until; now += 10) {
            weather.Update(10);
            if (check)
                check();
        }
    }
    Weather weather;
    int now = 0;
};

// Latency, then a rain shower whose spawns quicken from every 30 ms by 1 ms a spawn, the first
// in the shower's fourth tick; it spawns for its duration, dies out and pauses.
TEST_F(WeatherTest, ARainShowerFollowsItsTimeline) {
    weather.Init({Pine::WEATHER_RAIN}, 2000, 1000, 1500, 3000);
    struct Row {
        int time;
        bool active;
        int live;     // -1: not checked
        int interval; // -1: not checked
        float intensity;
    };
    const Row rows[] = {
        {2990, false, 0, -1, 0.0f}, {3000, true, 0, 30, 0.0f},  {3030, true, 0, 30, 0.06f},
        {3040, true, 1, 29, 0.08f}, {3060, true, 2, 28, 0.12f}, {3090, true, 3, 27, 0.18f},
        {3100, true, 3, 27, 0.2f},  {3500, true, -1, -1, 1.0f}, {4000, true, -1, 1, 1.0f},
        {5500, true, -1, -1, 0.5f},
    };
    for (const Row& row : rows) {
        StepTo(row.time);
        SCOPED_TRACE(testing::Message() << "at " << row.time << " ms");
        EXPECT_EQ(weather.active, row.active);
        EXPECT_EQ(weather.kind, row.active ? Pine::WEATHER_RAIN : Pine::WEATHER_NONE);
        if (row.live >= 0)
            EXPECT_EQ(Live(), row.live);
        if (row.interval >= 0)
            EXPECT_EQ(weather.spawnInterval, row.interval);
        EXPECT_NEAR(weather.intensity, row.intensity, 0.03f);
    }
    EXPECT_GT(Live(), 0);
    // No spawn after the duration; the shower ends once the last drop is gone, within the
    // longest drop's life.
    int spawnedLate = 0, endedAt = -1, nextAt = -1;
    StepTo(12000, [&] {
        for (const Pine::Particle& p : weather.pool)
            spawnedLate += endedAt < 0 && !p.dead && p.age == 10 && now > 5000;
        if (!weather.active && endedAt < 0)
            endedAt = now + 10;
        if (weather.active && endedAt > 0 && nextAt < 0)
            nextAt = now + 10;
    });
    EXPECT_EQ(spawnedLate, 0);
    EXPECT_GT(endedAt, 5000);
    EXPECT_LE(endedAt, 6510);
    EXPECT_GE(nextAt - endedAt, 1000) << "the pause";
    EXPECT_LE(nextAt - endedAt, 1510);
}

// With all 2048 particles alive no spawn succeeds and the rate does not quicken; a particle that
// dies is used again on the next tick.
TEST_F(WeatherTest, SpawningWaitsWhileThePoolIsFull) {
    weather.Init({Pine::WEATHER_RAIN}, 100000, 1000, 1000, 0);
    StepTo(10);
    ASSERT_TRUE(weather.active);
    for (Pine::Particle& p : weather.pool) {
        p.lifetime = 1000000;
        p.dieAtZeroScale = false;
        p.Spawn();
    }
    const int index = weather.nextIndex;
    StepTo(500);
    EXPECT_EQ(Live(), Weather::kPoolSize);
    EXPECT_EQ(weather.spawnInterval, 30);
    EXPECT_EQ(weather.nextIndex, index);
    weather.pool[700].Kill();
    // Spawns come every 30 ms at this rate.
    int reusedAt = -1;
    StepTo(560, [&] {
        if (reusedAt < 0 && !weather.pool[700].dead)
            reusedAt = now + 10;
    });
    ASSERT_GT(reusedAt, 500);
    EXPECT_LE(reusedAt, 540);
    EXPECT_EQ(Live(), Weather::kPoolSize);
    EXPECT_EQ(weather.pool[700].age, 560 - reusedAt + 10) << "spawned anew";
    EXPECT_EQ(weather.spawnInterval, 29) << "one spawn succeeded";
    EXPECT_EQ(weather.nextIndex, 701);
}

// Kind 0 spawns nothing and ends once its unchanged duration has passed.
TEST_F(WeatherTest, AShowerOfNoWeatherEndsAtOnce) {
    weather.Init({Pine::WEATHER_NONE}, 2000, 500, 500, 100);
    StepTo(100);
    EXPECT_TRUE(weather.active);
    StepTo(110);
    EXPECT_FALSE(weather.active);
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(weather.pauseLeft, 500);
    StepTo(610);
    EXPECT_TRUE(weather.active);
}

// An empty list gives rain; a maximum pause of 0 switches the weather off.
TEST_F(WeatherTest, AnEmptyListRainsAndNoPauseMeansNoWeather) {
    weather.Init({}, 2000, 500, 500, 0);
    StepTo(10);
    EXPECT_TRUE(weather.active);
    EXPECT_EQ(weather.kind, Pine::WEATHER_RAIN);
    Weather off;
    off.Init({Pine::WEATHER_RAIN}, 2000, 0, 0, 0);
    for (int i = 0; i < 500; i++)
        off.Update(10);
    EXPECT_FALSE(off.active);
}

// Each kind spawns with its picture and its band, and every particle is drawn in one batch with
// the picture of the kind last spawned.
TEST_F(WeatherTest, KindsSpawnTheirPicturesDrawnInOneBatch) {
    struct Case {
        Pine::enWeather kind;
        int minimumInterval;
        float minY, maxY;
    };
    const Case cases[] = {
        {Pine::WEATHER_RAIN, 1, -50, 668},          {Pine::WEATHER_SNOW, 6, -50, 668},
        {Pine::WEATHER_SANDSTORM, 20, -50, 668},    {Pine::WEATHER_VOLCANO, 5, -50, 668},
        {Pine::WEATHER_CLOUDS_UPPER, 20, -25, 334}, {Pine::WEATHER_CLOUDS_BOTTOM, 20, 524.5f, 704},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind));
        Weather w;
        w.Init({c.kind}, 100000, 1000, 1000, 0);
        Pine::PineImage* images[] = {w.raindrop, w.snowflake, w.sand, w.volcano, w.cloud};
        Pine::PineImage* image = images[std::min(int(c.kind), 5) - 1];
        for (int i = 0; i < 30; i++)
            w.Update(10);
        EXPECT_EQ(w.minSpawnInterval, c.minimumInterval);
        EXPECT_EQ(w.currentImage, image);
        int live = 0;
        for (const Pine::Particle& p : w.pool)
            if (!p.dead) {
                live++;
                EXPECT_EQ(p.image, image);
                EXPECT_TRUE(p.dieAtZeroScale);
                EXPECT_GE(p.startY, c.minY);
                EXPECT_LE(p.startY, c.maxY);
            }
        ASSERT_GT(live, 0);
        DrawRecorder g;
        g.names = {{image, "picture"}};
        w.Draw(&g);
        // Each particle shows its whole picture, so a weather picture is one picture, not a
        // strip of frames.
        int visible = 0;
        bool whole = true;
        Pine::PineTriVertex quad[6];
        for (const Pine::Particle& p : w.pool)
            if (p.GetQuad(quad)) {
                visible++;
                float u = 0, v = 0;
                for (const Pine::PineTriVertex& corner : quad)
                    u = std::max(u, corner.u), v = std::max(v, corner.v);
                whole = whole && u == 1.0f && v == 1.0f;
            }
        EXPECT_TRUE(whole) << "a part of the picture drawn";
        ASSERT_FALSE(g.calls.empty());
        EXPECT_EQ(g.calls.back(), "triangles picture " + std::to_string(2 * visible));
    }
}

// The veil: black for rain and ash, white and added for snow, none for the others; the
// context's colour and normal drawing come back.
TEST_F(WeatherTest, TheVeilDarkensOrWhitensWithTheIntensity) {
    struct Case {
        Pine::enWeather kind;
        std::vector<std::string> states; // one per fill
    };
    const Case cases[] = {
        {Pine::WEATHER_NONE, {}},
        {Pine::WEATHER_RAIN, {"0,0,0,20 mode 1 linear dx 0"}},
        {Pine::WEATHER_SNOW, {"255,255,255,20 mode 0 linear dx 0"}},
        {Pine::WEATHER_SANDSTORM, {}},
        {Pine::WEATHER_VOLCANO, {"0,0,0,20 mode 1 linear dx 0"}},
        {Pine::WEATHER_CLOUDS, {}},
        {Pine::WEATHER_CLOUDS_UPPER, {}},
        {Pine::WEATHER_CLOUDS_BOTTOM, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind));
        Weather w;
        w.kind = c.kind;
        w.intensity = 0.5f;
        DrawRecorder g;
        g.SetColor(Pine::Color(9, 8, 7, 6));
        w.Draw(&g);
        EXPECT_EQ(g.states, c.states);
        if (!c.states.empty())
            EXPECT_EQ(g.calls[0], "fill 0,0,1024,718");
        EXPECT_EQ(g.GetColor().red, 9);
        EXPECT_EQ(g.GetColor().alpha, 6);
        EXPECT_EQ(g.GetDrawMode(), 1u);
    }
}

} // namespace
