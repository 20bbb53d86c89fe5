// The road (its textures unbuilt and built, the end of a buildable stretch, its relief), and what
// carries the workers across: bridges, ladders, ropes, teleports, boats, balloons and the
// submarine with their stations; keys and the landing points.

#include "tools/resgen/Painters.h"
#include "tools/resgen/kit/Figures.h"
#include "tools/resgen/kit/Glyphs.h"
#include "tools/resgen/kit/Style.h"

#include <cmath>

namespace art {

namespace {

using namespace palette;

// --- The road strip's textures: across the road (x) by one repeat along it (y) ---------------

// Cobbles, staggered row to row; the built road and its height map share them so the relief
// sits on the stones.
constexpr double kCobbleWidth = 8, kCobbleHeight = 8;
// Width of the earth shoulder on each side. Cobbles stay between this and width minus this, and
// the planned road sets its dashed edges one unit outside the same limits.
constexpr double kPavedFrom = 8;

// Calls each(x, y, width, height, seed) for one stone at a time, row by row from the top. The row
// count is rounded, so a height that is a multiple of kCobbleHeight is filled exactly. An even
// number of rows also carries the stagger over the join between repeats, as the last, shifted row
// then meets the unshifted row 0.
template <typename Each> void ForEachCobble(double width, double height, Each each) {
    const int rows = int(std::lround(height / kCobbleHeight));
    for (int row = 0; row < rows; row++) {
        const double shift = row % 2 ? kCobbleWidth / 2 : 0;
        // Starts one cobble before the paved edge so that shifted rows get a half stone there. In
        // odd rows x begins at 4 and the stone spans 4 to 12, clamped below to 8 to 12; in even
        // rows it begins at 0 and clamps to nothing.
        for (double x = kPavedFrom - kCobbleWidth + shift; x < width - kPavedFrom; x += kCobbleWidth) {
            const double left = std::max(kPavedFrom, x),
                         right = std::min(width - kPavedFrom, x + kCobbleWidth);
            // Drops slivers and the empty stones left by clamping. This also keeps every width
            // positive after the 1.2 inset below, which the height map needs when it scales by
            // half the width.
            if (right - left < 2.5)
                continue;
            // An inset of 0.6 on each side leaves a joint of 1.2 between neighbours, so a full
            // stone is drawn 6.8 by 6.8 and a half stone 2.8 wide.
            each(left + 0.6, row * kCobbleHeight + 0.6, right - left - 1.2, kCobbleHeight - 1.2,
                 row * 16 + int(x));
        }
    }
}

// The built road: packed earth shoulders that fade into the ground, and a cobbled middle.
void PaintRoadBuilt(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The stops are fractions of the width while the cobbles start at a fixed 8, so the two line
    // up differently at other widths. At width 64 the stones begin at 0.125, where the earth is
    // already about 0.89 opaque.
    cairo_pattern_t* earth = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(earth, 0.0, 0.60, 0.46, 0.30, 0);
    cairo_pattern_add_color_stop_rgba(earth, 0.1, 0.60, 0.46, 0.30, 0.85);
    cairo_pattern_add_color_stop_rgba(earth, 0.2, 0.66, 0.52, 0.34, 1);
    cairo_pattern_add_color_stop_rgba(earth, 0.8, 0.62, 0.48, 0.31, 1);
    cairo_pattern_add_color_stop_rgba(earth, 0.9, 0.56, 0.42, 0.27, 0.85);
    cairo_pattern_add_color_stop_rgba(earth, 1.0, 0.56, 0.42, 0.27, 0);
    cairo_set_source(cr, earth);
    cairo_paint(cr);
    cairo_pattern_destroy(earth);
    // Made once, outside the callback, so that successive stones take successive values. The
    // shades therefore depend on the order in which ForEachCobble visits the stones.
    Random random("road stones");
    ForEachCobble(w, h, [&](double x, double y, double cw, double ch, int seed) {
        // One offset goes to red, green and blue alike, which changes a stone's brightness but
        // leaves its tint nearly the same.
        const double shade = random.Range(-0.06, 0.06);
        RoundedRect(cr, x, y, cw, ch, 2.2);
        Body(cr, Colour{0.70 + shade, 0.66 + shade, 0.58 + shade, 1}, 0.8);
        (void)seed;
    });
    // Wheel ruts worn along the stones.
    for (double x : {w * 0.33, w * 0.67}) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, h);
    }
    // Both ruts are in one path and stroked together. They come after the stones, and the low
    // alpha lets the cobbles show through.
    cairo_set_source_rgba(cr, 0.35, 0.26, 0.18, 0.18);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// The height map: grey by height where a cobble stands, transparent elsewhere (no relief).
void PaintRoadHeight(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    ForEachCobble(w, h, [&](double x, double y, double cw, double ch, int) {
        const double cx = x + cw / 2, cy = y + ch / 2;
        // Each stone gets its own transform; without the save and restore the shifts and scales
        // would pile up from stone to stone.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // Maps the unit circle to the ellipse that just fits the stone, so one dome serves both
        // whole and half stones. The stone's corners fall outside the ellipse and stay
        // transparent.
        cairo_scale(cr, cw / 2, ch / 2);
        cairo_pattern_t* dome = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        // Height falls from 0.78 in the middle to 0.25 at the rim, faster over the last 0.3 of the
        // radius, which gives a flattish top with rounded sides.
        cairo_pattern_add_color_stop_rgb(dome, 0, 0.78, 0.78, 0.78);
        cairo_pattern_add_color_stop_rgb(dome, 0.7, 0.55, 0.55, 0.55);
        cairo_pattern_add_color_stop_rgb(dome, 1, 0.25, 0.25, 0.25);
        cairo_set_source(cr, dome);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(dome);
        cairo_restore(cr);
    });
}

// Where the road may be built: the trampled line of it, pegged out.
void PaintRoadPlanned(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // Even in the middle the trail is only 0.35 opaque, and it fades to nothing at both edges, so
    // the ground stays visible beneath it.
    cairo_pattern_t* trail = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(trail, 0.0, 0.75, 0.62, 0.40, 0);
    cairo_pattern_add_color_stop_rgba(trail, 0.2, 0.75, 0.62, 0.40, 0.35);
    cairo_pattern_add_color_stop_rgba(trail, 0.8, 0.75, 0.62, 0.40, 0.35);
    cairo_pattern_add_color_stop_rgba(trail, 1.0, 0.75, 0.62, 0.40, 0);
    cairo_set_source(cr, trail);
    cairo_paint(cr);
    cairo_pattern_destroy(trail);
    // Dashed edges, as a surveyor's string between pegs.
    const double dashes[] = {6, 4};
    // Six units on and four off, along the two lines just outside the paved width.
    cairo_set_dash(cr, dashes, 2, 0);
    for (double x : {kPavedFrom - 1, w - kPavedFrom + 1}) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, h);
    }
    cairo_set_source_rgba(cr, 0.98, 0.95, 0.85, 0.85);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    // The dash is part of the context's state, so it is cleared here or later strokes on this
    // context would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    // Pegs stand at 8, 40, 72 and so on. A strip whose height is a multiple of 32 keeps that
    // spacing across the join between repeats.
    for (double y = 8; y < h; y += 32)
        for (double x : {kPavedFrom - 1, w - kPavedFrom + 1}) {
            Ellipse(cr, x, y, 1.6, 1.6);
            Body(cr, kWood, 0.6);
        }
}

