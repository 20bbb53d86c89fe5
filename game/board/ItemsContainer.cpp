/*
 * Holds the level's items in one list per grid row, with the units in a list of their own, and
 * draws row by row so that later rows cover earlier ones. Add and Remove pick the list through
 * ListOf, while the draw methods walk the rows through ForEach. Units join the rows just for the
 * length of a full Draw or DrawPass, between AddUnitsToLayers and RemoveUnitsFromLayers. Init must
 * set the number of rows before anything but a unit is added.
 */
#include "game/board/ItemsContainer.h"

#include "framework/graphics/Graphics.h"
#include "game/board/LevelBoard.h"
#include "game/level/KindCodes.h"
#include "game/items/LevelItem.h"

#include <algorithm>

namespace Pine {

namespace {
const std::vector<std::string> kTransferTypes = {"rope", "ladder", "teleport", "bridge"};
const std::vector<std::string> kGroundSubtypes = {"sands", "crack", "swamp"};
} // namespace

void ItemsContainer::Init(int layerCount, LevelBoard* levelBoard) {
    units.clear();
    layers.clear();
    board = levelBoard;
    layers.resize(size_t(std::max(layerCount, 0)));
}

void ItemsContainer::Clear() {
    units.clear();
    for (Layer& layer : layers)
        layer.clear();
}

bool ItemsContainer::IsUnitElement(const BaseElement& element) {
    return element.kindCode == KindCode::kWorker || element.kindCode == "BUILDER";
}

bool ItemsContainer::IsGroundObstacle(const BaseElement& element) {
    return element.IsType("obstacle") && element.IsSubtypeIn(kGroundSubtypes);
}

bool ItemsContainer::IsTransfer(const BaseElement& element) {
    return element.IsTypeIn(kTransferTypes);
}

// Throws while there are no layers, as after an Init with a count of 0 or less. With 44 layers,
// row -2 gives 0 and row 50 gives 43.
size_t ItemsContainer::LayerOf(int row) const {
    // The board keeps every item on its grid; a row off it is drawn at the nearest edge instead of
    // writing past the layers.
    if (layers.empty())
        throw ptr::NullPointerException();
    return size_t(std::clamp(row, 0, int(layers.size()) - 1));
}

ItemsContainer::Layer& ItemsContainer::ListOf(const BaseElement& element) {
    if (IsUnitElement(element))
        return units;
    return layers[LayerOf(element.GetDepthCell().first)];
}

void ItemsContainer::Add(const ElementPtr& element) {
    ListOf(*element).push_back(element);
}

// Looks only in the list the element belongs to now, so its depth row must still lead to the layer
// it was added to; otherwise nothing is found and nothing is erased.
void ItemsContainer::Remove(const ElementPtr& element) {
    Layer& list = ListOf(*element);
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const ElementPtr& entry) { return entry.get() == element.get(); });
    if (found != list.end())
        list.erase(found);
}

template <typename Visit> void ItemsContainer::ForEach(Visit visit) {
    // Each layer is walked in a copy, as drawing may change what the board holds. The copies'
    // memory is kept from pass to pass, one a depth of nested walks, so that the passes of every
    // frame do not allocate; a copy lets its items go when the next layer is copied into it, and
    // at the walk's end.
    if (walking == layerCopies.size())
        layerCopies.emplace_back();
    Layer& layer = layerCopies[walking];
    ++walking;
    // Restores the nesting depth however the walk ends, also when visit throws; otherwise later
    // walks would start one copy too deep.
    struct Done {
        ItemsContainer& container;
        Layer& layer;
        ~Done() {
            layer.clear();
            --container.walking;
        }
    } done{*this, layer};
    for (size_t index = 0; index < layers.size(); ++index) {
        layer.assign(layers[index].begin(), layers[index].end());
        for (const ElementPtr& element : layer) {
            BaseElement& item = *element;
            if (!item.drawnElsewhere)
                visit(element, item);
        }
    }
}

