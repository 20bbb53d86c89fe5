#pragma once

#include <vector>

namespace Pine {

class Graphics;

// A pool of particle effects that are never dropped while it lives: a stopped effect is handed
// out again, keeping its loaded file, instead of loading a new one. It owns its effects.
template <typename T> class ActiveItemsArray {
  public:
    ActiveItemsArray() = default;
    virtual ~ActiveItemsArray() { Clear(); }
    ActiveItemsArray(const ActiveItemsArray&) = delete;
    ActiveItemsArray& operator=(const ActiveItemsArray&) = delete;

    // The first effect that is not running, unchanged (it keeps its last name, position and
    // file); a new one appended when every effect runs.
    T* GetFreeItem() {
        for (T* item : items)
            if (!item->IsActive())
                return item;
        items.push_back(new T());
        return items.back();
    }
    // In list order, the running effects only. By index: an effect's update may take a new one
    // from the pool.
    static void UpdateActive(ActiveItemsArray& array, int elapsedMs) {
        for (size_t i = 0; i < array.items.size(); ++i)
            if (array.items[i]->IsActive())
                array.items[i]->Update(elapsedMs);
    }
    static void DrawActive(ActiveItemsArray& array, Graphics* graphics) {
        for (size_t i = 0; i < array.items.size(); ++i)
            if (array.items[i]->IsActive())
                array.items[i]->Draw(graphics);
    }
    void Clear() {
        std::vector<T*> held;
        held.swap(items);
        for (T* item : held)
            delete item;
    }
    const std::vector<T*>& GetItems() const { return items; }

  private:
    std::vector<T*> items;
};

} // namespace Pine
