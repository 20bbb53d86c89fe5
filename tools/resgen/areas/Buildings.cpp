// The buildings: each as a construction site, built at each of its levels, at work and as a
// ruin, standing on its 2 x 2 cells with its roof rising above them.

#include "tools/resgen/Painters.h"
#include "tools/resgen/kit/Figures.h"
#include "tools/resgen/kit/Glyphs.h"
#include "tools/resgen/kit/Style.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace {

using namespace palette;

// A building's cel: the 32 x 32 footprint is its lower part, centred, with the ground line a few
// pixels above the cel's bottom.
struct Lot {
    // The cel size in pixels, from which the other positions are derived. A cel 48 wide and 72
    // high gives left 8, right 40, centre 24 and ground 67, so a wider or taller cel adds room
    // around and above the building without changing its drawn size.
    double width, height;
    double left() const { return (width - 32) / 2; }
    double right() const { return left() + 32; }
    double centre() const { return width / 2; }
    // Cairo's y grows downward, so the painters build upward by subtracting from this line; a wall
    // 14 high has its top at ground() - 14.
    double ground() const { return height - 5; }
};

// The building painters call this before drawing anything else, so that walls, wheels and goods
// cover the part of the shadow that lies beneath them.
void Shadow(cairo_t* cr, const Lot& lot, double halfWidth) {
    GroundShadow(cr, lot.centre(), lot.ground() + 1, halfWidth, 5, 0.34);
}

// Leaves the rectangle as cairo's current path for Body to paint. The top must be smaller than the
// base, since the height is base - top.
void Wall(cairo_t* cr, double x0, double x1, double top, double base, Colour colour) {
    cairo_rectangle(cr, x0, top, x1 - x0, base - top);
    Body(cr, colour, 1);
}

void PlankWall(cairo_t* cr, double x0, double x1, double top, double base, Colour colour) {
    Wall(cr, x0, x1, top, base, colour);
    // The seams start one plank in and stop short of the right edge, so none falls on the outline.
    // A wall from 9 to 32 gets seams at 13, 17, 21, 25 and 29.
    for (double x = x0 + 4; x < x1 - 1; x += 4) {
        cairo_move_to(cr, x, top + 1);
        cairo_line_to(cr, x, base - 1);
    }
    SetColour(cr, WithAlpha(Darker(colour, 0.45), 0.55));
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
}

void StoneWall(cairo_t* cr, double x0, double x1, double top, double base, Colour colour) {
    Wall(cr, x0, x1, top, base, colour);
    SetColour(cr, WithAlpha(Darker(colour, 0.5), 0.5));
    cairo_set_line_width(cr, 0.6);
    // Its parity shifts the upright joints by half a stone: even courses start them 5 pixels in,
    // odd ones 2.5, which gives the bond of a real wall.
    int row = 0;
    for (double y = top + 3.5; y < base - 0.5; y += 3.5, row++) {
        cairo_move_to(cr, x0 + 0.5, y);
        cairo_line_to(cr, x1 - 0.5, y);
        // The joints are drawn upward from the course line, in the course above it. In a wall 13
        // high the lines fall at 3.5, 7 and 10.5, and the last 2.5 pixels at the foot stay without
        // upright joints.
        for (double x = x0 + (row % 2 ? 2.5 : 5); x < x1 - 1; x += 5) {
            cairo_move_to(cr, x, y - 3.5);
            cairo_line_to(cr, x, y);
        }
    }
    // Course lines and joints go down in a single stroke. The colour is half transparent, and
    // stroking them one by one would leave darker dots where they meet.
    cairo_stroke(cr);
}

// A hipped roof seen from above the front: eaves wider than the walls, a ridge drawn back.
void Roof(cairo_t* cr, double x0, double x1, double eaves, double ridge, Colour colour, double inset = 6) {
    // How far the eaves reach past the walls on either side. The ridge is drawn in by the inset
    // instead, so the inset has to stay below half the wall's width or the ridge's ends would
    // cross.
    const double overhang = 2.5;
    Polygon(cr, {{x0 - overhang, eaves}, {x1 + overhang, eaves}, {x1 - inset, ridge}, {x0 + inset, ridge}});
    Body(cr, colour, 1);
    // Rows of tiles.
    SetColour(cr, WithAlpha(Darker(colour, 0.4), 0.5));
    cairo_set_line_width(cr, 0.7);
    // Gives three rows, at 0.3, 0.6 and 0.9 of the way up. The limit lies between 0.9 and the next
    // step, so rounding in the repeated sum cannot add or drop a row. With eaves at 40 and ridge
    // at 24 they fall at 35.2, 30.4 and 25.6.
    for (double t = 0.3; t < 0.95; t += 0.3) {
        const double y = eaves + (ridge - eaves) * t;
        // Interpolates along the slanted sides: at t = 0 the ends are the eaves' corners and at t
        // = 1 the ridge's. The roof's slope and this line must change together, or the tile rows
        // stick out of the roof.
        const double l = x0 - overhang + (inset + overhang) * t, r = x1 + overhang - (inset + overhang) * t;
        cairo_move_to(cr, l + 0.5, y);
        cairo_line_to(cr, r - 0.5, y);
    }
    cairo_stroke(cr);
    // A highlight just under the ridge, painted last so that neither the roof's body nor the tile
    // rows cover it.
    cairo_move_to(cr, x0 + inset + 0.5, ridge + 0.6);
    cairo_line_to(cr, x1 - inset - 0.5, ridge + 0.6);
    Glint(cr, 0.8, 0.35);
}

// A gabled roof: the front triangle of the gable over the wall and the slope behind it.
void GableRoof(cairo_t* cr, double x0, double x1, double eaves, double ridge, Colour colour, Colour gable) {
    // The roof is a bent band 4 pixels thick around this middle line: its lower edge peaks at the
    // ridge and its upper edge at ridge - 4, so the picture rises 4 pixels above the ridge passed
    // in.
    const double mid = (x0 + x1) / 2;
    Polygon(cr, {{x0 - 2, eaves + 1},
                 {mid, ridge},
                 {x1 + 2, eaves + 1},
                 {x1 + 2, eaves - 3},
                 {mid, ridge - 4},
                 {x0 - 2, eaves - 3}});
    Body(cr, colour, 1);
    // The gable goes on after the band, with its tip 3 pixels below the ridge, and fills the space
    // between the band's lower edge and the wall.
    Polygon(cr, {{x0 + 1.5, eaves + 1}, {mid, ridge + 3}, {x1 - 1.5, eaves + 1}});
    Body(cr, gable, 0.8);
}

// Draws a round-headed door standing on the base line, h being its full height with the arch
// included. That height must be at least w / 2, or the jambs would run downward.
void Door(cairo_t* cr, double cx, double base, double w, double h, Colour colour = kWoodDark) {
    cairo_move_to(cr, cx - w / 2, base);
    cairo_line_to(cr, cx - w / 2, base - h + w / 2);
    // With y pointing down, the sweep from pi to 2 pi passes over the top from the left jamb to
    // the right. A door 6 wide and 10 high has jambs of 7 and an arch of radius 3.
    cairo_arc(cr, cx, base - h + w / 2, w / 2, M_PI, 2 * M_PI);
    cairo_line_to(cr, cx + w / 2, base);
    cairo_close_path(cr);
    Body(cr, colour, 0.9);
    cairo_move_to(cr, cx, base - h + 1);
    cairo_line_to(cr, cx, base - 0.5);
    Line(cr, Darker(colour, 0.35), 0.5, false);
}

