/*
 * Parses the dialogs file in the constructor and indexes it into two maps, styles by name and
 * dialogs by id, which the lookups then search. The document stays a member because the stored
 * attributes are handles into it. The latest manager built is also reachable through GetInstance.
 */
#include "framework/dialogs/XmlDialogManager.h"

#include "framework/util/FatalError.h"
#include "framework/util/PugiXml.h"

namespace Pine {

std::atomic<XmlDialogManager*> XmlDialogManager::instance{nullptr};

XmlDialogManager::XmlDialogManager(PineAppBase* app, const std::string& path) : application(app) {
    // Set before parsing, so after a parse error GetInstance still returns this manager, with
    // empty maps.
    instance = this;
    pugi::xml_parse_result parsed = LoadXmlDocument(document, path, pugi::parse_default);
    if (!parsed) {
        ShowFatalErrorAndStop(std::string("dialogs.xml parse error: '") + parsed.description() + "'");
        return;
    }
    // Styles must come first: loading a dialog calls GetStyle on this manager, and a style not
    // found there is a fatal error.
    ReadStyles();
    ReadDialogs();
}

XmlDialogManager::~XmlDialogManager() {
    XmlDialogManager* self = this;
    // Clears the pointer just when it still refers to this object, so destroying an older manager
    // leaves a newer one registered.
    instance.compare_exchange_strong(self, nullptr);
}

XmlDialogManager* XmlDialogManager::GetInstance() {
    return instance.load();
}

void XmlDialogManager::ReadStyles() {
    pugi::xml_node root = document.first_element_by_path("root/styles");
    // The walk starts at the first "style" but next_sibling() steps over siblings of whatever
    // name; Load rejects the others.
    for (pugi::xml_node element = root.child("style"); element; element = element.next_sibling()) {
        ptr::CountedPointer<XmlStyle> style(new XmlStyle());
        // emplace keeps the first of two styles with the same name.
        if (style->Load(element))
            styles.emplace(style->GetName(), style);
    }
}

void XmlDialogManager::ReadDialogs() {
    pugi::xml_node root = document.first_element_by_path("root/dialogs");
    for (pugi::xml_node element = root.child("dialog"); element; element = element.next_sibling()) {
        ptr::CountedPointer<XmlDialogData> dialog(new XmlDialogData(this));
        // A dialog that fails to load is not stored, and a repeated id keeps the first dialog.
        if (dialog->Load(element))
            dialogs.emplace(dialog->GetId(), dialog);
    }
}

ptr::CountedPointer<XmlDialogData> XmlDialogManager::GetDialog(const std::string& id) const {
    auto entry = dialogs.find(id);
    return entry == dialogs.end() ? ptr::CountedPointer<XmlDialogData>() : entry->second;
}

bool XmlDialogManager::HasStyle(const std::string& name) const {
    return styles.count(name) != 0;
}

ptr::CountedPointer<XmlStyle> XmlDialogManager::GetStyle(const std::string& name) const {
    auto entry = styles.find(name);
    return entry == styles.end() ? ptr::CountedPointer<XmlStyle>() : entry->second;
}

} // namespace Pine
