#pragma once

namespace Pine {

// Red, green, blue, alpha, each meant for 0..255 but never clamped. Packed form 0xAARRGGBB.
class Color {
  public:
    Color() = default;
    // A packed value whose top byte is 0 is opaque, so plain 0xRRGGBB literals work.
    Color(int argb);
    Color(int rgb, int alpha);
    Color(int red, int green, int blue) : red(red), green(green), blue(blue) {}
    Color(int red, int green, int blue, int alpha) : red(red), green(green), blue(blue), alpha(alpha) {}

    int GetRed() const { return red; }
    int GetGreen() const { return green; }
    int GetBlue() const { return blue; }
    int GetAlpha() const { return alpha; }

    // Shifted and OR-ed without masking: out-of-range components spill into their neighbours.
    int ToInt() const;

    bool operator!=(const Color& other) const;
    bool operator==(const Color& other) const { return !(*this != other); }

    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
};

} // namespace Pine