// Centred on cx, cy, unlike the doors, which stand on their base. The lit flag changes only the
// pane's colour; the glazing bars are drawn half a pixel short of the frame on both ends.
void Window(cairo_t* cr, double cx, double cy, double size, bool lit = false) {
    RoundedRect(cr, cx - size / 2, cy - size / 2, size, size, 0.8);
    Body(cr, lit ? Hex(0xFFD46A) : Hex(0x8EC3E6), 0.9);
    cairo_move_to(cr, cx, cy - size / 2 + 0.5);
    cairo_line_to(cr, cx, cy + size / 2 - 0.5);
    cairo_move_to(cr, cx - size / 2 + 0.5, cy);
    cairo_line_to(cr, cx + size / 2 - 0.5, cy);
    Line(cr, kWoodDark, 0.6, false);
}

// The base is the chimney's foot and the top its mouth, so top must be smaller. Callers decide by
// the order of drawing whether the roof hides the foot or the stack stands in front of the tiles.
void Chimney(cairo_t* cr, double x, double base, double top, bool smoke) {
    cairo_rectangle(cr, x - 2, top, 4, base - top);
    Body(cr, Hex(0x9A5A44), 0.8);
    if (smoke)
        for (int i = 0; i < 3; i++) {
            // Successive puffs sit 3.5 pixels higher and 1.5 further right, larger and fainter,
            // with opacities 0.55, 0.43 and 0.31. The last is centred 10 pixels above the mouth,
            // so a smoking chimney needs that much headroom and a little more in the cel.
            Ellipse(cr, x + i * 1.5, top - 3 - i * 3.5, 2 + i * 0.6, 1.7 + i * 0.5);
            cairo_set_source_rgba(cr, 0.9, 0.9, 0.9, 0.55 - i * 0.12);
            cairo_fill(cr);
        }
}

// The pennant flies to the right from the pole's tip, 7 pixels out and 4.5 deep, so x is the
// pole's place and not the flag's middle.
void Flag(cairo_t* cr, double x, double base, double top, Colour colour) {
    cairo_move_to(cr, x, base);
    cairo_line_to(cr, x, top);
    Line(cr, kWoodDark, 0.9);
    Polygon(cr, {{x + 0.5, top}, {x + 7, top + 2}, {x + 0.5, top + 4.5}});
    Body(cr, colour, 0.6);
}

// Broken: cracks, a hole in the roof, a fallen plank and a blackened tint over everything.
void Ruin(cairo_t* cr, const Lot& lot, double roofY) {
    // Has to run after the whole building is painted, because the hole, cracks and soot lie over
    // what is already there. The roofY passed in places the hole, which spans from roofY - 2 to
    // roofY + 6, and the smoke rising from it.
    const double cx = lot.centre();
    cairo_move_to(cr, cx - 6, roofY + 2);
    cairo_line_to(cr, cx - 1, roofY - 2);
    cairo_line_to(cr, cx + 5, roofY + 1);
    cairo_line_to(cr, cx + 2, roofY + 6);
    cairo_line_to(cr, cx - 4, roofY + 6);
    cairo_close_path(cr);
    Flat(cr, Hex(0x2A2018), 0.8);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx + side * 9, lot.ground() - 12);
        cairo_line_to(cr, cx + side * 7, lot.ground() - 8);
        cairo_line_to(cr, cx + side * 10, lot.ground() - 5);
        Line(cr, Hex(0x2A2018), 0.8, false);
    }
    // Keeps the shift and turn of the fallen plank to itself; without the matching restore, the
    // stone, the soot and the smoke would inherit them.
    cairo_save(cr);
    cairo_translate(cr, lot.right() - 6, lot.ground() - 1);
    cairo_rotate(cr, -0.35);
    RoundedRect(cr, -7, -1.3, 13, 2.6, 0.6);
    Body(cr, kPlank, 0.7);
    cairo_restore(cr);
    DrawStone(cr, lot.left() + 3, lot.ground() - 1, 2.5, 2, kStone, 7);
    // Soot over the whole picture where it is drawn.
    cairo_save(cr);
    // ATOP keeps the alpha already in the picture, so the paint darkens drawn pixels and leaves
    // transparent ones transparent. With the default operator it would lay a brown rectangle over
    // the background as well.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cr, 0.25, 0.2, 0.18, 0.35);
    cairo_paint(cr);
    cairo_restore(cr);
    // The smoke comes after the restore for two reasons: it should not be tinted by the soot, and
    // it rises over empty pixels, where ATOP would draw nothing.
    for (int i = 0; i < 3; i++) {
        Ellipse(cr, cx + 2 + i * 2, roofY - 4 - i * 4, 2.5 + i, 2 + i * 0.8);
        cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 0.45 - i * 0.1);
        cairo_fill(cr);
    }
}

// --- The buildings, each painted into a lot ------------------------------------------------

enum class Stage { Built, Upgraded, Broken };

// The sign of doorSide places the door: negative at the left, zero in the middle, positive at the
// right. The windows then take the places that are left.
void House(cairo_t* cr, const Lot& lot, Stage stage, int doorSide) {
    const double x0 = lot.left() + 3, x1 = lot.right() - 3, base = lot.ground(), top = base - 14;
    Shadow(cr, lot, 16);
    Wall(cr, x0, x1, top, base, kWall);
    // Timber frame.
    cairo_move_to(cr, x0, top + 1);
    cairo_line_to(cr, x1, top + 1);
    Line(cr, kWoodDark, 1.1, false);
    const double doorX = doorSide < 0 ? x0 + 6 : doorSide > 0 ? x1 - 6 : lot.centre();
    Door(cr, doorX, base, 6, 10);
    // The three places are 7 pixels or more apart from the one beside them, so exactly the one the
    // door occupies fails the test. In a cel 48 wide they are 17, 24 and 31; a door at the left
    // takes 17 and leaves windows at 24 and 31.
    for (double wx : {x0 + 6.0, lot.centre(), x1 - 6.0})
        if (std::fabs(wx - doorX) > 5)
            Window(cr, wx, top + 6, 5, stage == Stage::Upgraded);
    if (stage == Stage::Upgraded)
        Chimney(cr, x1 - 7, top - 6, top - 16, true);
    Roof(cr, x0, x1, top + 1, top - 15, kRoof);
    // Drawn after the roof, so the stack stands in front of the tiles with its foot on the slope,
    // between the eaves at top + 1 and the ridge at top - 15.
    if (stage != Stage::Upgraded)
        Chimney(cr, x1 - 7, top - 8, top - 14, false);
    if (stage == Stage::Broken)
        Ruin(cr, lot, top - 8);
}

