#pragma once

#include "framework/effects/NPyroEffect.h"
#include "game/items/LevelItem.h"

#include <memory>
#include <string>

namespace Pine {

// A pile of food, wood, gold or stones that a worker carries home, placed by the level or left
// by a producer. Two subtypes differ: a cave, which a worker opens to show a picture and a text,
// and a floating pile, which has no birth sparkle.
class ResourceItem : public LevelItem {
  public:
    ResourceItem();
    ~ResourceItem() override;

    std::string GetName() const override { return "ResourceItem"; }
    void DrawTopLayer(Graphics& g) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    void FinishAction() override;
    void OnAddedToBoard() override;
    void StartItemParticle() override;

    bool IsCave() const { return cave; }
    bool IsFloating() const { return floating; }

    std::unique_ptr<NPyroEffect> particle;
    bool cave = false;
    bool floating = false;
    // A cave's picture and text for the item-information dialog.
    std::string dialogText;
    std::string dialogImage;
    int dialogFrame = 0;
};

} // namespace Pine
