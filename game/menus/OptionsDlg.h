#pragma once

#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

class NCheckbox;
class NSlider;

// The settings popup: full screen, mute and the game's own cursor as check boxes that take effect
// on OK (or Enter or Escape), and the sound and music volumes as sliders that take effect while
// they move. OK writes the settings at once; Cancel puts back the volumes the dialog opened with.
// The sliders run the other way round: 0 is full volume, 1 silence.
class OptionsDlg : public NDialog {
  public:
    explicit OptionsDlg(IGameApp* application);

    void AddedToManager(WidgetManager* widgetManager) override;
    void SetVisible(bool isVisible) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;
    void ButtonDepress(ButtonWidget* button) override;
    void CheckboxChecked(Checkbox* checkbox, bool checked) override;
    void SliderVal(Slider* slider, double value) override;

    void Apply();
    void Cancel();

    // The volume a slider position stands for, and back.
    static int VolumeFromSlider(double value);
    static double SliderFromVolume(int volume);

  private:
    NCheckbox* Box(const char* id);
    NSlider* VolumeSlider(const char* id);
    // In the relax mode the table is only worth showing once a relax score is in it.
    void ShowHighscoresButton();

    int openingSfxVolume = -1;
    int openingMusicVolume = -1;
};

} // namespace Pine
