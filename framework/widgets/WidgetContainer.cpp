/*
 * Keeps the tree links, the dirty marks and the recursive walks that widgets and the manager
 * share. AddWidget gives a widget its parent and manager, then announces it to its subtree;
 * RemoveWidget first lets the manager drop its references and only then cuts the parent link.
 * Dirty marks climb from a widget to the root, which alone works out the overlapping neighbours,
 * and drawing clears them on the way down. Both update passes keep their place in passPosition,
 * which Unlink also moves, so handlers may remove or reorder children meanwhile. Each level
 * restores the two flag masks of a pass, while isOver carries on to later siblings.
 */
#include "framework/widgets/WidgetContainer.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <iterator>

namespace Pine {

WidgetContainer::~WidgetContainer() = default;

// Only widgets are ever added as children, so a container with a parent is a widget.
Widget* WidgetContainer::AsWidget() {
    return static_cast<Widget*>(this);
}

WidgetContainer::WidgetList::iterator WidgetContainer::Find(Widget* widget) {
    return std::find(children.begin(), children.end(), widget);
}

// Outside a pass passPosition rests at end(), so no widget's place matches it. With children A, B,
// C and B removed during its own update, the place moves on to C, and the raised flag keeps the
// loop from stepping over C.
void WidgetContainer::Unlink(WidgetList::iterator position) {
    if (position == passPosition) {
        ++passPosition;
        passPositionMoved = true;
    }
    children.erase(position);
}

Rect WidgetContainer::GetRect() {
    return Rect(x, y, width, height);
}

bool WidgetContainer::Intersects(WidgetContainer* other) {
    // Edges are half open: a container at x 0 with width 10 and another at x 10 only touch, as 10
    // < 0 + 10 fails.
    return x < other->x + other->width && other->x < x + width && y < other->y + other->height &&
           other->y < y + height;
}

// The start picks the place among equal z-orders, and ascending order holds either way. With
// z-orders 0, 0, 5, a new 0 started from end() walks down past the 5 and lands above its equals;
// started from begin() it lands at the very bottom.
void WidgetContainer::InsertInZOrder(Widget* widget, WidgetList::iterator start) {
    auto position = start;
    while (position != children.end() && (*position)->zOrder < widget->zOrder)
        ++position;
    if (position != children.end() &&
        (position == children.begin() || (*position)->zOrder == widget->zOrder)) {
        children.insert(position, widget);
        return;
    }
    while (position != children.begin()) {
        auto below = std::prev(position);
        if ((*below)->zOrder <= widget->zOrder) {
            children.insert(position, widget);
            return;
        }
        position = below;
    }
    children.push_front(widget);
}

void WidgetContainer::AddWidget(Widget* widget) {
    if (Find(widget) != children.end())
        return;
    InsertInZOrder(widget, children.end());
    // The links come first, because MarkDirtyFull climbs through parent to reach the root.
    widget->manager = manager;
    widget->parent = this;
    if (manager) {
        widget->AddedToManager(manager);
        widget->MarkDirtyFull();
        // A pointer at rest may now lie over the new widget, and no move event would report it.
        manager->RecheckMouseOver();
    }
    MarkDirty();
}

void WidgetContainer::RemoveWidget(Widget* widget) {
    auto position = Find(widget);
    if (position == children.end())
        return;
    // The parent link is still needed here: the dirty marking at the end of the detach climbs
    // through it, so that the uncovered area is redrawn.
    widget->DetachFromManager();
    widget->parent = nullptr;
    // The detach may have run widget code; look the widget up again rather than trust the old place.
    position = Find(widget);
    if (position != children.end())
        Unlink(position);
}

void WidgetContainer::DetachFromManager() {
    if (!manager)
        return;
    // Walks a copy, because the handlers run on the way can change the children list.
    for (Widget* child : WidgetList(children))
        child->DetachFromManager();
    WidgetManager* widgetManager = manager;
    Widget* self = AsWidget();
    widgetManager->DisableWidget(self);
    // A modal record can outlast the widgets it names; clearing them keeps RemoveBaseModal from
    // restoring one that has left.
    for (PreModalRecord& record : widgetManager->preModalStack) {
        if (record.previousBaseModalWidget == self)
            record.previousBaseModalWidget = nullptr;
        if (record.previousFocusWidget == self)
            record.previousFocusWidget = nullptr;
    }
    RemovedFromManager(widgetManager);
    MarkDirtyFullChild(self);
    manager = nullptr;
}

bool WidgetContainer::HasWidget(Widget* widget) {
    return Find(widget) != children.end();
}

void WidgetContainer::DisableWidget(Widget* widget) {
    (void)widget;
}

void WidgetContainer::RemoveAllWidgets(bool deleteWidgets, bool recursive) {
    // Takes the front child afresh each turn, so changes made by removal handlers do not upset the
    // loop. An override of RemoveWidget must still unlink the widget, or the loop never ends.
    while (!children.empty()) {
        Widget* widget = children.front();
        RemoveWidget(widget);
        if (recursive)
            widget->RemoveAllWidgets(deleteWidgets, recursive);
        if (deleteWidgets)
            delete widget;
    }
}

void WidgetContainer::SetFocus(Widget* widget) {
    (void)widget;
}

namespace {

// 1 when a is met first, 2 when b is, 0 when neither is in the subtree.
int FirstMet(WidgetContainer* container, Widget* a, Widget* b) {
    // Tests each child before its subtree, the order in which DrawAll paints, so a widget is met
    // before its own descendants.
    for (Widget* child : container->children) {
        if (child == a)
            return 1;
        if (child == b)
            return 2;
        if (int met = FirstMet(child, a, b))
            return met;
    }
    return 0;
}

} // namespace

bool WidgetContainer::IsBelow(Widget* a, Widget* b) {
    return FirstMet(this, a, b) == 1;
}

void WidgetContainer::MarkAllDirty() {
    MarkDirty();
    for (Widget* child : children) {
        // Set before the recursion: the child's own MarkDirty climbs back to MarkDirtyChild here,
        // which returns at once for a dirty child.
        child->dirty = true;
        child->MarkAllDirty();
    }
}

void WidgetContainer::BringToFront(Widget* widget) {
    auto position = Find(widget);
    if (position == children.end())
        return;
    Unlink(position);
    // The widget rises above its equals but not past a higher z-order. A running pass may then
    // meet it a second time.
    InsertInZOrder(widget, children.end());
    widget->ZOrderChanged();
}

void WidgetContainer::BringToBack(Widget* widget) {
    auto position = Find(widget);
    if (position == children.end())
        return;
    Unlink(position);
    InsertInZOrder(widget, children.begin());
    widget->ZOrderChanged();
}

void WidgetContainer::PutBehind(Widget* widget, Widget* reference) {
    auto position = Find(widget);
    if (position == children.end())
        return;
    Unlink(position);
    // With equal z-orders the widget ends directly under reference. If reference is not a child,
    // the start is end() and the widget goes on top of its equals.
    InsertInZOrder(widget, Find(reference));
    widget->ZOrderChanged();
}

void WidgetContainer::PutInFront(Widget* widget, Widget* reference) {
    auto position = Find(widget);
    if (position == children.end())
        return;
    Unlink(position);
    // InsertInZOrder places a widget before an equal start, so the start must be one past
    // reference to end directly above it.
    auto start = Find(reference);
    if (start != children.end())
        ++start;
    InsertInZOrder(widget, start);
    widget->ZOrderChanged();
}

// Positions are relative to the parent: x 5 in a dialog at 100 under a root at 0 gives 105.
Point WidgetContainer::GetAbsPos() {
    if (!parent)
        return Point{x, y};
    Point base = parent->GetAbsPos();
    return Point{base.x + x, base.y + y};
}

void WidgetContainer::MarkDirtyChild(Widget* child) {
    // This return also ends the recursion when overlapping siblings mark each other.
    if (child->dirty)
        return;
    MarkDirty();
    child->dirty = true;
    // Only the root marks the neighbours: below it, redrawing the top-level widget redraws them all.
    if (parent)
        return;
    // What lies under an alpha child shows through, so the siblings below it need redrawing as
    // well as those above.
    if (child->hasAlpha) {
        MarkDirtyFullChild(child);
        return;
    }
    auto position = Find(child);
    if (position == children.end())
        return;
    MarkDirtyOverlapping(++position, child);
}

void WidgetContainer::MarkDirtyOverlapping(WidgetList::iterator position, Widget* child) {
    for (; position != children.end(); ++position) {
        Widget* sibling = *position;
        if (sibling->visible && sibling->Intersects(child))
            MarkDirtyChild(sibling);
    }
}

void WidgetContainer::MarkDirty() {
    if (parent)
        parent->MarkDirtyChild(AsWidget());
    else
        dirty = true;
}

void WidgetContainer::MarkDirtyFullChild(Widget* child) {
    MarkDirtyFull();
    child->dirty = true;
    if (parent)
        return;
    auto position = Find(child);
    if (position == children.end())
        return;
    // Only the part inside the container counts, so an opaque sibling need not cover what sticks
    // out.
    const Rect area = child->GetRect().Intersection(Rect(0, 0, width, height));
    for (auto below = position; below != children.begin();) {
        --below;
        Widget* sibling = *below;
        if (!sibling->visible)
            continue;
        // An opaque sibling that covers the whole area hides everything under it.
        if (!sibling->hasTransparencies && !sibling->hasAlpha && sibling->Contains(area.x, area.y) &&
            sibling->Contains(area.x + area.width - 1, area.y + area.height - 1)) {
            sibling->MarkDirty();
            break;
        }
        if (sibling->Intersects(child))
            MarkDirtyChild(sibling);
    }
    // Starts at the child itself, which is already dirty and so is passed over.
    MarkDirtyOverlapping(position, child);
}

void WidgetContainer::MarkDirtyFull() {
    if (parent)
        parent->MarkDirtyFullChild(AsWidget());
    else
        dirty = true;
}

void WidgetContainer::AddedToManager(WidgetManager* widgetManager) {
    for (Widget* child : children) {
        child->manager = widgetManager;
        child->AddedToManager(widgetManager);
        MarkDirty();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* widgetManager) {
    for (Widget* child : children) {
        // Comes while the child still has its manager, so handlers run by DisableWidget can use
        // it.
        widgetManager->DisableWidget(child);
        child->RemovedFromManager(widgetManager);
        child->manager = nullptr;
    }
}

void WidgetContainer::Update() {
    ++updateCounter;
}

void WidgetContainer::UpdateAll(ModalFlags& flags) {
    const int savedOver = flags.overFlags;
    const int savedUnder = flags.underFlags;
    flags.overFlags = flagModifier.Apply(flags.overFlags);
    flags.underFlags = flagModifier.Apply(flags.underFlags);
    if (flags.GetFlags() & WIDGETFLAGS_MARK_DIRTY)
        MarkDirty();
    if (!manager) {
        flags.overFlags = savedOver;
        flags.underFlags = savedUnder;
        return;
    }
    const uint32_t managerCount = static_cast<uint32_t>(manager->updateCounter);
    // Allows one Update per manager tick, even when reordering makes the pass meet this widget
    // twice.
    if ((flags.GetFlags() & WIDGETFLAGS_UPDATE) && lastManagerCount != managerCount) {
        lastManagerCount = managerCount;
        Update();
    }
    passPosition = children.begin();
    while (passPosition != children.end()) {
        passPositionMoved = false;
        Widget* child = *passPosition;
        // The switch comes before the child's own pass, so the modal widget already uses the over
        // flags.
        if (manager && child == manager->baseModalWidget)
            flags.isOver = true;
        child->UpdateAll(flags);
        if (!passPositionMoved)
            ++passPosition;
    }
    // A nested pass over the same container leaves passPosition at end(); with the flag true the
    // outer loop stops there instead of stepping past it.
    passPositionMoved = true;
    flags.overFlags = savedOver;
    flags.underFlags = savedUnder;
}

void WidgetContainer::UpdateF(float fraction) {
    (void)fraction;
}

void WidgetContainer::UpdateFAll(ModalFlags& flags, float fraction) {
    const int savedOver = flags.overFlags;
    const int savedUnder = flags.underFlags;
    flags.overFlags = flagModifier.Apply(flags.overFlags);
    flags.underFlags = flagModifier.Apply(flags.underFlags);
    if (!manager) {
        flags.overFlags = savedOver;
        flags.underFlags = savedUnder;
        return;
    }
    // Has no tick check, unlike UpdateAll: UpdateF runs on each pass that carries the update flag.
    if (flags.GetFlags() & WIDGETFLAGS_UPDATE)
        UpdateF(fraction);
    passPosition = children.begin();
    while (passPosition != children.end()) {
        passPositionMoved = false;
        Widget* child = *passPosition;
        if (manager && child == manager->baseModalWidget)
            flags.isOver = true;
        child->UpdateFAll(flags, fraction);
        if (!passPositionMoved)
            ++passPosition;
    }
    passPositionMoved = true;
    flags.overFlags = savedOver;
    flags.underFlags = savedUnder;
}

void WidgetContainer::Draw(Graphics* g) {
    (void)g;
}

void WidgetContainer::DrawAll(ModalFlags& flags, Graphics* g) {
    const int savedOver = flags.overFlags;
    const int savedUnder = flags.underFlags;
    flags.overFlags = flagModifier.Apply(flags.overFlags);
    flags.underFlags = flagModifier.Apply(flags.underFlags);
    const int current = flags.GetFlags();
    // The caller has moved the origin to this widget, so the clip starts at 0, 0; its PopState
    // ends the clip.
    if (clip && (current & WIDGETFLAGS_CLIP))
        g->ClipRect(0, 0, width, height);
    if (children.empty()) {
        if (current & WIDGETFLAGS_DRAW)
            Draw(g);
    } else {
        // A saved state of its own keeps what Draw changes from reaching the children painted
        // next.
        if (current & WIDGETFLAGS_DRAW) {
            g->PushState();
            Draw(g);
            g->PopState();
        }
        // Does not use passPosition, so drawing code must not take the current child out of the
        // list.
        for (Widget* child : children) {
            if (!child->visible)
                continue;
            if (manager && child == manager->baseModalWidget)
                flags.isOver = true;
            g->PushState();
            g->Translate(child->x, child->y);
            child->DrawAll(flags, g);
            child->dirty = false;
            g->PopState();
        }
    }
    flags.overFlags = savedOver;
    flags.underFlags = savedUnder;
}

void WidgetContainer::BroadcastNotify() {
    OnNotify();
    for (Widget* child : children)
        child->BroadcastNotify();
}

void WidgetContainer::OnNotify() {}

// Searches from the topmost child down and asks a child's subtree before the child itself, since
// descendants are painted over it.
Widget* WidgetContainer::FindWidgetAt(int px, int py, int flags, bool* found, Point* relative) {
    *found = false;
    flags = flagModifier.Apply(flags);
    bool belowModal = false;
    for (auto position = children.rbegin(); position != children.rend(); ++position) {
        Widget* child = *position;
        int childFlags = child->flagModifier.Apply(flags);
        // Applied after the child's own modifier, so a child cannot add back the mouse flag that
        // the modal widget takes away.
        if (belowModal && manager)
            childFlags = manager->belowModalModifier.Apply(childFlags);
        if ((childFlags & WIDGETFLAGS_ALLOW_MOUSE) && child->visible) {
            bool childFound = false;
            Point childRelative;
            Widget* hit =
                child->FindWidgetAt(px - child->x, py - child->y, childFlags, &childFound, &childRelative);
            if (hit || childFound) {
                *found = true;
                *relative = childRelative;
                return hit;
            }
            const Rect inset = child->GetInsetRect();
            if (child->mouseVisible && px >= inset.x && px < inset.x + inset.width && py >= inset.y &&
                py < inset.y + inset.height) {
                *found = true;
                // A point that is not visible leaves found set, and the search goes on among lower
                // siblings. If none takes it, the level above sees found with a null hit and stops
                // there.
                if (child->IsPointVisible(px - child->x, py - child->y)) {
                    *relative = Point{px - child->x, py - child->y};
                    return child;
                }
            }
        }
        if (manager && child == manager->baseModalWidget)
            belowModal = true;
    }
    return nullptr;
}

} // namespace Pine