// The end of the stretch that may be built now: a striped barrier across the road, the same all
// along so any slice of it reads the same.
void PaintRoadEnd(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    for (int i = 0; i < 8; i++) {
        // Eight equal stripes fill the width less 4 at each side: at width 64 they are 7 wide and
        // run from 4 to 60. Even ones are red, odd ones off-white.
        const double x0 = 4 + i * (w - 8) / 8, x1 = x0 + (w - 8) / 8;
        cairo_rectangle(cr, x0, 0, x1 - x0, h);
        if (i % 2)
            cairo_set_source_rgba(cr, 0.95, 0.93, 0.88, 0.95);
        else
            cairo_set_source_rgba(cr, 0.82, 0.18, 0.14, 0.95);
        cairo_fill(cr);
    }
    // The posts cover 1 to 5 and the mirror of that on the right. They overlap the outer stripes
    // by one unit, so they must be painted after them.
    for (double x : {3.0, w - 3.0}) {
        cairo_rectangle(cr, x - 2, 0, 4, h);
        SetColour(cr, kWoodDark);
        cairo_fill(cr);
    }
}

// --- Crossings ----------------------------------------------------------------------------------

// A bridge four cells long: cel 0 its posts and a few loose planks, cel 1 built with railings.
void PaintBridge(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        // The deck is 11 high and measured from the bottom of the cel, so a taller cel adds room
        // above and leaves the bridge where it is.
        const double deckTop = h - 16, deckBottom = h - 5;
        // Odd cels are built and even ones are not, so a sheet with more than two cels repeats the
        // pair.
        const bool built = index % 2 == 1;
        // Posts go in first, for both states. Once the deck is laid over them only the part from h
        // - 5 to h - 1 still shows.
        for (double x : {3.0, w / 3, 2 * w / 3, w - 3}) {
            cairo_move_to(cr, x, deckTop);
            cairo_line_to(cr, x, h - 1);
            Line(cr, kWoodDark, 2.2);
        }
        if (!built) {
            for (double x : {6.0, 11.0, w - 12, w - 7}) {
                RoundedRect(cr, x - 2, deckTop, 4, deckBottom - deckTop, 0.5);
                Body(cr, kPlank, 0.7);
            }
            // Leaves the callback for this cel only; the function itself goes on to the other
            // cels.
            return;
        }
        cairo_rectangle(cr, 0, deckTop, w, deckBottom - deckTop);
        Body(cr, kPlank, 1);
        for (double x = 4; x < w; x += 4) {
            cairo_move_to(cr, x, deckTop + 0.5);
            cairo_line_to(cr, x, deckBottom - 0.5);
        }
        SetColour(cr, WithAlpha(kWoodDark, 0.5));
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
        // Railings: the far one above the deck, the near one along its front.
        for (double y : {deckTop - 6, deckBottom - 2}) {
            // Uprights are drawn before the rail so that the rail covers their tops. The far ones
            // stop at h - 17, just short of the deck, and the near ones run to h - 2, below its
            // front edge.
            for (double x = 2; x < w; x += 10) {
                cairo_move_to(cr, x, y + 5);
                cairo_line_to(cr, x, y);
            }
            Line(cr, kWoodDark, 1.2);
            cairo_move_to(cr, 1, y);
            cairo_line_to(cr, w - 1, y);
            Line(cr, kWood, 1.4);
        }
    });
}

