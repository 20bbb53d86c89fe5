/*
 * Turns the XML text of a particle effect into an EffectDescription, or throws CPyroException at
 * the first thing it does not accept. Textures are gathered before emitters, because an emitter
 * refers to a texture by id and stores its index. Attributes are checked against a list of allowed
 * names and then read, mostly with a default and a range, so a misspelt name fails instead of
 * quietly giving the default. Colour keys end up as a table of 64 evenly spaced samples per
 * emitter.
 */
#include "platform/particles/EffectDescription.h"

#include "platform/particles/CPyroException.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace platform {

namespace {

// Always throws, which is what lets callers use a value right after the check that calls this. The
// message gets a colon and a space in front.
[[noreturn]] void fail(const std::string& message) {
    throw PyroParticles::CPyroException(": " + message);
}

std::string where(const pugi::xml_node& node) {
    std::string text = "<";
    text += node.name();
    text += '>';
    // pugixml gives an empty string, not null, for a missing attribute, so the first character can
    // be read; a node without a name shows only its tag.
    if (const char* name = node.attribute("name").value(); *name) {
        text += " '";
        text += name;
        text += '\'';
    }
    return text;
}

void checkAttributes(const pugi::xml_node& node, std::initializer_list<const char*> allowed) {
    for (pugi::xml_attribute attribute : node.attributes()) {
        bool known = false;
        for (const char* name : allowed)
            known = known || std::strcmp(name, attribute.name()) == 0;
        if (!known)
            fail(where(node) + ": unknown attribute '" + attribute.name() + "'");
    }
}

// A missing attribute returns the fallback without a range check; a present one must be a number
// from its first character to its last and lie within low and high, both included.
float readFloat(const pugi::xml_node& node, const char* name, float fallback, float low, float high) {
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    std::string_view text = attribute.value();
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads nan and inf, which isfinite refuses. The end test refuses trailing
    // text, so 1.5s fails although 1.5 was read.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        fail(where(node) + ": " + name + " '" + std::string(text) + "' is not a number");
    if (value < low || value > high)
        fail(where(node) + ": " + name + " " + std::string(text) + " is out of range");
    return value;
}

int readInt(const pugi::xml_node& node, const char* name, int fallback, int low, int high) {
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    std::string_view text = attribute.value();
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // 2.5 stops at the point and fails the end test; a number too large for an int fails through
    // error.
    if (error != std::errc() || end != text.data() + text.size())
        fail(where(node) + ": " + name + " '" + std::string(text) + "' is not a whole number");
    if (value < low || value > high)
        fail(where(node) + ": " + name + " " + std::string(text) + " is out of range");
    return value;
}

uint32_t readColor(const pugi::xml_node& node) {
    pugi::xml_attribute attribute = node.attribute("value");
    std::string_view text = attribute.value();
    // The length counts the # sign: 7 for six digits, 9 for eight.
    if (!attribute || text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9))
        fail(where(node) + ": value must be #RRGGBB or #AARRGGBB");
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        fail(where(node) + ": value '" + std::string(text) + "' is not hexadecimal");
    // Six digits get full alpha: #FF8000 becomes 0xFFFF8000.
    return text.size() == 7 ? (0xFF000000u | value) : value;
}

constexpr float kHuge = 1e6f;

struct ColorKey {
    float t;
    uint32_t color;
};

// Blends the four 8-bit channels separately, so none carries into its neighbour; f runs from 0 for
// a to 1 for b. Halfway between 0 and 255 is 127.5, which rounds to 128.
uint32_t mixColor(uint32_t a, uint32_t b, float f) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
        auto c = uint32_t(std::lround(ca + (cb - ca) * f));
        result |= std::min<uint32_t>(c, 255) << shift;
    }
    return result;
}

// Sorts its own copy of the keys. Before the first key and after the last, the nearest key's
// colour holds; an empty list gives opaque white throughout.
void sampleColors(std::vector<ColorKey> keys, std::array<uint32_t, 64>& out) {
    if (keys.empty())
        keys.push_back({0, 0xFFFFFFFFu});
    // The stable sort keeps keys with equal t in file order, so two keys at one t make a hard step
    // from the first colour to the second.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const ColorKey& a, const ColorKey& b) { return a.t < b.t; });
    for (size_t i = 0; i < out.size(); ++i) {
        // Sample 0 is t = 0 and sample 63 is t = 1, so both ends are included.
        float t = float(i) / float(out.size() - 1);
        if (t <= keys.front().t) {
            out[i] = keys.front().color;
            continue;
        }
        if (t >= keys.back().t) {
            out[i] = keys.back().color;
            continue;
        }
        // Here t lies strictly between the first and last keys, so the search stops inside the
        // list, with a below t and b at or above it. With 0xFFFFFFFF at 0 and 0x00FFFFFF at 1,
        // sample 21 has t = 1/3 and becomes 0xAAFFFFFF.
        size_t k = 1;
        while (keys[k].t < t)
            ++k;
        const ColorKey& a = keys[k - 1];
        const ColorKey& b = keys[k];
        float span = b.t - a.t;
        out[i] = mixColor(a.color, b.color, span > 0 ? (t - a.t) / span : 1.0f);
    }
}

