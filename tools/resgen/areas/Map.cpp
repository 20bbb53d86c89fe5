// The episode map (its sea and land, the levels' marks, the arrow), the level loading screen,
// the frieze over the map and the valleys, and the valleys' own landscape and sculpture.

#include "tools/resgen/Painters.h"
#include "tools/resgen/kit/Figures.h"
#include "tools/resgen/kit/Glyphs.h"
#include "tools/resgen/kit/Style.h"
#include "tools/resgen/kit/Terrain.h"

#include <cmath>
#include <string>

namespace art {

namespace {

using namespace palette;

// The map's land: overlapping ovals in the sea, in picture pixels. The picture is drawn 10
// pixels above the screen's top, so a level's point (x, y) of the map file lies at (x, y + 64).
struct Oval {
    // Centre and radii in picture pixels. IsLand divides by both radii, so neither may be zero.
    double cx, cy, rx, ry;
};
// These positions are absolute and do not scale with the picture. The small oval round (910, 430)
// carries the volcano that PaintMapBackground draws between x 875 and 965, so the two have to move
// together.
const Oval kLand[] = {
    {470, 440, 370, 230}, {200, 560, 170, 140}, {770, 290, 210, 160}, {910, 430, 80, 70}, {130, 250, 80, 56}};
// Listed in the order the trail runs, in the map file's coordinates. Code that draws with them
// adds kPointToPicture to y first: {178, 576} is the picture's (178, 640).
const Point kLevelPoints[] = {{178, 576}, {268, 526}, {358, 586}, {453, 531},
                              {533, 456}, {443, 386}, {543, 316}, {653, 361}};
constexpr double kPointToPicture = 64;

// Puts the point into each oval's own scale, where the edge lies at distance 1, and stops at the
// first oval that holds it. The edge itself counts as land: (840, 440) in the first oval gives dx
// = 370 / 370 = 1 and dy = 0, so the sum is exactly 1.
bool IsLand(double x, double y) {
    for (const Oval& oval : kLand) {
        const double dx = (x - oval.cx) / oval.rx, dy = (y - oval.cy) / oval.ry;
        if (dx * dx + dy * dy <= 1.0)
            return true;
    }
    return false;
}

// Both the painted map and its water mask are built from this grid, so for pictures of equal size
// the mask follows the painted shore cell for cell. A change to the coast belongs here or in
// kLand, not in either painter.
Terrain MapTerrain(int width, int height) {
    Terrain t;
    t.width = width;
    t.height = height;
    // The same 8 is written out in the column and row counts and in the sampling below; all of
    // them must change together.
    t.cellSize = 8;
    // Rounds up, so a partly covered cell at the right edge still gets its column: a width of 1001
    // gives 126 columns, the last one only a pixel wide in the picture.
    t.columns = (width + 7) / 8;
    t.rows = (height + 7) / 8;
    t.land = Land::Meadow;
    t.seed = "map";
    t.cells.resize(size_t(t.columns) * size_t(t.rows));
    // Cells are stored row by row, and each takes its kind from its middle: column 10 is tested at
    // x = 10 * 8 + 4 = 84. The shore therefore moves in steps of 8 pixels, however smooth the
    // ovals are.
    for (int row = 0; row < t.rows; row++)
        for (int column = 0; column < t.columns; column++)
            t.cells[size_t(row) * size_t(t.columns) + size_t(column)] =
                IsLand(column * 8 + 4, row * 8 + 4) ? kCellGround : kCellWater;
    return t;
}

// Base is the y of the foot, and y grows downwards, so the peak lies at base - h.
void Mountain(cairo_t* cr, double x, double base, double w, double h) {
    Polygon(cr, {{x - w / 2, base}, {x, base - h}, {x + w / 2, base}});
    Body(cr, Hex(0x9A8E80), 1);
    // The snow cap's outer corners lie exactly on the slopes: at 0.66 of the height the half width
    // left is 0.5 * (1 - 0.66) = 0.17 of w. The last two corners, one lower and one higher than
    // that, give the snow a ragged lower edge.
    Polygon(cr, {{x - w * 0.17, base - h * 0.66},
                 {x, base - h},
                 {x + w * 0.17, base - h * 0.66},
                 {x + w * 0.05, base - h * 0.6},
                 {x - w * 0.05, base - h * 0.7}});
    Flat(cr, Hex(0xF8F8F8), 0);
}

// One triangle whose lower edge stays 0.15 of the height above base, where the shadow lies. It
// serves the small trees of the map as well as the larger ones of the loading screen, so
// everything but the last Body argument scales with h.
void ConiferTree(cairo_t* cr, double x, double base, double h) {
    GroundShadow(cr, x + 1, base, h * 0.3, h * 0.1, 0.3);
    Polygon(cr, {{x - h * 0.28, base - h * 0.15}, {x, base - h}, {x + h * 0.28, base - h * 0.15}});
    Body(cr, kPine, 0.7);
}

void PaintMapBackground(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const int w = picture.Width(), h = picture.Height();
    const Terrain terrain = MapTerrain(w, h);
    PaintTerrain(cr, terrain);
    // One stream feeds the waves, the mountains and the forests in turn. Skipped mountains and
    // trees draw fewer numbers, so a change to the coast or to an earlier loop also shifts
    // everything placed after it.
    Random random("map details");
    // Waves on the open sea.
    for (int i = 0; i < 160; i++) {
        const double x = random.Range(0, w), y = random.Range(0, h);
        // A wave reaches 6 pixels to either side of its middle, and probing 20 pixels out in four
        // directions keeps it clear of the shore. A rejected wave is not tried again, so 160 is an
        // upper limit.
        if (IsLand(x, y) || IsLand(x + 20, y) || IsLand(x - 20, y) || IsLand(x, y + 20) || IsLand(x, y - 20))
            continue;
        cairo_move_to(cr, x - 6, y);
        cairo_curve_to(cr, x - 3, y - 3, x + 3, y - 3, x + 6, y);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // Mountains in the north-east, forests here and there.
    for (int i = 0; i < 9; i++) {
        // The peaks step 22 pixels to the right and cycle through three rows 26 pixels apart, with
        // a little jitter so the grid does not show. The land test uses y + 20 because that is
        // where the foot will stand.
        const double x = 680 + i * 22 + random.Range(-6, 6), y = 230 + (i % 3) * 26 + random.Range(-5, 5);
        if (IsLand(x, y + 20)) {
            const double height = random.Range(36, 50), width = random.Range(40, 56);
            Mountain(cr, x, y + 20, width, height);
        }
    }
    for (int forest = 0; forest < 7; forest++) {
        // A forest's centre is dropped when it lies within 70 pixels of a level's point. Its trees
        // stray at most 30 across and 18 down, about 35 pixels in all, so their feet stay some 35
        // pixels or more from the marks.
        const double fx = random.Range(160, 760), fy = random.Range(300, 660);
        bool nearPoint = false;
        for (const Point& p : kLevelPoints)
            nearPoint = nearPoint || std::hypot(p.x - fx, p.y + kPointToPicture - fy) < 70;
        if (nearPoint)
            continue;
        for (int i = 0; i < 9; i++) {
            const double x = fx + random.Range(-30, 30), y = fy + random.Range(-18, 18);
            if (IsLand(x, y) && IsLand(x, y + 25))
                ConiferTree(cr, x, y, random.Range(14, 20));
        }
    }
    // The trail from level to level.
    const double dashes[] = {5, 5};
    // The dash pattern stays set on the context until it is cleared below.
    cairo_set_dash(cr, dashes, 2, 0);
    // Eight points give seven curves. Each starts its own subpath, and all are stroked together
    // after the loop, so where two curves meet the half-clear brown is laid down once and does not
    // darken.
    for (size_t i = 0; i + 1 < std::size(kLevelPoints); i++) {
        const Point a = kLevelPoints[i], b = kLevelPoints[i + 1];
        // The trail runs 19 pixels left of the points and 20 above them: the first point, (178,
        // 576), starts it at (159, 620). Both control points keep the height of their own end, so
        // each curve leaves and arrives level and bends into an S between.
        const double ay = a.y + kPointToPicture - 20, by = b.y + kPointToPicture - 20;
        cairo_move_to(cr, a.x - 19, ay);
        cairo_curve_to(cr, (a.x + b.x) / 2 - 19 + 12, ay, (a.x + b.x) / 2 - 19 - 12, by, b.x - 19, by);
    }
    cairo_set_source_rgba(cr, 0.45, 0.3, 0.16, 0.85);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    // Back to solid lines; otherwise later strokes on this context would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    // The volcano's island (its smoke is drawn over it) and a compass rose.
    Polygon(cr, {{875, 450}, {905, 400}, {935, 400}, {965, 450}});
    Body(cr, Hex(0x6A5A4E), 1.5);
    Polygon(cr, {{905, 400}, {935, 400}, {927, 408}, {913, 408}});
    Flat(cr, Hex(0xE05020), 0.6);
    const double cx = 90, cy = 700;
    // The angles run clockwise from the east because y grows downwards, so i == 3 points straight
    // up: that is north, and it alone is red.
    for (int i = 0; i < 4; i++) {
        const double a = i * M_PI / 2;
        Polygon(cr, {{cx + std::cos(a) * 34, cy + std::sin(a) * 34},
                     {cx + std::cos(a + 0.6) * 8, cy + std::sin(a + 0.6) * 8},
                     {cx, cy},
                     {cx + std::cos(a - 0.6) * 8, cy + std::sin(a - 0.6) * 8}});
        Body(cr, i == 3 ? Hex(0xC83A2A) : Hex(0xF0E6CC), 1);
    }
    Ellipse(cr, cx, cy, 4, 4);
    Body(cr, kGold, 0.8);
}

void PaintMapWater(Canvas& canvas, const Picture& picture) {
    PaintWaterMask(canvas.Context(), MapTerrain(picture.Width(), picture.Height()));
}

// A level's mark on the map, one cel a state: open, finished, expert, finished in the relax
// mode, closed. It stands right of the cel's middle, where the map's hit box lies.
void PaintMapChecks(Canvas& canvas, const Picture& picture) {
    // Indexed by state, in the order given above. State is the cel's index modulo 5, so a longer
    // strip repeats the same five marks.
    const Colour fills[5] = {Hex(0xF8F0D8), Hex(0x5AB848), Hex(0xF0C030), Hex(0x5090E0), Hex(0x9A9A9A)};
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        // In a 64 by 64 cel the badge sits at (38, 36) with a radius of 16. The ring drawn 2.5
        // pixels inside it needs a radius above 2.5, that is, a cel more than 10 pixels on its
        // shorter side.
        const double cx = w * 19 / 32, cy = h * 9 / 16, r = std::min(w, h) / 4;
        const int state = index % 5;
        GroundShadow(cr, cx, cy + r, r * 0.9, r * 0.3, 0.4);
        // A pennant on a pole behind the badge.
        cairo_move_to(cr, cx + r * 0.7, cy);
        // The pole starts level with the badge's middle; the badge is painted afterwards and hides
        // its foot.
        cairo_line_to(cr, cx + r * 0.7, cy - r * 2.1);
        Line(cr, kWoodDark, 1.5);
        Polygon(
            cr,
            {{cx + r * 0.75, cy - r * 2.1}, {cx + r * 1.7, cy - r * 1.8}, {cx + r * 0.75, cy - r * 1.45}});
        Body(cr, state == 4 ? Hex(0x8A8A8A) : Hex(0xD83A2A), 0.7);
        Ellipse(cr, cx, cy, r, r);
        Body(cr, fills[state], 1.5);
        Ellipse(cr, cx, cy, r - 2.5, r - 2.5);
        SetColour(cr, WithAlpha(Darker(fills[state], 0.4), 0.6));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        const Colour dark = Hex(0x2A1A0E);
        if (state == 4) {
            // Closed: a padlock.
            RoundedRect(cr, cx - r * 0.4, cy - r * 0.1, r * 0.8, r * 0.6, 1.5);
            Flat(cr, dark, 0);
            // From pi to 2 pi the arc passes over the top, and it ends level with the upper edge
            // of the lock's body.
            cairo_arc(cr, cx, cy - r * 0.1, r * 0.28, M_PI, 2 * M_PI);
            Line(cr, dark, 1.6, false);
        } else if (state == 2) {
            cairo_save(cr);
            for (int i = 0; i < 10; i++) {
                // Ten corners 36 degrees apart, starting straight up and alternating between 0.6
                // and 0.25 of the radius, make a star of five points.
                const double a = -M_PI / 2 + i * M_PI / 5, k = i % 2 ? 0.25 : 0.6;
                if (i == 0)
                    cairo_move_to(cr, cx + std::cos(a) * r * k, cy + std::sin(a) * r * k);
                else
                    cairo_line_to(cr, cx + std::cos(a) * r * k, cy + std::sin(a) * r * k);
            }
            cairo_close_path(cr);
            Flat(cr, Hex(0xFFFFFF), 0);
            cairo_restore(cr);
        } else if (state != 0) {
            // Finished and finished in the relax mode share this tick; only the badge's colour
            // tells them apart.
            cairo_move_to(cr, cx - r * 0.5, cy);
            cairo_line_to(cr, cx - r * 0.1, cy + r * 0.4);
            cairo_line_to(cr, cx + r * 0.5, cy - r * 0.4);
            Line(cr, Hex(0xFFFFFF), std::max(2.0, r / 4));
        } else {
            Ellipse(cr, cx, cy, r * 0.3, r * 0.3);
            Flat(cr, Hex(0xD83A2A), 0);
        }
    });
}

// The arrow beside the level to play next, pointing left at it.
void PaintMapArrow(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height(), cy = h / 2;
    // Tip, head and shaft mirror each other about the middle height. The 4 pixels left at both
    // ends give the outline room.
    Polygon(cr, {{4, cy},
                 {w * 0.45, cy - h * 0.3},
                 {w * 0.45, cy - h * 0.12},
                 {w - 4, cy - h * 0.12},
                 {w - 4, cy + h * 0.12},
                 {w * 0.45, cy + h * 0.12},
                 {w * 0.45, cy + h * 0.3}});
    Body(cr, Hex(0xE0402A), 1.8);
}

// The frieze along the top of the map (and the top and bottom of the valleys): a carved beam
// with ivy hanging from it.
void PaintFrieze(Canvas& canvas, const Picture& picture) {
    // The beam takes the upper 60 percent and the ivy hangs in the rest. The shortest strand is 6
    // pixels and the longest h - beam - 2, so the picture has to be at least 20 pixels high for
    // that range to hold.
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height(), beam = h * 0.6;
    cairo_rectangle(cr, 0, 0, w, beam);
    cairo_pattern_t* wood = cairo_pattern_create_linear(0, 0, 0, beam);
    cairo_pattern_add_color_stop_rgb(wood, 0, 0.55, 0.36, 0.2);
    cairo_pattern_add_color_stop_rgb(wood, 0.5, 0.45, 0.28, 0.15);
    cairo_pattern_add_color_stop_rgb(wood, 1, 0.3, 0.18, 0.09);
    cairo_set_source(cr, wood);
    cairo_fill(cr);
    cairo_pattern_destroy(wood);
    for (double y : {6.0, beam - 7}) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
    }
    SetColour(cr, Hex(0xE0B860));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Carved rosettes along the beam.
    for (double x = 40; x < w; x += 120) {
        // A rosette every 120 pixels from x = 40, so a frieze 1024 wide carries nine, the last at
        // x = 1000.
        Ellipse(cr, x, beam / 2, 9, 9);
        Body(cr, Hex(0xC8964A), 1);
        Ellipse(cr, x, beam / 2, 3.5, 3.5);
        Body(cr, Hex(0x8A5A2A), 0.6);
    }
    // Ivy.
    Random random("frieze ivy");
    for (double x = 10; x < w; x += random.Range(14, 30)) {
        const double length = random.Range(6, h - beam - 2);
        // Starts 2 pixels up inside the beam so that no gap shows between wood and stem.
        cairo_move_to(cr, x, beam - 2);
        cairo_curve_to(cr, x + 3, beam + length * 0.3, x - 3, beam + length * 0.6, x + 1, beam + length);
        Line(cr, Hex(0x3A6A2A), 1.1, false);
        // Quarters are exact in binary, so t * 4 is precisely 1, 2, 3 and 4, and the leaves
        // alternate sides and shades without a rounding slip.
        for (double t = 0.25; t <= 1.0; t += 0.25) {
            const double lx = x + std::sin(t * 6) * 2.5, ly = beam + length * t;
            Ellipse(cr, lx + (int(t * 4) % 2 ? 3 : -3), ly, 3.2, 2.2);
            Body(cr, int(t * 4) % 2 ? kLeaf : kLeafLight, 0.6);
        }
    }
}

