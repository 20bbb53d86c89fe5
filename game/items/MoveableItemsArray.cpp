/*
 * Keeps heap-allocated items in two lists: Add fills a free slot or queues the item, and Update
 * merges the queue before stepping the merged items. An item found inactive is deleted instead of
 * stepped, and its slot becomes null for reuse. Because that check comes before the step, an item
 * that finishes during its own Update stays held, undrawn, until the next Update.
 */
#include "game/items/MoveableItemsArray.h"

#include "framework/effects/IMoveItem.h"

#include <cstddef>

namespace Pine {

MoveableItemsArray::~MoveableItemsArray() {
    Clear();
}

void MoveableItemsArray::Add(IMoveItem* item) {
    for (IMoveItem*& slot : items)
        if (!slot) {
            slot = item;
            return;
        }
    pending.push_back(item);
}

void MoveableItemsArray::Update(int elapsedMs) {
    if (!pending.empty()) {
        std::vector<IMoveItem*> arrivals;
        arrivals.swap(pending);
        for (IMoveItem* item : arrivals) {
            bool placed = false;
            for (IMoveItem*& slot : items)
                if (!slot) {
                    slot = item;
                    placed = true;
                    break;
                }
            if (!placed)
                items.push_back(item);
        }
    }
    // By index: an item's Update may add to a free slot of this list (never growing it).
    for (size_t i = 0; i < items.size(); ++i) {
        // An item added during this pass to a slot after i is stepped in the same pass; one added
        // before i waits for the next.
        IMoveItem* item = items[i];
        if (!item)
            continue;
        if (item->IsActive()) {
            item->Update(elapsedMs);
        } else {
            // Emptied before the delete, so a destructor that calls back into this list does not
            // meet the dying pointer.
            items[i] = nullptr;
            delete item;
        }
    }
}

void MoveableItemsArray::Draw(Graphics* graphics) {
    for (IMoveItem* item : items)
        if (item && item->IsActive())
            item->Draw(graphics);
}

void MoveableItemsArray::Clear() {
    std::vector<IMoveItem*> main;
    main.swap(items);
    for (IMoveItem* item : main)
        delete item;
    std::vector<IMoveItem*> waiting;
    // Taken only after the main items are gone, so whatever their destructors add is deleted here
    // too.
    waiting.swap(pending);
    for (IMoveItem* item : waiting)
        delete item;
}

int MoveableItemsArray::Count() const {
    int count = int(pending.size());
    for (IMoveItem* item : items)
        if (item)
            ++count;
    return count;
}

bool MoveableItemsArray::Contains(const IMoveItem* item) const {
    if (!item)
        return false;
    for (const IMoveItem* held : items)
        if (held == item)
            return true;
    for (const IMoveItem* held : pending)
        if (held == item)
            return true;
    return false;
}

} // namespace Pine
