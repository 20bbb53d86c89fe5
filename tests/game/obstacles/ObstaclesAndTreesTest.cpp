#include "game/obstacles/Obstacle.h"
#include "game/obstacles/Tree.h"
#include "tests/game/items/ItemTestSupport.h"

#include <cmath>

// Obstacles and trees of the demo level on the real board, on the manual clock: when the
// removal starts, what it draws, the burst, the queued removal and the goal's event.

namespace {

using itemtest::AlphaGraphics;

class ObstaclesAndTrees : public itemtest::DemoLevelItems {};

// Each obstacle family: its removal animation, when it starts in a 3000 ms action, the burst,
// the queue for removal once finished, and the goal's event for the tagged one only, once.
TEST_F(ObstaclesAndTrees, ObstaclesRunTheirClearingCycle) {
    struct Case {
        int column;
        int row;
        const char* subtype;
        bool fades;
        int fadeMs;
        int bursts;
        const char* goalEvent;
    } cases[] = {
        {42, 17, "wood", true, 800, 1, "61:t_obst"},
        {38, 27, "res_stones", true, 1000, 0, nullptr},
        {16, 4, "swamp", false, 0, 0, nullptr},
        {49, 22, "crack", false, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        ItemPtr item = itemtest::ItemAt(Board(), c.column, c.row);
        auto* obstacle = dynamic_cast<Pine::Obstacle*>(item.get());
        ASSERT_NE(obstacle, nullptr);
        EXPECT_EQ(obstacle->subtype, c.subtype);
        EXPECT_EQ(obstacle->HasRemovalEffect(), c.fades);
        EXPECT_EQ(obstacle->IsGround(), !c.fades);
        EXPECT_EQ(obstacle->GetFadeTime(), float(c.fadeMs));
        const float centreX = float(obstacle->GetImageCenterX());
        const float centreY = float(obstacle->GetImageCenterY());
        const int particles = itemtest::ParticlesAt(Board(), centreX, centreY);
        obstacle->actionTime = 3000;
        obstacle->StartAction();
        const int fadeStart = MsUntil([&] { return obstacle->GetRemovalEffect().active; }, 3000);
        // The fade ends with the work.
        EXPECT_EQ(fadeStart, c.fades ? 3000 - c.fadeMs : -1);
        EXPECT_EQ(itemtest::ParticlesAt(Board(), centreX, centreY), particles + c.bursts);
        obstacle->FinishAction();
        obstacle->FinishAction();
        EXPECT_TRUE(itemtest::IsQueuedForRemoval(Board(), obstacle));
        EXPECT_FALSE(obstacle->IsChecked());
        Tick();
        EXPECT_FALSE(Board().FindItem(obstacle));
        EXPECT_EQ(Take({61}), c.goalEvent ? Strings{c.goalEvent} : Strings{});
    }
}

// While the removal runs the spot's picture shows beneath (twice when shaded, plain then tinted),
// and the obstacle's alpha only falls, even when the animation's rises again.
TEST_F(ObstaclesAndTrees, RemovalDrawsTheSpotAndOnlyFades) {
    ItemPtr item = Tagged("t_obst");
    auto& obstacle = dynamic_cast<Pine::Obstacle&>(*item);
    ASSERT_TRUE(obstacle.image2);
    obstacle.shaded = true;
    obstacle.actionTime = 1000;
    obstacle.StartAction();
    Ticks(40);
    ASSERT_TRUE(obstacle.GetRemovalEffect().active);
    AlphaGraphics g;
    g.names = {{obstacle.image, "obstacle"}, {obstacle.image2, "spot"}};
    std::vector<int> seen;
    for (int step = 0; step < 5; ++step) {
        g.calls.clear();
        g.alphas.clear();
        obstacle.DrawImage(g, false);
        EXPECT_EQ(g.Count("cel spot"), 2);
        ASSERT_FALSE(g.alphas.empty());
        seen.push_back(g.alphas.back());
        Ticks(10);
        if (step == 2)
            obstacle.GetRemovalEffect().alpha = 255.0f;
    }
    EXPECT_LT(seen.back(), 255);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i], seen[i - 1]) << i;
}