// Reads the attributes of one emitter first, then its child elements. Fields whose child element
// is absent keep the defaults of ParticleEmitterDescription, while an element that is present sets
// the attributes it leaves out to the defaults given here. A repeated element replaces the earlier
// one, except color, which adds a key.
ParticleEmitterDescription parseEmitter(const pugi::xml_node& node,
                                        const std::vector<ParticleTextureDescription>& textures) {
    checkAttributes(node, {"name", "texture", "blend", "max", "offset_x", "offset_y", "shape", "radius",
                           "width", "height", "delay", "duration", "rate", "burst", "burst_interval"});
    ParticleEmitterDescription e;
    e.name = node.attribute("name").value();
    if (e.name.empty() || e.name.size() > 64)
        fail("<emitter> needs a name of 1 to 64 characters");

    std::string texture = node.attribute("texture").value();
    auto found = std::find_if(textures.begin(), textures.end(),
                              [&](const ParticleTextureDescription& t) { return t.id == texture; });
    if (found == textures.end())
        fail(where(node) + ": unknown texture '" + texture + "'");
    // The index stays right because the texture list is complete before an emitter is parsed.
    e.texture = int(found - textures.begin());

    std::string blend = node.attribute("blend").as_string("normal");
    if (blend == "additive")
        e.additive = true;
    else if (blend != "normal")
        fail(where(node) + ": blend must be normal or additive");

    e.maxParticles = readInt(node, "max", 500, 1, EffectDescription::kMaxParticlesPerEmitter);
    e.offsetX = readFloat(node, "offset_x", 0, -kHuge, kHuge);
    e.offsetY = readFloat(node, "offset_y", 0, -kHuge, kHuge);

    std::string shape = node.attribute("shape").as_string("point");
    if (shape == "point")
        e.shape = EmitterShape::Point;
    else if (shape == "circle")
        e.shape = EmitterShape::Circle;
    else if (shape == "ring")
        e.shape = EmitterShape::Ring;
    else if (shape == "rect")
        e.shape = EmitterShape::Rect;
    else if (shape == "line")
        e.shape = EmitterShape::Line;
    else
        fail(where(node) + ": unknown shape '" + shape + "'");
    e.radius = readFloat(node, "radius", 0, 0, kHuge);
    e.width = readFloat(node, "width", 0, 0, kHuge);
    e.height = readFloat(node, "height", 0, 0, kHuge);

    e.delay = readFloat(node, "delay", 0, 0, 3600);
    // A missing duration gives -1, and negative values are accepted.
    e.duration = readFloat(node, "duration", -1, -kHuge, 3600);
    e.rate = readFloat(node, "rate", 0, 0, 100000);
    e.burst = readInt(node, "burst", 0, 0, EffectDescription::kMaxParticlesPerEmitter);
    e.burstInterval = readFloat(node, "burst_interval", 0, 0, 3600);
    // 0 is allowed, but a positive interval must be at least 0.001.
    if (e.burstInterval > 0 && e.burstInterval < 0.001f)
        fail(where(node) + ": burst_interval is too short");

    std::vector<ColorKey> keys;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        std::string_view kind = child.name();
        if (kind == "life") {
            checkAttributes(child, {"min", "max"});
            e.lifeMin = readFloat(child, "min", 1, 0.001f, 3600);
            // The maximum defaults to the minimum just read, so min must be read first; a lone min
            // of 2 gives 2 for both. Speed, size end, rotation and spin work the same way.
            e.lifeMax = readFloat(child, "max", e.lifeMin, 0.001f, 3600);
        } else if (kind == "speed") {
            checkAttributes(child, {"min", "max"});
            e.speedMin = readFloat(child, "min", 0, -kHuge, kHuge);
            e.speedMax = readFloat(child, "max", e.speedMin, -kHuge, kHuge);
        } else if (kind == "direction") {
            checkAttributes(child, {"angle", "spread"});
            e.angle = readFloat(child, "angle", 90, -kHuge, kHuge);
            e.spread = readFloat(child, "spread", 0, 0, 360);
        } else if (kind == "gravity") {
            checkAttributes(child, {"x", "y"});
            e.gravityX = readFloat(child, "x", 0, -kHuge, kHuge);
            e.gravityY = readFloat(child, "y", 0, -kHuge, kHuge);
        } else if (kind == "drag") {
            checkAttributes(child, {"value"});
            e.drag = readFloat(child, "value", 0, 0, 1000);
        } else if (kind == "size") {
            checkAttributes(child, {"start", "end", "random"});
            e.sizeStart = readFloat(child, "start", 16, 0, 4096);
            e.sizeEnd = readFloat(child, "end", e.sizeStart, 0, 4096);
            e.sizeRandom = readFloat(child, "random", 0, 0, 1);
        } else if (kind == "rotation") {
            checkAttributes(child, {"min", "max", "spin_min", "spin_max"});
            e.rotationMin = readFloat(child, "min", 0, -kHuge, kHuge);
            e.rotationMax = readFloat(child, "max", e.rotationMin, -kHuge, kHuge);
            e.spinMin = readFloat(child, "spin_min", 0, -kHuge, kHuge);
            e.spinMax = readFloat(child, "spin_max", e.spinMin, -kHuge, kHuge);
        } else if (kind == "color") {
            checkAttributes(child, {"t", "value"});
            // Tested before adding, so the 16th colour is accepted and the 17th fails.
            if (keys.size() >= 16)
                fail(where(node) + ": more than 16 colours");
            keys.push_back({readFloat(child, "t", 0, 0, 1), readColor(child)});
        } else {
            fail(where(node) + ": unknown element <" + std::string(kind) + ">");
        }
    }
    // A lone max of 0.5 fails here, since min then defaults to 1.
    if (e.lifeMax < e.lifeMin)
        fail(where(node) + ": life max is below min");
    if (e.speedMax < e.speedMin)
        fail(where(node) + ": speed max is below min");
    sampleColors(std::move(keys), e.colors);
    return e;
}

} // namespace

