#pragma once

#include "game/screens/NDialog.h"

namespace Pine {

class NImage;
class NText;

// A tutorial step over the level: a picture and a text named by the tutorial file.
class TutorialDlg : public NDialog {
  public:
    TutorialDlg(IGameApp* application, IDialogResult* listener, const std::string& imageId,
                const std::string& textId);

    void ButtonDepress(ButtonWidget* button) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;

    NImage* picture = nullptr;
    NText* text = nullptr;

  private:
    SharedItemRef<PineImage> pictureHandle;
};

} // namespace Pine
