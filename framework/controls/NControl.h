#pragma once

#include "framework/dialogs/XmlControl.h"
#include "framework/util/CountedPointer.h"

#include <map>
#include <string>
#include <vector>

namespace Pine {

class IDialog;
class PineImage;
class Widget;

// The part every control built from the dialogs file carries beside its widget: the description
// it came from, the dialog it reports to, and the controls below it by id.
class NControl {
  public:
    using ControlPtr = ptr::CountedPointer<NControl>;
    using DescriptionPtr = ptr::CountedPointer<XmlControl>;

    NControl();
    NControl(const DescriptionPtr& description, IDialog* owner);
    virtual ~NControl();

    DescriptionPtr GetXmlControl() const { return description; }
    IDialog* GetOwner() const { return owner; }

    // The control of the description's type, or empty for a type there is none of. Types are
    // compared exactly.
    static ControlPtr CreateControl(const DescriptionPtr& description, IDialog* owner);

    // This control's own child of that id first, then the children's, depth first.
    ControlPtr FindControl(const std::string& id);

    // Creates a control for each description with the owner and registers every one made.
    void CreateChildControls(const XmlControl::ControlList& descriptions, IDialog* owner);
    // The first control registered under an id keeps it; every control is listed.
    void RegisterControl(const ControlPtr& control, const std::string& id);

    // The widget part of a control, or none.
    static Widget* AsWidget(NControl* control);

    DescriptionPtr description;
    IDialog* owner = nullptr;
    std::map<std::string, ControlPtr> controlsById;
    std::vector<ControlPtr> controls;

  protected:
    // Places the widget from the description's rectangle: relative to the owner dialog, then moved
    // by the owner's position, so controls hold screen positions.
    void PlaceFromDescription(Widget* widget, PineImage* sizingImage);
};

} // namespace Pine