void Farm(cairo_t* cr, const Lot& lot, Stage stage) {
    // A red barn with big doors, a haystack and a little mill tower whose sails turn on top.
    const double x0 = lot.left() + 1, x1 = lot.right() - 8, base = lot.ground(), top = base - 15;
    Shadow(cr, lot, 17);
    // The mill tower at the back right.
    Polygon(cr, {{x1 - 1, base - 6}, {x1 + 1, top - 14}, {x1 + 8, top - 14}, {x1 + 10, base - 6}});
    Body(cr, kWall, 1);
    Polygon(cr, {{x1 - 1, top - 14}, {x1 + 4.5, top - 20}, {x1 + 10, top - 14}});
    Body(cr, kWoodDark, 0.9);
    // The barn goes on after the mill tower, which starts one pixel inside the barn's right edge,
    // so that the tower reads as standing behind it.
    PlankWall(cr, x0, x1, top, base, Hex(0xB8432F));
    // The doorway's recess. FarmDoors draws its leaves over this same rectangle, 10 by 11 from
    // centre() - 8, so moving or resizing one means changing the other too.
    RoundedRect(cr, lot.centre() - 8, base - 11, 10, 11, 1);
    Body(cr, Hex(0x7A2A1E), 0.8);
    GableRoof(cr, x0, x1, top + 1, top - 12, Hex(0x6E4A2E), Hex(0xC9563E));
    Window(cr, (x0 + x1) / 2, top - 3, 3.5);
    // Haystack and a strip of wheat in front.
    Ellipse(cr, lot.right() - 2, base - 3, 4.5, 4);
    Body(cr, kWheat, 0.9);
    // The stalks stop at the doorway's left edge, centre() - 8, to keep the entrance clear. They
    // begin 2 pixels below the ground line, which puts them in front of the barn.
    for (double x = lot.left(); x < lot.centre() - 8; x += 2.5) {
        cairo_move_to(cr, x, base + 2);
        cairo_line_to(cr, x + 0.8, base - 3);
    }
    Line(cr, Hex(0xD9A93A), 0.9, false);
    if (stage == Stage::Broken)
        Ruin(cr, lot, top - 5);
}

// The farm's doors over the barn: closed, open, and the two of the ruin.
void FarmDoors(cairo_t* cr, const Lot& lot, int cel) {
    // The same place as the recess in Farm, so that a door cel laid over the barn with equal cel
    // size covers the doorway.
    const double base = lot.ground(), x = lot.centre() - 8;
    // Two facts are packed into the cel number: odd cels are open, and cels from 2 on are sooted.
    // Cel 2 is thus the ruin's closed door and cel 3 its open one.
    const bool open = cel % 2 == 1;
    if (open) {
        RoundedRect(cr, x, base - 11, 10, 11, 1);
        Flat(cr, Hex(0x2A1A12), 0.6);
        // The leaves swing outward, so they stand beside the opening, seen almost edge on at 3
        // pixels wide. Their outer corners drop one pixel below the base, which brings the free
        // edge towards the viewer.
        Polygon(cr, {{x - 3, base - 11}, {x, base - 11}, {x, base}, {x - 3, base + 1}});
        Body(cr, Hex(0x9A3A26), 0.6);
        Polygon(cr, {{x + 10, base - 11}, {x + 13, base - 11}, {x + 13, base + 1}, {x + 10, base}});
        Body(cr, Hex(0x9A3A26), 0.6);
    } else {
        RoundedRect(cr, x, base - 11, 10, 11, 1);
        Body(cr, Hex(0x9A3A26), 0.8);
        cairo_move_to(cr, x + 0.5, base - 10.5);
        cairo_line_to(cr, x + 9.5, base - 0.5);
        cairo_move_to(cr, x + 9.5, base - 10.5);
        cairo_line_to(cr, x + 0.5, base - 0.5);
        cairo_move_to(cr, x + 5, base - 11);
        cairo_line_to(cr, x + 5, base);
        Line(cr, kCloth, 0.7, false);
    }
    if (cel >= 2) {
        cairo_save(cr);
        // The same tint and operator as the soot in Ruin, so the doors match the broken barn
        // beneath them. ATOP confines it to the leaves and the opening; the rest of the cel must
        // stay transparent for the barn to show.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_set_source_rgba(cr, 0.25, 0.2, 0.18, 0.35);
        cairo_paint(cr);
        cairo_restore(cr);
    }
}

void Fisher(cairo_t* cr, const Lot& lot, Stage stage) {
    // A hut on stilts with nets and a fish hung to dry; the water is to its left.
    const double x0 = lot.left() + 4, x1 = lot.right() - 2, base = lot.ground() - 3, top = base - 12;
    Shadow(cr, lot, 16);
    // The hut's floor is 3 pixels above the ground line, so stilts 4 long end one pixel below it,
    // on the shadow.
    for (double x : {x0 + 1, x1 - 1, (x0 + x1) / 2}) {
        cairo_move_to(cr, x, base);
        cairo_line_to(cr, x, base + 4);
        Line(cr, kWoodDark, 1.4);
    }
    // The deck reaches 7 pixels past the hut on the left, which makes room for the net's pole at
    // x0 - 5. It covers the tops of the stilts drawn before it.
    RoundedRect(cr, x0 - 7, base - 1, x1 - x0 + 7, 3, 0.5);
    Body(cr, kPlank, 0.8);
    PlankWall(cr, x0, x1, top, base, Hex(0x9C7A52));
    Door(cr, x0 + 6, base, 5, 9);
    Window(cr, x1 - 7, top + 5, 4.5);
    GableRoof(cr, x0, x1, top + 1, top - 11, Hex(0x3F6E8C), Hex(0x8A6A48));
    // A net hung on a pole, and a drying fish.
    cairo_move_to(cr, x0 - 5, base - 1);
    cairo_line_to(cr, x0 - 5, top - 2);
    Line(cr, kWoodDark, 0.9);
    Polygon(cr, {{x0 - 5, top - 1}, {x0 - 1, top + 1}, {x0 - 1, base - 3}, {x0 - 5, base - 5}});
    // The net is only stroked, thin and partly transparent, so whatever lies behind it shows
    // through the outline.
    cairo_set_source_rgba(cr, 0.92, 0.9, 0.82, 0.7);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    Emoji(cr, U'\U0001F41F', x1 - 2, base + 3, 7, EmojiStyle{.outline = false, .angle = 90});
    if (stage == Stage::Broken)
        Ruin(cr, lot, top - 5);
}

void Sawmill(cairo_t* cr, const Lot& lot, Stage stage) {
    // An open shed with a water wheel, stacked boards beside it.
    const double x0 = lot.left() + 1, x1 = lot.right() - 5, base = lot.ground(), top = base - 13;
    Shadow(cr, lot, 17);
    // Water wheel at the left side.
    Ellipse(cr, x0 + 1, base - 6, 6, 6);
    // The wheel is painted before the shed. It reaches to x0 + 7 while the wall starts at x0 + 4,
    // so the wall hides its right edge and the wheel seems to turn beside the building.
    Body(cr, kWoodDark, 0.9);
    // Four full diameters at steps of 45 degrees make eight spokes; going on to a whole turn would
    // only draw the same lines twice.
    for (int i = 0; i < 4; i++) {
        const double a = i * M_PI / 4;
        cairo_move_to(cr, x0 + 1 - std::cos(a) * 5.5, base - 6 - std::sin(a) * 5.5);
        cairo_line_to(cr, x0 + 1 + std::cos(a) * 5.5, base - 6 + std::sin(a) * 5.5);
    }
    Line(cr, kPlank, 0.8, false);
    PlankWall(cr, x0 + 4, x1, top, base, kWood);
    // The open front: dark inside, a log on the bench.
    cairo_rectangle(cr, x0 + 8, top + 3, x1 - x0 - 12, base - top - 3);
    // The opening leaves 4 pixels of plank wall on either side and 3 above. The log comes after
    // this dark fill, or it would vanish behind it.
    Flat(cr, Hex(0x3A2A1C), 0.6);
    DrawLog(cr, (x0 + x1) / 2 + 2, base - 3, 14, 3.5, 0);
    Roof(cr, x0 + 4, x1, top + 1, top - 11, Hex(0x8A5A34), 5);
    // Boards stacked at the right.
    for (int i = 0; i < 3; i++) {
        RoundedRect(cr, x1 - 1, base - 2 - i * 2.2, 9, 2.2, 0.4);
        Body(cr, kPlank, 0.6);
    }
    if (stage == Stage::Broken)
        Ruin(cr, lot, top - 5);
}

