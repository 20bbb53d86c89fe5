// The interface: the in-level panel with its bars and counters (each with its resource's icon),
// buttons in their states, ribbons, tips' plates, the marks the board shows over items and the
// road, the cursor, and the frames and controls of the dialogs.

#include "tools/resgen/Painters.h"
#include "tools/resgen/kit/Figures.h"
#include "tools/resgen/kit/Glyphs.h"
#include "tools/resgen/kit/Style.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace art {

namespace {

using namespace palette;

// The resources' icons, the same wherever a resource is shown.
enum class Resource { Food, Wood, Stones, Gold };

// All measures are shares of size round (cx, cy), so the same icon serves at 19 units on the panel
// and at most of a cel elsewhere. A new resource needs a case here and a test in ResourceOf.
void ResourceIcon(cairo_t* cr, Resource resource, double cx, double cy, double size) {
    switch (resource) {
    case Resource::Food:
        Emoji(cr, U'\U0001F34E', cx, cy, size);
        break;
    case Resource::Wood:
        // The lower log is drawn first and the upper one laid over it. Their slopes of -0.15 and
        // 0.1 keep them from looking like one striped block.
        DrawLog(cr, cx - size * 0.02, cy + size * 0.16, size * 0.95, size * 0.36, -0.15);
        DrawLog(cr, cx + size * 0.04, cy - size * 0.16, size * 0.85, size * 0.34, 0.1);
        break;
    case Resource::Stones:
        DrawStone(cr, cx - size * 0.18, cy + size * 0.12, size * 0.32, size * 0.26, kStone, 5);
        DrawStone(cr, cx + size * 0.2, cy + size * 0.14, size * 0.28, size * 0.24, kStoneDark, 6);
        // The lightest stone comes last, so it lies on top of the two below it.
        DrawStone(cr, cx + size * 0.02, cy - size * 0.16, size * 0.3, size * 0.26, Lighter(kStone, 0.15), 7);
        break;
    case Resource::Gold:
        Emoji(cr, U'\U0001FA99', cx, cy, size);
        break;
    }
}

// Finds the resource by a piece of the picture's name, tested in the order food, wood, gold:
// "img_ii_float_gold" gives Gold. A name with none of the three falls through to Stones, so a
// misspelt name shows stones and raises no error.
Resource ResourceOf(const std::string& stem) {
    if (stem.find("food") != std::string::npos)
        return Resource::Food;
    if (stem.find("wood") != std::string::npos)
        return Resource::Wood;
    if (stem.find("gold") != std::string::npos)
        return Resource::Gold;
    return Resource::Stones;
}

void PaintResourceIcon(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double size = std::min(picture.celWidth, picture.celHeight);
        // The factor 0.92 leaves 4 percent of the smaller side free at either end for outlines.
        ResourceIcon(cr, ResourceOf(picture.stem), picture.celWidth / 2.0, picture.celHeight / 2.0,
                     size * 0.92);
    });
}

// A resource flying up to the panel: its icon with a light glow.
void PaintFloatingResource(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        // The glow fades from alpha 0.75 at the centre to 0 at half the cel's width. Beyond that
        // radius cairo goes on with the last stop, so painting the whole cel leaves the corners
        // clear.
        cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 0.85, 0.75);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 0.85, 0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        // The context holds its own reference to the source, so ours can be dropped once the
        // painting is done. Each pattern made in these painters needs such a call, or it leaks.
        cairo_pattern_destroy(glow);
        // At 0.78 the icon is smaller than in PaintResourceIcon, which leaves a rim of the glow to
        // be seen round it.
        ResourceIcon(cr, ResourceOf(picture.stem), w / 2, h / 2, std::min(w, h) * 0.78);
    });
}

// --- Panels -------------------------------------------------------------------------------------