// The level loading screen: the first episode's land round a wooden board for the level's words.
void PaintLoadLevel(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    PaintGround(cr, 0, 0, w, h, Land::Meadow, "load level");
    Random random("load level trees");
    for (int i = 0; i < 40; i++) {
        // Trees keep to a strip along either side. The widest reaches 0.28 * 44, about 12 pixels,
        // past x = 70 and so stops short of the board's edge at 84.
        const double x = random.Below(2) ? random.Range(10, 70) : random.Range(w - 70, w - 10);
        const double size = random.Range(28, 44), y = random.Range(40, h - 10);
        ConiferTree(cr, x, y, size);
    }
    // A veil over ground and trees together, laid before the board so that the board stays at full
    // strength.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);
    // The shadow is 12 pixels narrower than the board and 8 lower, so it shows only beneath it.
    RoundedRect(cr, 90, 96, w - 180, 580, 20);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    RoundedRect(cr, 84, 88, w - 168, 580, 20);
    cairo_pattern_t* board = cairo_pattern_create_linear(0, 88, 0, 668);
    cairo_pattern_add_color_stop_rgb(board, 0, 0.22, 0.32, 0.36);
    cairo_pattern_add_color_stop_rgb(board, 1, 0.1, 0.16, 0.19);
    cairo_set_source(cr, board);
    // The path is kept through the fill and the first stroke, so the broad brown frame and the
    // thin gold line run along the same edge. The last stroke lets it go.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(board);
    SetColour(cr, Hex(0x6A4428));
    cairo_set_line_width(cr, 10);
    cairo_stroke_preserve(cr);
    SetColour(cr, Hex(0xE0B860));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 130, 176);
    cairo_line_to(cr, w - 130, 176);
    cairo_set_source_rgba(cr, 0.88, 0.72, 0.38, 0.6);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// --- The valleys ------------------------------------------------------------------------------

