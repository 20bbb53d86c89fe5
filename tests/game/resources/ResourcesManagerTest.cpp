#include "game/resources/ResourcesManager.h"

#include "framework/events/EventsManager.h"
#include "game/items/LevelItem.h"

#include <gtest/gtest.h>

namespace {

ptr::CountedPointer<Pine::LevelItem> Item(const char* type, const char* subtype) {
    ptr::CountedPointer<Pine::LevelItem> item(new Pine::LevelItem());
    item->type = type;
    item->subtype = subtype;
    return item;
}

TEST(ResourcesManager, GathersTheResourceGeneratorsButNotTheBonusGenerators) {
    auto* bus = new Pine::EventsManager();
    Pine::ResourcesManager manager;
    EXPECT_EQ(manager.GetName(), "Manager");
    Pine::ResourcesManager::ItemList items = {Item("res_generator", "bush"),
                                              Item("res_generator", "bonusgen"), Item("resource", "wood"),
                                              Item("res_generator", ""), Item("building", "res_generator")};
    manager.Collect(items);
    ASSERT_EQ(manager.GetGenerators().size(), 2u);
    EXPECT_EQ(manager.GetGenerators()[0].get(), items[0].get());
    EXPECT_EQ(manager.GetGenerators()[1].get(), items[3].get());

    // A new level starts from an empty list and listens to the bus, hearing nothing it acts on.
    manager.Init(nullptr);
    EXPECT_TRUE(manager.GetGenerators().empty());
    bus->PostEvent(7, nullptr, 5, 0);
    bus->DispatchEvents();
    bus->Clear();
}

} // namespace