// A ladder from the cliff top two cells up to the foot two cells down: cel 0 lying at the foot
// before it is raised, cel 1 standing.
void PaintLadder(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2;
        if (index % 2 == 0) {
            cairo_save(cr);
            // Moves the origin to the middle of the lying ladder, so the rails and rungs can be
            // given as plain offsets and tilted together. The angle is in radians: -0.25 is about
            // 14 degrees and lifts the right end.
            cairo_translate(cr, cx, h - 8);
            cairo_rotate(cr, -0.25);
            for (double y : {-3.0, 3.0}) {
                cairo_move_to(cr, -10, y);
                cairo_line_to(cr, 10, y);
            }
            Line(cr, kWood, 1.6);
            for (double x = -8; x <= 8; x += 4) {
                cairo_move_to(cr, x, -3);
                cairo_line_to(cr, x, 3);
            }
            Line(cr, kPlank, 1.1);
            cairo_restore(cr);
            return;
        }
        GroundShadow(cr, cx + 3, h - 4, 8, 2, 0.3);
        for (double x : {cx - 5, cx + 5}) {
            cairo_move_to(cr, x, 3);
            cairo_line_to(cr, x, h - 4);
        }
        Line(cr, kWood, 2);
        // Rungs come after the rails and lie across them. They begin a little below the top and
        // stop before h - 5, so none falls beneath the rails' feet.
        for (double y = 7; y < h - 5; y += 6) {
            cairo_move_to(cr, cx - 5, y);
            cairo_line_to(cr, cx + 5, y);
        }
        Line(cr, kPlank, 1.4);
    });
}