// A ground obstacle that is done is neither hit nor explained; before, it is both while checked.
TEST_F(ObstaclesAndTrees, DoneGroundObstaclesAreNotHitAndHaveNoTooltip) {
    ItemPtr swamp = itemtest::ItemAt(Board(), 16, 4);
    swamp->accessible = true;
    EXPECT_TRUE(swamp->HitTest(swamp->hitCenterX, swamp->hitCenterY));
    EXPECT_FALSE(swamp->GetTooltip(true).text.empty());
    swamp->checked = false;
    EXPECT_TRUE(swamp->GetTooltip(true).text.empty());
    swamp->checked = true;
    swamp->FinishAction();
    EXPECT_FALSE(swamp->HitTest(swamp->hitCenterX, swamp->hitCenterY));
    EXPECT_EQ(swamp->GetTooltip(true).text, L"");
    EXPECT_EQ(swamp->GetTooltip(true).blocked, 0);
}

// The fall starts with the fade's time left of the work and its end finishes the tree once: the
// removal is queued, the sway stops and the picture never brightens again.
TEST_F(ObstaclesAndTrees, TreesFallAndFinishWithTheirFall) {
    ItemPtr item = itemtest::ItemAt(Board(), 36, 17);
    auto& tree = dynamic_cast<Pine::Tree&>(*item);
    EXPECT_EQ(tree.swayHeight, 88.0f);
    EXPECT_TRUE(tree.swayEnabled);
    ASSERT_EQ(tree.GetFadeTime(), 1200.0f);
    tree.actionTime = 2000;
    tree.StartAction();
    // Other animations' completions do nothing.
    tree.OnCommandComplete("res_in", "stop", "fade_out");
    EXPECT_FALSE(tree.IsDone());
    EXPECT_EQ(MsUntil([&] { return tree.GetFallEffect().active; }, 3000), 800);
    AlphaGraphics g;
    g.names = {{tree.image, "tree"}, {tree.image2, "stump"}};
    std::vector<int> seen;
    const int finished = MsUntil(
        [&] {
            g.alphas.clear();
            g.calls.clear();
            if (!tree.IsDone()) {
                tree.DrawImage(g, false);
                EXPECT_EQ(g.Count("cel stump"), 1);
                EXPECT_EQ(g.Count("triangles tree"), 1);
                if (!g.alphas.empty())
                    seen.push_back(g.alphas.back());
                if (seen.size() == 30)
                    tree.GetFallEffect().alpha = 255.0f;
            }
            return tree.IsDone();
        },
        3000);
    // The fall runs 1200 ms after its start at 800.
    EXPECT_GE(finished, 1190);
    EXPECT_LE(finished, 1220);
    ASSERT_GT(seen.size(), 40u);
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_LE(seen[i], seen[i - 1]) << i;
    EXPECT_FALSE(tree.swayEnabled);
    // Queued, and taken off in the same update.
    EXPECT_FALSE(Board().FindItem(&tree));
    // A later completion of the fall finds the tree done.
    tree.OnCommandComplete("tree_fall", "stop_no_hide", "fade_out");
    Tick();
    EXPECT_EQ(Take({62}), Strings{"62"});
    EXPECT_FALSE(Board().FindItem(&tree));
}

// The fall turns the corners about the pivot; the flag picks the sign.
TEST_F(ObstaclesAndTrees, FallRotationAboutThePivot) {
    const std::array<Pine::TreeCorner, 4> corners = {Pine::TreeCorner{110, 100}, Pine::TreeCorner{100, 90},
                                                     Pine::TreeCorner{100, 100}, Pine::TreeCorner{90, 100}};
    struct Case {
        float angle;
        bool otherSide;
        std::array<Pine::TreeCorner, 4> expected;
    } cases[] = {
        {0.0f, false, corners},
        {90.0f,
         false,
         {Pine::TreeCorner{100, 90}, Pine::TreeCorner{90, 100}, Pine::TreeCorner{100, 100},
          Pine::TreeCorner{100, 110}}},
        {90.0f,
         true,
         {Pine::TreeCorner{100, 110}, Pine::TreeCorner{110, 100}, Pine::TreeCorner{100, 100},
          Pine::TreeCorner{100, 90}}},
        {180.0f,
         true,
         {Pine::TreeCorner{90, 100}, Pine::TreeCorner{100, 110}, Pine::TreeCorner{100, 100},
          Pine::TreeCorner{110, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + (c.otherSide ? " other side" : ""));
        const auto turned = Pine::Tree::RotateCorners(corners, 100.0f, 100.0f, c.angle, c.otherSide);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(turned[i].x, c.expected[i].x, 1e-3) << i;
            EXPECT_NEAR(turned[i].y, c.expected[i].y, 1e-3) << i;
        }
    }
}

} // namespace