void WoodFill(cairo_t* cr, double x, double y, double w, double h, Colour base, const std::string& seed) {
    // The gradient is laid from y to y + h, not over the whole picture, so a plank shows the full
    // range from light to dark wherever it lies.
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, y, 0, y + h);
    const Colour top = Lighter(base, 0.12), bottom = Darker(base, 0.2);
    cairo_pattern_add_color_stop_rgb(grad, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(grad, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, grad);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
    // Grain.
    Random random(seed);
    // The grain lines run past the right edge, since their last piece may be up to 60 units long.
    // The clip cuts them off at the plank, and the restore at the end gives the caller back its
    // own clip.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    // The lines start 2 units below the top and follow at random gaps of 2.5 to 5, so a plank 58
    // high gets between 12 and 23 of them.
    for (double gy = y + 2; gy < y + h; gy += random.Range(2.5, 5)) {
        cairo_move_to(cr, x, gy);
        double gx = x;
        // Pieces of 20 to 60 units are joined until the line passes the right edge. They all end
        // at gy, with the waves made by control points up to 1 unit off it.
        while (gx < x + w) {
            const double step = random.Range(20, 60);
            // The two draws go into variables because C++ does not fix the order in which a call's
            // arguments are worked out. Written inside the call they could come out in another
            // order with another compiler, and the grain would change.
            const double second = random.Range(-1, 1), first = random.Range(-1, 1);
            cairo_curve_to(cr, gx + step / 3, gy + first, gx + step * 2 / 3, gy + second, gx + step, gy);
            gx += step;
        }
        // Strength and width are drawn anew for each line. These draws use the same generator as
        // the shapes, so adding or moving one changes the grain that follows.
        cairo_set_source_rgba(cr, 0.1, 0.05, 0.02, random.Range(0.05, 0.14));
        cairo_set_line_width(cr, random.Range(0.5, 1.2));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// A slot sunk into the panel, for a bar or a counter.
void Slot(cairo_t* cr, double x, double y, double w, double h, Colour fill) {
    // The corner radius is held to half the height: 6 for the panel's bars of 28, but 3 for the
    // slider's track of 6, whose ends become half circles.
    RoundedRect(cr, x, y, w, h, std::min(6.0, h / 2));
    SetColour(cr, fill);
    cairo_fill_preserve(cr);
    // A shade of 0.35 at the upper edge fades out by 35 percent of the height, which makes the
    // slot look sunk. It goes over the fill on the same path, hence the two preserving fills
    // before the stroke ends that path.
    cairo_pattern_t* inner = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(inner, 0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(inner, 0.35, 0, 0, 0, 0);
    cairo_set_source(cr, inner);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(inner);
    SetColour(cr, Hex(0x2A1A0E));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // A pale rim lies one unit outside the slot. Its radius is one larger as well, so that the two
    // outlines stay parallel round the corners. Slots therefore need a free unit on all sides.
    RoundedRect(cr, x - 1, y - 1, w + 2, h + 2, std::min(7.0, h / 2 + 1));
    cairo_set_source_rgba(cr, 1, 0.9, 0.7, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The size is fixed and does not follow the plank, so rivets look the same on the panel and on
// dialogs of different sizes.
void Rivet(cairo_t* cr, double x, double y) {
    Ellipse(cr, x, y, 1.8, 1.8);
    Body(cr, Hex(0xC8A050), 0.6);
}

// Where the panel's pieces lie on the 1024-wide panel (the widgets put their text and bars
// there): the goals along the top, the time bar, the four counters, the bonus bar and its icon.
constexpr double kCounterX[4] = {398, 474, 550, 626}; // food, wood, stones, gold
// Entry i belongs to entry i of kCounterX, as PaintMainBar reads both with one index. Reorder one
// and the other has to follow.
constexpr Resource kCounterResource[4] = {Resource::Food, Resource::Wood, Resource::Stones, Resource::Gold};
// The wood ends here and the lip begins. PaintMainBar, PaintBonusCover and PanelLip all use it,
// which keeps the cover level with the panel it lies on.
constexpr double kPanelBottom = 58;

// The panel fills its whole picture: what lies below its lower edge is the board's top row.
void PanelLip(cairo_t* cr, double w, double h) {
    // The lip begins 3 units above kPanelBottom, over the wood's last rows, and runs to the
    // picture's lower edge. It has to be called after WoodFill, which would otherwise cover those
    // rows.
    cairo_pattern_t* lip = cairo_pattern_create_linear(0, kPanelBottom - 3, 0, h);
    cairo_pattern_add_color_stop_rgb(lip, 0, 0.23, 0.14, 0.08);
    cairo_pattern_add_color_stop_rgb(lip, 1, 0.12, 0.07, 0.04);
    cairo_rectangle(cr, 0, kPanelBottom - 3, w, h - kPanelBottom + 3);
    cairo_set_source(cr, lip);
    cairo_fill(cr);
    cairo_pattern_destroy(lip);
    // One pale row along the lip's upper edge looks like light caught on it.
    cairo_rectangle(cr, 0, kPanelBottom - 3, w, 1);
    cairo_set_source_rgba(cr, 1, 0.85, 0.6, 0.25);
    cairo_fill(cr);
}

void PaintMainBar(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The order matters from here on: wood, dividing line, lip, then the slots with their icons,
    // and the rivets on top.
    WoodFill(cr, 0, 0, w, kPanelBottom, Hex(0x6A4428), "panel");
    // This line at 20 divides the goals from the bars and counters. PaintBonusCover draws it at
    // the same height, so it runs on across the cover.
    cairo_rectangle(cr, 0, 20, w, 1.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);
    PanelLip(cr, w, h);
    // The time bar's slot (the bar is drawn at 177, 26).
    Slot(cr, 175, 24, 204, 28, Hex(0x24180E));
    // The counters: a light plaque each, the resource's icon before the number.
    for (int i = 0; i < 4; i++) {
        const double x = kCounterX[i];
        // The plaque reaches from x - 23 to x + 40. For wood at 474 that is 451 to 514, with the
        // icon centred on 462 and the rest left for the number. The icon's 39.5 is the middle of
        // the plaque's height, 27 + 12.5.
        Slot(cr, x - 23, 27, 63, 25, Hex(0xF2E4C0));
        ResourceIcon(cr, kCounterResource[i], x - 12, 39.5, 19);
    }
    // The bonus bar's slot (drawn at 676, 26) and the round socket of the bonus' icon.
    Slot(cr, 674, 24, 164, 28, Hex(0x24180E));
    // With a radius of 20 the socket covers 856 to 896 across and 6 to 46 down, so it reaches up
    // through the dividing line into the goals' strip.
    Ellipse(cr, 876, 26, 20, 20);
    SetColour(cr, Hex(0x24180E));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0xC8A050));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The rivets stand in the gaps: 168 is left of the time bar's slot at 175, 668 left of the
    // bonus slot at 674, and 905 right of the socket. Both rows keep above the lip, which starts
    // at 55.
    for (double x : {8.0, 168.0, 668.0, 905.0, 1016.0})
        for (double y : {8.0, 46.0})
            Rivet(cr, x, y);
}

// Covers the bonus bar and its socket while no bonus runs: a closed shutter of the panel's wood,
// the panel's full height (the goals' words are drawn over it).
void PaintBonusCover(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width();
    // The colour and height are those of PaintMainBar, so the cover blends into the panel. The
    // grain has a seed of its own.
    WoodFill(cr, 0, 0, w, kPanelBottom, Hex(0x6A4428), "shutter");
    cairo_rectangle(cr, 0, 20, w, 1.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);
    // The shutter reaches from 25 down to 53, which is below the dividing line and just above the
    // lip at 55.
    RoundedRect(cr, 4, 25, w - 8, kPanelBottom - 30, 5);
    cairo_save(cr);
    // WoodFill paints a plain rectangle the full width of the picture; the clip trims it to the
    // shutter's round corners.
    cairo_clip_preserve(cr);
    WoodFill(cr, 0, 25, w, kPanelBottom - 30, Hex(0x5A3820), "shutter planks");
    cairo_restore(cr);
    SetColour(cr, Hex(0x2A1A0E));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The plank seams are 48 apart, starting at 40 and stopping short of the right end. They are
    // gathered in one path and stroked together below the loop.
    for (double x = 40; x < w - 20; x += 48) {
        cairo_move_to(cr, x, 27);
        cairo_line_to(cr, x, kPanelBottom - 7);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The rows of rivets come out at 31 and 47, just inside the shutter's upper and lower edge.
    for (double x : {12.0, w - 12})
        for (double y : {31.0, kPanelBottom - 11})
            Rivet(cr, x, y);
    // The lip goes over the finished cover as it does on the main panel, so its line continues
    // without a break.
    PanelLip(cr, w, picture.Height());
}

// The score's plaque that slides in from the left, white words over it.
void PaintScoreBar(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The outline starts at -4, beyond the picture, so the left border is cut off and the plaque
    // seems to come out of the screen's edge.
    cairo_move_to(cr, -4, 0);
    cairo_line_to(cr, w - 18, 0);
    // Two curves meeting at (w - 2, h / 2) round off the right end. The 2 units left there and at
    // the bottom give the outline room.
    cairo_curve_to(cr, w - 4, 0, w - 2, h * 0.3, w - 2, h / 2);
    cairo_curve_to(cr, w - 2, h * 0.7, w - 4, h - 2, w - 18, h - 2);
    cairo_line_to(cr, -4, h - 2);
    cairo_close_path(cr);
    Body(cr, Hex(0x7A2A1E), 2);
    // The gold line follows the upper edge and the upper half of the right end, 3 units in, and
    // stops at mid-height like a gleam from above.
    cairo_move_to(cr, 2, 3);
    cairo_line_to(cr, w - 18, 3);
    cairo_curve_to(cr, w - 7, 3, w - 5, h * 0.3, w - 5, h / 2);
    Line(cr, Hex(0xE8C060), 1.2, false);
}

// The bar fills: row 0 is what is drawn (as far as the bar is full), row 1 its empty track.
void BarFill(cairo_t* cr, double w, double h, Colour colour, bool track) {
    // The shape is h - 2 high, so h / 2 - 1 is half of it and the largest radius that fits. Bars
    // more than 12 high keep a radius of 5.
    RoundedRect(cr, 1, 1, w - 2, h - 2, std::min(5.0, h / 2 - 1));
    // The track is one flat colour and leaves before the gradient and the gleam, which belong to
    // the fill.
    if (track) {
        Flat(cr, Hex(0x24180E), 1);
        return;
    }
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, h);
    const Colour top = Lighter(colour, 0.45), mid = colour, bottom = Darker(colour, 0.3);
    cairo_pattern_add_color_stop_rgb(grad, 0, top.r, top.g, top.b);
    // The pure colour sits at 0.45, a little above the middle, so the darker part takes up more of
    // the bar and it looks round.
    cairo_pattern_add_color_stop_rgb(grad, 0.45, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(grad, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, grad);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(grad);
    SetColour(cr, Darker(colour, 0.5));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The gleam is at a fixed 3.5 from the top and stops 5 short of either end, clear of the round
    // corners.
    cairo_move_to(cr, 5, 3.5);
    cairo_line_to(cr, w - 5, 3.5);
    Glint(cr, 1.2, 0.45);
}

void PaintTimeBar(Canvas& canvas, const Picture& picture) {
    // Row 1 is the track here, whereas PaintSmallBar has its track in row 0. The two layouts must
    // not be mixed up when a bar changes painter.
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int) {
        BarFill(cr, picture.celWidth, picture.celHeight, Hex(0x6CC04A), row == 1);
    });
}

void PaintBonusBar(Canvas& canvas, const Picture& picture) {
    // This differs from the time bar in colour alone; BarFill does the rest.
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int) {
        BarFill(cr, picture.celWidth, picture.celHeight, Hex(0x4A9AE8), row == 1);
    });
}

