#pragma once

#include "framework/dialogs/XmlDialogData.h"
#include "framework/dialogs/XmlStyle.h"
#include "framework/util/CountedPointer.h"

#include <pugixml.hpp>

#include <atomic>
#include <map>
#include <string>

namespace Pine {

class PineAppBase;

// Reads the dialogs file once and keeps its styles by name and its dialog descriptions by id.
// Built on the loading thread; only read afterwards.
class XmlDialogManager {
  public:
    XmlDialogManager(PineAppBase* application, const std::string& path);
    virtual ~XmlDialogManager();
    XmlDialogManager(const XmlDialogManager&) = delete;
    XmlDialogManager& operator=(const XmlDialogManager&) = delete;

    static XmlDialogManager* GetInstance();

    // Empty for an unknown id or name.
    ptr::CountedPointer<XmlDialogData> GetDialog(const std::string& id) const;
    bool HasStyle(const std::string& name) const;
    ptr::CountedPointer<XmlStyle> GetStyle(const std::string& name) const;

    PineAppBase* GetApplication() const { return application; }
    const std::map<std::string, ptr::CountedPointer<XmlDialogData>>& GetDialogs() const { return dialogs; }
    const std::map<std::string, ptr::CountedPointer<XmlStyle>>& GetStyles() const { return styles; }

  private:
    void ReadStyles();
    void ReadDialogs();

    PineAppBase* application;
    pugi::xml_document document;
    std::map<std::string, ptr::CountedPointer<XmlStyle>> styles;
    std::map<std::string, ptr::CountedPointer<XmlDialogData>> dialogs;

    static std::atomic<XmlDialogManager*> instance;
};

} // namespace Pine
