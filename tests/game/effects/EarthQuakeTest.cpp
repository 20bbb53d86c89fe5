#include "engine/graphics/KTextureCount.h"
#include "framework/graphics/PineImage.h"
#include "game/effects/EarthQuake.h"
#include "tests/game/board/DrawOrderRecorder.h"
#include "tests/game/board/LevelTestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

// The earthquake on a real board: its picture of the board, the jitter, its end one update after
// its time with event 58, and a restart while it runs.

namespace {

using Strings = std::vector<std::string>;

class EarthQuakeOnBoard : public leveltest::BoardFixture {
  protected:
    Pine::EarthQuake& Quake() { return dynamic_cast<Pine::EarthQuake&>(*Board().GetEarthQuake()); }
};

TEST_F(EarthQuakeOnBoard, ShakesForItsTimeThenPostsOnce) {
    StartOnBoard(90, "90");
    Pine::EarthQuake& quake = Quake();
    // Idle before the first start: the board shifts nothing (0 < 0 fails).
    EXPECT_FALSE(quake.IsActive());
    EXPECT_EQ(quake.duration, 0);
    quake.Update(10);
    EXPECT_EQ(quake.elapsed, 0);

    quake.Start(&Board(), 3.0f);
    ASSERT_TRUE(quake.snapshot);
    EXPECT_EQ(quake.snapshot->GetWidth(), 1024);
    EXPECT_EQ(quake.snapshot->GetHeight(), 718);
    EXPECT_TRUE(quake.IsActive());
    EXPECT_EQ(quake.duration, 1500);

    quake.Update(10);
    EXPECT_FLOAT_EQ(quake.offsetX, 3.0f * float(std::sin(800.0)));
    EXPECT_FLOAT_EQ(quake.offsetY, 3.0f * float(std::sin(450.0)));
    // The picture half-transparent at the jitter, the context as it was afterwards.
    leveltest::DrawOrderRecorder recorder;
    quake.Draw(&recorder);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].image, quake.snapshot.get());
    EXPECT_EQ(recorder.calls[0].x, int(quake.offsetX));
    EXPECT_EQ(recorder.calls[0].y, int(quake.offsetY));
    EXPECT_EQ(recorder.calls[0].color.alpha, 128);
    EXPECT_EQ(recorder.GetColor().alpha, Pine::Color().alpha);
    EXPECT_FALSE(recorder.GetColorizeImages());
    Take({});
    float largest = 0.0f;
    for (int i = 1; i < 150; ++i) {
        quake.Update(10);
        largest = std::max({largest, std::fabs(quake.offsetX), std::fabs(quake.offsetY)});
    }
    EXPECT_LE(largest, 3.0f);
    EXPECT_GT(largest, 2.0f);
    // At 1500 ms it still runs; the next update ends it.
    EXPECT_EQ(quake.elapsed, 1500);
    EXPECT_TRUE(quake.IsActive());
    Pine::EventsManager::GetInstance()->DispatchEvents();
    EXPECT_EQ(Take({58}), Strings());
    quake.Update(10);
    EXPECT_FALSE(quake.IsActive());
    EXPECT_EQ(std::vector<float>({quake.offsetX, quake.offsetY, quake.amplitude}),
              std::vector<float>({0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(quake.duration, 0);
    quake.Update(10);
    Pine::EventsManager::GetInstance()->DispatchEvents();
    EXPECT_EQ(Take({58}), Strings{"58"});
}

// A start while running begins again from 0 with a new picture of the board, drawn into the
// picture it has: once made, a shake, which starts inside an update, makes no texture.
TEST_F(EarthQuakeOnBoard, StartWhileRunningRestarts) {
    StartOnBoard(90, "90");
    Pine::EarthQuake& quake = Quake();
    quake.Start(&Board(), 3.0f);
    const Pine::PineImage* made = quake.snapshot.get();
    ASSERT_NE(made, nullptr);
    // The first picture uploads what the board had not drawn yet; the next one has it all.
    const uint64_t textures = KTextureCount::made();
    for (int i = 0; i < 100; ++i)
        quake.Update(10);
    quake.Start(&Board(), 2.0f);
    EXPECT_EQ(quake.snapshot.get(), made);
    EXPECT_EQ(KTextureCount::made(), textures);
    EXPECT_EQ(quake.elapsed, 0);
    EXPECT_FLOAT_EQ(quake.amplitude, 2.0f);
    int updates = 0;
    while (quake.IsActive() && updates < 1000) {
        quake.Update(10);
        ++updates;
    }
    EXPECT_EQ(updates, 151);
}

// A level whose schedule breaks a building gets its picture of the board when it starts, so its
// shakes make no texture; a level without breakdowns never shakes and holds no picture, also when
// the level before it had one.
TEST_F(EarthQuakeOnBoard, OnlyALevelThatMayShakeHoldsAPicture) {
    namespace fs = std::filesystem;
    // The tree's schedule is a link to the demo data's: a file of its own replaces it.
    const auto schedule = [](const std::string& entries) {
        fs::remove("res/xml/broken.xml");
        std::ofstream("res/xml/broken.xml") << "<broken>" << entries << "</broken>";
    };
    schedule("<level index=\"90\"><b building_tag=\"castle\" time_ms=\"1000\"/></level>");
    StartOnBoard(90, "90");
    Pine::EarthQuake& quake = Quake();
    const Pine::PineImage* made = quake.snapshot.get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetWidth(), 1024);
    EXPECT_EQ(made->GetHeight(), 718);
    quake.Start(&Board(), 3.0f);
    EXPECT_EQ(quake.snapshot.get(), made);

    schedule("<level index=\"7\"><b building_tag=\"castle\" time_ms=\"1000\"/></level>");
    Board().Init(90, app->GetLevelData());
    EXPECT_FALSE(quake.IsActive());
    EXPECT_FALSE(quake.snapshot);
}

} // namespace
