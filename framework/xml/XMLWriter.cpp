/*
 * Turns start, attribute, text and stop calls into indented markup, with a stack of open element
 * names supplying the tabs and the closing tags. A start tag is left without its final bracket
 * while attributes may still follow; the next start, text or stop call decides how it ends.
 * Warnings wait in a queue meanwhile, since a comment cannot stand inside a tag. Misuse sets a
 * failure flag that the element calls test first, and Close ends the open elements before it
 * writes the buffer to the path given to Open.
 */
#include "framework/xml/XMLWriter.h"

#include "framework/util/Utils.h"

namespace Pine {

XMLWriter::XMLWriter() {
    static const uint8_t signature[3] = {0xEF, 0xBB, 0xBF};
    output.WriteBytes(signature, 3);
}

XMLWriter::~XMLWriter() {
    Close();
}

// Touches no file: the path is first used in Close, which fails if it is still empty.
bool XMLWriter::Open(const std::wstring& target) {
    path = target;
    failed = false;
    return true;
}

// NextCodePoint has to move i on, as the loop does not. U+20AC, for instance, takes the three-byte
// branch and becomes E2 82 AC.
void XMLWriter::Write(const std::wstring& text) {
    for (size_t i = 0; i < text.size();) {
        uint32_t c = NextCodePoint(text, i);
        if (c < 0x80) {
            output.WriteByte(uint8_t(c));
        } else if (c < 0x800) {
            output.WriteByte(uint8_t(0xC0 | (c >> 6)));
            output.WriteByte(uint8_t(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            output.WriteByte(uint8_t(0xE0 | (c >> 12)));
            output.WriteByte(uint8_t(0x80 | ((c >> 6) & 0x3F)));
            output.WriteByte(uint8_t(0x80 | (c & 0x3F)));
        } else if (c <= 0x10FFFF) {
            output.WriteByte(uint8_t(0xF0 | (c >> 18)));
            output.WriteByte(uint8_t(0x80 | ((c >> 12) & 0x3F)));
            output.WriteByte(uint8_t(0x80 | ((c >> 6) & 0x3F)));
            output.WriteByte(uint8_t(0x80 | (c & 0x3F)));
        } else {
            output.WriteByte('?');
        }
    }
}

// Empties the queue newest first. Call it only between tags, as StartElement does after ending the
// parent's tag.
void XMLWriter::WritePendingComments() {
    while (!pendingComments.empty()) {
        Write(L"<!--  " + pendingComments.back() + L" -->\n");
        pendingComments.pop_back();
    }
}

bool XMLWriter::Fail(const std::wstring& message) {
    failed = true;
    errorText = message;
    return false;
}

void XMLWriter::AddWarning(const std::wstring& text) {
    pendingComments.push_back(L"WARNING: " + text);
}

// An empty name passes, as the loop finds nothing to reject; a hyphen, dot or colon does not.
bool XMLWriter::IsValidName(const std::wstring& name) {
    for (wchar_t c : name) {
        bool ok =
            (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
        if (!ok)
            return false;
    }
    return true;
}

bool XMLWriter::StartElement(const std::wstring& name) {
    if (failed)
        return false;
    if (attributesOpen)
        Write(L">\n");
    if (!IsValidName(name))
        AddWarning(name + L" is an Invalid Node Name.");
    WritePendingComments();
    elements.push_back(name);
    // The name is already on the stack, so the root gets no tabs and its child gets one.
    Write(std::wstring(elements.size() - 1, L'\t'));
    Write(L"<" + name);
    attributesOpen = true;
    return true;
}

bool XMLWriter::WriteAttribute(const std::wstring& name, const std::wstring& value) {
    if (failed)
        return false;
    if (attributesOpen) {
        if (!IsValidName(name))
            AddWarning(name + L" is an invalid Attribute Name.");
        Write(L" " + name + L"=\"" + XmlEncodeEntities(value) + L"\"");
        return true;
    }
    if (!elements.empty())
        return Fail(L"Attributes Section already closed for " + elements.back());
    return Fail(L"No Element Nodes Open for Writing Attributes.");
}

// Pops the element as well, so no StopElement call may follow for it.
bool XMLWriter::WriteText(const std::wstring& text) {
    if (failed)
        return false;
    if (elements.empty())
        return Fail(L"Stop Element Calls do not match StartElement Calls.");
    if (attributesOpen) {
        Write(L">");
        attributesOpen = false;
    }
    std::wstring name = elements.back();
    elements.pop_back();
    Write(text);
    Write(L"</" + name + L">\n");
    return true;
}

bool XMLWriter::StopElement() {
    if (failed)
        return false;
    if (elements.empty())
        return Fail(L"Stop Element Calls do not match StartElement Calls.");
    std::wstring name = elements.back();
    elements.pop_back();
    // A tag still open here has had no child, so it closes itself. Otherwise the stack size after
    // the pop gives the same indent the start tag had.
    if (attributesOpen) {
        Write(L"/>\n");
    } else {
        Write(std::wstring(elements.size(), L'\t'));
        Write(L"</" + name + L">\n");
    }
    attributesOpen = false;
    WritePendingComments();
    return true;
}

bool XMLWriter::Close() {
    if (closed)
        return true;
    // Set before the work, so the destructor's call after an explicit Close does not write the
    // file again.
    closed = true;
    // StopElement refuses after a failure without popping, so the break is what ends this loop.
    while (!elements.empty())
        if (!StopElement())
            break;
    if (path.empty())
        return Fail(L"File not Open");
    // What came before an error is still written; the result reports the error.
    bool written = Buffer::WriteToFile(path, output);
    return written && !failed;
}

} // namespace Pine
