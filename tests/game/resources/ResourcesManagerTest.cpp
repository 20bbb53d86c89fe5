#include "game/resources/ResourcesManager.h"

#include "framework/events/EventsManager.h"
#include "game/board/LevelBoard.h"
#include "game/items/LevelItem.h"
#include "tests/game/board/LevelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ItemPtr = ptr::CountedPointer<Pine::LevelItem>;
using Strings = std::vector<std::string>;

ItemPtr Item(const char* type, const char* subtype) {
    ItemPtr item(new Pine::LevelItem());
    item->type = type;
    item->subtype = subtype;
    return item;
}

// The manager as the board makes it, counting what the bus hands it.
class HearingManager : public Pine::ResourcesManager {
  public:
    void OnEvent(Pine::Event& event) override {
        ++heard;
        Pine::ResourcesManager::OnEvent(event);
    }
    int heard = 0;
};

// The manager holds the generators it gathered, lets go of them when it gathers again or a new
// level starts it, and is on the bus from its start on without the bus changing what it holds.
TEST(ResourcesManager, HoldsTheGeneratorsItGatheredUntilTheNextGatheringOrLevel) {
    auto* bus = new Pine::EventsManager();
    auto manager = std::make_unique<HearingManager>();
    Pine::ResourcesManager::ItemList items = {
        Item("res_generator", "bush"), Item("res_generator", "bonusgen"), Item("resource", "wood"),
        Item("res_generator", ""),     Item("building", "res_generator"), ItemPtr()};
    manager->Collect(items);
    ASSERT_EQ(manager->GetGenerators().size(), 2u);
    EXPECT_EQ(manager->GetGenerators()[0].get(), items[0].get());
    EXPECT_EQ(manager->GetGenerators()[1].get(), items[3].get());
    EXPECT_EQ(items[0].useCount(), 2);
    EXPECT_EQ(items[1].useCount(), 1);

    // Gathering again replaces the list rather than adding to it.
    manager->Collect({items[0]});
    ASSERT_EQ(manager->GetGenerators().size(), 1u);
    EXPECT_EQ(items[0].useCount(), 2);
    EXPECT_EQ(items[3].useCount(), 1);

    // Not on the bus before its start.
    bus->PostEvent(7, nullptr, 5, 0);
    bus->DispatchEvents();
    EXPECT_EQ(manager->heard, 0);

    // A new level starts it from an empty list, on the bus.
    manager->Init(nullptr);
    EXPECT_TRUE(manager->GetGenerators().empty());
    EXPECT_EQ(items[0].useCount(), 1);
    manager->Collect(items);
    bus->PostEvent(7, nullptr, 5, 0);
    bus->PostEvent(9, nullptr, 3, 0);
    bus->DispatchEvents();
    EXPECT_EQ(manager->heard, 2);
    EXPECT_EQ(manager->GetGenerators().size(), 2u);

    // Going, it lets go of them. The bus keeps no count of its listeners: a fresh bus takes the
    // place of this one first.
    new Pine::EventsManager();
    manager.reset();
    EXPECT_EQ(items[0].useCount(), 1);
    EXPECT_EQ(items[3].useCount(), 1);
}

class ResourcesManagerOnBoard : public leveltest::BoardFixture {};

// The first demo level stands every kind of generator on the board: the board's start hands the
// manager all but the bonus generator, the board's own items in the board's order.
TEST_F(ResourcesManagerOnBoard, GathersTheLevelsGeneratorsButNotTheBonusGenerator) {
    StartOnBoard(1, "01");
    auto manager = Board().GetManager(Pine::MANAGER_RESOURCES).staticCast<Pine::ResourcesManager>();
    EXPECT_EQ(manager->GetBoard(), &Board());
    Strings gathered;
    for (const ItemPtr& generator : manager->GetGenerators()) {
        gathered.push_back(generator->templateName);
        const auto& onBoard = Board().GetItems();
        EXPECT_NE(std::find(onBoard.begin(), onBoard.end(), generator), onBoard.end())
            << generator->templateName;
    }
    EXPECT_EQ(gathered, (Strings{"gen_1", "bush_1", "help_food", "help_gold", "help_wood"}));
    EXPECT_TRUE(Board().FindItemByType("res_generator", "bonusgen")) << "the bonus generator is on the board";
}

} // namespace
