#pragma once

#include "framework/effects/IXmlEffectListener.h"
#include "framework/events/NSignalsGenerator.h"
#include "game/screens/NDialog.h"

#include <memory>
#include <string>

namespace Pine {

class NStatisticsField;
class NText;
class XmlEffect;

// The tally of a won level, shown over it: the resources left, the buildings raised, the time,
// the level's score and the player's total count up one after the other, each with a burst, and a
// level won before the evening in the normal mode gets a stamp. Continue leads on to the valleys,
// the comic after an episode, or the map. The numbers come from the result the level recorded
// with the profile manager.
class StatisticsDlg : public NDialog, public IXmlEffectListener {
  public:
    StatisticsDlg(IGameApp* application, int level);
    ~StatisticsDlg() override;

    void Update() override;
    void Draw(Graphics* g) override;
    // Any button skips the tally.
    void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;
    void OnDeactivate() override;
    void ButtonDepress(ButtonWidget* button) override;
    void OnSignal(std::string generatorName, std::string signalName) override;
    void OnCommandComplete(std::string effectName, std::string completion, std::string actionId) override;

    // Leaves the dialog for the screen that comes next; only the first call counts.
    void Continue();

    int GetLevel() const { return level; }
    NSignalsGenerator& GetTally() { return tally; }
    XmlEffect* GetStampEffect() const { return stamp.get(); }
    NStatisticsField* GetField() const { return field; }

  private:
    // What a "_c" signal writes, from the result as it is now.
    void ShowValue(const std::string& signalName);
    void ShowAllValues();
    bool WonAsExpert() const;

    int level;
    NText* resourcesValue = nullptr;
    NText* buildingsValue = nullptr;
    NText* timeValue = nullptr;
    NText* levelScoreValue = nullptr;
    NText* totalValue = nullptr;
    NSignalsGenerator tally;
    std::unique_ptr<XmlEffect> stamp;
    NStatisticsField* field = nullptr; // held by the control list
};

} // namespace Pine
