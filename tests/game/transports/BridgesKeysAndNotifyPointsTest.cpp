#include "game/effects/EffectsLayer.h"
#include "game/level/LevelCell.h"
#include "game/transports/Bridge.h"
#include "game/obstacles/Key.h"
#include "game/items/NotifyPoint.h"
#include "tests/game/items/ItemTestSupport.h"

// Bridges, keys and notify points of the demo level on the real board.

namespace {

class BridgesKeysAndNotifyPoints : public itemtest::DemoLevelItems {};

// The build: the progress effect over the picture's middle while busy; built, the next cel, no
// check, the effect stops emitting, and the goal hears of it once.
TEST_F(BridgesKeysAndNotifyPoints, BridgeBuildCycle) {
    ItemPtr item = Tagged("t_bridge");
    auto& bridge = dynamic_cast<Pine::Bridge&>(*item);
    EXPECT_EQ(bridge.frame, 0);
    EXPECT_TRUE(bridge.IsChecked());
    bridge.actionTime = 1000;
    bridge.StartAction();
    Pine::NPyroEffect* effect = bridge.GetBuildEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->x, float(bridge.positionX + bridge.imageOffset.x + bridge.image->GetCelWidth() / 2));
    EXPECT_EQ(effect->y, float(bridge.positionY + bridge.imageOffset.y + bridge.image->GetCelHeight() / 2));
    Ticks(100);
    ASSERT_TRUE(dynamic_cast<Pine::EffectsLayer&>(*Board().GetEffectsLayer()).blasts.Contains(effect));
    EXPECT_TRUE(effect->spawning);
    bridge.FinishAction();
    EXPECT_FALSE(effect->spawning);
    EXPECT_EQ(bridge.GetBuildEffect(), nullptr);
    EXPECT_EQ(bridge.frame, 1);
    EXPECT_FALSE(bridge.IsChecked());
    EXPECT_TRUE(bridge.IsDone());
    bridge.FinishAction();
    Tick();
    EXPECT_EQ(Take({61, 62, 63}), (Strings{"63:t_bridge", "62", "61:t_bridge", "62"}));
}

// A bridge the level records as built starts built; "frame" absent gives cel 1. An effect the
// layer has already let go of is not touched when the bridge is built.
TEST_F(BridgesKeysAndNotifyPoints, BridgesRecordedBuiltAndLostEffects) {
    ItemPtr built = Place("bridge_1", 18, 20, {{"action_complete", "true"}});
    EXPECT_TRUE(built->IsDone());
    EXPECT_EQ(built->frame, 1);
    EXPECT_FALSE(built->IsChecked());
    EXPECT_EQ(dynamic_cast<Pine::Bridge&>(*built).GetBuildEffect(), nullptr);

    ItemPtr other = Place("bridge_1", 18, 20);
    other->EraseAttribute("frame");
    auto& bridge = dynamic_cast<Pine::Bridge&>(*other);
    bridge.StartAction();
    ASSERT_NE(bridge.GetBuildEffect(), nullptr);
    // The level's end empties the layer.
    dynamic_cast<Pine::EffectsLayer&>(*Board().GetEffectsLayer()).blasts.Clear();
    bridge.FinishAction();
    EXPECT_EQ(bridge.GetBuildEffect(), nullptr);
    EXPECT_EQ(bridge.frame, 1);
}

// The bridge's tooltip by done, interactive and checked.
TEST_F(BridgesKeysAndNotifyPoints, BridgeTooltipTable) {
    ItemPtr item = Tagged("t_bridge");
    const std::wstring blocked = GetStringByName("GAME_ROAD_BLOCKED");
    struct Case {
        bool done;
        bool interactive;
        bool checked;
        enum { BLOCKED, BASE, EMPTY } expected;
    } cases[] = {
        {false, false, true, Case::BLOCKED}, {false, false, false, Case::BLOCKED},
        {false, true, true, Case::BASE},     {false, true, false, Case::EMPTY},
        {true, true, true, Case::EMPTY},     {true, true, false, Case::EMPTY},
        {true, false, true, Case::BASE},     {true, false, false, Case::BASE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + std::to_string(c.interactive) + std::to_string(c.checked));
        item->done = c.done;
        item->interactive = c.interactive;
        item->checked = c.checked;
        const Pine::ItemTooltip tip = item->GetTooltip(true);
        const Pine::ItemTooltip base = item->Pine::LevelItem::GetTooltip(true);
        switch (c.expected) {
        case Case::BLOCKED:
            EXPECT_EQ(tip.text, blocked);
            EXPECT_EQ(tip.blocked, 0);
            break;
        case Case::BASE:
            EXPECT_FALSE(tip.text.empty());
            EXPECT_EQ(tip.text, base.text);
            EXPECT_EQ(tip.blocked, base.blocked);
            break;
        case Case::EMPTY:
            EXPECT_EQ(tip.text, L"");
            EXPECT_EQ(tip.blocked, 0);
            break;
        }
    }
}

// A key flashes at once and reports its tag once, however often it is finished.
TEST_F(BridgesKeysAndNotifyPoints, KeyBlinksAndReportsOnce) {
    ItemPtr key = Place("key_1", 6, 25);
    EXPECT_TRUE(dynamic_cast<Pine::Key*>(key.get()));
    EXPECT_EQ(key->blinkPeriodsDone, 0);
    ItemPtr placed = Tagged("key");
    placed->StartAction();
    placed->FinishAction();
    placed->FinishAction();
    Tick();
    EXPECT_EQ(Take({61}), Strings{"61:key"});
}

// A notify point is never shown; its three cells are linked and flagged but keep their kinds, also
// once it is done. The first cell a worker reaches reports once; the others are cleared silently.
TEST_F(BridgesKeysAndNotifyPoints, NotifyPointsFlagTheirCellsAndReportOnce) {
    ItemPtr item = Tagged("t_reach");
    auto& point = dynamic_cast<Pine::NotifyPoint&>(*item);
    EXPECT_FALSE(point.IsVisible());
    point.SetVisible(true);
    EXPECT_FALSE(point.IsVisible());
    ASSERT_EQ(point.cellOffsets.size(), 3u);
    for (const auto& [columnOffset, rowOffset] : point.cellOffsets) {
        const LevelCell& cell = *Board().GetCell(point.cellColumn + columnOffset, point.cellRow + rowOffset);
        EXPECT_TRUE(cell.notifyFlag);
        EXPECT_EQ(cell.item.get(), &point);
        EXPECT_EQ(cell.kind, LevelCell::KIND_FREE);
    }
    point.done = true;
    Board().GetCell(point.cellColumn, point.cellRow)->notifyFlag = false;
    point.OccupyCells(item);
    EXPECT_TRUE(Board().GetCell(point.cellColumn, point.cellRow)->notifyFlag);

    point.Trigger();
    point.Trigger();
    EXPECT_TRUE(point.IsTriggered());
    ItemPtr silent = Place("notify_1", 20, 28);
    dynamic_cast<Pine::NotifyPoint&>(*silent).Trigger();
    Tick();
    EXPECT_EQ(Take({61}), Strings{"61:t_reach"});
}

} // namespace
