#pragma once

#include "framework/dialogs/XmlControl.h"

namespace Pine {

// The description of a dialog: a control description read from a "dialog" element.
class XmlDialogData : public XmlControl {
  public:
    explicit XmlDialogData(XmlDialogManager* manager);
};

} // namespace Pine
