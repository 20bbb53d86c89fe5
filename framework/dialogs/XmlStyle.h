#pragma once

#include "framework/dialogs/XmlAttribute.h"
#include "framework/util/CountedPointer.h"

#include <pugixml.hpp>

#include <map>
#include <string>

namespace Pine {

class PineImage;
class Widget;

// A named set of control values: images, general attributes, font entries and placement entries.
// Every map keeps the first value given for a key. Lookups never add entries.
class XmlStyle {
  public:
    using AttributeMap = std::map<std::string, ptr::CountedPointer<XmlAttribute>>;

    XmlStyle() = default;
    virtual ~XmlStyle() = default;

    // From a "style" element; false when it is not one or has no name.
    bool Load(const pugi::xml_node& element);
    // Adds what the element's own "images", "font" and "rect" children and its attributes (all
    // but "name") give, for keys not present yet.
    void AddOwnEntries(const pugi::xml_node& element);
    // Adds every entry of the other style for keys not present yet, and takes its name.
    void CopyFrom(const XmlStyle& other);

    const std::string& GetName() const { return name; }

    bool HasAttribute(const std::string& key) const;
    ptr::CountedPointer<XmlAttribute> GetAttribute(const std::string& key) const;
    std::string GetAttributeString(const std::string& key) const;
    int GetAttributeInt(const std::string& key) const;
    bool GetAttributeBool(const std::string& key) const;
    std::string GetImageName(const std::string& key) const;
    ptr::CountedPointer<XmlAttribute> GetFontAttribute(const std::string& key) const;
    std::string GetFontString(const std::string& key) const;
    ptr::CountedPointer<XmlAttribute> GetRectAttribute(const std::string& key) const;
    std::string GetRectString(const std::string& key) const;

    // The rectangle relative to the parent's origin (parent and image may be null).
    void CalcRect(Widget* parent, PineImage* image, int& x, int& y, int& w, int& h) const;

    const std::map<std::string, std::string>& GetImages() const { return images; }
    const AttributeMap& GetAttributes() const { return attributes; }
    const AttributeMap& GetFonts() const { return fonts; }
    const AttributeMap& GetRects() const { return rects; }

  private:
    std::string name;
    std::map<std::string, std::string> images;
    AttributeMap attributes;
    AttributeMap fonts;
    AttributeMap rects;
};

} // namespace Pine