void ItemsContainer::DrawGroundObstacles(Graphics* g) {
    ForEach([&](const ElementPtr&, BaseElement& item) {
        if (IsGroundObstacle(item))
            item.Draw(*g);
    });
}

void ItemsContainer::DrawTransfers(Graphics* g) {
    ForEach([&](const ElementPtr&, BaseElement& item) {
        if (IsTransfer(item))
            item.Draw(*g);
    });
}

// Records the layer each unit joined, so that the same entries can be taken off later: units in
// rows 5, 5 and 9 give {5, 5, 9}.
std::vector<size_t> ItemsContainer::AddUnitsToLayers() {
    std::vector<size_t> joined;
    joined.reserve(units.size());
    for (const ElementPtr& unit : units) {
        size_t layer = LayerOf(unit->cellRow);
        layers[layer].push_back(unit);
        joined.push_back(layer);
    }
    return joined;
}

// Takes one entry off the end of a layer each time it is listed, so {5, 5, 9} drops two from layer
// 5 and one from layer 9. This relies on the units still being the last entries there.
void ItemsContainer::RemoveUnitsFromLayers(const std::vector<size_t>& joined) {
    for (size_t layer : joined)
        if (!layers[layer].empty())
            layers[layer].pop_back();
}

void ItemsContainer::Draw(Graphics* g, bool plain) {
    // The plain picture leaves out the units, as they have not joined the layers at this point.
    if (plain) {
        ForEach([&](const ElementPtr&, BaseElement& item) {
            if (!IsGroundObstacle(item))
                item.DrawPlain(*g);
        });
        return;
    }
    std::vector<size_t> joined = AddUnitsToLayers();
    const BaseElement* hovered =
        board ? static_cast<const BaseElement*>(board->GetHoveredItem().get()) : nullptr;
    ForEach([&](const ElementPtr&, BaseElement& item) {
        // Over items wait for the passes below; transfers and ground obstacles have draw methods
        // of their own.
        if (!item.IsOverItem() && !IsTransfer(item) && !IsGroundObstacle(item))
            item.Draw(*g);
        if (&item == hovered && !item.IsSelectionOver())
            board->DrawSelection(g);
    });
    // Units are skipped here although they are still in the layers, because the next loop draws
    // them from their own list.
    ForEach([&](const ElementPtr&, BaseElement& item) {
        if (item.IsOverItem() && !item.IsUnit()) {
            item.Draw(*g);
            if (&item == hovered)
                board->DrawSelection(g);
        }
    });
    for (const ElementPtr& unit : Layer(units))
        if (unit->IsOverItem())
            unit->Draw(*g);
    // Has to run before the units leave the layers, or their transport would not be drawn.
    ForEach([&](const ElementPtr&, BaseElement& item) { item.DrawTransport(*g); });
    RemoveUnitsFromLayers(joined);
}

void ItemsContainer::DrawTopLayers(Graphics* g) {
    ForEach([&](const ElementPtr&, BaseElement& item) {
        // Under the fog until the workers reach it.
        if (!(item.hidden && !item.accessible))
            item.DrawTopLayer(*g);
    });
}

void ItemsContainer::DrawBounds(Graphics* g) {
    g->SetColor(Color(255, 0, 0));
    ForEach([&](const ElementPtr&, BaseElement& item) {
        g->DrawRect(item.hitCenterX - item.hitHalfWidth, item.hitCenterY - item.hitHalfHeight,
                    2 * item.hitHalfWidth, 2 * item.hitHalfHeight);
    });
}

// Unlike Draw, the full pass keeps transfers and over items in row order and draws no selection.
void ItemsContainer::DrawPass(Graphics* g, bool groundOnly) {
    if (groundOnly) {
        DrawGroundObstacles(g);
        return;
    }
    std::vector<size_t> joined = AddUnitsToLayers();
    ForEach([&](const ElementPtr&, BaseElement& item) {
        if (!IsGroundObstacle(item))
            item.Draw(*g);
    });
    ForEach([&](const ElementPtr&, BaseElement& item) { item.DrawTransport(*g); });
    RemoveUnitsFromLayers(joined);
}

} // namespace Pine
