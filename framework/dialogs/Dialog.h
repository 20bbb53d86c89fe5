#pragma once

#include "framework/widgets/Widget.h"

#include <string>

namespace Pine {

class PineImage;

// The framework dialog, reduced to what the widget manager asks of a named dialog: its name (the
// widget's), whether it is modal and the height it wants for a width.
class Dialog : public Widget {
  public:
    Dialog(PineImage* backgroundImage, PineImage* buttonImage, const std::string& name, bool modal,
           const std::wstring& header, const std::wstring& lines, const std::wstring& footer, int buttonMode);

    virtual int GetPreferredHeight(int width);
    virtual bool IsModal();

  protected:
    bool modal = false;
};

} // namespace Pine
