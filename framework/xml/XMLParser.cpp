/*
 * Turns the bytes of a file into characters and then, one call at a time, into XML elements: tags,
 * text, instructions and comments. OpenFile runs first; it picks the encoding and stores the whole
 * text reversed, so the next character sits at the back of the vector and is cheap to take or put
 * back. NextElement consumes that stack and keeps the path of open elements in section between
 * calls, which lets it check end tags. When it returns false, failed separates an error from the
 * plain end of input.
 */
#include "framework/xml/XMLParser.h"

#include "framework/util/Buffer.h"
#include "framework/util/Utils.h"

#include <algorithm>

// A null element gives false; an attribute with an empty value still counts as present.
bool ElementHasAttribute(const XMLElement* element, const std::wstring& name) {
    return element && element->attributes.count(name) != 0;
}

namespace {

enum Encoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Decides by the byte order mark alone; without one, each byte is taken as one character. The size
// tests ask for at least one byte after the mark.
Encoding detectEncoding(const uint8_t* bytes, int size) {
    if (size > 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return Utf16LE;
    if (size > 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return Utf16BE;
    if (size > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return Utf8;
    return Ansi;
}

// Decodes the next character as the engine's text layer does; 0 at the end of the data.
uint32_t decodeChar(Encoding encoding, const uint8_t* bytes, int size, int& position) {
    // Reads past the end give 0, so a character cut off by the end of the data needs no separate
    // bounds check.
    auto byteAt = [&](int i) -> uint32_t { return i < size ? bytes[i] : 0; };
    switch (encoding) {
    case Ansi:
        return byteAt(position++);
    case Utf8: {
        uint32_t lead = byteAt(position++);
        int extra = 0;
        uint32_t value = lead;
        // The high bits of the lead byte give the number of bytes that follow. For C3 A9 the lead
        // leaves 3 with one byte to come, and (3 << 6) | 0x29 is 0xE9.
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            value = lead & 0x07;
        }
        for (int k = 0; k < extra; ++k) {
            uint32_t next = byteAt(position++);
            if (next == 0)
                return 0;
            value = (value << 6) | (next & 0x3F);
        }
        return value;
    }
    case Utf16LE:
    case Utf16BE: {
        auto unitAt = [&](int i) -> uint32_t {
            uint32_t a = byteAt(i), b = byteAt(i + 1);
            return encoding == Utf16LE ? (a | (b << 8)) : ((a << 8) | b);
        };
        uint32_t unit = unitAt(position);
        position += 2;
        // A high surrogate joins the next unit only if that is a low one; otherwise it is returned
        // alone and the next unit is left unread. D83D DE00 gives 0x10000 + (0xF400 | 0x200) =
        // 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && position + 1 < size) {
            uint32_t low = unitAt(position);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                position += 2;
                return 0x10000 + (((unit - 0xD800) << 10) | (low - 0xDC00));
            }
        }
        return unit;
    }
    }
    return 0;
}

bool isWhiteSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

} // namespace