Terrain ValleyTerrain(int width, int height) {
    // Used for both the valley's picture and its water mask, which keeps the stream in the same
    // cells in both.
    Terrain t;
    t.width = width;
    t.height = height;
    t.cellSize = 16;
    t.columns = (width + 15) / 16;
    t.rows = (height + 15) / 16;
    t.land = Land::Meadow;
    t.seed = "valley";
    t.cells.assign(size_t(t.columns) * size_t(t.rows), kCellGround);
    // A stream winding down under the village's bridge to the bottom edge.
    for (int row = 34; row < t.rows; row++) {
        // The sine moves the middle column by at most one cell, between 30 and 32. Row 34 gives
        // sin(13.6) * 1.2, about 1.03, so the middle is 32 and columns 31 to 33 are water. Over
        // its whole course the stream can reach columns 29 to 33, so the grid must have at least
        // 34 columns.
        const int column = 31 + int(std::lround(std::sin(row * 0.4) * 1.2));
        for (int c = column - 1; c <= column + 1; c++)
            t.cells[size_t(row) * size_t(t.columns) + size_t(c)] = kCellWater;
    }
    return t;
}

void PaintValleyBackground(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const int w = picture.Width(), h = picture.Height();
    PaintTerrain(cr, ValleyTerrain(w, h));
    // Hills behind the sculptures.
    for (int i = 0; i < 6; i++) {
        const double x = i * 200.0 + 60, r = 150 + (i % 2) * 40;
        // With y growing downwards, this is the lower half of the circle: the flat side lies at y
        // = 60 and the green fades to nothing r pixels below it. The radii alternate between 150
        // and 190.
        cairo_arc(cr, x, 60, r, 0, M_PI);
        cairo_close_path(cr);
        cairo_pattern_t* hill = cairo_pattern_create_linear(0, 60, 0, 60 + r);
        cairo_pattern_add_color_stop_rgba(hill, 0, 0.42, 0.62, 0.34, 0.9);
        cairo_pattern_add_color_stop_rgba(hill, 1, 0.42, 0.62, 0.34, 0);
        cairo_set_source(cr, hill);
        cairo_fill(cr);
        cairo_pattern_destroy(hill);
    }
}