EffectDescription EffectDescription::parse(const char* data, size_t size) {
    if (size == 0)
        fail("empty effect file");
    if (size > kMaxFileSize)
        fail("effect file is larger than 1 MB");
    pugi::xml_document document;
    // load_buffer parses a copy of the data, so the caller's buffer is not changed.
    pugi::xml_parse_result parsed =
        document.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        fail(std::string("XML error at byte ") + std::to_string(parsed.offset) + ": " + parsed.description());
    pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "pyro") != 0)
        fail("the root element is not <pyro>");
    checkAttributes(root, {"version"});
    // The version is compared as text, so 1.0 is refused.
    if (std::strcmp(root.attribute("version").value(), "1") != 0)
        fail("unsupported version '" + std::string(root.attribute("version").value()) + "'");

    EffectDescription effect;
    // Textures get a pass of their own, so an emitter may stand before the texture it names.
    for (pugi::xml_node child : root.children("texture")) {
        checkAttributes(child, {"id", "path"});
        ParticleTextureDescription texture{child.attribute("id").value(), child.attribute("path").value()};
        if (texture.id.empty() || texture.path.empty() || texture.path.size() > 255)
            fail("<texture> needs an id and a path of at most 255 characters");
        // Ids must be unique, because an emitter's lookup stops at the first match.
        for (const ParticleTextureDescription& other : effect.textures)
            if (other.id == texture.id)
                fail("texture '" + texture.id + "' is defined twice");
        if (effect.textures.size() >= size_t(kMaxTextures))
            fail("more than 32 textures");
        effect.textures.push_back(std::move(texture));
    }
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        std::string_view kind = child.name();
        if (kind == "texture")
            continue;
        if (kind != "emitter")
            fail("unknown element <" + std::string(kind) + ">");
        if (effect.emitters.size() >= size_t(kMaxEmitters))
            fail("more than 32 emitters");
        ParticleEmitterDescription emitter = parseEmitter(child, effect.textures);
        for (const ParticleEmitterDescription& other : effect.emitters)
            if (other.name == emitter.name)
                fail("emitter '" + emitter.name + "' is defined twice");
        effect.emitters.push_back(std::move(emitter));
    }
    if (effect.emitters.empty())
        fail("the effect has no emitter");
    return effect;
}

} // namespace platform