// A rope: cel 0 coiled at the cliff's foot, cel 1 hanging from a hook on the top.
void PaintRope(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2;
        const Colour hemp = Hex(0xC8A060);
        if (index % 2 == 0) {
            // Stacks three loops from the ground up, each 1.5 higher and one unit narrower in
            // radius: 6, 5, then 4.
            for (int i = 0; i < 3; i++) {
                Ellipse(cr, cx, h - 7 - i * 1.5, 6 - i, 2.4 - i * 0.3);
                Line(cr, hemp, 1.3);
            }
            return;
        }
        cairo_move_to(cr, cx - 4, 6);
        cairo_line_to(cr, cx + 4, 6);
        Line(cr, kIron, 2);
        cairo_move_to(cr, cx, 6);
        // The control points pull right at about a third of the height and left at two thirds,
        // giving a shallow S that starts and ends on the centre line.
        cairo_curve_to(cr, cx + 3, h * 0.35, cx - 3, h * 0.65, cx, h - 6);
        Line(cr, hemp, 1.5);
        for (double y = 14; y < h - 8; y += 10) {
            // The sine moves each knot the way the rope bends: about +1.5 a quarter of the way
            // down and about -1.5 at three quarters. It approximates the curve, so a change to the
            // control points above needs a change here too.
            Ellipse(cr, cx + std::sin(y / h * 6) * 1.5, y, 1.6, 1.1);
            Body(cr, hemp, 0.5);
        }
    });
}

// A ring of standing stones: cel 0 asleep, cel 1 awake with a swirl of light.
void PaintTeleport(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, base = h - 5;
        const bool awake = index % 2 == 1;
        GroundShadow(cr, cx, base - 2, w * 0.45, 4, 0.3);
        Ellipse(cr, cx, base - 3, w * 0.36, 4);
        Body(cr, awake ? Hex(0x7FD8F0) : Hex(0x8A8470), 0.8);
        if (awake) {
            // The outer stop is fully transparent and cairo extends the last stop of a gradient
            // outwards, so painting the whole surface adds nothing beyond the radius.
            cairo_pattern_t* glow = cairo_pattern_create_radial(cx, base - 12, 1, cx, base - 12, w * 0.45);
            cairo_pattern_add_color_stop_rgba(glow, 0, 0.85, 1, 1, 0.9);
            cairo_pattern_add_color_stop_rgba(glow, 1, 0.3, 0.7, 1, 0);
            cairo_set_source(cr, glow);
            cairo_paint(cr);
            cairo_pattern_destroy(glow);
            for (int i = 0; i < 3; i++) {
                // Radii are 3, 6 and 9. Each arc spans 3.5 radians, about 200 degrees, and starts
                // 2.1 further round than the last. Stroking inside the loop gives each its own
                // alpha and clears the path; otherwise cairo_arc would join one arc to the next
                // with a straight line.
                cairo_arc(cr, cx, base - 12, 3 + i * 3, i * 2.1, i * 2.1 + 3.5);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.8 - i * 0.2);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
        }
        // An arch of two stones and a lintel.
        for (int side = -1; side <= 1; side += 2) {
            // The stones follow the glow so that it stays behind them. They start at base - 22 and
            // the lintel reaches down to base - 21, so the pieces overlap and leave no gap.
            RoundedRect(cr, cx + side * w * 0.3 - 3, base - 22, 6, 20, 2);
            Body(cr, Hex(0x9A9688), 0.9);
        }
        RoundedRect(cr, cx - w * 0.42, base - 26, w * 0.84, 5, 2);
        Body(cr, Hex(0xA8A496), 0.9);
        Ellipse(cr, cx, base - 23.5, 1.6, 1.6);
        Body(cr, awake ? Hex(0x7FE8FF) : Hex(0x5A5A60), 0.5);
    });
}

// Paints a tilted key over a soft yellow glow, the same in each cel. The glow reaches zero at half
// the cel's width and has to come first, or it would wash over the key.
void PaintKey(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.95, 0.6, 0.6);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.95, 0.6, 0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
        Emoji(cr, U'\U0001F511', w / 2, h / 2, w * 0.85, EmojiStyle{.angle = -20});
    });
}

// Where a transport lands on the far bank: a mooring post with a pennant.
void PaintLanding(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, base = h - 5;
        GroundShadow(cr, cx, base, 6, 2, 0.3);
        cairo_move_to(cr, cx, base);
        cairo_line_to(cr, cx, base - 16);
        Line(cr, kWoodDark, 2.5);
        // The pennant is fixed to the top 4 units of the post and points 7 to the right; the
        // ellipse further down is a turn of rope.
        Polygon(cr, {{cx + 1, base - 16}, {cx + 8, base - 14}, {cx + 1, base - 12}});
        Body(cr, Hex(0x3A78C8), 0.6);
        Ellipse(cr, cx, base - 5, 3, 1.2);
        Line(cr, Hex(0xC8A060), 0.9, false);
    });
}

// --- Stations ---------------------------------------------------------------------------------

