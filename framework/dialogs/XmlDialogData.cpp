/*
 * Fixes both the accepted element name and the type to "dialog", leaving the rest to XmlControl.
 */
#include "framework/dialogs/XmlDialogData.h"

namespace Pine {

XmlDialogData::XmlDialogData(XmlDialogManager* owner) : XmlControl(owner, "dialog", "dialog") {}

} // namespace Pine
