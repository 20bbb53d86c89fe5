#pragma once

#include <vector>

namespace Pine {

class Graphics;
class IMoveItem;

// The transient things a screen updates and draws every frame (particle effects, sprite
// particles, ribbon tips). It owns them and deletes each as soon as it reports that it has
// finished. Finished entries become free slots that later additions reuse; the list is never
// compacted, so a steady stream of short effects does not grow it.
class MoveableItemsArray {
  public:
    MoveableItemsArray() = default;
    virtual ~MoveableItemsArray();
    MoveableItemsArray(const MoveableItemsArray&) = delete;
    MoveableItemsArray& operator=(const MoveableItemsArray&) = delete;

    // Into the first free slot, else onto the pending list that the next Update merges; the main
    // list never grows here, so items may be added from inside an item's Update.
    void Add(IMoveItem* item);
    void Update(int elapsedMs);
    // Draws the active items; never deletes.
    void Draw(Graphics* graphics);
    void Clear();

    // Items held, pending ones included.
    int Count() const;
    // The item is still held (pending or merged): a pointer kept by someone else is still valid.
    bool Contains(const IMoveItem* item) const;
    // The merged items, free slots (null) included; added ones join at the next Update.
    const std::vector<IMoveItem*>& GetItems() const { return items; }

  private:
    std::vector<IMoveItem*> pending;
    std::vector<IMoveItem*> items;
};

} // namespace Pine
