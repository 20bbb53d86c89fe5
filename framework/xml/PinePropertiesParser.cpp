/*
 * Loads typed properties from an XML or a binary file into a PineProperties store. The XML route
 * opens an XMLParser, ReadDocument looks for Properties sections, and the section reader converts
 * each child element and stores it under its id. The binary route reads type-tagged blocks
 * straight from a Buffer. XML content errors end up in Fail, which keeps the message for the
 * caller, while the binary route reports through the log and its return value.
 */
#include "framework/xml/PinePropertiesParser.h"

#include "engine/system/KMiscTools.h"
#include "framework/util/Buffer.h"
#include "framework/util/Utils.h"

#include <cstring>

namespace Pine {

namespace {
// Must stay byte for byte equal to kWriterMagic in the writer, or files written there are rejected
// here.
const uint8_t kMagic[4] = {0x73, 0x6B, 0x62, 0x70};
}

// The store is borrowed, not owned, and must outlive any parse. Null is accepted: the file is
// still read and its values checked, but nothing is stored.
PinePropertiesParser::PinePropertiesParser(PineProperties* target) : target(target) {}

PinePropertiesParser::~PinePropertiesParser() = default;

bool PinePropertiesParser::ParsePropertiesFile(const std::wstring& path) {
    if (StringToLower(GetFileExtension(path)) != L"xml")
        return ParsePropertiesFileBinary(path);
    // Each XML parse gets a new reader, so no position or open section carries over from an
    // earlier file.
    reader = std::make_unique<XMLParser>();
    // A file that cannot be opened is logged here and not passed to Fail, so the error text does
    // not change and the false return is the signal.
    if (!reader->OpenFile(path)) {
        KMiscTools::logMessage(
            "Pine::PinePropertiesParser::ParsePropertiesFile :Warning: Properties File not found: \"%s\".",
            NarrowString(path).c_str());
        reader.reset();
        return false;
    }
    if (!target)
        KMiscTools::logMessage(
            "Pine::PinePropertiesParser::ParsePropertiesFile :Warning: Attempting to Parse Properties "
            "File \"%s\" with NULL Properties Pointer.",
            NarrowString(path).c_str());
    return ReadDocument();
}

void PinePropertiesParser::Fail(const std::wstring& message) {
    if (failed)
        return;
    failed = true;
    errorText = message;
    if (reader && reader->GetCurrentLineNum() > 0)
        errorText += FormatWideString(L" on Line %d", reader->GetCurrentLineNum());
    // The file name is held as a narrow string, so this suffix is formatted narrow and then
    // widened to join the rest.
    if (reader && !reader->GetFileName().empty())
        errorText += WidenString(FormatString(" in File '%s'", reader->GetFileName().c_str()));
    KMiscTools::logMessage("Pine::PinePropertiesParser::Fail :Error: %s", NarrowString(errorText).c_str());
}

// Walks the top level of the file. Several Properties sections may follow each other, and a later
// one overwrites equal keys of the same type. Instructions match neither branch and are passed
// over, so an XML declaration is accepted.
bool PinePropertiesParser::ReadDocument() {
    if (!reader->HasFailed()) {
        XMLElement element;
        while (reader->NextElement(&element)) {
            if (element.type == XMLElement::Start) {
                if (element.value == L"Properties") {
                    if (!ReadPropertiesSection())
                        break;
                } else {
                    Fail(L"Invalid Section '" + element.value + L"'");
                    break;
                }
            } else if (element.type == XMLElement::Text) {
                Fail(L"Element Not Expected '" + element.value + L"'");
                break;
            }
        }
    }
    // The section readers return false on a reader error without reporting it, so it is turned
    // into a Fail here. This has to come before the reset, because Fail asks the reader for line
    // and file name.
    if (reader->HasFailed())
        Fail(reader->GetErrorText());
    reader.reset();
    return !failed;
}

// Expects the Properties start tag to be consumed already and reads up to its end tag. The End
// seen here needs no name check: the value readers consume the end tags of their own elements, and
// XMLParser rejects an end tag that does not match.
bool PinePropertiesParser::ReadPropertiesSection() {
    for (;;) {
        XMLElement element;
        if (!reader->NextElement(&element)) {
            // A file that ends inside the section was cut short.
            if (!reader->HasFailed())
                Fail(L"Unexpected end of file in a Properties section");
            return false;
        }
        if (element.type == XMLElement::End)
            return true;
        if (element.type == XMLElement::Text) {
            Fail(L"Element Not Expected '" + element.value + L"'");
            return false;
        }
        if (element.type != XMLElement::Start)
            continue;
        // An element without an id is stored under the empty key, so a second one of the same type
        // replaces the first.
        auto idFound = element.attributes.find(L"id");
        std::wstring id = idFound == element.attributes.end() ? std::wstring() : idFound->second;
        // The reference stays valid while values are read, because ReadElementText and
        // ReadStringList use their own XMLElement and leave this one alone.
        const std::wstring& name = element.value;
        if (name == L"String") {
            std::wstring text;
            if (!ReadElementText(text))
                return false;
            if (target)
                target->SetString(id, text);
        } else if (name == L"StringArray") {
            PineProperties::StringVector list;
            if (!ReadStringList(list))
                return false;
            if (target)
                target->SetStringVector(id, list);
        } else if (name == L"Boolean") {
            std::wstring text;
            if (!ReadElementText(text))
                return false;
            // Upper-casing makes the test ignore case, so "Yes" and "true" both match. Empty text
            // matches neither list and is an error.
            std::wstring upper = StringToUpper(text);
            bool value;
            if (upper == L"1" || upper == L"YES" || upper == L"ON" || upper == L"TRUE") {
                value = true;
            } else if (upper == L"0" || upper == L"NO" || upper == L"OFF" || upper == L"FALSE") {
                value = false;
            } else {
                Fail(L"Invalid Boolean Value: '" + upper + L"'");
                return false;
            }
            if (target)
                target->SetBoolean(id, value);
        } else if (name == L"Integer") {
            std::wstring text;
            if (!ReadElementText(text))
                return false;
            // The conversion runs even with no target, so a malformed number stops the parse
            // either way.
            int value = 0;
            if (!StringToInt(text, value)) {
                Fail(L"Invalid Integer Value: '" + text + L"'");
                return false;
            }
            if (target)
                target->SetInteger(id, value);
        } else if (name == L"Double") {
            std::wstring text;
            if (!ReadElementText(text))
                return false;
            double value = 0;
            if (!StringToDouble(text, value)) {
                Fail(L"Invalid Double Value: '" + text + L"'");
                return false;
            }
            if (target)
                target->SetDouble(id, value);
        } else {
            Fail(L"Invalid Section '" + name + L"'");
            return false;
        }
    }
}

// Reads up to and including the end tag of the current element. The text is cleared first, so an
// element with no content, whose End follows at once, gives an empty string. A nested start tag is
// an error.
bool PinePropertiesParser::ReadElementText(std::wstring& text) {
    text.clear();
    for (;;) {
        XMLElement element;
        if (!reader->NextElement(&element))
            return false;
        switch (element.type) {
        case XMLElement::Text:
            // The reader has decoded the text once already; this second pass undoes the inner
            // encoding of the writer. A file holding "&amp;amp;" arrives here as "&amp;" and is
            // stored as "&".
            text = XmlDecodeEntities(element.value);
            break;
        case XMLElement::End:
            return true;
        case XMLElement::Start:
            Fail(L"Unexpected Section: '" + element.value + L"'");
            return false;
        default:
            break;
        }
    }
}

// Collects String children in file order; attributes on them are ignored. ReadElementText consumes
// the end tag of each child, so an End seen in this loop closes the list itself. A list with no
// children succeeds and is empty.
bool PinePropertiesParser::ReadStringList(PineProperties::StringVector& list) {
    list.clear();
    for (;;) {
        XMLElement element;
        if (!reader->NextElement(&element))
            return false;
        if (element.type == XMLElement::Start) {
            if (element.value != L"String") {
                Fail(L"Invalid Section '" + element.value + L"'");
                return false;
            }
            std::wstring text;
            if (!ReadElementText(text))
                return false;
            list.push_back(text);
        } else if (element.type == XMLElement::Text) {
            Fail(L"Element Not Expected '" + element.value + L"'");
            return false;
        } else if (element.type == XMLElement::End) {
            return true;
        }
    }
}

bool PinePropertiesParser::ParsePropertiesFileBinary(const std::wstring& path) {
    if (!target)
        KMiscTools::logMessage(
            "Pine::PinePropertiesParser::ParsePropertiesFileBinary :Warning: Attempting to Parse "
            "Properties File \"%s\" with NULL Properties Pointer.",
            NarrowString(path).c_str());
    Buffer buffer;
    if (!Buffer::ReadFromFile(path, buffer))
        return false;
    uint8_t magic[4];
    buffer.ReadBytes(magic, 4);
    if (memcmp(magic, kMagic, 4) != 0) {
        KMiscTools::logMessage(
            "Pine::PinePropertiesParser::ParsePropertiesFileBinary :Error: Failed to Parse Binary "
            "Properties File \"%s\" with Bad Header.",
            NarrowString(path).c_str());
        return false;
    }
    // After the header come blocks of a type, a count and that many entries, each a key followed
    // by its value. The types are 0 string, 1 boolean, 2 integer, 3 double and 4 string list, and
    // the blocks may stand in any order.
    while (!buffer.AtEnd()) {
        int32_t type = buffer.ReadInt32();
        if (type < 0 || type > 4)
            continue;
        int32_t count = buffer.ReadInt32();
        // A count larger than the data stops at the end of the buffer, and a negative one runs no
        // pass.
        for (int32_t i = 0; i < count && !buffer.AtEnd(); ++i) {
            std::wstring key = buffer.ReadUtf8String();
            switch (type) {
            case 0: {
                // Binary strings are entity-encoded once, so they are decoded once, unlike text
                // from the XML route.
                std::wstring value = XmlDecodeEntities(buffer.ReadUtf8String());
                if (target)
                    target->SetString(key, value);
                break;
            }
            case 1: {
                bool value = buffer.ReadBool();
                if (target)
                    target->SetBoolean(key, value);
                break;
            }
            case 2: {
                int32_t value = buffer.ReadInt32();
                if (target)
                    target->SetInteger(key, value);
                break;
            }
            case 3: {
                // The double is stored lowest byte first and rebuilt by shifts, so the result does
                // not depend on the byte order of the machine. For 1.0 the bytes are six times 00,
                // then F0 3F; starting from byte 7 they give 0x3FF0000000000000.
                uint8_t bytes[8];
                buffer.ReadBytes(bytes, 8);
                uint64_t bits = 0;
                for (int b = 7; b >= 0; --b)
                    bits = (bits << 8) | bytes[b];
                double value;
                memcpy(&value, &bits, sizeof(value));
                if (target)
                    target->SetDouble(key, value);
                break;
            }
            case 4: {
                // Each list entry carries its own element count after the key, separate from the
                // count of the block.
                int32_t elements = buffer.ReadInt32();
                PineProperties::StringVector list;
                // A damaged count must not spin on the empty reads past the end.
                for (int32_t k = 0; k < elements && !buffer.AtEnd(); ++k)
                    list.push_back(XmlDecodeEntities(buffer.ReadUtf8String()));
                if (target)
                    target->SetStringVector(key, list);
                break;
            }
            }
        }
    }
    return true;
}

} // namespace Pine
