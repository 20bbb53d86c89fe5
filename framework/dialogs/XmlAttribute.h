#pragma once

#include <pugixml.hpp>

#include <string>

namespace Pine {

// One attribute of the dialogs file with its typed readings. The document it points into lives as
// long as the dialog manager.
class XmlAttribute {
  public:
    explicit XmlAttribute(const pugi::xml_attribute& attribute) : attribute(attribute) {}
    virtual ~XmlAttribute() = default;

    std::string AsString() const;
    // Base 0: decimal, "0x" hexadecimal, a leading 0 octal; 0 when empty or not a number.
    int AsInt() const;
    unsigned AsUInt() const;
    // True when the value starts with 1, t, T, y or Y.
    bool AsBool() const;
    float AsFloat() const;

  private:
    pugi::xml_attribute attribute;
};

} // namespace Pine
