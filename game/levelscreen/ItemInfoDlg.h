#pragma once

#include "game/screens/NDialog.h"

namespace Pine {

class NImage;
class NText;

// What the player found in a cave: the item's picture and its text. Closing it tells the level.
class ItemInfoDlg : public NDialog {
  public:
    ItemInfoDlg(IGameApp* application, const SharedItemRef<PineImage>& picture, const std::wstring& itemText);

    void ButtonDepress(ButtonWidget* button) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;

    NText* text = nullptr;
    NImage* image = nullptr;

  private:
    void Close();

    SharedItemRef<PineImage> pictureHandle;
};

} // namespace Pine
