/*
 * Turns control descriptions into live controls and keeps them in a tree that can be searched by
 * id. CreateControl picks the class, and a container such as NColumnPanel calls
 * CreateChildControls from its constructor, so creating one control can build a whole subtree. The
 * concrete controls use PlaceFromDescription at the end of their constructors to get their screen
 * rectangle.
 */
#include "framework/controls/NControl.h"

#include "framework/controls/NButton.h"
#include "framework/controls/NCheckbox.h"
#include "framework/controls/NColumnPanel.h"
#include "framework/controls/NEdit.h"
#include "framework/controls/NImage.h"
#include "framework/controls/NList.h"
#include "framework/controls/NProgressBar.h"
#include "framework/controls/NSlider.h"
#include "framework/controls/NText.h"
#include "framework/dialogs/IDialog.h"
#include "framework/widgets/Widget.h"

namespace Pine {

NControl::NControl() = default;

NControl::NControl(const DescriptionPtr& controlDescription, IDialog* controlOwner)
    : description(controlDescription), owner(controlOwner) {}

NControl::~NControl() = default;

NControl::ControlPtr NControl::CreateControl(const DescriptionPtr& controlDescription,
                                             IDialog* controlOwner) {
    const std::string& type = controlDescription->GetType();
    if (type == "button")
        return ControlPtr(new NButton(controlDescription, controlOwner));
    if (type == "checkbox")
        return ControlPtr(new NCheckbox(controlDescription, controlOwner));
    if (type == "slider")
        return ControlPtr(new NSlider(controlDescription, controlOwner));
    if (type == "text")
        return ControlPtr(new NText(controlDescription, controlOwner));
    if (type == "image")
        return ControlPtr(new NImage(controlDescription, controlOwner));
    if (type == "vpanel")
        return ControlPtr(new NColumnPanel(controlDescription, controlOwner));
    if (type == "edit")
        return ControlPtr(new NEdit(controlDescription, controlOwner));
    if (type == "list")
        return ControlPtr(new NList(controlDescription, controlOwner));
    if (type == "progressbar" || type == "pbar" || type == "progress")
        return ControlPtr(new NProgressBar(controlDescription, controlOwner));
    // Callers have to test for this empty pointer; CreateChildControls skips such a description
    // and carries on with its siblings.
    return ControlPtr();
}

// The control's own id is not compared, only those below it. A direct child therefore wins over a
// deeper control of the same id, even one under an earlier sibling.
NControl::ControlPtr NControl::FindControl(const std::string& id) {
    auto entry = controlsById.find(id);
    if (entry != controlsById.end())
        return entry->second;
    for (const ControlPtr& child : controls) {
        ControlPtr found = child->FindControl(id);
        if (found)
            return found;
    }
    return ControlPtr();
}

void NControl::CreateChildControls(const XmlControl::ControlList& descriptions, IDialog* controlOwner) {
    for (const DescriptionPtr& child : descriptions) {
        ControlPtr control = CreateControl(child, controlOwner);
        if (control)
            RegisterControl(control, control->GetXmlControl()->GetId());
    }
}

void NControl::RegisterControl(const ControlPtr& control, const std::string& id) {
    // emplace leaves an existing entry alone: two controls registered as "ok" give one map entry
    // but two list entries. The second cannot be found by that id here, though its own children
    // are still searched.
    controlsById.emplace(id, control);
    controls.push_back(control);
}

// NControl and Widget are unrelated bases of the same object, so only a dynamic cast can cross
// between them. A null control gives null.
Widget* NControl::AsWidget(NControl* control) {
    return dynamic_cast<Widget*>(control);
}

void NControl::PlaceFromDescription(Widget* widget, PineImage* sizingImage) {
    Widget* parent = owner ? owner->GetThis() : nullptr;
    int placedX = 0;
    int placedY = 0;
    int placedWidth = 0;
    int placedHeight = 0;
    description->GetStyle()->CalcRect(parent, sizingImage, placedX, placedY, placedWidth, placedHeight);
    // A rectangle at 20, 30 in a dialog at 100, 50 ends up at 120, 80. Without an owner the
    // offsets are used unchanged.
    if (parent) {
        placedX += parent->x;
        placedY += parent->y;
    }
    widget->Resize(placedX, placedY, placedWidth, placedHeight);
}

} // namespace Pine
