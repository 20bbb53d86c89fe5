#pragma once

#include "framework/util/CountedPointer.h"
#include "game/managers/BaseManager.h"

#include <string>
#include <vector>

namespace Pine {

class LevelItem;

// Turns the player's mouse on the board into orders and tooltips: a click on an item sends a
// worker, a click on the next road section has it built, any other click shows a small cross;
// moving the mouse keeps the one tooltip up to date.
class InteractionManager : public BaseManager {
  public:
    using ItemPtr = ptr::CountedPointer<LevelItem>;

    // Registers on the event bus.
    InteractionManager();

    void OnEvent(Event& event) override;

    // Clicks and moves on the board, in board pixels.
    virtual void OnClick(int x, int y);
    virtual void OnMouseMove(int x, int y);
    // Whether a worker could be sent to the item now.
    virtual bool IsClickable(const ItemPtr& item);
    virtual bool IsItemClickable(LevelItem* item);
    // The topmost item shown on the board under the point.
    ItemPtr FindItemAt(int x, int y);
    void ShowRoadTooltip(int x, int y, bool isClick);
    // The road section's tooltip text and its style (0 normal, 1 warning).
    std::wstring BuildCellTooltip(int sectionIndex, bool isClick, int& style);

    static const std::vector<std::string>& ClickableKinds();

    int mouseX = 0;
    int mouseY = 0;
    ItemPtr hoveredItem;
    bool clickTooltip = false;
    std::wstring tooltipText;
    int tooltipStyle = 0;
    int roadSectionShown = -1;
    float tooltipX = 0.0f;
    float tooltipY = 0.0f;

  private:
    // The kind code a click dispatches on: a broken building has its own.
    static std::string ClickKind(const LevelItem& item);
    void ShowTooltip(int x, int y, int style, const std::wstring& text, bool isClick, const ItemPtr& item);
    void ForgetHover();
    // An order the animal on the map refused: show the player where it stands.
    void PointAtAnimal();
};

} // namespace Pine