struct Berth {
    // Size of a station's cel. The other measures derive from it, with a 32-wide cell centred in
    // the cel: a width of 48 gives left 8, centre 24 and right 40, leaving 8 on each side for
    // parts that overhang.
    double width, height;
    double left() const { return (width - 32) / 2; }
    double right() const { return left() + 32; }
    double centre() const { return width / 2; }
    // Ground level is 5 above the bottom of the cel, and the station parts measure their heights
    // upwards from here.
    double ground() const { return height - 5; }
};

// Runs from just left of the centre to the very edge of the cel, beyond the 32-wide cell. The
// supports are drawn first so that the planks hide their tops.
void Jetty(cairo_t* cr, const Berth& lot) {
    // Planks running out to the right, towards the water.
    const double y = lot.ground() - 6;
    for (double x : {lot.centre(), lot.right() - 2, lot.width - 1}) {
        cairo_move_to(cr, x, y + 3);
        cairo_line_to(cr, x, lot.ground() + 2);
        Line(cr, kWoodDark, 1.6);
    }
    cairo_rectangle(cr, lot.centre() - 4, y, lot.width - lot.centre() + 4, 4);
    Body(cr, kPlank, 0.8);
}

// Fills the left of the cell. Its walls are 19 wide whatever the cel's width, since centre and
// left are 16 apart, and the roof peaks 25 above ground. Callers with a jetty draw it first, so
// the shed overlaps the jetty's inner end.
void Shed(cairo_t* cr, const Berth& lot, Colour roof) {
    const double x0 = lot.left() + 1, x1 = lot.centre() + 4, base = lot.ground() - 4, top = base - 12;
    cairo_rectangle(cr, x0, top, x1 - x0, base - top);
    Body(cr, kWood, 0.9);
    RoundedRect(cr, x0 + 3, base - 8, 6, 8, 1);
    Flat(cr, Hex(0x3A2A1C), 0.6);
    Polygon(cr, {{x0 - 2, top + 1}, {(x0 + x1) / 2, top - 9}, {x1 + 2, top + 1}});
    Body(cr, roof, 0.9);
}

// Shows a station not yet built: the finished drawing made faint by ghost(), with a pile of planks
// and a hammer sign on top at full strength. ghost is called before this returns, so it may
// capture the caller's variables by reference.
template <typename Ghost> void StationSite(cairo_t* cr, const Berth& lot, Ghost ghost) {
    // The group collects the whole station off to one side, to be faded as a single image. Fading
    // each shape separately would let the jetty show through the shed.
    cairo_push_group(cr);
    ghost();
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.3);
    for (int i = 0; i < 3; i++) {
        RoundedRect(cr, lot.left() + 2, lot.ground() - 2 - i * 1.8, 13, 1.8, 0.4);
        Body(cr, kPlank, 0.5);
    }
    cairo_move_to(cr, lot.centre(), lot.ground() - 4);
    cairo_line_to(cr, lot.centre(), lot.ground() - 18);
    Line(cr, kWoodDark, 1.2);
    RoundedRect(cr, lot.centre() - 5, lot.ground() - 21, 10, 6, 1);
    Body(cr, kPlank, 0.8);
    Emoji(cr, U'\U0001F528', lot.centre(), lot.ground() - 18, 5.5, EmojiStyle{.outline = false});
}

// Draws the finished boat station. It is also used as the ghost of the unbuilt one, so a change
// here shows in both pictures.
void BoatStation(cairo_t* cr, const Berth& lot) {
    GroundShadow(cr, lot.centre(), lot.ground(), 17, 4, 0.3);
    Jetty(cr, lot);
    Shed(cr, lot, Hex(0x3F6E8C));
    // Oars leaning on the shed.
    cairo_move_to(cr, lot.centre() + 6, lot.ground() - 5);
    cairo_line_to(cr, lot.centre() + 9, lot.ground() - 20);
    Line(cr, kPlank, 1.1);
}

