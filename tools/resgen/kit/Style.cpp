/*
 * Holds the colour arithmetic, path builders, painters and random numbers that the pictures are
 * made with. A caller builds a path with RoundedRect, Ellipse, Polygon or plain cairo calls, then
 * hands it to Body, Flat, Line or Glint, which paint it and leave the path empty. The painters
 * derive their rims and shading from the base colour through Mix, and they change the context's
 * source and line width without restoring them.
 */
#include "tools/resgen/kit/Style.h"

#include <algorithm>
#include <cmath>

namespace art {

// Bits above the low 24 are ignored; 0x8CC05A gives 140, 192 and 90 over 255, about 0.55, 0.75 and
// 0.35.
Colour Hex(uint32_t rgb, double alpha) {
    return Colour{double((rgb >> 16) & 255) / 255.0, double((rgb >> 8) & 255) / 255.0,
                  double(rgb & 255) / 255.0, alpha};
}

// Blends alpha too, and does not clamp t: 0 gives a, 1 gives b, and values outside that range
// overshoot.
Colour Mix(Colour a, Colour b, double t) {
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// White borrows the colour's own alpha, so only the tint changes: a channel of 0.5 lightened by
// 0.22 becomes 0.61.
Colour Lighter(Colour c, double amount) {
    return Mix(c, Colour{1, 1, 1, c.a}, amount);
}

Colour Darker(Colour c, double amount) {
    // Shadows lean a little warm and dark rather than grey.
    return Mix(c, Colour{0.10, 0.06, 0.05, c.a}, amount);
}

Colour WithAlpha(Colour c, double alpha) {
    c.a = alpha;
    return c;
}

void SetColour(cairo_t* cr, Colour c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Keeps the corner arcs from overlapping: a 10 by 6 box asked for radius 5 gets 3.
    radius = std::min({radius, w / 2, h / 2});
    // Without this, cairo would join the first arc to the current point with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Adds nothing for an empty radius, since scaling by zero puts the cairo context in an error
// state. The scale is undone before the caller strokes, so the outline keeps an even width; the
// path survives the restore.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void Polygon(cairo_t* cr, std::initializer_list<Point> points) {
    bool first = true;
    for (const Point& p : points) {
        if (first)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
        first = false;
    }
    cairo_close_path(cr);
}

namespace {

// Strokes over the fill and keeps the path, which the caller must clear.
void Outline(cairo_t* cr, Colour base, double width) {
    if (width <= 0)
        return;
    Colour rim = Mix(Darker(base, 0.62), palette::kOutline, 0.25);
    rim.a = base.a * 0.92;
    SetColour(cr, rim);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
}

} // namespace

// The gradient runs corner to corner across the path's bounding box, so the light follows the size
// of the shape.
void Body(cairo_t* cr, Colour base, double outline) {
    double x1, y1, x2, y2;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    cairo_pattern_t* light = cairo_pattern_create_linear(x1, y1, x2, y2);
    const Colour top = Lighter(base, 0.22), bottom = Darker(base, 0.18);
    cairo_pattern_add_color_stop_rgba(light, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(light, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, light);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(light);
    Outline(cr, base, outline);
    cairo_new_path(cr);
}

void Flat(cairo_t* cr, Colour base, double outline) {
    SetColour(cr, base);
    cairo_fill_preserve(cr);
    Outline(cr, base, outline);
    cairo_new_path(cr);
}

void Line(cairo_t* cr, Colour base, double width, bool rim) {
    if (rim) {
        Colour edge = Darker(base, 0.6);
        edge.a = base.a * 0.9;
        SetColour(cr, edge);
        // The extra 1.2 leaves 0.6 of rim showing on each side once the line is drawn over it.
        cairo_set_line_width(cr, width + 1.2);
        cairo_stroke_preserve(cr);
    }
    SetColour(cr, base);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Glint(cairo_t* cr, double width, double alpha) {
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Expects no pending path, as its fill would take that in too. With radii 10 and 4 the centre
// moves 1.2 right and 0.6 down.
void GroundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double strength) {
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, cx + rx * 0.12, cy + ry * 0.15);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* shade = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0.08, 0.06, 0.04, strength);
    cairo_pattern_add_color_stop_rgba(shade, 0.6, 0.08, 0.06, 0.04, strength * 0.75);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0.08, 0.06, 0.04, 0);
    cairo_set_source(cr, shade);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
}

// FNV-1a hash of the seed. Zero is replaced because xorshift would stay at zero for good.
Random::Random(std::string_view seed) : state(2166136261u) {
    for (unsigned char c : seed)
        state = (state ^ c) * 16777619u;
    if (!state)
        state = 1;
}

double Random::Next() {
    // xorshift32: the same numbers on every compiler and machine.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits over 2^24 are exact in a double and stay below 1.
    return double(state >> 8) / double(1u << 24);
}

// A count of zero or less returns 0 without advancing the sequence; otherwise one number is drawn,
// so 0.75 with a count of 3 gives 2.
int Random::Below(int count) {
    return count <= 0 ? 0 : std::min(count - 1, int(Next() * count));
}

} // namespace art