void Stonepit(cairo_t* cr, const Lot& lot, Stage stage) {
    // A quarried rock face with cut blocks and a small crane.
    const double base = lot.ground();
    Shadow(cr, lot, 17);
    Polygon(cr, {{lot.left() - 1, base},
                 {lot.left() + 2, base - 18},
                 {lot.centre() - 4, base - 27},
                 {lot.centre() + 8, base - 25},
                 {lot.right() + 1, base - 14},
                 {lot.right() + 2, base}});
    Body(cr, kStone, 1);
    // Cut steps in the face.
    Polygon(cr, {{lot.left() + 6, base},
                 {lot.left() + 6, base - 9},
                 {lot.centre() + 2, base - 9},
                 {lot.centre() + 2, base - 16},
                 {lot.right() - 4, base - 16},
                 {lot.right() - 4, base}});
    // Darker than the rock behind it, so its two levels, 9 and 16 pixels high, read as steps cut
    // into the hill.
    Body(cr, kStoneDark, 0.8);
    // Blocks 5 wide at a spacing of 6 leave a gap of one pixel, which keeps them apart as single
    // stones.
    for (int i = 0; i < 3; i++) {
        RoundedRect(cr, lot.left() + 1 + i * 6, base - 4, 5, 4, 0.6);
        Body(cr, Lighter(kStone, 0.2), 0.7);
    }
    // Crane.
    cairo_move_to(cr, lot.right() - 2, base - 1);
    cairo_line_to(cr, lot.right() - 2, base - 26);
    cairo_line_to(cr, lot.centre() + 2, base - 24);
    Line(cr, kWoodDark, 1.3);
    // The rope hangs from the jib down to base - 17, exactly the top of the block drawn next;
    // change the two together.
    cairo_move_to(cr, lot.centre() + 3, base - 24);
    cairo_line_to(cr, lot.centre() + 3, base - 17);
    Line(cr, Hex(0xC8A060), 0.6, false);
    RoundedRect(cr, lot.centre() + 1, base - 17, 4, 3, 0.5);
    Body(cr, Lighter(kStone, 0.2), 0.6);
    if (stage == Stage::Broken)
        Ruin(cr, lot, base - 20);
}

// cel 0 the mine; from cel 10 on lit while it works.
void Goldmine(cairo_t* cr, const Lot& lot, bool lit) {
    const double base = lot.ground();
    Shadow(cr, lot, 17);
    // The hill with a timbered adit.
    Polygon(cr, {{lot.left() - 2, base},
                 {lot.left() + 1, base - 16},
                 {lot.centre() - 6, base - 27},
                 {lot.centre() + 7, base - 26},
                 {lot.right(), base - 15},
                 {lot.right() + 2, base}});
    Body(cr, Hex(0x8C7A5E), 1);
    DrawStone(cr, lot.left() + 5, base - 14, 4, 3, kStoneDark, 11);
    DrawStone(cr, lot.right() - 4, base - 12, 3, 2.5, kStoneDark, 12);
    const double cx = lot.centre();
    cairo_move_to(cr, cx - 7, base);
    cairo_line_to(cr, cx - 7, base - 11);
    cairo_curve_to(cr, cx - 4, base - 15, cx + 4, base - 15, cx + 7, base - 11);
    cairo_line_to(cr, cx + 7, base);
    cairo_close_path(cr);
    Flat(cr, lit ? Hex(0x5A3A18) : Hex(0x1E1610), 0.8);
    if (lit) {
        // The glow fades to zero alpha at radius 9, the same radius as the circle filled with it,
        // so no rim shows. It spills a little over the edge of the adit, and the timber frame
        // drawn later covers part of that.
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, base - 5, 1, cx, base - 5, 9);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.85, 0.35, 0.9);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.7, 0.2, 0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, cx, base - 5, 9, 0, 2 * M_PI);
        cairo_fill(cr);
        // The context holds its own reference to the pattern once it is set as source, so this
        // gives up only the one from creating it. Leaving it out would leak a pattern for each lit
        // cel.
        cairo_pattern_destroy(glow);
    }
    // The frame comes after the dark opening and the glow, so its posts, half a pixel outside the
    // opening, cover the rough edge where rock and adit meet.
    cairo_move_to(cr, cx - 7.5, base);
    cairo_line_to(cr, cx - 7.5, base - 12);
    cairo_line_to(cr, cx + 7.5, base - 12);
    cairo_line_to(cr, cx + 7.5, base);
    Line(cr, kWoodDark, 1.8);
    // Rails and a cart with gold.
    cairo_move_to(cr, cx - 2, base);
    cairo_line_to(cr, cx - 3, base + 3);
    cairo_move_to(cr, cx + 2, base);
    cairo_line_to(cr, cx + 3, base + 3);
    Line(cr, kIron, 0.7, false);
    Polygon(cr, {{lot.right() - 9, base - 5},
                 {lot.right() + 1, base - 5},
                 {lot.right() - 1, base},
                 {lot.right() - 7, base}});
    Body(cr, kIron, 0.8);
    DrawNugget(cr, lot.right() - 6, base - 6, 3.5, 1);
    DrawNugget(cr, lot.right() - 3, base - 6.5, 3, 2);
    // A lantern by the entrance.
    Ellipse(cr, cx + 9.5, base - 11, 1.5, 1.8);
    Body(cr, lit ? Hex(0xFFD040) : Hex(0xB09050), 0.6);
}