void BalloonStation(cairo_t* cr, const Berth& lot) {
    GroundShadow(cr, lot.centre(), lot.ground(), 17, 4, 0.3);
    // A round launch deck with a mast and sandbags.
    Ellipse(cr, lot.centre() + 4, lot.ground() - 5, 13, 5);
    Body(cr, kPlank, 1);
    cairo_move_to(cr, lot.centre() + 12, lot.ground() - 6);
    cairo_line_to(cr, lot.centre() + 12, lot.ground() - 34);
    Line(cr, kWoodDark, 1.6);
    Polygon(cr, {{lot.centre() + 12.5, lot.ground() - 34},
                 {lot.centre() + 19, lot.ground() - 32},
                 {lot.centre() + 12.5, lot.ground() - 30}});
    Body(cr, kRoof, 0.5);
    for (int i = 0; i < 3; i++)
        DrawSack(cr, lot.left() + 4 + i * 5, lot.ground() - 3, 5);
    // A smaller berth serves to shift the shed: 6 less in width moves left() and centre() 3 to the
    // left, and 8 less in height raises ground() by 8. The shed then stands behind the launch
    // deck, its base 12 above the real ground and clear of the deck's top edge.
    Shed(cr, Berth{lot.width - 6, lot.height - 8}, kRoof);
}

// Has the boat station's layout with a greyer roof and a crane. The arm slopes down from 30 to 26
// above ground and ends near the cel's right edge, where the chain hangs.
void SubStation(cairo_t* cr, const Berth& lot) {
    GroundShadow(cr, lot.centre(), lot.ground(), 17, 4, 0.3);
    Jetty(cr, lot);
    Shed(cr, lot, Hex(0x4E5660));
    // A crane arm over the water with a chain.
    cairo_move_to(cr, lot.right() - 6, lot.ground() - 6);
    cairo_line_to(cr, lot.right() - 6, lot.ground() - 30);
    cairo_line_to(cr, lot.width - 1, lot.ground() - 26);
    Line(cr, Hex(0xD8A020), 1.6);
    cairo_move_to(cr, lot.width - 2, lot.ground() - 26);
    cairo_line_to(cr, lot.width - 2, lot.ground() - 14);
    Line(cr, kIron, 0.7, false);
}

// Gives paint a Berth built from the cel's size, once per cel. The cel's index is not passed on,
// so all cels of a station picture look alike.
template <typename Function> void PaintBerth(Canvas& canvas, const Picture& picture, Function paint) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        // The casts are needed because braces refuse an implicit conversion from integer to
        // double.
        paint(cr, Berth{double(picture.celWidth), double(picture.celHeight)});
    });
}

void PaintBoatStation(Canvas& canvas, const Picture& picture) {
    PaintBerth(canvas, picture, [](cairo_t* cr, const Berth& lot) { BoatStation(cr, lot); });
}
// Wraps the finished station in StationSite. The outer callback gets the lot from PaintBerth, and
// the inner one reuses that same lot, so the ghost sits exactly where the station will.
void PaintBoatPlace(Canvas& canvas, const Picture& picture) {
    PaintBerth(canvas, picture,
             [](cairo_t* cr, const Berth& lot) { StationSite(cr, lot, [&] { BoatStation(cr, lot); }); });
}
void PaintBalloonStation(Canvas& canvas, const Picture& picture) {
    PaintBerth(canvas, picture, [](cairo_t* cr, const Berth& lot) { BalloonStation(cr, lot); });
}
void PaintBalloonPlace(Canvas& canvas, const Picture& picture) {
    PaintBerth(canvas, picture,
             [](cairo_t* cr, const Berth& lot) { StationSite(cr, lot, [&] { BalloonStation(cr, lot); }); });
}
void PaintSubStation(Canvas& canvas, const Picture& picture) {
    PaintBerth(canvas, picture, [](cairo_t* cr, const Berth& lot) { SubStation(cr, lot); });
}
void PaintSubPlace(Canvas& canvas, const Picture& picture) {
    PaintBerth(canvas, picture,
             [](cairo_t* cr, const Berth& lot) { StationSite(cr, lot, [&] { SubStation(cr, lot); }); });
}

// --- Vehicles, drawn centred on the river cell ----------------------------------------------

void PaintBoatAlone(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, cy = h / 2 + 1;
        // The ripple is drawn before the hull, which then hides the part of the ring behind it.
        Ellipse(cr, cx, cy + 2, w * 0.45, h * 0.25);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - w * 0.42, cy - 2);
        // Both control points lie at the same depth, so the hull's bottom is broad and reaches
        // about three quarters of the way to them. Closing the path draws the top edge, which the
        // dark ellipse below turns into the open inside.
        cairo_curve_to(cr, cx - w * 0.3, cy + h * 0.35, cx + w * 0.3, cy + h * 0.35, cx + w * 0.45, cy - 3);
        cairo_close_path(cr);
        Body(cr, kWood, 1);
        Ellipse(cr, cx, cy - 2.5, w * 0.38, 2);
        Flat(cr, kWoodDark, 0.6);
        cairo_move_to(cr, cx - 6, cy - 4);
        cairo_line_to(cr, cx + 8, cy - 1);
        Line(cr, kPlank, 1);
    });
}

