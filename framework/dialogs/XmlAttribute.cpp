/*
 * Converts the attribute's text anew on each call; a missing attribute reads as empty text in
 * pugixml, giving zero or false for the integer and boolean readings.
 */
#include "framework/dialogs/XmlAttribute.h"

#include "framework/util/PugiXml.h"

#include <cstdlib>

namespace Pine {

std::string XmlAttribute::AsString() const {
    return attribute.value();
}

int XmlAttribute::AsInt() const {
    // Parsing stops at the first unusable character: "12px" gives 12, "0x1F" gives 31.
    return int(std::strtol(attribute.value(), nullptr, 0));
}

unsigned XmlAttribute::AsUInt() const {
    // Unsigned parsing keeps values above the int range, such as 0xFF000000.
    return unsigned(std::strtoul(attribute.value(), nullptr, 0));
}

bool XmlAttribute::AsBool() const {
    // Empty text is fine here: its first character is the terminator, which falls to the default.
    switch (attribute.value()[0]) {
    case '1':
    case 't':
    case 'T':
    case 'y':
    case 'Y':
        return true;
    default:
        return false;
    }
}

float XmlAttribute::AsFloat() const {
    return XmlAttributeAsFloat(attribute);
}

} // namespace Pine
