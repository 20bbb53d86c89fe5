#pragma once

#include <string>

namespace Pine {

class PineAppBase;

// Stand-in for the XML dialog manager until it is built: it remembers the dialogs file and
// becomes the one instance.
class XmlDialogManager {
  public:
    XmlDialogManager(PineAppBase* application, const std::string& path);
    virtual ~XmlDialogManager();
    XmlDialogManager(const XmlDialogManager&) = delete;
    XmlDialogManager& operator=(const XmlDialogManager&) = delete;

    static XmlDialogManager* GetInstance() { return instance; }
    const std::string& GetPath() const { return path; }

  private:
    static inline XmlDialogManager* instance = nullptr;
    std::string path;
};

} // namespace Pine
