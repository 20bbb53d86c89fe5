/*
 * Loads named constants from an XML file into one map per element type and answers lookups by id.
 * ParseGlobalsFile empties the maps, remembers the path and sorts the elements by tag name, and
 * Reload runs it again on that path. The getters return a zero or empty value for an unknown id,
 * so a failed load looks to callers like a file without entries.
 */
#include "framework/app/GlobalValues.h"

#include "engine/system/KMiscTools.h"
#include "framework/util/PugiXml.h"
#include "framework/util/Utils.h"

#include <cstdlib>
#include <cstring>

namespace {

// Automatic base (0x hexadecimal, leading 0 octal), stopping at the first foreign character.
// Parsed wide and cut to 32 bits, so 0xFF808080 keeps its bits as a colour.
int parseInteger(const char* text) {
    // For 0xFF808080 the parse gives 4286611584, and the cut to 32 bits gives -8355712.
    long long value = strtoll(text, nullptr, 0);
    return int(uint32_t(uint64_t(value)));
}

} // namespace

void GlobalValues::Clear() {
    strings.clear();
    wideStrings.clear();
    integers.clear();
    floats.clear();
    booleans.clear();
}

void GlobalValues::ParseGlobalsFile(const std::string& file) {
    Clear();
    // Set before the load is tried, so Reload can try the same file again after a failure.
    path = file;
    pugi::xml_document document;
    pugi::xml_parse_result result = LoadXmlDocument(document, file);
    if (!result) {
        KMiscTools::logMessage(
            "Pine::GlobalValues::ParseGlobalsFile : ERROR : cannot read \"%s\": %s at byte %lld",
            file.c_str(), result.description(), static_cast<long long>(result.offset));
        return;
    }
    pugi::xml_node root = document.child("globals");
    if (!root)
        KMiscTools::logMessage(
            "Pine::GlobalValues::ParseGlobalsFile : ERROR : \"%s\" holds no <globals> element", file.c_str());
    // A null root has no children, so the loop then does nothing.
    for (pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element)
            continue;
        std::string id = node.attribute("id").value();
        pugi::xml_attribute valueAttribute = node.attribute("value");
        const char* value = valueAttribute.value();
        const char* type = node.name();
        if (strcmp(type, "String") == 0) {
            // A repeated id of one type overwrites the earlier value, while the same id under two
            // types is kept in both maps.
            strings[id] = value;
        } else if (strcmp(type, "WString") == 0) {
            wideStrings[id] = WidenString(value);
        } else if (strcmp(type, "Integer") == 0) {
            integers[id] = parseInteger(value);
        } else if (strcmp(type, "Float") == 0) {
            floats[id] = XmlAttributeAsFloat(valueAttribute);
        } else if (strcmp(type, "Boolean") == 0) {
            // Without a value attribute the text is empty, its first character is the terminator
            // and the result is false.
            char first = value[0];
            booleans[id] = first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
        }
    }
}

void GlobalValues::Reload() {
    // The copy keeps the argument apart from the member that ParseGlobalsFile assigns.
    ParseGlobalsFile(std::string(path));
}

std::wstring GlobalValues::GetWString(const std::string& id) const {
    auto found = wideStrings.find(id);
    return found == wideStrings.end() ? std::wstring() : found->second;
}

int GlobalValues::GetInteger(const std::string& id) const {
    auto found = integers.find(id);
    return found == integers.end() ? 0 : found->second;
}

float GlobalValues::GetFloat(const std::string& id) const {
    auto found = floats.find(id);
    return found == floats.end() ? 0.0f : found->second;
}