// In the relax mode the time bar's slot is closed by a plank with a sun on it; the rest of the
// picture is clear, over the counters.
void PaintRelaxCover(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double h = picture.Height();
    // The plank is 204 wide whatever the picture's width, the same as the time bar's slot in
    // PaintMainBar. If the slot changes, this has to change too, along with the sun's 102 and the
    // right rivet's 196.
    RoundedRect(cr, 0, 0, 204, h - 3, 6);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    WoodFill(cr, 0, 0, 204, h, Hex(0x8A6038), "relax");
    cairo_restore(cr);
    SetColour(cr, Hex(0x2A1A0E));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The sun sits in the middle of the plank: 102 is half of 204, and h / 2 - 1.5 is the middle
    // of a plank h - 3 high.
    Emoji(cr, U'\u2600', 102, h / 2 - 1.5, h * 0.75);
    for (double x : {8.0, 196.0})
        Rivet(cr, x, h / 2 - 1.5);
}

// The evening's sign beside the time bar: a moon on a night-blue badge.
void PaintMoon(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    // The badge keeps the height and radius of the bonus socket in PaintMainBar, 26 and 20. The
    // picture's width just centres it sideways.
    const double w = picture.Width(), cx = w / 2, cy = 26, r = 20;
    Ellipse(cr, cx, cy, r, r);
    // The inner circle is moved up and left, which puts the light spot there and makes the badge
    // look domed.
    cairo_pattern_t* night = cairo_pattern_create_radial(cx - 5, cy - 6, 2, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(night, 0, 0.25, 0.3, 0.6);
    cairo_pattern_add_color_stop_rgb(night, 1, 0.08, 0.1, 0.28);
    cairo_set_source(cr, night);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(night);
    SetColour(cr, Hex(0xC8A050));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    Emoji(cr, U'\U0001F319', cx, cy, r * 1.4);
}

// --- Buttons and marks over the board -----------------------------------------------------------

// The building's button: rows build, upgrade, repair, teleport; columns ready, under the pointer,
// not possible now.
void PaintBuildingButtons(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int col) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, cy = h / 2,
                     r = std::min(w, h) / 2 - 1.5;
        // The colours stand in the order of the rows, the same order as the switch below, so a new
        // kind of button needs an entry in both.
        const Colour kinds[4] = {Hex(0x4E9A3A), Hex(0x3A78C8), Hex(0xD07A2A), Hex(0x8A4AC8)};
        Colour face = kinds[row % 4];
        if (col == 1)
            face = Lighter(face, 0.25);
        // A button that cannot be used is mostly grey but keeps a hint of its kind's colour. Its
        // rim and sign fade as well.
        if (col == 2)
            face = Mix(face, Hex(0x8A8A8A), 0.75);
        Ellipse(cr, cx, cy, r, r);
        Body(cr, face, 1.5);
        Ellipse(cr, cx, cy, r - 2, r - 2);
        SetColour(cr, Colour{1, 1, 1, col == 2 ? 0.2 : 0.45});
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        const Colour white{1, 1, 1, col == 2 ? 0.6 : 1};
        // The signs are built from s, about half the disc's radius, which keeps them inside the
        // inner rim for any size of cel.
        const double s = r * 0.55;
        switch (row % 4) {
        case 0: // build: a hammer
            // The handle runs up to the right, and the head is a slanted four-cornered shape laid
            // across its upper end.
            cairo_move_to(cr, cx - s * 0.7, cy + s * 0.8);
            cairo_line_to(cr, cx + s * 0.3, cy - s * 0.2);
            Line(cr, white, r * 0.22);
            Polygon(cr, {{cx - s * 0.1, cy - s * 0.9},
                         {cx + s * 0.5, cy - s * 0.3},
                         {cx + s * 0.95, cy - s * 0.75},
                         {cx + s * 0.35, cy - s * 1.3}});
            Flat(cr, white, 0);
            break;
        case 1: // upgrade: an arrow up
            Polygon(cr, {{cx, cy - s},
                         {cx + s, cy},
                         {cx + s * 0.4, cy},
                         {cx + s * 0.4, cy + s},
                         {cx - s * 0.4, cy + s},
                         {cx - s * 0.4, cy},
                         {cx - s, cy}});
            Flat(cr, white, 0);
            break;
        case 2: // repair: a wrench
            cairo_move_to(cr, cx - s * 0.7, cy + s * 0.7);
            cairo_line_to(cr, cx + s * 0.3, cy - s * 0.3);
            Line(cr, white, r * 0.22, false);
            // The arc runs from 0.3 to 1.9 pi and leaves 0.4 pi, or 72 degrees, open: these are
            // the wrench's jaws.
            cairo_arc(cr, cx + s * 0.45, cy - s * 0.45, s * 0.45, 0.3 * M_PI, 1.9 * M_PI);
            SetColour(cr, white);
            cairo_set_line_width(cr, r * 0.2);
            cairo_stroke(cr);
            break;
        default: // teleport: a swirl
            // Three arcs with radii of 0.35, 0.65 and 0.95 s each span 4 radians and start 2
            // radians after the one inside. Stroking within the loop ends each path; otherwise
            // cairo would join one arc to the next with a straight line.
            for (int i = 0; i < 3; i++) {
                cairo_arc(cr, cx, cy, s * (0.35 + i * 0.3), i * 2.0, i * 2.0 + 4.0);
                SetColour(cr, white);
                cairo_set_line_width(cr, r * 0.13);
                cairo_stroke(cr);
            }
            break;
        }
    });
}

// Horizontal and vertical progress bars over items: row 0 the track, row 1 the fill.
void PaintSmallBar(Canvas& canvas, const Picture& picture, Colour fill) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        // The radius is half the shorter side of the inset shape, so the ends are half circles
        // whether the bar lies or stands.
        RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, std::min(w, h) / 2 - 0.5);
        // The track is partly see-through, so the item under the bar still shows a little. It
        // needs no gradient and leaves here.
        if (row == 0) {
            Flat(cr, Hex(0x24180E, 0.85), 1);
            return;
        }
        // The shading runs across the bar: from left to right on a standing one, from top to
        // bottom on a lying one. A square cel counts as lying.
        const bool vertical = h > w;
        cairo_pattern_t* grad =
            vertical ? cairo_pattern_create_linear(0, 0, w, 0) : cairo_pattern_create_linear(0, 0, 0, h);
        const Colour light = Lighter(fill, 0.4), dark = Darker(fill, 0.25);
        cairo_pattern_add_color_stop_rgb(grad, 0, light.r, light.g, light.b);
        cairo_pattern_add_color_stop_rgb(grad, 1, dark.r, dark.g, dark.b);
        cairo_set_source(cr, grad);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(grad);
        SetColour(cr, Darker(fill, 0.5));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    });
}

// The shape comes from the cel's sides, so this and PaintAnimalBar differ just in the colour they
// pass on.
void PaintBuildingBar(Canvas& canvas, const Picture& picture) {
    PaintSmallBar(canvas, picture, Hex(0xF0C030));
}
void PaintAnimalBar(Canvas& canvas, const Picture& picture) {
    PaintSmallBar(canvas, picture, Hex(0xE05030));
}

// The round action bar: row 0 its ring, row 1 the ring waiting, row 2 the done mark laid over.
void PaintRoundBar(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, cy = h / 2,
                     r = std::min(w, h) / 2 - 1;
        // The mark has no disc behind it, since it is meant to lie over a ring already drawn; it
        // returns before the disc is painted.
        if (row == 2) {
            cairo_move_to(cr, cx - r * 0.45, cy);
            cairo_line_to(cr, cx - r * 0.1, cy + r * 0.4);
            cairo_line_to(cr, cx + r * 0.5, cy - r * 0.4);
            Line(cr, Hex(0xFFFFFF), r * 0.28);
            return;
        }
        Ellipse(cr, cx, cy, r, r);
        Flat(cr, row == 0 ? Hex(0x2A2018, 0.8) : Hex(0x6A3A18, 0.85), 0);
        // The ring is 1.6 wide and centred on r - 0.5, so it reaches 0.3 past r, within the margin
        // of 1 that r leaves.
        Ellipse(cr, cx, cy, r - 0.5, r - 0.5);
        SetColour(cr, row == 0 ? Hex(0xE8C060) : Hex(0xF08A3A));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    });
}