// A little yellow submarine: bobbing at the surface, or diving cel by cel.
void Submarine(cairo_t* cr, double w, double h, double sink, double bob) {
    // With h at 32, the hull's centre goes from 16 at sink 0 to 32 at sink 1, while the clip edge
    // below rises from 23 to 19. The whole boat, periscope included, is then under the edge and
    // disappears.
    const double cx = w / 2, cy = h / 2 + 2 + bob + sink * h * 0.5;
    cairo_save(cr);
    // Everything below the waterline is cut away. The waterline depends on sink but not on bob, so
    // the boat rocks while the water stays level.
    cairo_rectangle(cr, 0, 0, w, h / 2 + 3 + (1 - sink) * 4);
    cairo_clip(cr);
    RoundedRect(cr, cx - 3, cy - 9, 6, 5, 1.5);
    Body(cr, Hex(0xE8B820), 0.8);
    cairo_move_to(cr, cx + 1, cy - 9);
    cairo_line_to(cr, cx + 1, cy - 12);
    cairo_line_to(cr, cx + 4, cy - 12);
    Line(cr, kIron, 0.8, false);
    Ellipse(cr, cx, cy - 2, w * 0.42, h * 0.22);
    Body(cr, Hex(0xF0C828), 1);
    for (int i = -1; i <= 1; i++) {
        Ellipse(cr, cx + i * 5, cy - 2, 1.4, 1.4);
        Body(cr, Hex(0x8EC3E6), 0.5);
    }
    cairo_restore(cr);
    // The ripple is centred on the clip edge, so the clip has to be lifted first or its lower half
    // would be lost. It widens from 0.45 to 0.55 of the cel's width as the boat sinks.
    Ellipse(cr, cx, h / 2 + 3 + (1 - sink) * 4, w * (0.45 + sink * 0.1), 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

void PaintSubmarineIdle(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        // Cels 0 to 3 shift by 0, 0.8, 0 and -0.8, and cel 4 would match cel 0, so a count that is
        // a multiple of four loops smoothly.
        Submarine(cr, picture.celWidth, picture.celHeight, 0, std::sin(index * M_PI / 2) * 0.8);
    });
}

void PaintSubmarineDive(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        // Spreads the dive evenly from 0 in the first cel to 1 in the last: five cels give 0,
        // 0.25, 0.5, 0.75 and 1. The sheet needs at least two cels, as one would divide zero by
        // zero. The first cel equals the idle picture's cel 0, so the two can follow each other
        // without a jump.
        Submarine(cr, picture.celWidth, picture.celHeight, double(index) / (picture.Cels() - 1), 0);
    });
}

// Ties each picture's name to the function that paints it. A new painter must be defined above and
// given a row here to be included in what TransportPainters returns.
const Painter kTransportPainters[] = {
    {"sh_road_dirt", PaintRoadBuilt},
    {"sh_road_height", PaintRoadHeight, true},
    {"sh_road_empty", PaintRoadPlanned},
    {"sh_road_delimiter", PaintRoadEnd},
    {"ep01_bridge", PaintBridge},
    {"ep01_ladder", PaintLadder},
    {"ep01_rope", PaintRope},
    {"ep01_teleport", PaintTeleport},
    {"sh_key", PaintKey},
    {"sh_dest", PaintLanding},
    {"ep01_boat_place", PaintBoatPlace},
    {"ep01_boat_station", PaintBoatStation},
    {"ep01_balloon_place", PaintBalloonPlace},
    {"ep01_balloon_station", PaintBalloonStation},
    {"ep01_sub_place", PaintSubPlace},
    {"ep01_sub_station", PaintSubStation},
    {"ep01_boat_alone", PaintBoatAlone},
    {"ep01_submarine_idle", PaintSubmarineIdle},
    {"ep01_submarine_dive", PaintSubmarineDive},
};

} // namespace

// The span only points at the table and owns nothing. It stays valid after the return because the
// table has static storage and lasts as long as the program.
std::span<const Painter> TransportPainters() {
    return kTransportPainters;
}

} // namespace art