void Blacksmith(cairo_t* cr, const Lot& lot, Stage stage) {
    // The upgraded smithy has walls 4 pixels taller. Window, chimney and roof are placed from top
    // and rise with it, while the forge's mouth is placed from the base and stays put.
    const double x0 = lot.left() + 2, x1 = lot.right() - 4, base = lot.ground(),
                 top = base - (stage == Stage::Upgraded ? 17 : 13);
    Shadow(cr, lot, 17);
    StoneWall(cr, x0, x1, top, base, Hex(0x8C8A86));
    // The forge's glowing mouth.
    cairo_move_to(cr, x0 + 4, base);
    cairo_line_to(cr, x0 + 4, base - 7);
    cairo_arc(cr, x0 + 8, base - 7, 4, M_PI, 2 * M_PI);
    cairo_line_to(cr, x0 + 12, base);
    cairo_close_path(cr);
    // Runs from dark red at the top to bright yellow at the floor. The arch reaches base - 11, one
    // pixel above the gradient's start, where cairo's default padding simply continues the first
    // colour.
    cairo_pattern_t* fire = cairo_pattern_create_linear(0, base - 10, 0, base);
    cairo_pattern_add_color_stop_rgb(fire, 0, 0.5, 0.15, 0.05);
    cairo_pattern_add_color_stop_rgb(fire, 1, 1.0, 0.75, 0.2);
    cairo_set_source(cr, fire);
    cairo_fill(cr);
    cairo_pattern_destroy(fire);
    Window(cr, x1 - 6, top + 6, 5, true);
    // Drawn before the roof, which spans top + 1 to top - 10 and so hides the foot at top - 4. The
    // mouth at top - 18, or top - 20 when upgraded, clears the ridge.
    Chimney(cr, x1 - 4, top - 4, top - 18 - (stage == Stage::Upgraded ? 2 : 0), true);
    Roof(cr, x0, x1, top + 1, top - 10, Hex(0x4E5660), 5);
    if (stage == Stage::Upgraded) {
        // A lean-to over the anvil, and a horseshoe sign.
        Polygon(
            cr,
            {{x1 - 1, top + 4}, {lot.right() + 3, top + 8}, {lot.right() + 3, top + 10}, {x1 - 1, top + 7}});
        Body(cr, Hex(0x4E5660), 0.7);
        cairo_move_to(cr, lot.right() + 2, top + 10);
        cairo_line_to(cr, lot.right() + 2, base);
        Line(cr, kWoodDark, 1);
        Polygon(cr, {{x1, base - 4},
                     {x1 + 6, base - 4},
                     {x1 + 4.5, base - 2},
                     {x1 + 4, base},
                     {x1 + 2, base},
                     {x1 + 1.5, base - 2}});
        Body(cr, Hex(0x3E4650), 0.6);
        // The end angle works out to pi. As y points down, the arc runs from the lower right under
        // the bottom to the left side, so the horseshoe is open at the top.
        cairo_arc(cr, x0 + 8, top - 1, 2.6, 0.2 * M_PI, 2.8 * M_PI / 1.0 - 1.8 * M_PI);
        Line(cr, kIron, 1.2);
    }
    if (stage == Stage::Broken)
        Ruin(cr, lot, top - 5);
}

void Workshop(cairo_t* cr, const Lot& lot, Stage stage) {
    const double x0 = lot.left() + 2, x1 = lot.right() - 3, base = lot.ground(),
                 top = base - (stage == Stage::Upgraded ? 17 : 13);
    Shadow(cr, lot, 17);
    PlankWall(cr, x0, x1, top, base, Hex(0xC08A52));
    RoundedRect(cr, x0 + 3, base - 9, 11, 9, 1);
    Flat(cr, Hex(0x3A2A1C), 0.6);
    // Tools hung in the open door.
    cairo_move_to(cr, x0 + 6, base - 8);
    cairo_line_to(cr, x0 + 6, base - 3);
    cairo_move_to(cr, x0 + 10, base - 8);
    cairo_line_to(cr, x0 + 11, base - 4);
    Line(cr, kIron, 0.8, false);
    Window(cr, x1 - 6, top + 6, 5, stage == Stage::Upgraded);
    GableRoof(cr, x0, x1, top + 1, top - 11, Hex(0x5E7A3A), Hex(0xC08A52));
    // A wheel leaning on the wall.
    Ellipse(cr, x1 + 1, base - 4, 4, 4);
    // The wheel is only an outline, without a fill, so the wall and the ground can be seen through
    // it.
    SetColour(cr, kWoodDark);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    // Comes after the gable roof, so the pole's foot at top - 2 stands visibly in front of the
    // roof's left slope.
    if (stage == Stage::Upgraded)
        Flag(cr, x0 + 2, top - 2, top - 14, Hex(0x3A78C8));
    if (stage == Stage::Broken)
        Ruin(cr, lot, top - 5);
}

void Storehouse(cairo_t* cr, const Lot& lot, Stage stage) {
    const double x0 = lot.left() + 1, x1 = lot.right() - 1, base = lot.ground(),
                 top = base - (stage == Stage::Upgraded ? 16 : 13);
    Shadow(cr, lot, 18);
    PlankWall(cr, x0, x1, top, base, Hex(0xA8794A));
    RoundedRect(cr, lot.centre() - 6, base - 11, 12, 11, 1);
    Body(cr, kWoodDark, 0.8);
    cairo_move_to(cr, lot.centre(), base - 11);
    cairo_line_to(cr, lot.centre(), base);
    Line(cr, Darker(kWoodDark, 0.3), 0.6, false);
    Roof(cr, x0, x1, top + 1, top - 11, Hex(0x9A6A3A), 8);
    // Crates, a barrel and a sack in front.
    DrawBox(cr, lot.left() + 3, base - 2, 5);
    // Raised by 5 pixels to rest on the first crate, and slightly smaller so that the pile looks
    // stacked by hand.
    DrawBox(cr, lot.left() + 3, base - 7, 4.5);
    DrawSack(cr, lot.right() - 3, base - 2.5, 5.5);
    // The additions come after the roof. The lit window sits at top - 3, between the eaves at top
    // + 1 and the ridge at top - 11, so it looks out of the roof and would be hidden if drawn
    // earlier.
    if (stage == Stage::Upgraded) {
        Ellipse(cr, lot.right() - 8, base - 3, 2.6, 3.2);
        Body(cr, kWood, 0.7);
        Window(cr, lot.centre(), top - 3, 3.5, true);
    }
    if (stage == Stage::Broken)
        Ruin(cr, lot, top - 5);
}

// Shared by castle, fortress and gate. The tower is centred on cx and half is half its width;
// pointed chooses between a steep roof and battlements, and the roof colour matters only for the
// former.
void Tower(cairo_t* cr, double cx, double base, double top, double half, Colour stone, Colour roof,
           bool pointed) {
    StoneWall(cr, cx - half, cx + half, top, base, stone);
    Window(cr, cx, top + 5, 2.6);
    if (pointed) {
        // The peak rises with the width, to half * 2.2 above the wall: 15.4 pixels for a
        // half-width of 7. The cel must have that height to spare above top.
        Polygon(cr, {{cx - half - 1.5, top + 1}, {cx, top - half * 2.2}, {cx + half + 1.5, top + 1}});
        Body(cr, roof, 0.9);
    } else {
        // Merlons 2 wide with gaps of 1. For a half-width of 5.5 they start at -5.5, -2.5, 0.5 and
        // 3.5 from the centre, and the last ends flush with the wall at 5.5; another half-width
        // needs checking for the same fit.
        for (double x = cx - half; x < cx + half - 0.5; x += 3) {
            cairo_rectangle(cr, x, top - 2.5, 2, 2.5);
            Body(cr, stone, 0.6);
        }
    }
}