void PaintRoundBarFill(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The gradient starts from a small circle up and left of the centre, so the light seems to
    // come from there. The disc is then inset by 1.5 from the picture's edge.
    cairo_pattern_t* grad = cairo_pattern_create_radial(w * 0.4, h * 0.35, 1, w / 2, h / 2, w / 2);
    cairo_pattern_add_color_stop_rgb(grad, 0, 0.75, 1, 0.55);
    cairo_pattern_add_color_stop_rgb(grad, 1, 0.25, 0.65, 0.2);
    cairo_set_source(cr, grad);
    Ellipse(cr, w / 2, h / 2, w / 2 - 1.5, h / 2 - 1.5);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
}

// Ground rings round what the pointer is on, one cel per answer: 0 cannot, 1 short of
// resources, 2 can, 3 no worker free.
const Colour kMarkColours[4] = {Hex(0xE04030), Hex(0xF0A020), Hex(0x60D040), Hex(0x50A8F0)};

void PaintSelection(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        // The remainder keeps the index inside the four colours, so a picture with more cels
        // begins the colours again.
        const Colour c = kMarkColours[index % 4];
        // The wider stroke reaches 1.5 beyond this outline, so the inset of 2 keeps it from being
        // cut off at the cel's edge.
        Ellipse(cr, w / 2, h / 2, w / 2 - 2, h / 2 - 2);
        SetColour(cr, WithAlpha(c, 0.22));
        cairo_fill_preserve(cr);
        // The dark stroke of 3 lies under the bright one of 1.6, which leaves 0.7 of dark on both
        // sides. This keeps the ring visible on ground of a similar colour.
        SetColour(cr, WithAlpha(Darker(c, 0.4), 0.8));
        cairo_set_line_width(cr, 3);
        cairo_stroke_preserve(cr);
        SetColour(cr, c);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    });
}

// The marker on the road's next stretch: 0 not now, 2 build here, 3 no worker free.
void PaintRoadPoints(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, cy = h / 2,
                     r = std::min(w, h) / 2 - 1.5;
        // These are the colours PaintSelection uses, so an answer looks the same on an item and on
        // the road.
        const Colour c = kMarkColours[index % 4];
        Ellipse(cr, cx, cy, r, r);
        Body(cr, c, 1.2);
        const Colour white{1, 1, 1, 1};
        // The cel's number picks the sign. Cels 0 and 1 both end in the last branch, a plain bar,
        // and differ in colour alone.
        if (index % 4 == 2) {
            // A shovel: dig here.
            cairo_move_to(cr, cx - r * 0.4, cy - r * 0.45);
            cairo_line_to(cr, cx + r * 0.15, cy + r * 0.1);
            Line(cr, white, r * 0.2, false);
            Polygon(
                cr,
                {{cx + r * 0.05, cy + r * 0.2}, {cx + r * 0.3, cy - r * 0.05}, {cx + r * 0.6, cy + r * 0.5}});
            Flat(cr, white, 0);
        } else if (index % 4 == 3) {
            // A circle for the head over a half disc for the shoulders: as y grows downwards, the
            // arc from pi to 2 pi is the upper half.
            Ellipse(cr, cx, cy - r * 0.25, r * 0.22, r * 0.22);
            Flat(cr, white, 0);
            cairo_arc(cr, cx, cy + r * 0.45, r * 0.4, M_PI, 2 * M_PI);
            Flat(cr, white, 0);
        } else {
            cairo_move_to(cr, cx - r * 0.4, cy);
            cairo_line_to(cr, cx + r * 0.4, cy);
            Line(cr, white, r * 0.25, false);
        }
    });
}

// A worker is on the way: a tick on a white disc.
void PaintCheck(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, cy = h / 2,
                     r = std::min(w, h) / 2 - 1.5;
        Ellipse(cr, cx, cy, r, r);
        Body(cr, Hex(0xF8F4E8), 1);
        // The tick's short stroke goes down to the right and its long one up, with the lowest
        // point a little left of the centre.
        cairo_move_to(cr, cx - r * 0.5, cy);
        cairo_line_to(cr, cx - r * 0.1, cy + r * 0.45);
        cairo_line_to(cr, cx + r * 0.55, cy - r * 0.45);
        Line(cr, Hex(0x3AA030), r * 0.3);
    });
}

// Something cannot be done: a red cross.
void PaintCross(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, cy = h / 2,
                     r = std::min(w, h) / 2 - 3;
        // The two strokes go into one path, side turning the second the other way, and the single
        // Line after the loop draws them together. No seam shows where they cross.
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, cx - r * 0.7, cy - side * r * 0.7);
            cairo_line_to(cr, cx + r * 0.7, cy + side * r * 0.7);
        }
        Line(cr, Hex(0xE03028), r * 0.4);
    });
}

// The arrow over the road's next stretch, its tip at the bottom (where the sign stands).
void PaintSignArrow(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height(), cx = w / 2;
    // The seven points run clockwise from the tip. The head takes the full width less the margins
    // and the shaft 0.36 of it; moving the tip from h - 1.5 would shift the spot the arrow points
    // at.
    Polygon(cr, {{cx, h - 1.5},
                 {w - 2, h * 0.5},
                 {cx + w * 0.18, h * 0.5},
                 {cx + w * 0.18, 2},
                 {cx - w * 0.18, 2},
                 {cx - w * 0.18, h * 0.5},
                 {2, h * 0.5}});
    Body(cr, Hex(0xF8D030), 1.6);
}

// Not enough to build the next stretch: an exclamation mark on a yellow triangle.
void PaintSignAttention(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height(), cx = w / 2;
    // By default cairo draws sharp corners out to a point; the round join is set before the
    // triangle is drawn to soften them.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Polygon(cr, {{cx, 2}, {w - 2, h - 3}, {2, h - 3}});
    Body(cr, Hex(0xF8C820), 1.8);
    // The bar of the mark spans 0.32 to 0.65 of the height and its dot lies at 0.76. Both sit low
    // because the triangle is wide enough for them there.
    RoundedRect(cr, cx - 1.8, h * 0.32, 3.6, h * 0.33, 1.5);
    Flat(cr, Hex(0x2A1A0E), 0);
    Ellipse(cr, cx, h * 0.76, 2, 2);
    Flat(cr, Hex(0x2A1A0E), 0);
}

void PaintTile(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The half-unit offsets put a line of width 1 exactly on the outermost row and column of
    // pixels. On whole numbers it would be smeared over two.
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The trodden patch where a producer puts what it makes.
void PaintSpot(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    cairo_save(cr);
    // Moving and scaling turn the unit circle into an ellipse that fills the picture less one
    // unit. The source is set after the scaling, as cairo ties a pattern to the coordinates in
    // force at that moment. Both sides must be greater than 2, or the scale is no longer usable.
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2 - 1, h / 2 - 1);
    cairo_pattern_t* patch = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(patch, 0, 0.55, 0.42, 0.26, 0.55);
    cairo_pattern_add_color_stop_rgba(patch, 0.7, 0.55, 0.42, 0.26, 0.4);
    // The patch fades to nothing at its rim, so it blends into the ground without an edge.
    cairo_pattern_add_color_stop_rgba(patch, 1, 0.55, 0.42, 0.26, 0);
    cairo_set_source(cr, patch);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(patch);
    cairo_restore(cr);
}

// A flat, see-through grey with no rim; the ellipse has the same inset of 2 as the rings of
// PaintSelection.
void PaintInaccessible(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    Ellipse(cr, w / 2, h / 2, w / 2 - 2, h / 2 - 2);
    cairo_set_source_rgba(cr, 0.3, 0.3, 0.35, 0.35);
    cairo_fill(cr);
}

