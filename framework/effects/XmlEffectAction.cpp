/*
 * Fills an action from one XML element and holds the lenient text readers used for that. Parse
 * splits the comma-separated attributes; a property name belongs to the numbers at the same
 * position of the from and to lists, and the two setters use the same pairing. Bad input is not
 * reported: an unknown word takes a default and text without a number reads as 0.
 */
#include "framework/effects/XmlEffectAction.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace Pine {

namespace {

int TypeFromWord(const std::string& word) {
    static const std::pair<const char*, int> kTypes[] = {
        {"move", XmlEffectAction::MOVE},         {"cycle", XmlEffectAction::CYCLE},
        {"pingpong", XmlEffectAction::PINGPONG}, {"wait", XmlEffectAction::WAIT},
        {"set", XmlEffectAction::SET},           {"setimage", XmlEffectAction::SETIMAGE},
        {"spline", XmlEffectAction::SPLINE}};
    for (const auto& [text, type] : kTypes)
        if (word == text)
            return type;
    // Unknown, missing and differently cased words all become a move.
    return XmlEffectAction::MOVE;
}

int16_t TransitionFromWord(const std::string& word) {
    // The position is the returned number, so the order must stay: "linear" gives 0 and "quad"
    // gives 4.
    static const char* const kWords[] = {"linear",  "sine",  "quint", "quart",  "quad", "expo",
                                         "elastic", "cubic", "circ",  "bounce", "back"};
    for (int16_t index = 0; index < int16_t(std::size(kWords)); ++index)
        if (word == kWords[index])
            return index;
    return 0;
}

int16_t EquationFromWord(const std::string& word) {
    if (word == "out")
        return 1;
    if (word == "inout")
        return 2;
    // Covers "in" as well as a missing or unknown word.
    return 0;
}

std::vector<float> NumberList(const std::string& text) {
    std::vector<float> values;
    // An empty piece still adds a 0, which keeps later numbers in place: "10,,5" becomes 10, 0, 5.
    for (const std::string& piece : SplitEffectList(text))
        values.push_back(ParseEffectNumber(piece));
    return values;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Owners may aim a value that the file left out; the list grows to it, gaps reading 0.
void SetValueAt(std::vector<float>& values, size_t index, float value) {
    if (index >= values.size())
        values.resize(index + 1, 0.0f);
    values[index] = value;
}

} // namespace

std::vector<std::string> SplitEffectList(const std::string& text) {
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // A trailing comma yields a last empty piece. Spaces stay, so "x, y" holds " y", which
        // does not match the property "y".
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return pieces;
}

// Finds the end of the number by hand, then converts just that stretch: " -1.5e2px" skips the
// space, notes the sign, converts "1.5e2" and returns -150.
float ParseEffectNumber(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    bool negative = false;
    // from_chars accepts no plus sign, so the sign is taken off first and applied at the end.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    size_t begin = pos;
    size_t digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
        ++digits;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            ++pos;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0f;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        // The exponent counts only when a digit follows: "2e+" reads as 2.
        size_t exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && IsDigit(text[exponent])) {
            pos = exponent;
            while (pos < text.size() && IsDigit(text[pos]))
                ++pos;
        }
    }
    // Locale-free; a number too large for a float becomes infinity, as the C library's reading would.
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data() + begin, text.data() + pos, value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here: tell overflow from underflow by the exponent sign.
        size_t e = text.find_first_of("eE", begin);
        // The test against pos ignores an e in text after the number.
        bool tiny = e != std::string::npos && e < pos && text[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return float(negative ? -value : value);
}

void XmlEffectAction::Parse(const pugi::xml_node& element) {
    fromValues.clear();
    toValues.clear();
    propertyNames.clear();
    id = element.attribute("id").value();
    type = TypeFromWord(element.attribute("type").value());
    propertyNames = SplitEffectList(element.attribute("params").value());
    fromValues = NumberList(element.attribute("from").value());
    // The type must be known by now: for an image change "to" is an id, and toValues stays empty.
    if (type == SETIMAGE)
        imageId = element.attribute("to").value();
    else
        toValues = NumberList(element.attribute("to").value());
    time = ParseEffectNumber(element.attribute("time").value());
    // pugixml gives a null node for a missing child and its attributes read as empty text, so an
    // action without easing gets 0 for both.
    pugi::xml_node easing = element.child("easing");
    transition = TransitionFromWord(easing.attribute("type").value());
    equation = EquationFromWord(easing.attribute("subtype").value());
}

void XmlEffectAction::SetFromValue(const std::string& property, float value) {
    for (size_t index = 0; index < propertyNames.size(); ++index) {
        if (propertyNames[index] == property) {
            SetValueAt(fromValues, index, value);
            return;
        }
    }
}

void XmlEffectAction::SetToValue(const std::string& property, float value) {
    for (size_t index = 0; index < propertyNames.size(); ++index) {
        if (propertyNames[index] == property) {
            // With names "x,y,alpha" and the single value 5, setting alpha to 7 makes the list 5,
            // 0, 7.
            SetValueAt(toValues, index, value);
            return;
        }
    }
}

} // namespace Pine
