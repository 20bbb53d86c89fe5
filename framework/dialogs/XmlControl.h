#pragma once

#include "framework/dialogs/XmlStyle.h"
#include "framework/util/CountedPointer.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace Pine {

class XmlDialogManager;

// The description of one control of the dialogs file: id, type, its own style combined with the
// named style it uses, and the descriptions of the controls nested in it.
class XmlControl {
  public:
    using ControlList = std::vector<ptr::CountedPointer<XmlControl>>;

    explicit XmlControl(XmlDialogManager* manager);
    virtual ~XmlControl() = default;
    XmlControl(const XmlControl&) = delete;
    XmlControl& operator=(const XmlControl&) = delete;

    // False when the element is not of the accepted kind, has no id, or names a style the file
    // lacks (which is also reported as fatal).
    virtual bool Load(const pugi::xml_node& element);

    const std::string& GetId() const { return id; }
    const std::string& GetType() const { return type; }
    ptr::CountedPointer<XmlStyle> GetStyle() const { return style; }
    const ControlList& GetControls() const { return controls; }

  protected:
    XmlControl(XmlDialogManager* manager, const char* acceptedName, const char* presetType);

    const char* acceptedName;
    XmlDialogManager* manager;
    ptr::CountedPointer<XmlStyle> style;
    ControlList controls;
    std::string id;
    std::string type;
};

} // namespace Pine
