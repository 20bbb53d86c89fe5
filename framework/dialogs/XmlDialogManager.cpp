#include "framework/dialogs/XmlDialogManager.h"

namespace Pine {

XmlDialogManager::XmlDialogManager(PineAppBase* application, const std::string& path) : path(path) {
    (void)application;
    instance = this;
}

XmlDialogManager::~XmlDialogManager() {
    if (instance == this)
        instance = nullptr;
}

} // namespace Pine
