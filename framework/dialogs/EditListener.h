#pragma once

#include <string>

namespace Pine {

// Edit fields name themselves by their id. The Allow operations may veto a key, a character or
// the text an edit would produce.
class EditListener {
  public:
    virtual ~EditListener() = default;
    virtual void EditWidgetText(const std::string& id, const std::wstring& text) = 0;
    virtual bool AllowKey(const std::string& id, int keyCode) = 0;
    virtual bool AllowChar(const std::string& id, wchar_t character) = 0;
    virtual bool AllowText(const std::string& id, const std::wstring& text) = 0;
};

} // namespace Pine
