/*
 * Checks the basic element on its own, without a board or level: which points hit it, how its
 * names are compared, and which cell it reports for depth. Each test sets the fields directly and
 * reads the answers back.
 */
#include "game/level/BaseElement.h"
#include "game/level/KindCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adds only a name, so the tests exercise the base class's own behaviour.
class Element : public Pine::BaseElement {
  public:
    std::string GetName() const override { return "Element"; }
};

TEST(BaseElement, HitTestHasOpenEdges) {
    // The box spans 0 to 16 on both axes, and the edges themselves miss: x 0 and 16 fail, 1 and 15
    // hit. Hits close to the corners show that it is a rectangle, not an ellipse. The squared
    // distance of the two huge coordinates would not fit a 32-bit int, yet they must still miss.
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{1, 15, true},           {0, 8, false},         {16, 8, false}, {8, 0, false},
                 {8, 16, false},          {8, 1, true},          {15, 15, true}, {8, 8, true},
                 {-2000000000, 8, false}, {8, 2000000000, false}};
    Element element;
    element.SetHitBounds(8, 8, 8, 8);
    EXPECT_EQ(element.hitHalfWidthSquared, 64);
    for (const Case& c : cases)
        EXPECT_EQ(element.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST(BaseElement, HiddenElementsAreHitOnlyWhenReachable) {
    struct Case {
        // Accessibility matters only for a hidden element; a visible one is hit either way.
        bool hidden, accessible, hit;
    } cases[] = {{true, true, true}, {true, false, false}, {false, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        Element element;
        element.SetHitBounds(8, 8, 8, 8);
        element.hidden = c.hidden;
        element.accessible = c.accessible;
        EXPECT_EQ(element.HitTest(8, 8), c.hit) << c.hidden << c.accessible;
    }
}

TEST(BaseElement, NamePredicatesCompareExactly) {
    Element house;
    house.kindCode = Pine::KindCode::kBuilding;
    house.specialKind = Pine::SpecialKind::kHouse;
    house.type = "building";
    house.subtype = "house";
    Element tree;
    tree.kindCode = Pine::KindCode::kTree;
    tree.type = "tree";

    const std::vector<std::string> clearable = {"TREE", "OBSTACLE"};
    EXPECT_TRUE(tree.IsKindIn(clearable));
    EXPECT_FALSE(house.IsKindIn(clearable));
    // An empty list matches nothing.
    EXPECT_FALSE(tree.IsKindIn({}));
    EXPECT_TRUE(house.IsSpecialKind("HOUSE"));
    EXPECT_FALSE(tree.IsSpecialKind("HOUSE"));
    // Neither a prefix nor a different case may count as a match.
    EXPECT_FALSE(house.IsSpecialKind("HOUS"));
    EXPECT_FALSE(house.IsSpecialKind("house"));
    EXPECT_TRUE(house.IsSpecialKindIn({"STORE", "HOUSE"}));
    EXPECT_TRUE(house.IsTypeAndSubtype("building", "house"));
    EXPECT_FALSE(house.IsTypeAndSubtype("building", "castle"));
    EXPECT_TRUE(house.IsTypeIn({"tree", "building"}));
    EXPECT_FALSE(house.IsType("Building"));
    EXPECT_TRUE(house.IsSubtypeIn({"house"}));
    EXPECT_FALSE(tree.IsSubtype("house"));
    // An empty subtype is a name like any other.
    EXPECT_TRUE(tree.IsSubtype(""));
}

TEST(BaseElement, DepthCellFollowsTheCell) {
    Element element;
    element.SetCell(7, 3);
    EXPECT_EQ(element.cellColumn, 7);
    EXPECT_EQ(element.cellRow, 3);
    // The pair holds the row first, so column 7, row 3 gives {3, 7}.
    EXPECT_EQ(element.GetDepthCell(), std::make_pair(3, 7));
    element.SetCenterOffset(1, 2);
    EXPECT_EQ(element.centerColumn, 1);
    EXPECT_EQ(element.centerRow, 2);
    // Setting the centre offset must leave the depth cell alone.
    EXPECT_EQ(element.GetDepthCell(), std::make_pair(3, 7));
}

} // namespace