void Castle(cairo_t* cr, const Lot& lot, bool second) {
    const double base = lot.ground(), cx = lot.centre();
    // Wider than the shadow of the other buildings because the corner towers stand outside the
    // footprint. With pointed roofs they reach 8 pixels past it on both sides, so a cel narrower
    // than 48 has no room for them.
    GroundShadow(cr, cx, base + 1, 22, 5, 0.34);
    const Colour stone = Hex(0xD8CCB0), roof = second ? Hex(0x2F5FA8) : kRoofBlue;
    // The keep at the back, its flag's pole on top (the board draws the flag there).
    Tower(cr, cx, base - 10, base - 44, 7, stone, roof, true);
    // The curtain wall with its gate.
    StoneWall(cr, lot.left() + 1, lot.right() - 1, base - 15, base, stone);
    // Battlements standing on the wall's top edge. The corner towers are painted later and cover
    // both ends of the row, so the spacing need not come out even there.
    for (double x = lot.left() + 1; x < lot.right() - 1.5; x += 3.5) {
        cairo_rectangle(cr, x, base - 17.5, 2.2, 2.5);
        Body(cr, stone, 0.5);
    }
    Door(cr, cx, base, 8, 11, Hex(0x5A3A22));
    cairo_move_to(cr, cx - 3, base - 8);
    cairo_line_to(cr, cx + 3, base - 8);
    Line(cr, kIron, 0.6, false);
    // Corner towers.
    Tower(cr, lot.left() - 1, base, base - 26, 5.5, stone, roof, second);
    Tower(cr, lot.right() + 1, base, base - 26, 5.5, stone, roof, second);
    // Besides the banners, the second castle differs by its roof colour and by pointed corner
    // towers, both settled above through the same flag.
    if (second) {
        // Banners on the wall.
        for (double x : {cx - 10.0, cx + 10.0}) {
            Polygon(cr, {{x - 2, base - 14},
                         {x + 2, base - 14},
                         {x + 2, base - 7},
                         {x, base - 8.5},
                         {x - 2, base - 7}});
            Body(cr, Hex(0xC8322A), 0.6);
        }
    }
}

void CastleFlag(cairo_t* cr, double w, double h, int cel) {
    // A pennant blowing to the right, waving along its length.
    const double pole = 2, top = 2, length = w - 4;
    // The outline runs out along the upper edge and back along the lower one, so the second loop
    // has to count down for the path to close without crossing itself.
    cairo_move_to(cr, pole + 0.5, top);
    for (int i = 0; i <= 10; i++) {
        const double t = i / 10.0;
        // The wave is multiplied by t, so the cloth stays fixed at the pole and swings up to 1.5
        // pixels at the tip. A cel moves the phase by a quarter period, which makes the motion
        // repeat after four cels.
        cairo_line_to(cr, pole + 1 + t * length, top + std::sin(t * 5 + cel * M_PI / 2) * 1.5 * t + t * 1.5);
    }
    for (int i = 10; i >= 0; i--) {
        const double t = i / 10.0;
        // Uses the same wave as the upper edge, so that both move together, and adds the cloth's
        // depth. This shrinks to a fifth along the length: with h = 20 it is 9 at the pole and 1.8
        // at the tip.
        cairo_line_to(cr, pole + 1 + t * length,
                      top + (h * 0.45) * (1 - t * 0.8) + std::sin(t * 5 + cel * M_PI / 2) * 1.5 * t +
                          t * 1.5);
    }
    cairo_close_path(cr);
    Body(cr, Hex(0xD8382C), 0.7);
    cairo_move_to(cr, pole, top - 1);
    cairo_line_to(cr, pole, h);
    Line(cr, kWoodDark, 1);
}

void Fortress(cairo_t* cr, const Lot& lot, int kind) {
    // kind 0 stone, 1 stone with its keep raised, 2 wooden palisade.
    const double base = lot.ground(), cx = lot.centre();
    GroundShadow(cr, cx, base + 1, 21, 5, 0.34);
    const Colour stone = kind == 2 ? kWood : Hex(0xA8A296);
    // The wall-walk the guard patrols on, 28 pixels above the ground line.
    const double walk = base - 28;
    // The palisade is finished inside this branch and returns early, so the stone wall,
    // battlements and slits below belong to kinds 0 and 1. Posts 3.4 wide, starting at left() - 2,
    // come to eleven and end a little past right() + 2.
    if (kind == 2) {
        for (double x = lot.left() - 2; x < lot.right() + 2; x += 3.4) {
            Polygon(cr,
                    {{x, base}, {x, walk + 2}, {x + 1.7, walk - 1}, {x + 3.4, walk + 2}, {x + 3.4, base}});
            Body(cr, kWood, 0.7);
        }
        // The 36 is the lot's 32 pixels plus 2 on either side, matching the row of posts. It goes
        // over them as the rail that ties them together.
        RoundedRect(cr, lot.left() - 2, walk + 6, 36, 2.5, 0.5);
        Body(cr, kWoodDark, 0.6);
        Door(cr, cx, base, 8, 12, kWoodDark);
        return;
    }
    // The keep is painted first so that the battlements drawn later stand in front of its foot,
    // which rests on the wall-walk. Its roof peaks 57.4 pixels above the ground line, which the
    // cel's height must allow for.
    if (kind == 1)
        Tower(cr, cx, walk, walk - 14, 7, stone, Hex(0x8A2A22), true);
    StoneWall(cr, lot.left() - 2, lot.right() + 2, walk, base, stone);
    for (double x = lot.left() - 2; x < lot.right() + 1.5; x += 3.5) {
        cairo_rectangle(cr, x, walk - 2.5, 2.2, 2.5);
        Body(cr, stone, 0.5);
    }
    Door(cr, cx, base, 9, 14, Hex(0x4A3020));
    for (double x : {lot.left() + 4.0, lot.right() - 4.0}) {
        RoundedRect(cr, x - 1, walk + 7, 2, 5, 0.8);
        Flat(cr, Hex(0x2A2018), 0.4);
    }
    if (kind == 1)
        Flag(cr, lot.right() + 1, walk - 2, walk - 14, Hex(0xC8322A));
}

void Gate(cairo_t* cr, double w, double h, bool right) {
    // One tower of the township's gate; the road runs between the two. A banner hangs on the
    // side facing its partner.
    const double base = h - 5, cx = w / 2;
    GroundShadow(cr, cx, base + 1, 9, 4, 0.34);
    const Colour stone = Hex(0xC8BCA0);
    Tower(cr, cx, base, base - 30, 7, stone, kRoof, true);
    // Only the banner depends on the side. The right tower hangs it 3 pixels left of centre and
    // the left tower 3 pixels right, so the pair mirror each other across the road.
    const double side = right ? -1 : 1;
    const double x = cx + side * 3;
    Polygon(cr, {{x - 2.5, base - 24},
                 {x + 2.5, base - 24},
                 {x + 2.5, base - 14},
                 {x, base - 16},
                 {x - 2.5, base - 14}});
    Body(cr, Hex(0xC8322A), 0.6);
    Door(cr, cx, base, 5, 7, Hex(0x5A3A22));
}

void Fence(cairo_t* cr, double w, double h) {
    const double base = h - 4;
    // Pickets 3 wide at a spacing of 5. A cel 32 wide gets six of them, starting at 2, 7, 12, 17,
    // 22 and 27.
    for (double x = 2; x < w - 1; x += 5) {
        Polygon(cr, {{x, base}, {x, base - 11}, {x + 1.5, base - 13}, {x + 3, base - 11}, {x + 3, base}});
        Body(cr, kWood, 0.7);
    }
    // The rails go over the pickets and span nearly the full cel, so that neighbouring pieces of
    // fence read as one run.
    for (double y : {base - 9.0, base - 4.0}) {
        RoundedRect(cr, 1, y, w - 2, 2, 0.5);
        Body(cr, kWoodDark, 0.6);
    }
}

// --- Construction sites -----------------------------------------------------------------------

