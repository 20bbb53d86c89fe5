#include "framework/app/GlobalValues.h"
#include "game/workers/BaseUnit.h"
#include "game/items/ItemCast.h"
#include "game/anim/CycledAnimPart.h"
#include "game/level/LevelCell.h"
#include "game/transports/BalloonStation.h"
#include "game/transports/BoatStation.h"
#include "game/transports/DestPoint.h"
#include "game/obstacles/UnderWater.h"
#include "tests/game/items/ItemFixture.h"
#include "tests/support/TestSupport.h"

// The boat, balloon and submarine stations on a board with a river: their cells before and after
// they are built, where their vehicles wait, the submarine's time under water, and the fatal
// text for a destination that is not there.

namespace {

using Cell = std::pair<int, int>;

class TransportStations : public leveltest::BoardFixture {
  public:
    TransportStations() : leveltest::BoardFixture({"level34", "level35"}) {}

  protected:
    void Open(int index, const std::string& id) {
        StartOnBoard(index, id);
        gApp->GetGlobalValues()->ParseGlobalsFile("res/xml/globals.xml");
    }
    LevelCell& At(Cell cell) { return *Board().CellAt(cell.first, cell.second); }
    Pine::TransportStation& Station(const std::string& tag) {
        return *ItemCast<Pine::TransportStation>(Tagged(tag));
    }
};

TEST_F(TransportStations, CellsOpenWhenTheStationIsBuilt) {
    Open(34, "34");
    struct Case {
        const char* tag;
        const char* landingTag;
        Cell boarding, landing;
        const char* arrival;
        // Where the two vehicles wait, in board pixels.
        float stationX, stationY, landingX, landingY;
    } cases[] = {
        {"boat", "d_boat", {1, 6}, {1, 12}, "init_boat", 4 * 16 + 64 + 8, 16 + 8, 12 * 16 + 8, 16 + 8},
        // Around the balloon picture's middle (64 pixels high here).
        {"balloon",
         "d_bal",
         {4, 6},
         {4, 12},
         "init_balloon",
         4 * 16 + 64 - 28,
         4 * 16 + 42 - 32,
         12 * 16 - 24,
         4 * 16 + 40 - 32},
        {"sub",
         "d_sub",
         {7, 6},
         {10, 10},
         "init_boat",
         4 * 16 + 64 + 8,
         7 * 16 + 8,
         10 * 16 + 8,
         10 * 16 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Pine::TransportStation& station = Station(c.tag);
        ItemPtr landing = Tagged(c.landingTag);
        EXPECT_EQ(station.GetDestination().get(), landing.get());
        EXPECT_EQ(ItemCast<Pine::DestPoint>(landing)->GetStation().get(), &station);
        // A site: plain ground to board from, a landing nobody may enter.
        EXPECT_EQ(At(c.boarding).kind, LevelCell::KIND_FREE);
        EXPECT_EQ(At(c.boarding).baseKind, LevelCell::KIND_TRANSFER);
        EXPECT_EQ(At(c.landing).kind, LevelCell::KIND_OCCUPIED);
        EXPECT_EQ(At(c.landing).baseKind, LevelCell::KIND_TRANSFER);
        EXPECT_FALSE(At(c.boarding).transferEnabled);
        EXPECT_EQ(At(c.boarding).linkedCell.get(), &At(c.landing));
        EXPECT_EQ(At(c.landing).linkedCell.get(), &At(c.boarding));
        EXPECT_EQ(station.GetStationVehicle().GetX(), c.stationX);
        EXPECT_EQ(station.GetStationVehicle().GetY(), c.stationY);
        EXPECT_EQ(station.GetDestinationVehicle().GetX(), c.landingX);
        EXPECT_EQ(station.GetDestinationVehicle().GetY(), c.landingY);

        station.ApplyNextLevel();
        ASSERT_TRUE(station.IsNormal());
        for (Cell end : {c.boarding, c.landing}) {
            EXPECT_EQ(At(end).kind, LevelCell::KIND_TRANSFER);
            EXPECT_TRUE(At(end).transferEnabled);
            EXPECT_FALSE(At(end).transferBusy);
        }
        // The station's own cells can be walked over.
        EXPECT_EQ(At({station.cellRow, station.cellColumn}).kind, LevelCell::KIND_STATION);
        EXPECT_EQ(station.GetStationVehicle().GetName(), c.arrival);
        EXPECT_TRUE(station.GetStationVehicle().IsPlaying());
        // A path planned across it keeps the vehicle for that crossing.
        station.ReserveTransfer(c.boarding.first, c.boarding.second);
        EXPECT_TRUE(At(c.boarding).transferBusy);
    }
    EXPECT_EQ(app->fatals, Strings());
}

// The time under water grows with the distance as the cheap square root gives it.
TEST_F(TransportStations, SubmarineStaysUnderWaterForTheDistance) {
    struct Case {
        int rows, columns;
        float distance;
    } cases[] = {{3, 4, 5.125f}, {0, 1, 1.0f}, {1, 0, 1.0f}, {1, 1, 1.5f}, {0, 2, 2.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(Pine::UnderWater::ApproximateDistance(c.rows, c.columns), c.distance)
            << c.rows << "," << c.columns;
    Open(34, "34");
    // "SUBMARINE_UNDER_COEFF" 300 over 3 rows and 4 columns: trunc(300 x 5.125).
    auto& sub = static_cast<Pine::UnderWater&>(Station("sub"));
    EXPECT_EQ(sub.GetUnderWaterMs(), int(300.0f * 5.125f));
    EXPECT_EQ(sub.GetUnderWaterMs(), 1537);
}

// The submarine comes up from under the water in about half a second, as players see it dive,
// and then rocks at its place.
TEST_F(TransportStations, SubmarineSurfacesWithinASecond) {
    Open(34, "34");
    Pine::TransportStation& sub = Station("sub");
    sub.ApplyNextLevel();
    Pine::MultiAnimObject& vehicle = sub.GetStationVehicle();
    ASSERT_EQ(vehicle.GetName(), "init_boat");
    ASSERT_TRUE(vehicle.IsPlaying());
    int surfacedAt = -1;
    for (int t = 10; t <= 3000 && surfacedAt < 0; t += 10) {
        sub.Update(10);
        if (dynamic_cast<Pine::CycledAnimPart*>(vehicle.GetCurrentPart().get()))
            surfacedAt = t;
    }
    EXPECT_GT(surfacedAt, 0);
    EXPECT_LE(surfacedAt, 1000);
}

TEST_F(TransportStations, ADestinationTagNamingNothingIsFatal) {
    ASSERT_TRUE(app->Load(35, "35"));
    Pine::Resources::CreateInstance();
    ownBoard = std::make_unique<leveltest::WorkersBoard>();
    ownBoard->Init(35, app->GetLevelData());
    EXPECT_EQ(app->fatals,
              (Strings{"BoatStation: 'Dest'-item was not found", "BalloonStation: 'Dest'-item was not found",
                       "UnderWater: 'Dest'-item was not found"}));
}

// A station's boarding cell is its place plus the template's offset: an offset that leads off
// the board is a level that cannot be linked, reported as a missing destination is, not a crash.
TEST_F(TransportStations, ABoardingCellOffTheBoardIsFatal) {
    const struct Case {
        const char* what;
        const char* item;
        const char* fatal;
    } cases[] = {
        {"left of the board", "<item name=\"boat_0\" x=\"4\" y=\"1\" tag=\"boat\" dest_tag=\"d_boat\">"
                              "<gamevalues start_cell=\"-9;0\"/></item>",
         "BoatStation: 'Dest'-item was not found"},
        {"below the board", "<item name=\"balloon_0\" x=\"4\" y=\"4\" tag=\"balloon\" dest_tag=\"d_bal\">"
                            "<gamevalues start_cell=\"2;20\"/></item>",
         "BalloonStation: 'Dest'-item was not found"},
    };
    const std::string level =
        testsupport::readFile(testsupport::sourceDir() + "/tests/game/board/fixtures/level34.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = level;
        // The case's station alone, so that the other stations link as before.
        for (const char* name : {"boat_0", "balloon_0", "sub_0"}) {
            size_t at = text.find(std::string("<item name=\"") + name);
            ASSERT_NE(at, std::string::npos);
            text.erase(at, text.find("/>", at) + 2 - at);
        }
        text.insert(text.find("</items>"), c.item);
        testsupport::writeFile("res/xml/levels/level96.xml", text);
        app->fatals.clear();
        ASSERT_TRUE(app->Load(96, "96"));
        Pine::Resources::CreateInstance();
        ownBoard = std::make_unique<leveltest::WorkersBoard>();
        EXPECT_NO_THROW(ownBoard->Init(96, app->GetLevelData()));
        EXPECT_EQ(app->fatals, Strings{c.fatal});
        ownBoard.reset();
        Pine::EventsManager::GetInstance()->Clear();
        Pine::Resources::ReleaseInstance();
    }
}

} // namespace
