#pragma once

#include "framework/widgets/Rect.h"

#include <cstdint>
#include <list>

namespace Pine {

class Graphics;
class Widget;
class WidgetManager;

// Bits of the flags handed down the widget tree.
enum WidgetFlags {
    WIDGETFLAGS_UPDATE = 1,
    WIDGETFLAGS_MARK_DIRTY = 2,
    WIDGETFLAGS_DRAW = 4,
    WIDGETFLAGS_CLIP = 8,
    WIDGETFLAGS_ALLOW_MOUSE = 16,
    WIDGETFLAGS_ALLOW_FOCUS = 32,
};

struct FlagModifier {
    int addFlags = 0;
    int removeFlags = 0;

    int Apply(int flags) const { return (flags | addFlags) & ~removeFlags; }
};

// Flags of one update or draw pass: widgets at or above the base modal widget use the over flags,
// the ones below it the under flags. Once set, is-over stays set for the rest of the pass.
struct ModalFlags {
    int overFlags = 0;
    int underFlags = 0;
    bool isOver = false;

    int GetFlags() const { return isOver ? overFlags : underFlags; }
};

// Ordered children (bottom first, ascending z-order), dirty marking and the recursive passes shared by
// widgets and the widget manager. Children are referenced, never owned.
class WidgetContainer {
  public:
    using WidgetList = std::list<Widget*>;

    WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    virtual ~WidgetContainer();

    virtual Rect GetRect();
    virtual bool Intersects(WidgetContainer* other);
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(Widget* widget);
    virtual void DisableWidget(Widget* widget);
    virtual void RemoveAllWidgets(bool deleteWidgets, bool recursive);
    virtual void SetFocus(Widget* widget);
    virtual bool IsBelow(Widget* a, Widget* b);
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* widget);
    virtual void BringToBack(Widget* widget);
    virtual void PutBehind(Widget* widget, Widget* reference);
    virtual void PutInFront(Widget* widget, Widget* reference);
    virtual Point GetAbsPos();
    virtual void MarkDirtyChild(Widget* child);
    virtual void MarkDirty();
    virtual void MarkDirtyFullChild(Widget* child);
    virtual void MarkDirtyFull();
    virtual void AddedToManager(WidgetManager* widgetManager);
    virtual void RemovedFromManager(WidgetManager* widgetManager);
    virtual void Update();
    virtual void UpdateAll(ModalFlags& flags);
    virtual void UpdateF(float fraction);
    virtual void UpdateFAll(ModalFlags& flags, float fraction);
    virtual void Draw(Graphics* g);
    virtual void DrawAll(ModalFlags& flags, Graphics* g);
    virtual void BroadcastNotify();
    virtual void OnNotify();

    // Hit test with the point in this container's coordinates. Returns the widget hit, with the point
    // relative to it; found is set when a widget claimed the point, even one that did not take it.
    Widget* FindWidgetAt(int px, int py, int flags, bool* found, Point* relative);

    WidgetList children;
    WidgetManager* manager = nullptr;
    WidgetContainer* parent = nullptr;
    bool passPositionMoved = false;
    WidgetList::iterator passPosition = children.end();
    uint32_t lastManagerCount = 0;
    int updateCounter = 0;
    bool dirty = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    bool clip = true;
    FlagModifier flagModifier;
    int priority = 0;
    int zOrder = 0;

  protected:
    void InsertInZOrder(Widget* widget, WidgetList::iterator start);
    // Called on a widget being removed: clears every reference the manager holds to it and its subtree.
    void DetachFromManager();

  private:
    WidgetList::iterator Find(Widget* widget);
    // Marks dirty the visible children from position up that overlap the child.
    void MarkDirtyOverlapping(WidgetList::iterator position, Widget* child);
    // Removes the widget from the list without losing the place of a running update pass.
    void Unlink(WidgetList::iterator position);
    Widget* AsWidget();
};

} // namespace Pine
