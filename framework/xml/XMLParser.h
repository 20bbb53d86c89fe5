#pragma once

#include <map>
#include <string>
#include <vector>

// One element handed out by the XML reader; owned by the caller.
struct XMLElement {
    enum Type { None = 0, Start = 1, End = 2, Text = 3, Instruction = 4, Comment = 5 };

    int type = None;
    // The open elements when reading began: the parent's path for a start tag, the element's own
    // path for an end tag.
    std::wstring section;
    // Tag name, character data or instruction target; entities decoded.
    std::wstring value;
    // The rest of an instruction, or a comment's body; entities not decoded.
    std::wstring instruction;
    std::map<std::wstring, std::wstring> attributes;
    // Names in the order they were stored; a repeated name appears again.
    std::vector<std::wstring> attributeOrder;
};

bool ElementHasAttribute(const XMLElement* element, const std::wstring& name);

namespace Pine {

// The framework's small XML reader: exactly the grammar the program's data files use, one
// element per call, with the path of open elements and line numbers for error messages.
class XMLParser {
  public:
    XMLParser() = default;
    virtual ~XMLParser() = default;

    bool OpenFile(const std::wstring& path);
    // False at the clean end of the text, or on an error (then HasFailed).
    bool NextElement(XMLElement* element);

    bool HasFailed() const { return failed; }
    std::wstring GetErrorText() const { return errorText; }
    int GetCurrentLineNum() const { return line; }
    std::string GetFileName() const { return fileName; }

    void ResetState();
    void StoreAttribute(XMLElement* element, const std::wstring& name, const std::wstring& value);

  private:
    bool Fail(const std::wstring& message);

    std::string fileName;
    std::wstring errorText;
    int line = 0;
    bool failed = false;
    bool allowComments = false;
    // The text not yet read, last character first.
    std::vector<wchar_t> characters;
    std::wstring section;
};

} // namespace Pine
