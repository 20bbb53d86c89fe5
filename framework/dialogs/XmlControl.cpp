/*
 * Turns one XML element into a control description, and its nested elements into a tree of them.
 * Load checks the element name and id, settles the type, merges the named style with the element's
 * own entries, then recurses. Named styles are looked up in the manager, so they must have been
 * read before.
 */
#include "framework/dialogs/XmlControl.h"

#include "framework/dialogs/XmlDialogManager.h"
#include "framework/util/FatalError.h"

#include <cstring>

namespace Pine {

XmlControl::XmlControl(XmlDialogManager* owner) : XmlControl(owner, "control", "") {}

XmlControl::XmlControl(XmlDialogManager* owner, const char* accepted, const char* presetType)
    : acceptedName(accepted), manager(owner), style(new XmlStyle()), type(presetType) {}

bool XmlControl::Load(const pugi::xml_node& element) {
    if (std::strcmp(element.name(), acceptedName) != 0)
        return false;
    pugi::xml_attribute idAttribute = element.attribute("id");
    if (!idAttribute)
        return false;
    id = idAttribute.value();
    // Other kinds keep the type preset by their constructor, even if the element has a type
    // attribute.
    if (std::strcmp(acceptedName, "control") == 0) {
        if (pugi::xml_attribute typeAttribute = element.attribute("type"))
            type = typeAttribute.value();
    }
    if (pugi::xml_attribute styleAttribute = element.attribute("style")) {
        ptr::CountedPointer<XmlStyle> named = manager ? manager->GetStyle(styleAttribute.value()) : nullptr;
        if (!named) {
            ShowFatalErrorAndStop(std::string("Control style '") + styleAttribute.value() +
                                  "' was not found");
            return false;
        }
        // Copying into this control's own style keeps the element's additions out of the named
        // style, which other controls may use. With x=10 in the style and x=20 in the element, x
        // stays 10.
        style->CopyFrom(*named);
    }
    // The style's values win: the element only adds what the style leaves out.
    style->AddOwnEntries(element);
    // A child that has no id or fails to load is left out, and the parent still succeeds.
    if (pugi::xml_node children = element.child("controls")) {
        for (pugi::xml_node child : children.children()) {
            if (!child.attribute("id"))
                continue;
            ptr::CountedPointer<XmlControl> control(new XmlControl(manager));
            if (control->Load(child))
                controls.push_back(control);
        }
    }
    return true;
}

} // namespace Pine
