/*
 * Builds a dialog from its description and keeps its parts together on the screen. The dimming
 * cover and the listed controls are handed to the widget manager beside the dialog, so adding,
 * removing, showing and moving the dialog must each be passed on to them. LoadLayout has to run
 * before controls can be found by id. Keys come in through KeyDown and leave as "keycode" commands
 * for derived classes, and the closed flag lets a dialog close only once.
 */
#include "game/screens/NDialog.h"

#include "framework/controls/ControlSupport.h"
#include "framework/controls/NColumnPanel.h"
#include "framework/controls/NList.h"
#include "framework/dialogs/XmlDialogManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/hud/BlackWidget.h"
#include "game/screens/DialogManager.h"

namespace Pine {

namespace {

constexpr int kKeyEnter = 7;
constexpr int kDialogKeyEscape = 24;
constexpr int kSignalStep = 10;

} // namespace

NDialog::NDialog(IGameApp* app, const std::string& name, IDialogResult* listener)
    : IDialog("", false), application(app), dimWidget(std::make_unique<BlackWidget>()), descriptionName(name),
      resultListener(listener) {
    signals.Init("dialog_signals", 0, 0);
    signals.ClearSignals();
    signals.listener = this;
}

NDialog::~NDialog() {
    // Deleted while still shown: take the cover and the controls out of the tree first.
    if (parent)
        parent->RemoveWidget(this);
    // The cover is owned here but may still hang in the tree; deleting it there would leave the
    // tree with a dangling pointer.
    if (dimWidget && dimWidget->parent)
        dimWidget->parent->RemoveWidget(dimWidget.get());
}

void NDialog::LoadLayout() {
    XmlDialogManager* dialogs = XmlDialogManager::GetInstance();
    ptr::CountedPointer<XmlDialogData> data;
    if (dialogs)
        data = dialogs->GetDialog(descriptionName);
    // A missing dialog manager and an unknown name both end here, since data is null in either
    // case.
    if (!data) {
        ShowFatalErrorAndStop(
            FormatString("dialogs.xml: dialog '%s' was not found", descriptionName.c_str()));
        return;
    }
    description = data;
    name = data->GetId();

    const XmlStyle& style = *data->GetStyle();
    // Without the attribute the modal flag keeps its earlier value, whereas a missing "movable"
    // below counts as false.
    if (style.HasAttribute("modal"))
        modal = style.GetAttributeBool("modal");
    const std::string background = style.GetImageName("bg");
    if (!background.empty()) {
        backgroundHandle = controls::ImageById(background);
        backgroundImage = backgroundHandle.GetObject();
    }
    mouseVisible = style.HasAttribute("movable") && style.GetAttributeBool("movable");
    contentInsets = Insets{0, 0, 0, 0};

    int placedX = 0;
    int placedY = 0;
    int placedWidth = 0;
    int placedHeight = 0;
    style.CalcRect(nullptr, backgroundImage, placedX, placedY, placedWidth, placedHeight);
    // Placing comes before the controls are created: Resize shifts the listed controls by the
    // distance moved, and new ones must not be shifted by it.
    Resize(placedX, placedY, placedWidth, placedHeight);

    controlsById.clear();
    controls.clear();
    CreateChildControls(data->GetControls(), this);
}

void NDialog::AddControl(const ControlPtr& control, const std::string& id) {
    if (control)
        RegisterControl(control, id);
}

void NDialog::AddControlFirst(const ControlPtr& control, const std::string& id) {
    if (!control)
        return;
    controlsById.emplace(id, control);
    // The list's order is the order in which AddedToManager adds the widgets, so this control goes
    // in ahead of the others.
    controls.insert(controls.begin(), control);
}

void NDialog::AddedToManager(WidgetManager* widgetManager) {
    IDialog::AddedToManager(widgetManager);
    // The dialog is already in the tree, so the cover is added and then moved behind it; the
    // controls follow and come after both. Controls that are no widgets are skipped.
    widgetManager->AddWidget(dimWidget.get());
    widgetManager->PutBehind(dimWidget.get(), this);
    for (const ControlPtr& control : controls) {
        if (Widget* widget = NControl::AsWidget(control.get()))
            widgetManager->AddWidget(widget);
    }
}

void NDialog::RemovedFromManager(WidgetManager* widgetManager) {
    IDialog::RemovedFromManager(widgetManager);
    widgetManager->RemoveWidget(dimWidget.get());
    for (const ControlPtr& control : controls) {
        if (Widget* widget = NControl::AsWidget(control.get()))
            widgetManager->RemoveWidget(widget);
    }
}

void NDialog::Update() {
    if (!visible)
        return;
    IDialog::Update();
    // Signal time advances by a fixed step per update and stands still while the dialog is hidden.
    signals.Update(kSignalStep);
    MarkDirty();
}

void NDialog::UpdateF(float fraction) {
    (void)fraction;
    MarkDirty();
}

void NDialog::Draw(Graphics* g) {
    if (visible)
        IDialog::Draw(g);
}

void NDialog::SetVisible(bool isVisible) {
    IDialog::SetVisible(isVisible);
    dimVisible = isVisible;
    dimWidget->SetVisible(isVisible);
    // Every control takes the dialog's state, so one that was hidden on its own is shown again
    // with the dialog.
    for (const ControlPtr& control : controls) {
        if (Widget* widget = NControl::AsWidget(control.get()))
            widget->SetVisible(isVisible);
    }
}

void NDialog::Resize(int newX, int newY, int newWidth, int newHeight) {
    // The distance is taken before the base call overwrites x and y. Going from (100, 50) to (130,
    // 40) moves the controls by +30 and -10.
    const int dx = newX - x;
    const int dy = newY - y;
    IDialog::Resize(newX, newY, newWidth, newHeight);
    for (const ControlPtr& control : controls) {
        Widget* widget = NControl::AsWidget(control.get());
        if (!widget)
            continue;
        // A column's children are the dialog's own child widgets and move with it already.
        if (dynamic_cast<NColumnPanel*>(widget))
            widget->Widget::Resize(widget->x + dx, widget->y + dy, widget->width, widget->height);
        else
            widget->Move(widget->x + dx, widget->y + dy);
    }
}

void NDialog::KeyChar(wchar_t character) {
    (void)character;
}

void NDialog::KeyDown(int key) {
    // These commands carry a null control, so handlers must not rely on a sender. Other keys are
    // dropped.
    if (key == kKeyEnter)
        OnCommand(nullptr, "keycode", "enter");
    else if (key == kDialogKeyEscape)
        OnCommand(nullptr, "keycode", "escape");
}

void NDialog::OnCommand(NControl* control, const std::string& command, const std::string& parameter) {
    (void)control;
    (void)command;
    (void)parameter;
}

void NDialog::ListClicked(const std::string& id, int index, int clickCount) {
    (void)clickCount;
    // An id that is unknown or belongs to no list is ignored.
    if (auto* list = dynamic_cast<NList*>(FindControl(id).get()))
        list->SetSelect(index);
}

void NDialog::OnSignal(std::string generatorName, std::string signalName) {
    (void)generatorName;
    (void)signalName;
}

void NDialog::ReportMissingControl(const std::string& id, const char* kind, bool present) const {
    if (present)
        ShowFatalErrorAndStop(FormatString("dialogs.xml: control '%s' of dialog '%s' is not a %s", id.c_str(),
                                           descriptionName.c_str(), kind));
    else
        ShowFatalErrorAndStop(FormatString("dialogs.xml: dialog '%s' has no control '%s'",
                                           descriptionName.c_str(), id.c_str()));
}

void NDialog::CloseOnly() {
    if (closed)
        return;
    // Set before the manager is called, so a close that comes back in during that call ends at the
    // check above.
    closed = true;
    if (WidgetManager* widgets = application->GetWidgetManager())
        widgets->CloseDialog(this);
}

void NDialog::CloseAndGoBack() {
    // CloseOnly has the same check, but without this one a second close would still go back
    // another dialog. A dialog already closed by CloseOnly does not go back either.
    if (closed)
        return;
    CloseOnly();
    if (ptr::CountedPointer<DialogManager> dialogManager = application->GetDialogManagerPointer())
        dialogManager->BackToPrevDialog();
}

} // namespace Pine
