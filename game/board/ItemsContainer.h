#pragma once

#include "framework/util/CountedPointer.h"
#include "game/level/BaseElement.h"

#include <deque>
#include <vector>

namespace Pine {

class Graphics;
class LevelBoard;

// Draws the board's items back to front: one list per board row, chosen by the item's depth
// cell, so an item on a lower row covers those above it. The workers are kept apart and join the
// rows of the cells they stand on for the main pass only.
class ItemsContainer {
  public:
    using ElementPtr = ptr::CountedPointer<BaseElement>;
    using Layer = std::vector<ElementPtr>;

    ItemsContainer() = default;
    virtual ~ItemsContainer() = default;
    ItemsContainer(const ItemsContainer&) = delete;
    ItemsContainer& operator=(const ItemsContainer&) = delete;

    // One empty layer per row; forgets everything held.
    void Init(int layers, LevelBoard* levelBoard);
    // An empty pointer throws ptr::NullPointerException.
    void Add(const ElementPtr& element);
    // The first entry of the same object leaves its list; nothing when none matches.
    void Remove(const ElementPtr& element);
    void Clear();

    // The ground patches (sand, cracks, swamps).
    void DrawGroundObstacles(Graphics* g);
    // Ropes, ladders, teleports and bridges.
    void DrawTransfers(Graphics* g);
    // The items and the workers, with the hover mark at the hovered item's row; with plain set,
    // the items alone without their effects.
    void Draw(Graphics* g, bool plain);
    void DrawTopLayers(Graphics* g);
    void DrawBounds(Graphics* g);
    // The valley field's two passes.
    void DrawPass(Graphics* g, bool groundOnly);

    int GetLayerCount() const { return int(layers.size()); }
    const Layer& GetLayer(int index) const { return layers[size_t(index)]; }
    const Layer& GetUnits() const { return units; }

  private:
    static bool IsUnitElement(const BaseElement& element);
    static bool IsGroundObstacle(const BaseElement& element);
    static bool IsTransfer(const BaseElement& element);
    // The row's layer, clamped onto the board.
    size_t LayerOf(int row) const;
    Layer& ListOf(const BaseElement& element);
    // Units join their rows (the last when riding); the returned layers tell where they went.
    std::vector<size_t> AddUnitsToLayers();
    void RemoveUnitsFromLayers(const std::vector<size_t>& joined);
    template <typename Visit> void ForEach(Visit visit);

    LevelBoard* board = nullptr;
    std::vector<Layer> layers;
    Layer units;
    // The copies the walks over the layers go through (stable as walks nest), and how deep the
    // walks now are.
    std::deque<Layer> layerCopies;
    size_t walking = 0;
};

} // namespace Pine