// The bonuses: 0 boots, 1 clock, 2 richer harvests, 3 faster road works, 4 quicker hands,
// each on a bright badge (on the board and on the panel).
void PaintBonus(Canvas& canvas, const Picture& picture) {
    // Glyphs and badges are read with the same index, so they have to stay in step. A sixth pair,
    // a star on pale grey, is there for index 5, and the remainder by 6 keeps larger ones in
    // range.
    const char32_t glyphs[6] = {U'\U0001F45F', U'\u23F0', U'\U0001F9FA', U'\U0001F6E0', U'\u26A1', U'\u2B50'};
    const Colour badges[6] = {Hex(0x60B8F0), Hex(0xF0D050), Hex(0x80D060),
                              Hex(0xF09A40), Hex(0xC080F0), Hex(0xF0F0F0)};
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, cy = h / 2,
                     r = std::min(w, h) / 2 - 1;
        Ellipse(cr, cx, cy, r, r);
        // The white spot lies 0.3 r up and left of the centre, inside the outer circle, and the
        // badge's colour is reached at the rim.
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, 1, cx, cy, r);
        const Colour c = badges[index % 6];
        cairo_pattern_add_color_stop_rgb(glow, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(glow, 1, c.r, c.g, c.b);
        cairo_set_source(cr, glow);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(glow);
        SetColour(cr, Darker(c, 0.5));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        Emoji(cr, glyphs[index % 6], cx, cy, r * 1.45);
    });
}

// The goals line's marks: open (an empty box) and done (ticked); the task list's star.
void PaintTaskOpen(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // Box and radius are the same as in PaintTaskDone, so nothing shifts when one mark takes the
    // other's place.
    RoundedRect(cr, 1, 1, w - 2, h - 2, 2);
    Body(cr, Hex(0xF8F0D8), 1);
}

void PaintTaskDone(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    RoundedRect(cr, 1, 1, w - 2, h - 2, 2);
    Body(cr, Hex(0x60C040), 1);
    // The tick is laid out in shares of the picture but its width is a fixed 1.6, meant for a mark
    // as small as this one.
    cairo_move_to(cr, w * 0.25, h * 0.5);
    cairo_line_to(cr, w * 0.45, h * 0.72);
    cairo_line_to(cr, w * 0.78, h * 0.28);
    Line(cr, Hex(0xFFFFFF), 1.6, false);
}

// Lays down the path and paints nothing; the caller has to fill or stroke it afterwards. The inner
// radius is a share of r: with r = 9 and 0.45 the notches lie 4.05 from the centre.
void Star(cairo_t* cr, double cx, double cy, double r, double inner) {
    for (int i = 0; i < 10; i++) {
        // Ten points 36 degrees apart, beginning straight up: even ones are the tips, odd ones the
        // notches.
        const double a = -M_PI / 2 + i * M_PI / 5, k = i % 2 ? inner : 1;
        if (i == 0)
            cairo_move_to(cr, cx + std::cos(a) * r * k, cy + std::sin(a) * r * k);
        else
            cairo_line_to(cr, cx + std::cos(a) * r * k, cy + std::sin(a) * r * k);
    }
    cairo_close_path(cr);
}

void PaintStar(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        // A star with its tip up reaches r above its centre but just 0.81 r below it, so the
        // centre is set half a unit lower to even this out.
        Star(cr, w / 2, h / 2 + 0.5, std::min(w, h) / 2 - 0.5, 0.45);
        Body(cr, kGold, 0.8);
    });
}

// --- Plates the game writes on -----------------------------------------------------------------

// The tips' plate, drawn as a box of nine parts (its corners a third of it each way): pale
// parchment with a brown rim, for the tips' dark heads and lines; the red variant is this one
// tinted.
void PaintTipPlate(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The corner has to end within the outer third, or the stretched middle parts would bend it.
    // With a shorter side of 48 the radius is 14, and with the inset of 1.5 the curve ends at
    // 15.5, before the cut at 16.
    RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, std::min(w, h) / 3 - 2);
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(grad, 0, 0.99, 0.96, 0.86, 0.96);
    cairo_pattern_add_color_stop_rgba(grad, 1, 0.93, 0.87, 0.72, 0.96);
    cairo_set_source(cr, grad);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(grad);
    SetColour(cr, Hex(0x8A6A3A));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

// The ribbon the board's messages appear on: its body (cut to the text's width) and its end.
void RibbonBand(cairo_t* cr, double x0, double x1, double h) {
    // The band fills the middle 60 percent of the height, and the rest is left for the folded
    // tails. Its ends get no outline, so the body's right side and the end piece's left side meet
    // without a seam.
    cairo_rectangle(cr, x0, h * 0.2, x1 - x0, h * 0.6);
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, h * 0.2, 0, h * 0.8);
    cairo_pattern_add_color_stop_rgb(grad, 0, 0.25, 0.42, 0.72);
    cairo_pattern_add_color_stop_rgb(grad, 0.5, 0.16, 0.3, 0.58);
    cairo_pattern_add_color_stop_rgb(grad, 1, 0.1, 0.2, 0.42);
    cairo_set_source(cr, grad);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
    // The gold lines lie one unit inside the band's upper and lower edge. They depend on h alone,
    // so the two ribbon pictures need the same height for the lines to meet.
    for (double y : {h * 0.2 + 1, h * 0.8 - 1}) {
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x1, y);
    }
    SetColour(cr, Hex(0xE8C060));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void PaintRibbonBody(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The folded tail at the left, behind the band.
    Polygon(cr, {{0, h * 0.3}, {26, h * 0.3}, {26, h * 0.9}, {0, h * 0.9}, {9, h * 0.6}});
    Body(cr, Hex(0x1A3060), 1);
    // The band starts at 14 and covers the tail's right part, which reaches to 26; just the
    // notched end stays in view.
    RibbonBand(cr, 14, w, h);
    // The dark triangle under the band, from 14 to 26, is the fold that joins the band to the
    // lower tail behind it.
    Polygon(cr, {{14, h * 0.8}, {26, h * 0.9}, {26, h * 0.8}});
    Flat(cr, Hex(0x0A1838), 0);
}

void PaintRibbonEnd(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // This is PaintRibbonBody's left end mirrored, with 26, 14 and 9 now counted back from w. A
    // change to the tail's shape has to be made in both.
    Polygon(cr, {{w - 26, h * 0.3}, {w, h * 0.3}, {w - 9, h * 0.6}, {w, h * 0.9}, {w - 26, h * 0.9}});
    Body(cr, Hex(0x1A3060), 1);
    RibbonBand(cr, 0, w - 14, h);
    Polygon(cr, {{w - 14, h * 0.8}, {w - 26, h * 0.9}, {w - 26, h * 0.8}});
    Flat(cr, Hex(0x0A1838), 0);
}

