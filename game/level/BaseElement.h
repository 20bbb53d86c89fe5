#pragma once

#include "game/level/GameObject.h"

#include <string>
#include <utility>
#include <vector>

namespace Pine {

class Graphics;

// Everything that stands on a level board: the level items and the units. It carries the names
// by which the rest of the game recognises an element (kind code, special kind, template name,
// type, subtype), the element's cells and a rectangular hit test.
class BaseElement : public GameObject {
  public:
    BaseElement() = default;
    BaseElement(const BaseElement&) = delete;
    BaseElement& operator=(const BaseElement&) = delete;

    // The class name.
    virtual std::string GetName() const = 0;
    virtual ~BaseElement() = default;
    // (row, column) of the cell whose row decides the draw order.
    virtual std::pair<int, int> GetDepthCell() const { return {depthRow, depthColumn}; }
    // Moves the element to the cell; the depth cell follows.
    virtual void SetCell(int column, int row);
    virtual void SetCenterOffset(int column, int row);
    // An open-edged rectangle around the hit centre, in the element's pixel frame. A hidden
    // element is hit only while a worker can reach it.
    virtual bool HitTest(int x, int y) const;
    virtual void Draw(Graphics& g);
    virtual void DrawTransport(Graphics& g);
    virtual void DrawPlain(Graphics& g);
    virtual void DrawTopLayer(Graphics& g);
    virtual bool IsAccessible() const { return accessible; }
    virtual bool IsOverItem() const { return overItem; }
    virtual bool IsUnit() const { return false; }
    virtual bool IsSelectionOver() const { return false; }
    // A cell this element's transfer acted on was reset: the element forgets that transfer.
    virtual void ResetTransfer() {}

    // Exact comparisons of the element's names.
    bool IsType(const std::string& name) const { return type == name; }
    bool IsTypeAndSubtype(const std::string& typeName, const std::string& subtypeName) const {
        return type == typeName && subtype == subtypeName;
    }
    bool IsTypeIn(const std::vector<std::string>& names) const { return Contains(names, type); }
    bool IsSubtype(const std::string& name) const { return subtype == name; }
    bool IsSubtypeIn(const std::vector<std::string>& names) const { return Contains(names, subtype); }
    bool IsKind(const std::string& name) const { return kindCode == name; }
    bool IsKindIn(const std::vector<std::string>& names) const { return Contains(names, kindCode); }
    bool IsSpecialKind(const std::string& name) const { return specialKind == name; }
    bool IsSpecialKindIn(const std::vector<std::string>& names) const { return Contains(names, specialKind); }

    // Sets the hit rectangle and the squares the hit test compares with.
    void SetHitBounds(int centreX, int centreY, int halfWidth, int halfHeight);

    std::string kindCode;
    std::string specialKind;
    int cellRow = 0;
    int cellColumn = 0;
    int centerRow = 0;
    int centerColumn = 0;
    int depthRow = 0;
    int depthColumn = 0;
    std::string templateName;
    std::string type;
    std::string subtype;
    bool accessible = false;
    bool hidden = false;
    // While set the board's item container leaves the element out of its draw passes.
    bool drawnElsewhere = false;
    bool overItem = false;
    int hitCenterX = 0;
    int hitCenterY = 0;
    int hitHalfWidth = 0;
    int hitHalfHeight = 0;
    int hitHalfWidthSquared = 0;
    int hitHalfHeightSquared = 0;

  private:
    static bool Contains(const std::vector<std::string>& names, const std::string& name);
};

} // namespace Pine