// The site of what will stand here: stakes and a string round the lot, a few stones and planks,
// and the coming building's shape faintly, so the player sees what the work will give.
template <typename Ghost> void Site(cairo_t* cr, const Lot& lot, Ghost ghost) {
    const double base = lot.ground(), top = base - 24;
    // The ghost paints into an offscreen group through the same context and is then laid down as
    // one picture at 28 percent. Giving its shapes that opacity one by one would let hidden parts,
    // such as walls behind a roof, show through.
    cairo_push_group(cr);
    ghost();
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.28);
    GroundShadow(cr, lot.centre(), base - 6, 16, 7, 0.15);
    Polygon(cr, {{lot.left() + 1, base - 4},
                 {lot.right() - 1, base - 4},
                 {lot.right() - 4, base - 16},
                 {lot.left() + 4, base - 16}});
    SetColour(cr, Colour{0.58, 0.44, 0.28, 0.55});
    cairo_fill(cr);
    // The same four corners as the patch of earth above, listed in order round the lot, so that
    // joining neighbours gives its outline and not its diagonals.
    const Point stakes[4] = {{lot.left() + 1, base - 4},
                             {lot.right() - 1, base - 4},
                             {lot.right() - 4, base - 16},
                             {lot.left() + 4, base - 16}};
    for (int i = 0; i < 4; i++) {
        // The remainder joins the last stake back to the first and closes the string. It runs 3
        // pixels above the stakes' corners, and the stakes, reaching 4 above, are drawn afterwards
        // over its knots.
        const Point a = stakes[i], b = stakes[(i + 1) % 4];
        cairo_move_to(cr, a.x, a.y - 3);
        cairo_line_to(cr, b.x, b.y - 3);
    }
    cairo_set_source_rgba(cr, 0.95, 0.92, 0.85, 0.9);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    for (const Point& p : stakes) {
        cairo_move_to(cr, p.x, p.y + 1);
        cairo_line_to(cr, p.x, p.y - 4);
        Line(cr, kWoodDark, 1.2);
    }
    // Planks and stones waiting.
    for (int i = 0; i < 3; i++) {
        RoundedRect(cr, lot.left() + 3, base - 2 - i * 1.8, 12, 1.8, 0.4);
        Body(cr, kPlank, 0.5);
    }
    DrawStone(cr, lot.right() - 6, base - 1, 3, 2.2, kStone, 21);
    DrawStone(cr, lot.right() - 2, base - 2, 2.2, 1.8, kStone, 22);
    // A sign post with a hammer on it.
    cairo_move_to(cr, lot.centre() + 2, base - 6);
    cairo_line_to(cr, lot.centre() + 2, top + 6);
    Line(cr, kWoodDark, 1.2);
    // The board covers centre() - 3 to centre() + 7 and top + 3 to top + 9. Its middle is
    // therefore centre() + 2, top + 6, which is where both the post ends and the hammer is drawn.
    RoundedRect(cr, lot.centre() - 3, top + 3, 10, 6, 1);
    Body(cr, kPlank, 0.8);
    Emoji(cr, U'\U0001F528', lot.centre() + 2, top + 6, 5.5, EmojiStyle{.outline = false});
}

// --- Valley buildings -------------------------------------------------------------------------

void TallHouse(cairo_t* cr, const Lot& lot, int storeys) {
    const double x0 = lot.left() + 3, x1 = lot.right() - 3, base = lot.ground();
    Shadow(cr, lot, 16);
    // Climbs 11 pixels with every storey, and ends as the top of the walls that the roof and
    // chimney are placed from. Three storeys put it 33 above the ground line and the ridge 46
    // above.
    double top = base;
    for (int s = 0; s < storeys; s++) {
        const double storeyTop = top - 11;
        // Storeys above the ground floor jut out one pixel on either side and have their own
        // colour, like an overhanging timber house. The roof is widened by the same pixel to fit
        // them.
        Wall(cr, x0 - (s ? 1 : 0), x1 + (s ? 1 : 0), storeyTop, top, s ? Hex(0xF2E6C8) : kWall);
        cairo_move_to(cr, x0, storeyTop + 0.5);
        cairo_line_to(cr, x1, storeyTop + 0.5);
        Line(cr, kWoodDark, 1, false);
        if (s == 0)
            Door(cr, lot.centre(), top, 6, 9);
        for (double wx : {x0 + 5.0, x1 - 5.0})
            Window(cr, wx, storeyTop + 5, 4, true);
        top = storeyTop;
    }
    Roof(cr, x0 - 1, x1 + 1, top + 1, top - 13, storeys > 2 ? Hex(0x2F5FA8) : kRoof);
    Chimney(cr, x1 - 6, top - 6, top - 15, true);
}

// --- Painters -----------------------------------------------------------------------------------

template <typename Function> void PaintLot(Canvas& canvas, const Picture& picture, Function paint) {
    // The callback runs for the cels of the picture, and the lot is made from the picture's own
    // cel size. A painter thus has no size of its own to keep in step with the picture's.
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        paint(cr, Lot{double(picture.celWidth), double(picture.celHeight)}, index);
    });
}

// The body is pasted into a lambda and may use cr, lot and cel by those names. It must be a single
// call, because a comma outside parentheses would split it into further macro arguments. The cast
// to void keeps painters that ignore the cel number free of warnings.
#define LOT_PAINTER(name, body)                                                                              \
    void name(Canvas& canvas, const Picture& picture) {                                                      \
        PaintLot(canvas, picture, [&](cairo_t* cr, const Lot& lot, int cel) {                                \
            (void)cel;                                                                                       \
            body;                                                                                            \
        });                                                                                                  \
    }

// The painters named Place hand Site a lambda that draws the finished building on the same lot, so
// the faint shape lines up with what will stand there. The empty lambda of PaintValleyPlace gives
// a site without such a shape.
LOT_PAINTER(PaintHouse, House(cr, lot, Stage::Built, 0))
LOT_PAINTER(PaintHouseLeft, House(cr, lot, Stage::Built, -1))
LOT_PAINTER(PaintHouseRight, House(cr, lot, Stage::Built, 1))
LOT_PAINTER(PaintHousePlace, Site(cr, lot, [&] { House(cr, lot, Stage::Built, 0); }))
LOT_PAINTER(PaintFarm, Farm(cr, lot, Stage::Built))
LOT_PAINTER(PaintFarmBroken, Farm(cr, lot, Stage::Broken))
LOT_PAINTER(PaintFarmPlace, Site(cr, lot, [&] { Farm(cr, lot, Stage::Built); }))
LOT_PAINTER(PaintFarmDoors, FarmDoors(cr, lot, cel))
LOT_PAINTER(PaintFisher, Fisher(cr, lot, Stage::Built))
LOT_PAINTER(PaintSawmill, Sawmill(cr, lot, Stage::Built))
LOT_PAINTER(PaintSawmillPlace, Site(cr, lot, [&] { Sawmill(cr, lot, Stage::Built); }))
LOT_PAINTER(PaintStonepit, Stonepit(cr, lot, Stage::Built))
LOT_PAINTER(PaintStonepitPlace, Site(cr, lot, [&] { Stonepit(cr, lot, Stage::Built); }))
LOT_PAINTER(PaintGoldmine, Goldmine(cr, lot, cel >= 10))
LOT_PAINTER(PaintGoldminePlace, Site(cr, lot, [&] { Goldmine(cr, lot, false); }))
LOT_PAINTER(PaintBlacksmith, Blacksmith(cr, lot, Stage::Built))
LOT_PAINTER(PaintBlacksmith2, Blacksmith(cr, lot, Stage::Upgraded))
LOT_PAINTER(PaintWorkshop, Workshop(cr, lot, Stage::Built))
LOT_PAINTER(PaintWorkshop2, Workshop(cr, lot, Stage::Upgraded))
LOT_PAINTER(PaintStorehouse, Storehouse(cr, lot, Stage::Built))
LOT_PAINTER(PaintStorehouse2, Storehouse(cr, lot, Stage::Upgraded))
LOT_PAINTER(PaintCastle1, Castle(cr, lot, false))
LOT_PAINTER(PaintCastle2, Castle(cr, lot, true))
LOT_PAINTER(PaintFortress, Fortress(cr, lot, 0))
LOT_PAINTER(PaintFortress2, Fortress(cr, lot, 1))
LOT_PAINTER(PaintFortressWood, Fortress(cr, lot, 2))
LOT_PAINTER(PaintValleyHouse2, TallHouse(cr, lot, 2))
LOT_PAINTER(PaintValleyHouse3, TallHouse(cr, lot, 3))
LOT_PAINTER(PaintValleyPlace, Site(cr, lot, [&] {}))
LOT_PAINTER(PaintGateLeft, Gate(cr, lot.width, lot.height, false))
LOT_PAINTER(PaintGateRight, Gate(cr, lot.width, lot.height, true))
LOT_PAINTER(PaintFence, Fence(cr, lot.width, lot.height))