// The level's opening banner, white words on it.
void PaintRibbonStart(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // Both tails come first, 30 wide, and the band from 16 to w - 16 is laid over their inner 14
    // units.
    Polygon(cr, {{0, h * 0.3}, {30, h * 0.3}, {30, h * 0.9}, {0, h * 0.9}, {10, h * 0.6}});
    Body(cr, Hex(0x6A1A14), 1);
    Polygon(cr, {{w, h * 0.3}, {w - 30, h * 0.3}, {w - 30, h * 0.9}, {w, h * 0.9}, {w - 10, h * 0.6}});
    Body(cr, Hex(0x6A1A14), 1);
    cairo_rectangle(cr, 16, h * 0.18, w - 32, h * 0.64);
    Body(cr, Hex(0xB8322A), 1.5);
    for (double y : {h * 0.18 + 2, h * 0.82 - 2}) {
        cairo_move_to(cr, 18, y);
        cairo_line_to(cr, w - 18, y);
    }
    SetColour(cr, Hex(0xF0C860));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// --- Dialogs ----------------------------------------------------------------------------------

// A dialog's frame: a wooden border with a gold line round a deep green-blue field, for white
// words.
void Frame(cairo_t* cr, double x, double y, double w, double h, double border) {
    // Corner radii follow the border: with 12 they are 16.8 outside and 9.6 for the field. A frame
    // with a wider border is rounder too.
    RoundedRect(cr, x + 1, y + 1, w - 2, h - 2, border * 1.4);
    cairo_save(cr);
    // WoodFill paints square corners; the clip keeps them from showing outside the rounded frame.
    cairo_clip_preserve(cr);
    WoodFill(cr, x, y, w, h, Hex(0x6A4428), "frame");
    cairo_restore(cr);
    SetColour(cr, Hex(0x2A1A0E));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The field is painted over the wood, inset by border on all sides, and what stays uncovered
    // is the wooden rim. Frames must be more than twice the border in width and height.
    RoundedRect(cr, x + border, y + border, w - 2 * border, h - 2 * border, border * 0.8);
    cairo_pattern_t* field =
        cairo_pattern_create_radial(x + w / 2, y + h * 0.35, 10, x + w / 2, y + h / 2, std::max(w, h) * 0.7);
    cairo_pattern_add_color_stop_rgb(field, 0, 0.20, 0.36, 0.40);
    cairo_pattern_add_color_stop_rgb(field, 1, 0.08, 0.17, 0.20);
    cairo_set_source(cr, field);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(field);
    SetColour(cr, Hex(0xE0B860));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (double px : {x + border * 0.5, x + w - border * 0.5})
        for (double py : {y + border * 0.5, y + h - border * 0.5})
            Rivet(cr, px, py);
}

void PaintDialogFrame(Canvas& canvas, const Picture& picture) {
    // The border of 12 is the narrowest of the frames here; the win plate and the statistics take
    // 14 and the full screen 18.
    Frame(canvas.Context(), 0, 0, picture.Width(), picture.Height(), 12);
}

// A full screen: the dialog's field with a carved border round the edge of the screen.
void PaintScreenBackground(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    // Frame rounds its corners and leaves them unpainted. A full screen must have no clear spots,
    // so the whole picture gets a dark brown first.
    cairo_set_source_rgb(cr, 0.25, 0.16, 0.09);
    cairo_paint(cr);
    Frame(cr, 0, 0, picture.Width(), picture.Height(), 18);
}

// The statistics' frame: the dialog's frame with a title plaque along its top.
void PaintStatisticsFrame(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width();
    Frame(cr, 0, 0, w, picture.Height(), 14);
    // Two lines at 26 and 66 mark off the title's strip, 40 high, and the stars at 46 are in its
    // middle. Both lines are in one path and need a single stroke.
    cairo_move_to(cr, 40, 26);
    cairo_line_to(cr, w - 40, 26);
    cairo_move_to(cr, 40, 66);
    cairo_line_to(cr, w - 40, 66);
    cairo_set_source_rgba(cr, 0.88, 0.72, 0.38, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (int side = -1; side <= 1; side += 2) {
        // For side -1 and 1 this gives 60 and w - 60, which is 20 inside the ends of the lines.
        const double x = w / 2 + side * (w / 2 - 60);
        Star(cr, x, 46, 9, 0.45);
        Body(cr, kGold, 1);
    }
}

// The expert's stamp that drops on the statistics: a red seal with a star and laurels.
void PaintStamp(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height(), cx = w / 2, cy = h / 2;
    cairo_save(cr);
    // The origin moves to the centre before the turn, so the stamp tilts about its middle. From
    // here to the restore, coordinates are counted from that centre. The -0.12 radians are about 7
    // degrees anticlockwise, as y grows downwards.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.12);
    const Colour ink = Hex(0xC8282A, 0.9);
    RoundedRect(cr, -w / 2 + 6, -h / 2 + 6, w - 12, h - 12, 10);
    SetColour(cr, ink);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    RoundedRect(cr, -w / 2 + 12, -h / 2 + 12, w - 24, h - 24, 6);
    // The thin inner border sets no colour of its own: a stroke uses up the path but leaves the
    // source as it was, so the ink still holds.
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Star leaves just a path, so the ink is set and the fill done here, without the outline that
    // the gold stars get from Body.
    Star(cr, 0, 0, h * 0.28, 0.45);
    SetColour(cr, ink);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i < 5; i++) {
            const double a = M_PI / 2 + side * (0.5 + i * 0.32);
            Ellipse(cr, side * (h * 0.42) + std::cos(a) * h * 0.1 * side, std::sin(a) * h * 0.22 - 2, 5, 2.5);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// Buttons: rows normal, under the pointer (lighter), pressed (darker); black words on them.
void PaintDialogButton(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        Colour face = Hex(0xEED39A);
        if (row == 1)
            face = Lighter(face, 0.35);
        if (row == 2)
            face = Darker(face, 0.15);
        // Pressed, the upper edge moves down by 1 and the height shrinks by 1, so the lower edge
        // stays where it was and the button seems to sink.
        RoundedRect(cr, 1.5, 1.5 + (row == 2 ? 1 : 0), w - 3, h - 3 - (row == 2 ? 1 : 0), h * 0.3);
        cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, h);
        const Colour top = Lighter(face, 0.3), bottom = Darker(face, 0.15);
        cairo_pattern_add_color_stop_rgb(grad, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(grad, 1, bottom.r, bottom.g, bottom.b);
        cairo_set_source(cr, grad);
        // The fill keeps the path because the brown rim is stroked along the same outline.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(grad);
        SetColour(cr, Hex(0x6A4420));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // A pressed button loses its gleam, as if turned from the light. The line's ends at 0.4 h
        // keep clear of the corners, whose radius is 0.3 h.
        if (row != 2) {
            cairo_move_to(cr, h * 0.4, 4.5);
            cairo_line_to(cr, w - h * 0.4, 4.5);
            Glint(cr, 1.2, 0.6);
        }
    });
}

// The main menu's and the panel's button: a wooden plank with a gold rim, white words on it.
void PaintMainButton(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        Colour face = Hex(0x8A5A32);
        if (row == 1)
            face = Lighter(face, 0.18);
        if (row == 2)
            face = Darker(face, 0.2);
        // The press is shown as in PaintDialogButton: the upper edge drops by 1 and the lower one
        // stays. The gold rim further down has to move by the same amount.
        RoundedRect(cr, 2, 2 + (row == 2 ? 1 : 0), w - 4, h - 4 - (row == 2 ? 1 : 0), h * 0.35);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        // The seed and the plank are the same in all three states, so the grain holds still and
        // just the shade changes as the pointer comes and goes.
        WoodFill(cr, 0, 0, w, h, face, "button");
        cairo_restore(cr);
        SetColour(cr, Hex(0x2A1A0E));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // The rim lies 3 units inside the plank's outline and has a smaller radius to suit. Under
        // the pointer it turns brighter, along with the wood.
        RoundedRect(cr, 5, 5 + (row == 2 ? 1 : 0), w - 10, h - 10 - (row == 2 ? 1 : 0), h * 0.28);
        SetColour(cr, row == 1 ? Hex(0xFFE090) : Hex(0xD8B060));
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
    });
}

// Check boxes: the upper half of the rows ticked, the lower half empty.
void PaintCheckbox(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 3);
        Body(cr, Hex(0xF8F0D8), 1.5);
        // The count is rounded up: of two rows the first is ticked, of four the first two, of
        // three also two. A picture with a single row shows the tick.
        if (row >= (picture.rows + 1) / 2)
            return;
        cairo_move_to(cr, w * 0.22, h * 0.5);
        cairo_line_to(cr, w * 0.42, h * 0.74);
        cairo_line_to(cr, w * 0.8, h * 0.24);
        // The tick grows with the box, 3 for one 24 wide, but does not get thinner than 2, so it
        // can still be read in small boxes.
        Line(cr, Hex(0x3A9A30), std::max(2.0, w / 8));
    });
}

