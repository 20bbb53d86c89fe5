#pragma once

#include "tools/resgen/kit/Style.h"

#include <cairo.h>

// The little people of the game (workers, guards, the envoy), drawn in any of the eight
// directions the board uses, walking, working or cheering, and the things they carry. Every
// worker picture, building overlay and guard shares this one figure, so they read as one folk.
namespace art {

enum class Tool { None, Axe, Pick, Hammer, Shovel, Saw, Rod, Spear, Basket, Book, Net, Plane };
enum class Load { None, Sack, Log, Box };
enum class Arms { Down, Swing, Up, Forward, Reach };
enum class Headwear { Straw, Cap, Helmet, Horned, Hair, Hood, Crown };

struct Figure {
    // 0 south (towards the viewer), then clockwise on screen: 1 south-east, 2 east, 3 north-east,
    // 4 north, 5 north-west, 6 west, 7 south-west.
    int direction = 0;
    bool walking = false;
    // Walking phase in turns: one turn is two steps.
    double step = 0;
    // From the soles to the top of the head, in pixels.
    double height = 20;
    Colour skin = palette::kSkin;
    Colour shirt = palette::kShirt;
    Colour trousers = palette::kTrousers;
    Colour hat = palette::kThatch;
    Headwear headwear = Headwear::Straw;
    Arms arms = Arms::Down;
    Tool tool = Tool::None;
    // The tool's swing: 0 drawn back or raised, 1 at the strike.
    double swing = 0;
    // Bending forward, 0 upright to 1 bent to the ground.
    double bend = 0;
    // Raises the whole figure off the ground (a hop), in pixels.
    double hop = 0;
    Load load = Load::None;
    bool shadow = true;
    // Wide shoulders and a beard: guards and barbarians.
    bool burly = false;
};

// Draws the figure standing with its soles' centre at (x, y).
void DrawFigure(cairo_t* cr, double x, double y, const Figure& figure);

// A head and shoulders portrait facing the viewer, `size` pixels tall, centred on (cx, cy).
void DrawFace(cairo_t* cr, double cx, double cy, double size, const Figure& figure, bool smiling);

// Props shared by several areas, each fitting the box of the given size centred on (cx, cy) or
// standing on (cx, baseline).
void DrawSack(cairo_t* cr, double cx, double cy, double size);
void DrawLog(cairo_t* cr, double cx, double cy, double length, double thickness, double angle);
void DrawStone(cairo_t* cr, double cx, double cy, double rx, double ry, Colour colour, int seed);
void DrawNugget(cairo_t* cr, double cx, double cy, double size, int seed);
void DrawBox(cairo_t* cr, double cx, double cy, double size);

} // namespace art