void PaintCastleFlag(Canvas& canvas, const Picture& picture) {
    // Takes the cel's size directly, not as a lot, because the flag fills its cel from a pole at
    // the left edge and has no footprint or ground line.
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        CastleFlag(cr, picture.celWidth, picture.celHeight, index);
    });
}

// The farm's mill sails, turning by an eighth of a turn a cel (the four sails repeat every
// quarter turn).
void PaintFarmSails(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double cx = picture.celWidth / 2.0, cy = picture.celHeight / 2.0;
        const double r = std::min(cx, cy) - 1;
        for (int i = 0; i < 4; i++) {
            // The cels together cover one quarter turn, after which the four sails look the same
            // again, so the last cel leads smoothly into the first. Two cels give steps of 45
            // degrees, four give 22.5.
            const double a = i * M_PI / 2 + index * M_PI / 2 / picture.Cels();
            // Each sail is drawn along the x axis in its own turned frame. The restore undoes the
            // turn before the next one; otherwise the angles would add up.
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, a);
            cairo_rectangle(cr, 1, -1.6, r - 1, 3.2);
            Body(cr, kCloth, 0.6);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, r, 0);
            Line(cr, kWoodDark, 0.7, false);
            cairo_restore(cr);
        }
        // The hub is drawn last, to cover the place where the four spars meet.
        Ellipse(cr, cx, cy, 1.5, 1.5);
        Body(cr, kWoodDark, 0.5);
    });
}

// Ripples where the fisher's line is in the water, a fish leaping in one cel.
void PaintFisherRipples(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double cx = picture.celWidth / 2.0, cy = picture.celHeight / 2.0 + 2;
        for (int ring = 0; ring < 2; ring++) {
            // The radius steps through 3, 5.2, 7.4 and 9.6 and starts again, so the ripples loop
            // over four cels. The second ring is two steps away from the first: while one is at 3
            // the other is at 7.4.
            const double r = 3 + ((index + ring * 2) % 4) * 2.2;
            Ellipse(cr, cx, cy, r, r * 0.4);
            // Fades with the radius, from about 0.49 at 3 to about 0.01 at 9.6, so a ring is
            // nearly gone before it jumps back to the centre. A larger radius would need another
            // divisor to keep this above zero.
            cairo_set_source_rgba(cr, 1, 1, 1, 0.7 - r / 14);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        }
        if (index == 2)
            Emoji(cr, U'\U0001F41F', cx + 3, cy - 4, 8, EmojiStyle{.angle = -30});
    });
}

// The sawmill's saw horse with a log and the saw resting in it.
void PaintIdleSaw(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight / 2.0 + 6;
        GroundShadow(cr, cx, base, 9, 2.5, 0.3);
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, cx + side * 6 - 2, base);
            cairo_line_to(cr, cx + side * 6 + 2, base - 6);
            cairo_move_to(cr, cx + side * 6 + 2, base);
            cairo_line_to(cr, cx + side * 6 - 2, base - 6);
        }
        // Strokes both pairs of crossed legs at once. The log is laid over their upper ends
        // afterwards, so it seems to rest in the crotches.
        Line(cr, kWoodDark, 1.1);
        DrawLog(cr, cx, base - 7, 18, 4, 0);
        // The blade reaches from well above the log to just below its middle line, and is drawn
        // after it so that it appears to sit in the cut.
        Polygon(cr, {{cx + 1, base - 13}, {cx + 3, base - 13}, {cx + 5, base - 5}, {cx + 2, base - 5}});
        Body(cr, Lighter(kIron, 0.35), 0.5);
    });
}

// Ties the name of a picture to the function that paints it. A new building needs its painter
// defined above and a line here; the same function may serve several names.
const Painter kBuildingsPainters[] = {
    {"ep01_house", PaintHouse},
    {"ep01_house_left", PaintHouseLeft},
    {"ep01_house_right", PaintHouseRight},
    {"ep01_house_place", PaintHousePlace},
    {"ep01_farm", PaintFarm},
    {"ep01_farm_broken", PaintFarmBroken},
    {"ep01_farm_place", PaintFarmPlace},
    {"ep01_farm_doors", PaintFarmDoors},
    {"ep01_farm_anim", PaintFarmSails},
    {"ep01_fisher", PaintFisher},
    {"ep01_fisher_anim", PaintFisherRipples},
    {"ep01_sawmill", PaintSawmill},
    {"ep01_sawmill_place", PaintSawmillPlace},
    {"ep01_building_sawmill_saw_stat", PaintIdleSaw},
    {"ep01_stonepit", PaintStonepit},
    {"ep01_stonepit_place", PaintStonepitPlace},
    {"ep01_goldmine", PaintGoldmine},
    {"ep01_goldmine_place", PaintGoldminePlace},
    {"ep01_blacksmith", PaintBlacksmith},
    {"ep01_blacksmith_2", PaintBlacksmith2},
    {"ep01_workshop", PaintWorkshop},
    {"ep01_workshop_2", PaintWorkshop2},
    {"ep01_storehouse", PaintStorehouse},
    {"ep01_storehouse_2", PaintStorehouse2},
    {"ep01_castle_1", PaintCastle1},
    {"ep01_castle_2", PaintCastle2},
    {"ep01_castle_flag", PaintCastleFlag},
    {"ep01_fortress", PaintFortress},
    {"ep01_fortress_2", PaintFortress2},
    {"ep01_fortress_wood", PaintFortressWood},
    {"ep01_gate_l", PaintGateLeft},
    {"ep01_gate_r", PaintGateRight},
    {"ep01_fence_l", PaintFence},
    {"valley_house_2", PaintValleyHouse2},
    {"valley_house_3", PaintValleyHouse3},
    {"valley_place", PaintValleyPlace},
};

} // namespace

// The span points into the constant table above, which lives as long as the program, so callers
// may keep it. Its length comes from the array, and added entries are included without further
// changes.
std::span<const Painter> BuildingPainters() {
    return kBuildingsPainters;
}

} // namespace art