void PaintSliderTrack(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The groove is 6 high and centred in the picture however tall that is, with 2 units left free
    // at both ends for Slot's outer rim.
    Slot(cr, 2, h / 2 - 3, w - 4, 6, Hex(0x24180E));
}

void PaintSliderThumb(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 3);
    Body(cr, Hex(0xE0B860), 1.2);
    // Three grip lines close together round the middle, gathered in one path that is drawn after
    // the loop.
    for (double y : {h * 0.38, h * 0.5, h * 0.62}) {
        cairo_move_to(cr, w * 0.3, y);
        cairo_line_to(cr, w * 0.7, y);
    }
    Line(cr, Hex(0x7A5230), 0.8, false);
}

void PaintEdit(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    RoundedRect(cr, 1, 1, w - 2, h - 2, 4);
    SetColour(cr, Hex(0xFBF6E8));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x6A4420));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // A soft dark line just under the upper edge makes the field look sunk, so it reads as a place
    // to type in.
    cairo_move_to(cr, 5, 3.5);
    cairo_line_to(cr, w - 5, 3.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// Progress bars of the dialogs and the loading screen: cel 0 the trough, cel 1 the fill.
void PaintProgress(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        // Even cels are troughs and odd ones fills. The trough comes from Slot and not from
        // BarFill's track, so BarFill is called for the fill alone.
        if (index % 2 == 0) {
            Slot(cr, 1, 1, w - 2, h - 2, Hex(0x24180E));
            return;
        }
        BarFill(cr, w, h, Hex(0xE8B030), false);
    });
}

// --- Cursors: the tip of the arrow is the picture's top-left corner. ---------------------------

void Arrow(cairo_t* cr, double scale) {
    // The tip stays at 1.5, 1.5 and is not scaled, while the other points are. The outline, 1.5
    // wide itself, thus has room at the corner, and the tip stays on the hot spot at any size.
    cairo_move_to(cr, 1.5, 1.5);
    cairo_line_to(cr, 1.5, 19 * scale);
    cairo_line_to(cr, 6 * scale, 14.5 * scale);
    cairo_line_to(cr, 9.5 * scale, 22 * scale);
    cairo_line_to(cr, 12.5 * scale, 20.5 * scale);
    cairo_line_to(cr, 9 * scale, 13.5 * scale);
    cairo_line_to(cr, 15 * scale, 13.5 * scale);
    cairo_close_path(cr);
    // The gradient's end is scaled with the arrow, so the shading looks alike on small and large
    // cursors.
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 12 * scale, 20 * scale);
    cairo_pattern_add_color_stop_rgb(grad, 0, 1, 0.96, 0.82);
    cairo_pattern_add_color_stop_rgb(grad, 1, 0.93, 0.76, 0.42);
    cairo_set_source(cr, grad);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(grad);
    SetColour(cr, Hex(0x3A2410));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void PaintCursor(Canvas& canvas, const Picture& picture) {
    // The arrow is drawn for cels 32 high, where the scale is 1.2 and it reaches about 18 across
    // and 26 down. A cel of 64 gives 2.4.
    ForEachCel(canvas, picture,
               [&](cairo_t* cr, int, int, int) { Arrow(cr, picture.celHeight / 32.0 * 1.2); });
}

void PaintBusyCursor(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        // The arrow is a little smaller than the plain cursor's, to leave room for the hourglass:
        // at 32 by 32 it ends near 16 across, and the glass begins at 17.6.
        Arrow(cr, h / 32.0 * 1.05);
        // A small hourglass beside the arrow's tail.
        const double x = w * 0.55, y = h * 0.5, hw = w * 0.2, hh = h * 0.22;
        // The outline passes through the waist at (x + hw, y + hh) twice, which makes two
        // triangles that meet in a point.
        Polygon(cr, {{x, y},
                     {x + 2 * hw, y},
                     {x + hw, y + hh},
                     {x + 2 * hw, y + 2 * hh},
                     {x, y + 2 * hh},
                     {x + hw, y + hh}});
        Body(cr, Hex(0xF0E0B0), 1.2);
        // The sand lies in the lower bulb, its peak 0.35 hh below the waist and its base 1 unit
        // above the floor.
        Polygon(cr,
                {{x + hw * 0.4, y + 2 * hh - 1}, {x + hw * 1.6, y + 2 * hh - 1}, {x + hw, y + hh * 1.35}});
        Flat(cr, Hex(0xD8A030), 0);
        // The caps stand out 1 unit beyond the glass on both sides and are drawn last, over its
        // outline.
        for (double yy : {y, y + 2 * hh}) {
            cairo_move_to(cr, x - 1, yy);
            cairo_line_to(cr, x + 2 * hw + 1, yy);
        }
        Line(cr, kWoodDark, 1.5);
    });
}

// --- The tutorial's pieces ----------------------------------------------------------------------

// The tutorial's arrow stands beside what it shows (above and right of it, above and left, or
// below) and bobs away from it and back: it points back along its bob, at the thing. `dx`, `dy`
// is the way it points, on the screen.
void PaintTutorialArrow(Canvas& canvas, const Picture& picture, double dx, double dy) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The shape below points along positive x, so this is the turn that brings it onto (dx, dy).
    // Just the direction counts: the length of the vector has no effect on the size.
    const double angle = std::atan2(dy, dx);
    // The arrow in units of half its length, with the tip at (1, 0) and the shaft's end at -1. The
    // measuring loop and the drawing loop both read it, so a new shape still fits.
    const std::vector<std::pair<double, double>> shape = {
        {1, 0}, {0, 0.8}, {0, 0.35}, {-1, 0.35}, {-1, -0.35}, {0, -0.35}, {0, -0.8}};
    // Turned, the arrow still fits its picture with a margin for its outline.
    double reach = 1;
    // Turns each point as cairo will and keeps the largest distance from the centre along x or y.
    // Pointing straight up gives 1; for (-1, 2) a corner of the shaft reaches about 1.05, so that
    // arrow comes out slightly smaller.
    for (const auto& [x, y] : shape)
        reach = std::max({reach, std::abs(x * std::cos(angle) - y * std::sin(angle)),
                          std::abs(x * std::sin(angle) + y * std::cos(angle))});
    const double s = (std::min(w, h) / 2 - 3) / reach;
    // The move and the turn are not undone, which is fine as long as Body below stays the last
    // thing drawn on this picture.
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, angle);
    // With an empty path cairo treats the first line_to as a move_to, so the loop needs no special
    // case for its first point. A leftover point would be joined to the arrow.
    cairo_new_path(cr);
    for (const auto& [x, y] : shape)
        cairo_line_to(cr, x * s, y * s);
    cairo_close_path(cr);
    Body(cr, Hex(0xF8D030), 2);
}

// Above and right of what it shows, it bobs up and to the right: it points down and to the left.
void PaintArrowRight(Canvas& canvas, const Picture& picture) {
    // As y grows downwards, (-1, 2) means twice as far down as left, about 63 degrees below the
    // horizontal. PaintArrowLeft is its mirror image.
    PaintTutorialArrow(canvas, picture, -1, 2);
}
void PaintArrowLeft(Canvas& canvas, const Picture& picture) {
    PaintTutorialArrow(canvas, picture, 1, 2);
}
// Below what it shows, it bobs down: it points up.
void PaintArrowBottom(Canvas& canvas, const Picture& picture) {
    // The negative y points up the screen.
    PaintTutorialArrow(canvas, picture, 0, -1);
}

