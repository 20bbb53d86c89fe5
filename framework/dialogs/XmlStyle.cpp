/*
 * Gathers control settings from XML into four maps and turns the placement entries into pixels.
 * Load and AddOwnEntries both read an element through AddOwn, while CopyFrom merges another style.
 * None of them overwrites an existing map key, so the order of these calls sets the precedence:
 * the earliest value wins. The getters search the maps, and CalcRect combines the rect entries
 * with the screen, parent and image sizes.
 */
#include "framework/dialogs/XmlStyle.h"

#include "framework/app/PineAppBase.h"
#include "framework/dialogs/XmlDialogManager.h"
#include "framework/graphics/PineImage.h"
#include "framework/widgets/Widget.h"

#include <cstring>

namespace Pine {

namespace {

// Stores handles into the XML document, not copies of the text, so the document must outlive the
// map. A missing child element arrives as a null node without attributes and adds nothing.
void AddAttributes(XmlStyle::AttributeMap& map, const pugi::xml_node& element) {
    for (pugi::xml_attribute attribute : element.attributes())
        map.emplace(attribute.name(), ptr::CountedPointer<XmlAttribute>(new XmlAttribute(attribute)));
}

void AddOwn(std::map<std::string, std::string>& images, XmlStyle::AttributeMap& attributes,
            XmlStyle::AttributeMap& fonts, XmlStyle::AttributeMap& rects, const pugi::xml_node& element) {
    // Image entries are copied as plain strings, unlike the other three maps. child() returns the
    // first match, so a second "images", "font" or "rect" element is ignored.
    for (pugi::xml_attribute image : element.child("images").attributes())
        images.emplace(image.name(), image.value());
    AddAttributes(fonts, element.child("font"));
    AddAttributes(rects, element.child("rect"));
    for (pugi::xml_attribute attribute : element.attributes()) {
        // The name has its own field. Other attributes, including a control's id, type and style,
        // do land in this map.
        if (std::strcmp(attribute.name(), "name") != 0)
            attributes.emplace(attribute.name(),
                               ptr::CountedPointer<XmlAttribute>(new XmlAttribute(attribute)));
    }
}

ptr::CountedPointer<XmlAttribute> Find(const XmlStyle::AttributeMap& map, const std::string& key) {
    auto entry = map.find(key);
    return entry == map.end() ? ptr::CountedPointer<XmlAttribute>() : entry->second;
}

// A missing key and an empty value both give an empty string, so callers cannot tell them apart.
std::string FindString(const XmlStyle::AttributeMap& map, const std::string& key) {
    auto entry = map.find(key);
    return entry == map.end() || !entry->second ? std::string() : entry->second->AsString();
}

// Prefers the dialog manager's application, then the global one, and falls back to 1024 by 768
// when there is neither, so a layout can be computed without an application.
void ScreenSize(int& screenWidth, int& screenHeight) {
    PineAppBase* application = nullptr;
    if (XmlDialogManager* dialogs = XmlDialogManager::GetInstance())
        application = dialogs->GetApplication();
    if (!application)
        application = gApp;
    screenWidth = application ? application->GetScreenWidth() : 1024;
    screenHeight = application ? application->GetScreenHeight() : 768;
}

} // namespace

bool XmlStyle::Load(const pugi::xml_node& element) {
    if (std::strcmp(element.name(), "style") != 0)
        return false;
    pugi::xml_attribute styleName = element.attribute("name");
    // Tests that the attribute is present, not that it has text: name="" is accepted and gives an
    // empty name.
    if (!styleName)
        return false;
    name = styleName.value();
    AddOwn(images, attributes, fonts, rects, element);
    return true;
}

void XmlStyle::AddOwnEntries(const pugi::xml_node& element) {
    AddOwn(images, attributes, fonts, rects, element);
}

void XmlStyle::CopyFrom(const XmlStyle& other) {
    // Unlike the map entries, the name is replaced even if one was already set.
    name = other.name;
    // Inserting a range into a map skips keys it already holds, which is what keeps earlier values
    // in force.
    images.insert(other.images.begin(), other.images.end());
    attributes.insert(other.attributes.begin(), other.attributes.end());
    fonts.insert(other.fonts.begin(), other.fonts.end());
    rects.insert(other.rects.begin(), other.rects.end());
}

bool XmlStyle::HasAttribute(const std::string& key) const {
    return attributes.count(key) != 0;
}

ptr::CountedPointer<XmlAttribute> XmlStyle::GetAttribute(const std::string& key) const {
    return Find(attributes, key);
}

std::string XmlStyle::GetAttributeString(const std::string& key) const {
    return FindString(attributes, key);
}

// Zero can mean a missing key, an unreadable number or a real 0; HasAttribute tells the first case
// apart.
int XmlStyle::GetAttributeInt(const std::string& key) const {
    ptr::CountedPointer<XmlAttribute> attribute = Find(attributes, key);
    return attribute ? attribute->AsInt() : 0;
}

bool XmlStyle::GetAttributeBool(const std::string& key) const {
    ptr::CountedPointer<XmlAttribute> attribute = Find(attributes, key);
    return attribute ? attribute->AsBool() : false;
}

std::string XmlStyle::GetImageName(const std::string& key) const {
    auto entry = images.find(key);
    return entry == images.end() ? std::string() : entry->second;
}

ptr::CountedPointer<XmlAttribute> XmlStyle::GetFontAttribute(const std::string& key) const {
    return Find(fonts, key);
}

std::string XmlStyle::GetFontString(const std::string& key) const {
    return FindString(fonts, key);
}

ptr::CountedPointer<XmlAttribute> XmlStyle::GetRectAttribute(const std::string& key) const {
    return Find(rects, key);
}

std::string XmlStyle::GetRectString(const std::string& key) const {
    return FindString(rects, key);
}

// Works in a fixed order: sizes first, then positions, then the anchor, because centring and
// anchoring both need the final w and h.
void XmlStyle::CalcRect(Widget* parent, PineImage* image, int& x, int& y, int& w, int& h) const {
    x = y = w = h = 0;
    const std::string xText = GetRectString("x");
    const std::string yText = GetRectString("y");
    const std::string wText = GetRectString("w");
    const std::string hText = GetRectString("h");
    const std::string anchor = GetRectString("anchor");
    int screenWidth = 0;
    int screenHeight = 0;
    ScreenSize(screenWidth, screenHeight);
    // The "image" keyword measures one cel, so an image with several cels does not widen the
    // control.
    const int imageWidth = image ? image->GetCelWidth() : 0;
    const int imageHeight = image ? image->GetCelHeight() : 0;
    // Also the fallback for keywords that cannot be resolved: "image" without an image, or
    // "parent" without a parent, is not a number and so yields 0.
    auto number = [this](const char* key) {
        ptr::CountedPointer<XmlAttribute> attribute = GetRectAttribute(key);
        return attribute ? attribute->AsInt() : 0;
    };

    if (wText.empty())
        w = 0;
    else if (wText == "image" && image)
        w = imageWidth;
    else if (wText == "screen")
        w = screenWidth;
    else if (wText == "parent" && parent)
        w = parent->width;
    else
        w = number("w");

    if (hText.empty())
        h = 0;
    else if (hText == "image" && image)
        h = imageHeight;
    else if (hText == "screen")
        h = screenHeight;
    else if (hText == "parent" && parent)
        h = parent->height;
    else
        h = number("h");

    // "center_screen" with a 1024 screen and w=300 gives (1024 - 300) / 2 = 362; a control wider
    // than the screen gets a negative x. "parent" and "screen" place the left edge at the far
    // right edge, which is useful together with the "top_right" anchor.
    if (xText.empty())
        x = 0;
    else if (xText == "center_screen")
        x = (screenWidth - w) / 2;
    else if (xText == "center_parent" && parent)
        x = (parent->width - w) / 2;
    else if (xText == "parent" && parent)
        x = parent->width;
    else if (xText == "screen")
        x = screenWidth;
    else
        x = number("x");

    // Mirrors the x rules with heights: a 768 screen and h=168 put a centred control at 300.
    if (yText.empty())
        y = 0;
    else if (yText == "center_screen")
        y = (screenHeight - h) / 2;
    else if (yText == "center_parent" && parent)
        y = (parent->height - h) / 2;
    else if (yText == "parent" && parent)
        y = parent->height;
    else if (yText == "screen")
        y = screenHeight;
    else
        y = number("y");

    // The anchor names the point of the control that x and y describe; by default that is the top
    // left corner. With y="parent", a parent height of 300 and h=40, "bottom" gives 260, so the
    // control sits on the parent's lower edge. "bottom" leaves x alone and "top_right" leaves y
    // alone.
    if (anchor == "bottom")
        y -= h;
    else if (anchor == "top_right")
        x -= w;
}

} // namespace Pine
