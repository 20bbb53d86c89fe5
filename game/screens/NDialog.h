#pragma once

#include "framework/controls/NControl.h"
#include "framework/dialogs/IDialog.h"
#include "framework/events/NSignalsGenerator.h"
#include "framework/graphics/SharedItem.h"

#include <memory>
#include <string>

namespace Pine {

class BlackWidget;
class IGameApp;
class IDialogResult;
class PineImage;

// The base of every game dialog: built from its description in the dialogs file, with the screen
// dimmed behind it, Enter and Escape turned into commands, and a signal generator
// ("dialog_signals") for timed steps.
class NDialog : public IDialog, public NControl, public ISignalsGeneratorListener {
  public:
    NDialog(IGameApp* application, const std::string& descriptionName, IDialogResult* listener);
    ~NDialog() override;
    NDialog(const NDialog&) = delete;
    NDialog& operator=(const NDialog&) = delete;

    // Reads the description and builds the dialog and its controls. A description the dialogs
    // file lacks is reported as fatal, and the dialog stays without one.
    void LoadLayout();

    // Controls made by code: registered under the id and appended (or put first). Null is ignored.
    void AddControl(const ControlPtr& control, const std::string& id);
    void AddControlFirst(const ControlPtr& control, const std::string& id);

    void AddedToManager(WidgetManager* widgetManager) override;
    void RemovedFromManager(WidgetManager* widgetManager) override;
    void Update() override;
    void UpdateF(float fraction) override;
    void Draw(Graphics* g) override;
    void SetVisible(bool isVisible) override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    void KeyChar(wchar_t character) override;
    void KeyDown(int key) override;

    Widget* GetThis() override { return this; }
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;
    virtual void OnActivate() {}
    virtual void OnActivated() {}
    virtual void OnDeactivate() {}

    void ListClicked(const std::string& id, int index, int clickCount) override;
    void OnSignal(std::string generatorName, std::string signalName) override;

    const std::string& GetDescriptionName() const { return descriptionName; }
    IDialogResult* GetResultListener() const { return resultListener; }
    NSignalsGenerator& GetSignals() { return signals; }
    BlackWidget* GetDimWidget() const { return dimWidget.get(); }

  protected:
    // The control of that id and class. One the description lacks, or of another class, is
    // reported as fatal naming the dialog and the id; the answer is then null.
    template <typename T> T* FindRequiredControl(const std::string& id, const char* kind) {
        T* control = dynamic_cast<T*>(FindControl(id).get());
        if (!control)
            ReportMissingControl(id, kind, FindControl(id).get() != nullptr);
        return control;
    }
    void ReportMissingControl(const std::string& id, const char* kind, bool present) const;

    // Closing as popups and prompts do: out of the widget tree, then back to what lay below.
    // Only the first close of a dialog counts.
    void CloseAndGoBack();
    // Out of the widget tree only, for a dialog that hands over to a screen change.
    void CloseOnly();

    IGameApp* application;
    std::unique_ptr<BlackWidget> dimWidget;
    bool dimVisible = true;
    std::string descriptionName;
    NSignalsGenerator signals;
    IDialogResult* resultListener;
    bool closed = false;

  private:
    SharedItemRef<PineImage> backgroundHandle;
};

} // namespace Pine
