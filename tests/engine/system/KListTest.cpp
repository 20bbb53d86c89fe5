/*
 * Checks a list whose links are followed from the items themselves, by walking it from both ends
 * after each change. The two helpers turn a walk into a vector of ids, which the tests compare
 * with the expected order, the count and the membership test.
 */
#include "engine/system/KList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Item : public KObjectListable {
    explicit Item(int id) : id(id) {}
    int id;
};

std::vector<int> forward(const KList<Item>& list) {
    std::vector<int> ids;
    for (Item* item = list.head(); item; item = KList<Item>::next(item))
        ids.push_back(item->id);
    return ids;
}

std::vector<int> backward(const KList<Item>& list) {
    std::vector<int> ids;
    // Each id is inserted at the front, so a sound list gives the same vector as the forward walk.
    for (Item* item = list.tail(); item; item = KList<Item>::previous(item))
        ids.insert(ids.begin(), item->id);
    return ids;
}

} // namespace

TEST(KList, KeepsOrderAndLinksThroughRemovals) {
    struct Case {
        std::vector<int> removed;
        std::vector<int> left;
    };
    const Case cases[] = {
        {{}, {1, 2, 3, 4}}, {{1}, {2, 3, 4}}, {{4}, {1, 2, 3}},   {{2}, {1, 3, 4}},
        {{2, 3}, {1, 4}},   {{1, 4}, {2, 3}}, {{1, 2, 3, 4}, {}}, {{3, 3}, {1, 2, 4}}, // twice
    };
    for (const Case& c : cases) {
        // Fresh items for every case, so no links carry over from the one before.
        Item items[] = {Item(1), Item(2), Item(3), Item(4)};
        KList<Item> list;
        for (Item& item : items)
            list.append(&item);
        // Ids start at 1 and the array at 0. In the case {3, 3} the second call meets an item
        // already unlinked and must not lower the count again.
        for (int id : c.removed)
            list.remove(&items[id - 1]);
        EXPECT_EQ(forward(list), c.left);
        EXPECT_EQ(backward(list), c.left) << "previous links agree with next links";
        EXPECT_EQ(list.getCount(), int32_t(c.left.size()));
        for (Item& item : items)
            EXPECT_EQ(list.contains(&item), std::find(c.left.begin(), c.left.end(), item.id) != c.left.end());
    }
}

TEST(KList, RemovingAnItemOfAnotherListChangesNothing) {
    Item a(1), b(2), stranger(3);
    KList<Item> list, other;
    list.append(&a);
    list.append(&b);
    other.append(&stranger);
    list.remove(&stranger);
    EXPECT_EQ(forward(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(forward(other), (std::vector<int>{3}));
}
