#pragma once

#include "framework/util/Buffer.h"

#include <deque>
#include <string>

namespace Pine {

// Writes a small tab-indented UTF-8 XML file, built in memory and written whole on Close.
// Bad names only leave warning comments; misuse of the call order fails every later call.
class XMLWriter {
  public:
    XMLWriter();
    virtual ~XMLWriter();
    XMLWriter(const XMLWriter&) = delete;
    XMLWriter& operator=(const XMLWriter&) = delete;

    bool Open(const std::wstring& path);
    bool StartElement(const std::wstring& name);
    bool WriteAttribute(const std::wstring& name, const std::wstring& value);
    // Writes the text unchanged (the caller encodes it) and ends the innermost element.
    bool WriteText(const std::wstring& text);
    bool StopElement();
    bool Close();
    void AddWarning(const std::wstring& text);
    bool HasFailed() const { return failed; }
    std::wstring GetErrorText() const { return errorText; }
    static bool IsValidName(const std::wstring& name);

  private:
    void Write(const std::wstring& text);
    void WritePendingComments();
    bool Fail(const std::wstring& message);

    Buffer output;
    std::wstring path;
    std::wstring errorText;
    bool failed = false;
    bool attributesOpen = false;
    bool closed = false;
    std::deque<std::wstring> elements;
    std::deque<std::wstring> pendingComments;
};

} // namespace Pine
