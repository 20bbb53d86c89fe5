#include "game/resources/Resources.h"
#include "game/road/Road.h"
#include "tests/game/board/LevelTestSupport.h"
#include "tests/game/road/RoadTestSupport.h"

// The demo level's road on its board: the marker of a section follows what the board says of the
// section, and a section under a bridge waits for the bridge.

namespace {

class RoadOnBoard : public leveltest::BoardFixture {
  protected:
    void SetUp() override {
        leveltest::BoardFixture::SetUp();
        StartOnBoard(1, "01");
        road = &Board().GetRoad();
        road->Refresh();
    }
    // The cel of the marker drawn on the section's marker point, -1 when none is.
    int MarkerCel(int index) {
        roadtest::RecordingGraphics g;
        road->Draw(&g);
        Pine::PineImage* marker = GetImageByName("IMAGE_II_ROAD_POINTS", true);
        const SplinePoint at = road->GetSection(index)->markerPoint;
        for (const roadtest::ImageCall& call : g.images)
            if (call.image == marker && call.x == int(at.x - float(marker->GetCelWidth() / 2)) &&
                call.y == int(at.y - float(marker->GetCelHeight() / 2)))
                return call.cel;
        return -1;
    }

    Pine::Road* road = nullptr;
};

// The frontier section's marker by its state on the board: buildable now, resources short, no
// worker free, and its work cell no longer free ground.
TEST_F(RoadOnBoard, TheMarkerShowsTheSectionsStateOnTheBoard) {
    ASSERT_EQ(road->GetFrontierSection().get(), road->GetSection(1).get());
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    leveltest::WorkersBoard& board = *ownBoard;
    const Pine::RoadSection& section = *road->GetSection(1);
    LevelCell& workCell = *board.CellAt(section.workRow, section.workColumn);
    const int freeKind = workCell.kind;
    ASSERT_EQ(freeKind, LevelCell::KIND_FREE);
    struct Case {
        const char* name;
        int wood;
        bool canSend;
        int cellKind;
        int state;
        int cel;
    };
    const Case cases[] = {
        {"buildable now", 10, true, freeKind, 0, 2},
        {"resources short", 0, true, freeKind, 1, 0},
        {"no worker free", 10, false, freeKind, 2, 3},
        {"work cell taken", 10, true, LevelCell::KIND_BLOCKED, 5, -1},
    };
    for (const Case& c : cases) {
        stock.SetFood(10);
        stock.SetStones(10);
        stock.SetWood(c.wood);
        board.GetUnits().canSend = c.canSend;
        workCell.kind = c.cellKind;
        EXPECT_EQ(board.GetSectionState(road->GetSection(1)), c.state) << c.name;
        EXPECT_EQ(MarkerCel(1), c.cel) << c.name;
    }
    workCell.kind = freeKind;
}

// Once the sections before it are built, the section under the bridge becomes the frontier while
// its bridge stands unfinished; a finished bridge lets the frontier pass on to the next section.
TEST_F(RoadOnBoard, ASectionUnderAnUnfinishedBridgeIsTheFrontier) {
    ASSERT_EQ(road->GetSection(4)->state, Pine::RoadSection::STATE_BRIDGE);
    road->MarkSectionBuilt(1);
    road->MarkSectionBuilt(3);
    road->Refresh();
    EXPECT_EQ(road->GetFrontierSection().get(), road->GetSection(4).get());
    EXPECT_EQ(road->FindNextSection().get(), road->GetSection(4).get());

    ItemPtr bridge = Tagged("t_bridge");
    ASSERT_TRUE(bridge);
    bridge->done = true;
    road->Refresh();
    EXPECT_EQ(road->GetFrontierSection().get(), road->GetSection(5).get());
    EXPECT_EQ(road->FindNextSection().get(), road->GetSection(5).get());
}

} // namespace
