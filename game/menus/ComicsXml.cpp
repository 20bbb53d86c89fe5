/*
 * Reads one comic frame from XML and moves its layers step by step. Load takes the frame's time
 * before the layers, because each layer's speeds are its distances divided by that time, and
 * Advance later adds speed times elapsed milliseconds. Numbers are read in two ways: shifts and
 * latency leniently, with 0 for text that is no number, but the frame's time strictly, since the
 * whole motion depends on it.
 */
#include "game/menus/ComicsXml.h"

#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/PugiXml.h"
#include "framework/util/Utils.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Pine {

namespace {

// The leading decimal integer after blanks, as atoi reads it, but held within int's range;
// 0 when the text does not start with one.
int ReadLeadingInt(const char* text, const char* end) {
    while (text < end && (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
                          *text == '\f'))
        ++text;
    bool negative = false;
    if (text < end && (*text == '-' || *text == '+')) {
        negative = *text == '-';
        ++text;
    }
    int64_t value = 0;
    // A negative int reaches one further than a positive one, 2147483648 against 2147483647.
    // Clamping after each digit also keeps the product in int64_t from overflowing on long digit
    // strings.
    const int64_t limit = int64_t(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    for (; text < end && *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > limit)
            value = limit;
    }
    return int(negative ? -value : value);
}

// A whole, non-negative number of milliseconds and nothing else.
bool ReadMilliseconds(const char* text, int& value) {
    if (!*text)
        return false;
    int64_t result = 0;
    for (const char* c = text; *c; ++c) {
        // Signs and blanks are refused too: "3000" is accepted, while "+3000", " 3000" and
        // "3000ms" are not.
        if (*c < '0' || *c > '9')
            return false;
        result = result * 10 + (*c - '0');
        if (result > std::numeric_limits<int>::max())
            return false;
    }
    value = int(result);
    return true;
}

// A percentage; what is no finite number reads as 0.
float ReadPercent(const pugi::xml_attribute& attribute) {
    const float value = XmlAttributeAsFloat(attribute);
    return std::isfinite(value) ? value : 0.0f;
}

void ReportBadFile(const std::string& path, const std::string& problem) {
    ShowFatalErrorAndStop(FormatString("Comics file '%s': %s", path.c_str(), problem.c_str()));
}

} // namespace

void ComicsXml::Layer::Advance(int ms) {
    currentZoom += zoomSpeed * float(ms);
    currentX += speedX * float(ms);
    currentY += speedY * float(ms);
    // Growth is relative to the start zoom, which Load guarantees is not 0. From 100 to 120
    // percent it is 0.2, so a zoom centre 50 to the right of the picture's centre shifts the
    // drawing 10 to the left and stays in place itself.
    const float growth = currentZoom / zoomStart - 1.0f;
    drawX = currentX - zoomCenterX * growth;
    drawY = currentY - zoomCenterY * growth;
}

std::string ComicsXml::PathOf(const std::string& frameName) {
    return "res/xml/comics/" + frameName + ".xml";
}

void ComicsXml::ReadPair(const char* text, float& first, float& second) {
    const char* end = text + std::strlen(text);
    const char* comma = std::strchr(text, ',');
    if (!comma) {
        first = second = float(ReadLeadingInt(text, end));
        return;
    }
    // The comma serves as the end of the first number, so an empty left side gives 0: ",7" reads
    // as 0 and 7.
    first = float(ReadLeadingInt(text, comma));
    second = float(ReadLeadingInt(comma + 1, end));
}

bool ComicsXml::Load(const std::string& frameName) {
    const std::string path = PathOf(frameName);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = LoadXmlDocument(document, path);
    if (!parsed) {
        KMiscTools::logMessage("Pine::ComicsXml::Load : ERROR : cannot read \"%s\": %s", path.c_str(),
                               parsed.description());
        return false;
    }
    const pugi::xml_node root = document.child("comics");
    if (pugi::xml_attribute next = root.attribute("next"))
        nextFrame = next.value();
    if (pugi::xml_attribute text = root.attribute("text"))
        captionId = text.value();
    if (pugi::xml_attribute latency = root.attribute("latency_ms"))
        latencyMs = ReadLeadingInt(latency.value(), latency.value() + std::strlen(latency.value()));
    if (pugi::xml_attribute time = root.attribute("time_ms")) {
        if (!ReadMilliseconds(time.value(), timeMs)) {
            timeMs = 0;
            layers.clear();
            ReportBadFile(path,
                          FormatString("time_ms \"%s\" is not a whole number of milliseconds", time.value()));
            return false;
        }
    }

    // Cleared before the layers are read, so each early return below leaves the frame with none.
    layers.clear();
    std::vector<Layer> read;
    for (pugi::xml_node node = root.child("layer"); node; node = node.next_sibling()) {
        // The loop starts at the first "layer" but next_sibling steps over nodes of every kind.
        // Nodes that are not elements are dropped here; later elements are not checked by name,
        // only for an image.
        if (node.type() != pugi::node_element)
            continue;
        Layer layer;
        layer.imageId = node.attribute("image").value();
        if (layer.imageId.empty())
            continue;
        ReadPair(node.attribute("image_shift").value(), layer.startX, layer.startY);
        // A missing attribute reads as empty text and so as 0,0: a layer without moved_shift
        // slides to the window's centre instead of staying at its start.
        ReadPair(node.attribute("moved_shift").value(), layer.endX, layer.endY);
        ReadPair(node.attribute("zoom_center_shift").value(), layer.zoomCenterX, layer.zoomCenterY);
        layer.zoomStart = ReadPercent(node.attribute("zoom_start"));
        layer.zoomEnd = ReadPercent(node.attribute("zoom_end"));
        if (layer.zoomStart == 0.0f) {
            ReportBadFile(path, "layer \"" + layer.imageId + "\" has no start zoom (zoom_start)");
            return false;
        }
        try {
            layer.image = GetImageByName(layer.imageId, true);
        } catch (const ResourceManagerException&) {
            ReportBadFile(path, "image \"" + layer.imageId + "\" was not found");
            return false;
        }
        layer.currentX = layer.drawX = layer.startX;
        layer.currentY = layer.drawY = layer.startY;
        layer.currentZoom = layer.zoomStart;
        // Guards the division; with a time of 0 the speeds stay 0 and the layer keeps its start
        // position. Zooming from 100 to 130 in 3000 ms gives 0.01 per ms, or 0.1 for each step of
        // 10 ms.
        if (timeMs > 0) {
            layer.speedX = (layer.endX - layer.startX) / float(timeMs);
            layer.speedY = (layer.endY - layer.startY) / float(timeMs);
            layer.zoomSpeed = (layer.zoomEnd - layer.zoomStart) / float(timeMs);
        }
        read.push_back(std::move(layer));
    }
    // Reached only when every layer was accepted, so a frame never holds part of its pictures.
    layers = std::move(read);
    return true;
}

} // namespace Pine
