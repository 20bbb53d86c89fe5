#pragma once

#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

class ButtonWidget;
class IGameApp;
class NButton;
class NValleyField;

// The valleys screen: the valley field under two buttons. Opened from the map it offers Back;
// after a won level it offers Next once the field's scene is over, which leads on to the comic
// of a finished episode or to the map.
class ValleysDlg : public NDialog {
  public:
    // source 1: after a finished level; 0: from the map. flag: a sculpture gains a part.
    ValleysDlg(IGameApp* application, int source, bool flag);
    ~ValleysDlg() override;

    void SetVisible(bool isVisible) override;
    void OnActivate() override;
    void OnActivated() override;
    void OnDeactivate() override;
    void ButtonDepress(ButtonWidget* button) override;

    // The field's scene hides the next button and shows it when it is over.
    void ShowNext(bool show);
    NValleyField* GetField() const { return field; }
    NButton* GetBackButton() const { return backButton; }
    NButton* GetNextButton() const { return nextButton; }

    int source;
    bool flag;

  private:
    NValleyField* field = nullptr;
    NButton* backButton = nullptr;
    NButton* nextButton = nullptr;
};

} // namespace Pine