// The plate a won level shows its words on (white, in its lower part): a trophy above.
void PaintWinPlate(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    Frame(cr, 0, 0, w, h, 14);
    // The glow, the trophy and the stars share one centre at a third of the height, which leaves
    // the lower part free for the words. The glow's alpha is 0 at the radius where the arc ends,
    // so no edge shows.
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h * 0.33, 5, w / 2, h * 0.33, h * 0.3);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.9, 0.5, 0.6);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.9, 0.5, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, w / 2, h * 0.33, h * 0.3, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    Emoji(cr, U'\U0001F3C6', w / 2, h * 0.33, h * 0.38);
    // Nine stars 40 degrees apart lie on an ellipse 0.3 h by 0.2 h, starting at the right. They
    // are drawn after the trophy, so where they meet it they lie in front.
    for (int i = 0; i < 9; i++) {
        const double a = i * 2 * M_PI / 9;
        Star(cr, w / 2 + std::cos(a) * h * 0.3, h * 0.33 + std::sin(a) * h * 0.2, 6, 0.45);
        Body(cr, kGold, 0.8);
    }
}

// Small pictures in the tutorial's windows: a stretch of road being laid, a house being built.
void PaintTutorialRoad(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    RoundedRect(cr, 0, 0, w, h, 10);
    SetColour(cr, kGrass);
    cairo_fill(cr);
    // The road runs from edge to edge as one wide stroke. The grass is already down, and the
    // border drawn at the end covers the road's two cut ends.
    cairo_move_to(cr, 0, h * 0.7);
    cairo_curve_to(cr, w * 0.3, h * 0.5, w * 0.6, h * 0.8, w, h * 0.45);
    cairo_set_source_rgba(cr, 0.66, 0.52, 0.34, 1);
    cairo_set_line_width(cr, 26);
    cairo_stroke(cr);
    const double dashes[] = {8, 6};
    // The dashes, 8 long with gaps of 6, mark the part still to be built. They start at 0.55 w,
    // where the worker stands, and end at the same point as the road.
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_move_to(cr, w * 0.55, h * 0.68);
    cairo_curve_to(cr, w * 0.7, h * 0.7, w * 0.85, h * 0.55, w, h * 0.45);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The dash pattern stays on the context until it is cleared. Without this the later strokes,
    // the border among them, would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    Figure f;
    f.height = 40;
    f.direction = 1;
    f.arms = Arms::Swing;
    f.tool = Tool::Shovel;
    f.swing = 0.6;
    f.bend = 0.3;
    // The worker comes after the road and its dashes, so he stands on them.
    DrawFigure(cr, w * 0.55, h * 0.74, f);
    DrawStone(cr, w * 0.2, h * 0.3, 10, 7, kStone, 91);
    // The border is 3 wide and centred on the picture's edge, so half of it falls outside and 1.5
    // remains in view. The second building picture does the same.
    RoundedRect(cr, 0, 0, w, h, 10);
    SetColour(cr, Hex(0x6A4420));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void PaintTutorialBuilding(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    RoundedRect(cr, 0, 0, w, h, 10);
    SetColour(cr, kGrass);
    cairo_fill(cr);
    cairo_save(cr);
    // The house is drawn in small units, about 40 across, and enlarged 2.6 times: its wall of 26
    // comes out at about 68. The restore below ends this scale before the worker is drawn.
    cairo_translate(cr, w * 0.3, h * 0.1);
    cairo_scale(cr, 2.6, 2.6);
    // The house is first drawn opaque into a group, which is then laid down at half strength as a
    // whole. Fading each part by itself would let the wall and the shadow show through the roof.
    cairo_push_group(cr);
    GroundShadow(cr, 20, 44, 16, 5);
    cairo_rectangle(cr, 7, 29, 26, 14);
    Body(cr, kWall, 0.6);
    Polygon(cr, {{4.5, 30}, {35.5, 30}, {27, 15}, {13, 15}});
    Body(cr, kRoof, 0.6);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.5);
    cairo_restore(cr);
    Figure f;
    f.height = 40;
    f.direction = 1;
    f.arms = Arms::Swing;
    f.tool = Tool::Hammer;
    f.swing = 0.8;
    // The builder is drawn at full strength in front of the faded house, so he stands out from
    // what is not built yet.
    DrawFigure(cr, w * 0.25, h * 0.85, f);
    RoundedRect(cr, 0, 0, w, h, 10);
    SetColour(cr, Hex(0x6A4420));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// Sizes and variants share painters where the drawing follows the picture's sides, as with the
// three selection rings. The icon and floating rows also lean on ResourceOf, which picks the
// resource from the picture's stem, so renaming such a picture can change what it shows.
const Painter kInterfacePainters[] = {
    {"cursor", PaintCursor},
    {"cursor_busy", PaintBusyCursor},
    {"ii_mainbar_bg", PaintMainBar},
    {"ii_mainbar_bonus_cover", PaintBonusCover},
    {"ii_bar_score", PaintScoreBar},
    {"ii_progress", PaintTimeBar},
    {"img_ii_bar_bonus", PaintBonusBar},
    {"ii_timebar_relax_cover", PaintRelaxCover},
    {"ii_sign_moon", PaintMoon},
    {"ii_sign_arrow", PaintSignArrow},
    {"ii_sign_attention", PaintSignAttention},
    {"ii_sel_small", PaintSelection},
    {"ii_sel_middle", PaintSelection},
    {"ii_sel_big", PaintSelection},
    {"ii_inac_highlight", PaintInaccessible},
    {"ii_road_points", PaintRoadPoints},
    {"ii_res_check", PaintCheck},
    {"ii_star", PaintStar},
    {"ii_ribbon_start", PaintRibbonStart},
    {"ii_ribbon_text_body", PaintRibbonBody},
    {"ii_ribbon_text_end", PaintRibbonEnd},
    {"img_ii_building_buttons", PaintBuildingButtons},
    {"img_ii_building_hor_bar", PaintBuildingBar},
    {"img_ii_animal_ver_bar", PaintAnimalBar},
    {"img_ii_tips_bg", PaintTipPlate},
    {"img_ii_float_wood", PaintFloatingResource},
    {"img_ii_float_stones", PaintFloatingResource},
    {"img_ii_float_gold", PaintFloatingResource},
    {"img_ii_float_food", PaintFloatingResource},
    {"img_ii_cross", PaintCross},
    {"img_ii_round_bar", PaintRoundBar},
    {"img_ii_round_bar_fill", PaintRoundBarFill},
    {"img_ii_task_i", PaintTaskOpen},
    {"img_ii_task_c", PaintTaskDone},
    {"img_ii_food", PaintResourceIcon},
    {"img_ii_wood", PaintResourceIcon},
    {"img_ii_gold", PaintResourceIcon},
    {"img_ii_stones", PaintResourceIcon},
    {"sh_tile16", PaintTile},
    {"sh_spot", PaintSpot},
    {"sh_bonus", PaintBonus},
    {"dlg_popup_bg", PaintDialogFrame},
    {"dlg_prompt_bg", PaintDialogFrame},
    {"dlg_screen_bg", PaintScreenBackground},
    {"dlg_stat_bg", PaintStatisticsFrame},
    {"dlg_stamp", PaintStamp},
    {"dlg_button", PaintDialogButton},
    {"main_button", PaintMainButton},
    {"dlg_checkbox", PaintCheckbox},
    {"dlg_slider_track", PaintSliderTrack},
    {"dlg_slider_thumb", PaintSliderThumb},
    {"dlg_edit", PaintEdit},
    {"dlg_progress", PaintProgress},
    {"loading_bar", PaintProgress},
    {"tutorial_arrow_right", PaintArrowRight},
    {"tutorial_arrow_left", PaintArrowLeft},
    {"tutorial_arrow_bottom", PaintArrowBottom},
    {"tutorial_bg", PaintWinPlate},
    {"tutorial_road", PaintTutorialRoad},
    {"tutorial_building", PaintTutorialBuilding},
};

} // namespace

// Like the table it points into, the span stays valid for the whole run, and it owns nothing.
// Callers can read the rows but not change them.
std::span<const Painter> InterfacePainters() {
    return kInterfacePainters;
}

} // namespace art
