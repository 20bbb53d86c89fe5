#pragma once

namespace Pine {

struct Point {
    int x = 0;
    int y = 0;
};

struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class Rect {
  public:
    Rect() = default;
    Rect(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}

    // The overlap of the two rectangles; all zero when they do not overlap (a zero width or height
    // from rectangles that only touch stands).
    Rect Intersection(const Rect& other) const;

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

} // namespace Pine
