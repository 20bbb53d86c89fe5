#pragma once

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>

// The one look every generated picture shares: light from the top-left, shapes filled with a
// gentle gradient and edged with a soft outline a few shades darker than their fill, and a soft
// shadow under everything that stands on the ground.
namespace art {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB.
Colour Hex(uint32_t rgb, double alpha = 1.0);
Colour Mix(Colour a, Colour b, double t);
Colour Lighter(Colour c, double amount);
Colour Darker(Colour c, double amount);
Colour WithAlpha(Colour c, double alpha);

void SetColour(cairo_t* cr, Colour c);

struct Point {
    double x, y;
};

// Paths (they begin a new sub-path and leave the current path for the caller to fill).
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void Polygon(cairo_t* cr, std::initializer_list<Point> points);

// Fills the current path with the colour lit from the top-left and edges it with the soft
// outline (no outline with width 0); the path is consumed.
void Body(cairo_t* cr, Colour base, double outline = 1.0);
// The same fill without the gradient.
void Flat(cairo_t* cr, Colour base, double outline = 1.0);
// Strokes the current path as a line of the colour with its darker rim; the path is consumed.
void Line(cairo_t* cr, Colour base, double width, bool rim = true);
// A light glint along the current path (stroked, path consumed).
void Glint(cairo_t* cr, double width, double alpha = 0.45);

// A soft shadow on the ground under something standing at (cx, cy), falling a little to the
// bottom-right, away from the light.
void GroundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double strength = 0.32);

// A small deterministic random source, seeded from a name so every picture is the same on
// every run.
class Random {
  public:
    explicit Random(std::string_view seed);
    // In [0, 1).
    double Next();
    double Range(double low, double high) { return low + (high - low) * Next(); }
    int Below(int count);

  private:
    uint32_t state;
};

// The shared palette, so that a roof, a log or a worker's shirt is the same colour everywhere.
namespace palette {
inline const Colour kOutline = {0.17, 0.12, 0.08, 1};
inline const Colour kGrass = {0.42, 0.66, 0.30, 1};
inline const Colour kGrassDark = {0.28, 0.50, 0.22, 1};
inline const Colour kLeaf = {0.27, 0.58, 0.22, 1};
inline const Colour kLeafLight = {0.47, 0.74, 0.30, 1};
inline const Colour kPine = {0.16, 0.44, 0.27, 1};
inline const Colour kBark = {0.47, 0.31, 0.18, 1};
inline const Colour kWood = {0.74, 0.52, 0.30, 1};
inline const Colour kWoodDark = {0.52, 0.34, 0.19, 1};
inline const Colour kPlank = {0.82, 0.64, 0.40, 1};
inline const Colour kStone = {0.62, 0.62, 0.60, 1};
inline const Colour kStoneDark = {0.44, 0.44, 0.45, 1};
inline const Colour kWall = {0.92, 0.85, 0.70, 1};
inline const Colour kRoof = {0.78, 0.30, 0.20, 1};
inline const Colour kRoofBlue = {0.28, 0.42, 0.70, 1};
inline const Colour kThatch = {0.85, 0.70, 0.36, 1};
inline const Colour kGold = {0.98, 0.78, 0.16, 1};
inline const Colour kGoldDark = {0.78, 0.54, 0.08, 1};
inline const Colour kFood = {0.86, 0.22, 0.16, 1};
inline const Colour kWheat = {0.93, 0.77, 0.32, 1};
inline const Colour kWater = {0.25, 0.56, 0.82, 1};
inline const Colour kWaterDeep = {0.13, 0.36, 0.62, 1};
inline const Colour kSoil = {0.55, 0.40, 0.25, 1};
inline const Colour kSand = {0.90, 0.80, 0.56, 1};
inline const Colour kSkin = {0.96, 0.78, 0.62, 1};
inline const Colour kShirt = {0.22, 0.48, 0.80, 1};
inline const Colour kTrousers = {0.36, 0.28, 0.22, 1};
inline const Colour kCloth = {0.93, 0.90, 0.82, 1};
inline const Colour kIron = {0.46, 0.50, 0.56, 1};
inline const Colour kPanel = {0.50, 0.32, 0.18, 1};
inline const Colour kPanelLight = {0.93, 0.84, 0.64, 1};
inline const Colour kParchment = {0.97, 0.92, 0.78, 1};
} // namespace palette

} // namespace art