namespace Pine {

bool XMLParser::OpenFile(const std::wstring& path) {
    Buffer buffer;
    if (!Buffer::ReadFromFile(path, buffer) || buffer.GetByteCount() == 0) {
        line = 0;
        errorText = L"Unable to open file " + path;
        failed = true;
        return false;
    }
    fileName = NarrowString(path);
    const uint8_t* bytes = buffer.GetData();
    int size = buffer.GetByteCount();
    Encoding encoding = detectEncoding(bytes, size);
    ResetState();
    std::vector<wchar_t> kept;
    kept.reserve(size_t(size));
    int position = 0;
    while (position < size) {
        uint32_t c = decodeChar(encoding, bytes, size, position);
        // A zero character ends the text, even with bytes left. If it comes first, nothing is kept
        // and OpenFile returns false without setting failed.
        if (c == 0)
            break;
        // The byte order mark decodes to this value in all three marked encodings and must not
        // reach the tokenizer as text.
        if (c == 0xFEFF)
            continue;
        std::wstring units;
        AppendCodePoint(units, c);
        kept.insert(kept.end(), units.begin(), units.end());
    }
    // Reversed, so that pop_back yields the first character of the file.
    characters.assign(kept.rbegin(), kept.rend());
    return !characters.empty();
}

void XMLParser::ResetState() {
    section.clear();
    line = 1;
    failed = false;
    errorText.clear();
}

// A lone "/" from a tag goes into the map but not into the order list. A repeated name takes the
// last value.
void XMLParser::StoreAttribute(XMLElement* element, const std::wstring& name, const std::wstring& value) {
    element->attributes[name] = value;
    if (name != L"/")
        element->attributeOrder.push_back(name);
}

bool XMLParser::Fail(const std::wstring& message) {
    failed = true;
    errorText = message;
    return false;
}

// Reads one element. Type None means nothing but blanks has been seen, "<" opens a Start, and the
// next character may turn that into an End or an Instruction. Any other visible character outside
// a tag begins Text.
bool XMLParser::NextElement(XMLElement* element) {
    XMLElement& e = *element;
restart:
    bool inQuote = false;
    bool quoteClosed = false;
    bool pendingSpace = false;
    bool inAttribute = false;
    bool afterEquals = false;
    bool storedAtClose = false;
    std::wstring attributeName;
    std::wstring attributeValue;

    e.type = XMLElement::None;
    // Copied before the path changes, so a Start carries the path of its parent and an End the
    // path including itself.
    e.section = section;
    e.value.clear();
    e.instruction.clear();
    e.attributes.clear();
    e.attributeOrder.clear();

    auto storePending = [&] {
        StoreAttribute(&e, XmlDecodeEntities(attributeName), XmlDecodeEntities(attributeValue));
        attributeName.clear();
        attributeValue.clear();
    };

    for (;;) {
        if (characters.empty()) {
            // Running out before any element began is the normal end and sets no error; running
            // out inside one is a failure.
            if (e.type == XMLElement::None)
                return false;
            return Fail(L"Unexpected End of File");
        }
        wchar_t c = characters.back();
        characters.pop_back();
        if (c == L'\n')
            ++line;

        // Comments and instructions are handled before quotes and brackets, so a quote or "<"
        // inside them has no effect.
        if (e.type == XMLElement::Comment) {
            e.instruction.push_back(c);
            size_t n = e.instruction.size();
            // Only the full "-->" ends a comment, and those three characters are cut off again.
            if (c == L'>' && n >= 3 && e.instruction[n - 2] == L'-' && e.instruction[n - 3] == L'-') {
                e.instruction.resize(n - 3);
                break;
            }
            continue;
        }
        if (e.type == XMLElement::Instruction) {
            // Characters go to the name until the first blank, then to the instruction text.
            // "<?xml version="1.0"?>" gives the name "xml" and the text " version="1.0"", with its
            // leading blank.
            std::wstring& target = (!e.instruction.empty() || isWhiteSpace(c)) ? e.instruction : e.value;
            target.push_back(c);
            size_t n = target.size();
            if (c == L'>' && n >= 2 && target[n - 2] == L'?') {
                target.resize(n - 2);
                break;
            }
            continue;
        }

        bool keep = false;
        if (c == L'"') {
            inQuote = !inQuote;
            if (!inQuote)
                quoteClosed = true;
            // Quotes belong to text but only delimit values in a tag, so there they are dropped.
            // In both places they protect blanks and brackets up to the closing quote.
            if (e.type == XMLElement::None || e.type == XMLElement::Text)
                keep = true;
            else
                continue;
        } else if (inQuote) {
            keep = true;
        } else if (c == L'<') {
            if (e.type == XMLElement::Text) {
                // The "<" belongs to the next element, so it goes back on the stack for the next
                // call.
                characters.push_back(L'<');
                break;
            }
            if (e.type == XMLElement::None) {
                e.type = XMLElement::Start;
                continue;
            }
            return Fail(L"Unexpected '<'");
        } else if (c == L'>') {
            if (e.type == XMLElement::Start) {
                bool selfClosing = false;
                // A self-closing tag shows its slash in one of three places: as a separate
                // attribute name in <a b="1" />, at the end of the last value in <a b="1"/>, or at
                // the end of the element name in <a/>.
                if (attributeName == L"/") {
                    selfClosing = true;
                    attributeName.clear();
                } else if (!attributeName.empty()) {
                    std::wstring name = XmlDecodeEntities(attributeName);
                    storePending();
                    storedAtClose = true;
                    std::wstring stored = e.attributes[name];
                    if (!stored.empty() && stored.back() == L'/') {
                        stored.pop_back();
                        StoreAttribute(&e, name, XmlDecodeEntities(stored));
                        selfClosing = true;
                    }
                }
                if (!storedAtClose && !e.value.empty() && e.value.back() == L'/') {
                    e.value.pop_back();
                    selfClosing = true;
                }
                if (selfClosing) {
                    // The matching end tag is pushed in reverse, so the next call reads it like
                    // one from the file and callers see Start then End for both spellings.
                    std::wstring closing = L"</" + e.value + L">";
                    for (auto it = closing.rbegin(); it != closing.rend(); ++it)
                        characters.push_back(*it);
                }
                if (!section.empty())
                    section += L"/";
                section += e.value;
                break;
            }
            if (e.type == XMLElement::End) {
                // The last part of the path is the innermost open element. With
                // "Properties/Integer", the tag </Integer> matches "Integer" and cuts the path at
                // index 10, back to "Properties".
                size_t slash = section.rfind(L'/');
                std::wstring component = slash == std::wstring::npos ? section : section.substr(slash + 1);
                if (section.empty())
                    return Fail(L"Unexpected End");
                if (component != e.value)
                    return Fail(L"End '" + e.value + L"' Doesn't Match Start '" + component + L"'");
                section.resize(slash == std::wstring::npos ? 0 : slash);
                break;
            }
            return Fail(L"Unexpected '>'");
        } else if (c == L'/' && e.type == XMLElement::Start && e.value.empty()) {
            e.type = XMLElement::End;
            continue;
        } else if (c == L'?' && e.type == XMLElement::Start && e.value.empty()) {
            e.type = XMLElement::Instruction;
            continue;
        } else if (isWhiteSpace(c)) {
            // Blanks are only remembered, and only once there is content. Leading and trailing
            // ones therefore vanish and a run inside becomes one space: "  a   b " reads as "a b".
            if (!e.value.empty())
                pendingSpace = true;
            // The blank after "<!--" is what turns the tag into a comment.
            if (e.type == XMLElement::Start && e.value == L"!--")
                e.type = XMLElement::Comment;
            continue;
        } else if (c <= 0x20) {
            return Fail(L"Illegal Character");
        } else {
            keep = true;
        }

        if (!keep)
            continue;
        if (e.type == XMLElement::None)
            e.type = XMLElement::Text;
        if (e.type == XMLElement::Text || e.type == XMLElement::End) {
            if (pendingSpace) {
                e.value.push_back(L' ');
                pendingSpace = false;
            }
            e.value.push_back(c);
            continue;
        }
        // Start tag.
        if (pendingSpace) {
            // A blank ends the element name or the previous attribute, but not around "=": in id =
            // "n" the name waits for its value. quoteClosed lets an empty value count as finished,
            // so in a="" b="1" the attribute a is stored before b begins.
            if (!inAttribute) {
                inAttribute = true;
                afterEquals = false;
            } else if ((!afterEquals && c != L'=') ||
                       (afterEquals && (!attributeValue.empty() || quoteClosed))) {
                storePending();
                afterEquals = false;
            }
            pendingSpace = false;
        }
        if (!inAttribute) {
            e.value.push_back(c);
        } else if (!afterEquals) {
            if (c == L'=') {
                afterEquals = true;
                quoteClosed = false;
            } else {
                attributeName.push_back(c);
            }
        } else {
            attributeValue.push_back(c);
        }
    }

    // Finishing.
    if (!attributeName.empty())
        storePending();
    // Decoded only now, after the end tag check and the path update, which both work on the raw
    // name.
    e.value = XmlDecodeEntities(e.value);
    // Skipping a comment starts over at the top, which also clears the element and all local
    // state.
    if (e.type == XMLElement::Comment && !allowComments)
        goto restart;
    return true;
}

} // namespace Pine
