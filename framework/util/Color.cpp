/*
 * Converts between packed integers and separate colour components, and compares two colours
 * component by component.
 */
#include "framework/util/Color.h"

namespace Pine {

Color::Color(int argb) {
    unsigned value = unsigned(argb);
    red = int((value >> 16) & 0xFF);
    green = int((value >> 8) & 0xFF);
    blue = int(value & 0xFF);
    alpha = int((value >> 24) & 0xFF);
    // A colour with alpha 0 therefore does not survive ToInt and back: it returns with alpha 255.
    if (alpha == 0)
        alpha = 255;
}

// The top byte of rgb is ignored, and alpha is stored as given, so 0 stays 0.
Color::Color(int rgb, int alpha) : alpha(alpha) {
    unsigned value = unsigned(rgb);
    red = int((value >> 16) & 0xFF);
    green = int((value >> 8) & 0xFF);
    blue = int(value & 0xFF);
}

int Color::ToInt() const {
    // Unsigned arithmetic keeps the spill-over defined for any component values.
    unsigned packed =
        ((unsigned(alpha) << 24) | (unsigned(red) << 16)) | (unsigned(green) << 8) | unsigned(blue);
    return int(packed);
}

bool Color::operator!=(const Color& other) const {
    return red != other.red || green != other.green || blue != other.blue || alpha != other.alpha;
}

} // namespace Pine