void PaintValleyWater(Canvas& canvas, const Picture& picture) {
    PaintWaterMask(canvas.Context(), ValleyTerrain(picture.Width(), picture.Height()));
}

// A sculpture, one cel a stage from the bare plinth (0) to the finished, gilded statue (11):
// blocks rise, the figure is hewn from the bottom up, scaffolding comes and goes.
void PaintSculpture(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int stage, int, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, base = h - 12;
        GroundShadow(cr, cx, base, w * 0.38, h * 0.05, 0.35);
        // Plinth.
        cairo_rectangle(cr, cx - w * 0.28, base - h * 0.12, w * 0.56, h * 0.12);
        Body(cr, Hex(0xC8C0B0), 1.5);
        cairo_rectangle(cr, cx - w * 0.32, base - h * 0.15, w * 0.64, h * 0.04);
        Body(cr, Hex(0xD8D0C0), 1.2);
        // Leaves only this cel's lambda; the remaining cels are still painted.
        if (stage == 0)
            return;
        const double top = base - h * 0.15;
        // In a cel 200 high the base is at 188, the plinth's top at 158 and the figure 144 tall,
        // so its top is at 14.
        const double figureHeight = h * 0.72;
        // The rough block, hewn away from the bottom up as the stages pass.
        const double hewn = std::min(1.0, (stage - 1) / 8.0);
        // The block reaches full height at stage 3, while carving runs from 0 at stage 1 to 1 at
        // stage 9. At stage 5 of a 200-pixel cel the block fills y 14 to 86 and the finished
        // figure shows below 86.
        const double blockTop = top - figureHeight * std::min(1.0, stage / 3.0);
        const double carvedTo = top - figureHeight * hewn;
        // From stage 9 on the two heights meet; the extra pixel keeps a sliver of block from being
        // drawn.
        if (carvedTo > blockTop + 1) {
            cairo_rectangle(cr, cx - w * 0.2, blockTop, w * 0.4, carvedTo - blockTop);
            Body(cr, Hex(0xB8B0A0), 1.5);
        }
        if (hewn > 0) {
            // The whole figure is drawn each time and the clip hides what is not yet hewn.
            // Restoring lifts the clip, which would otherwise cut the scaffolding as well.
            cairo_save(cr);
            cairo_rectangle(cr, 0, carvedTo, w, h);
            cairo_clip(cr);
            Figure f;
            f.height = figureHeight;
            f.shadow = false;
            // Stage 10 is the complete figure in plain stone without scaffolding; gold and
            // sparkles come with stage 11.
            const Colour stone = stage >= 11 ? kGold : Hex(0xE0DACC);
            f.skin = stone;
            f.shirt = stone;
            f.trousers = Darker(stone, 0.1);
            f.hat = stone;
            f.headwear = Headwear::Crown;
            f.arms = Arms::Up;
            f.step = 0.25;
            DrawFigure(cr, cx, top, f);
            cairo_restore(cr);
        }
        // Scaffolding while the work goes on.
        if (stage >= 2 && stage <= 9) {
            for (int side = -1; side <= 1; side += 2) {
                cairo_move_to(cr, cx + side * w * 0.3, top);
                cairo_line_to(cr, cx + side * w * 0.3, top - figureHeight * 0.9);
            }
            // Boards at 0.25, 0.55 and 0.85 of the figure's height, just under the poles' ends at
            // 0.9.
            for (double t = 0.25; t < 0.9; t += 0.3) {
                cairo_move_to(cr, cx - w * 0.32, top - figureHeight * t);
                cairo_line_to(cr, cx + w * 0.32, top - figureHeight * t);
            }
            Line(cr, kWood, 2.5);
        }
        if (stage >= 11)
            for (int i = 0; i < 6; i++) {
                const double a = i * M_PI / 3;
                Emoji(cr, U'\u2728', cx + std::cos(a) * w * 0.35,
                      top - figureHeight * 0.55 + std::sin(a) * h * 0.3, 14, EmojiStyle{.outline = false});
            }
    });
}

// Each ground picture and its water mask are separate entries, and the masks are the ones that
// carry the extra true.
const Painter kMapPainters[] = {
    {"map_bg", PaintMapBackground},        {"map_alpha", PaintMapWater, true},
    {"map_checks", PaintMapChecks},        {"map_arrow", PaintMapArrow},
    {"main_under_up_double", PaintFrieze}, {"load_level_bg", PaintLoadLevel},
    {"valley_bg", PaintValleyBackground},  {"valley_bg_alpha", PaintValleyWater, true},
    {"valley_sculpture", PaintSculpture},
};

} // namespace

// The span only points at the table, which lives as long as the program, so callers may keep it.
std::span<const Painter> MapPainters() {
    return kMapPainters;
}

} // namespace art
