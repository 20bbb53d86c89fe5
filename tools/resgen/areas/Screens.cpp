// The screens around the levels: the logos, the loading screen, the main menu's scene (sky and
// hills, the goddess on the right, the tree, the branches, the four gods' stones), and the
// comics with their hero.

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

// The gradient's span and the filled rectangle both end at h, so nothing is painted below it.
// Callers pass a fraction of the picture's height, such as h * 0.7, which brings the horizon
// colour in at that line, and lay the land over the rest.
void Sky(cairo_t* cr, double w, double h, Colour top, Colour horizon) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, horizon.r, horizon.g, horizon.b);
    cairo_set_source(cr, sky);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
}

// Five overlapping puffs follow half a sine wave, so the middle one is the highest and the
// largest. At size 100 the middle puff rises 30 with a radius of 55, while the end ones rise about
// 9 with a radius of about 41. Overlapping puffs add up, so the cloud's heart is denser than alpha
// alone.
void SoftCloud(cairo_t* cr, double x, double y, double size, double alpha) {
    for (int k = 0; k < 5; k++) {
        const double px = x + (k - 2) * size * 0.45, py = y - std::sin((k + 0.5) / 5 * M_PI) * size * 0.3;
        const double r = size * (0.35 + 0.2 * std::sin((k + 0.5) / 5 * M_PI));
        // The inner circle sits a fifth of the radius above the outer one's centre, which puts the
        // whitest spot near the top, as if lit from above.
        cairo_pattern_t* puff = cairo_pattern_create_radial(px, py - r * 0.2, 0, px, py, r);
        cairo_pattern_add_color_stop_rgba(puff, 0, 1, 1, 1, alpha);
        cairo_pattern_add_color_stop_rgba(puff, 0.7, 0.96, 0.97, 1, alpha * 0.8);
        // The alpha falls to 0 exactly at the radius of the arc filled below, so the puff has no
        // hard rim. The two radii must stay equal.
        cairo_pattern_add_color_stop_rgba(puff, 1, 0.9, 0.93, 1, 0);
        cairo_set_source(cr, puff);
        cairo_arc(cr, px, py, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(puff);
    }
}

// Rolling hills: a band of ground whose top edge waves, shaded darker towards the viewer.
void Hills(cairo_t* cr, double w, double top, double amplitude, double bottom, Colour colour, double phase) {
    cairo_move_to(cr, 0, bottom);
    // The crest is sampled every 8 pixels. The last sample falls on w only when w is a multiple of
    // 8: at 1024 it does, while at 900 it is 896 and the right side slants over the last 4 pixels.
    for (double x = 0; x <= w; x += 8)
        cairo_line_to(cr, x,
                      top - amplitude *
                                (0.6 * std::sin(x / w * 5 + phase) + 0.4 * std::sin(x / w * 11 + phase * 2)));
    cairo_line_to(cr, w, bottom);
    cairo_close_path(cr);
    // The two waves are weighted 0.6 and 0.4, which sum to 1, so the crest stays within top -
    // amplitude and top + amplitude. The gradient therefore starts at the highest point that the
    // crest can reach.
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, top - amplitude, 0, bottom);
    const Colour light = Lighter(colour, 0.15), dark = Darker(colour, 0.2);
    cairo_pattern_add_color_stop_rgb(grad, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(grad, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, grad);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
}

// Draws a ridge from left to right as one closed shape, with its feet 40 pixels below base. All
// its variation comes from the Random built on the seed, so each scene passes a string of its own.
void Mountains(cairo_t* cr, double w, double base, Colour colour, const std::string& seed) {
    Random random(seed);
    cairo_move_to(cr, 0, base);
    double x = 0;
    // Each turn draws a peak, a width and then the height of the next dip, in that order. Adding
    // or moving a draw changes every mountain after it. The last mountain may end past w, where
    // the picture's edge cuts it, so the ridge reaches the right side without a gap.
    while (x < w) {
        const double peak = random.Range(60, 140), width = random.Range(90, 180);
        cairo_line_to(cr, x + width / 2, base - peak);
        x += width;
        cairo_line_to(cr, x, base - random.Range(10, 40));
    }
    // The path comes back from the overshoot to w before it closes along the foot. As the last dip
    // is at w or beyond, the right edge is covered down to base.
    cairo_line_to(cr, w, base + 40);
    cairo_line_to(cr, 0, base + 40);
    cairo_close_path(cr);
    SetColour(cr, colour);
    cairo_fill(cr);
}

// A word mark: the title in a warm gold with a dark edge.
void WordMark(cairo_t* cr, const std::string& text, double cx, double baseline, double size) {
    TextStyle style;
    style.face = Typeface::SerifBold;
    style.size = size;
    style.fill = Hex(0xFFE9A0);
    style.fillBottom = Hex(0xE8A030);
    style.edge = Hex(0x4A2A10);
    // The edge grows with the letters, so the mark keeps its look at any size: 200 gives an edge
    // of 25.
    style.edgeWidth = size / 8;
    // The shadow goes first, so that the gold letters cover all but its lower right rim. It is
    // moved by 4% of the size to the right and 5% down, which is 8 and 10 pixels at size 200. This
    // style is filled in by position and so depends on the order of TextStyle's members.
    Text(cr, text, cx + size * 0.04, baseline + size * 0.05,
         TextStyle{style.face, size, Colour{0, 0, 0, 0.4}, {}, 0, {}});
    Text(cr, text, cx, baseline, style);
}

// --- Logos and loading ------------------------------------------------------------------------

// The studio's emblem: a shield with a road winding past a tree to a castle.
void PaintStudioLogo(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height(), cx = w / 2, cy = h / 2;
    // The logo is shown whole, centred on black: a plate of one deep colour behind the emblem.
    RoundedRect(cr, 0, 0, w, h, 0);
    SetColour(cr, Hex(0x1E3A34));
    cairo_fill(cr);
    // Half the shield's width and half its height both come from the picture's height, so the
    // emblem keeps its shape whatever the width. At h = 400 it is 288 wide and 352 tall, and the
    // picture must be at least 0.72 times as wide as it is high to hold it.
    const double sw = h * 0.36, sh = h * 0.44;
    cairo_move_to(cr, cx - sw, cy - sh);
    cairo_line_to(cr, cx + sw, cy - sh);
    cairo_curve_to(cr, cx + sw, cy + sh * 0.3, cx + sw * 0.4, cy + sh * 0.8, cx, cy + sh);
    cairo_curve_to(cr, cx - sw * 0.4, cy + sh * 0.8, cx - sw, cy + sh * 0.3, cx - sw, cy - sh);
    cairo_close_path(cr);
    // The outline is needed three times: for the body, for the clip and for the gold rim. Cairo
    // drops the current path when it fills, strokes or clips, so a copy is kept here, and it must
    // be freed at the end.
    cairo_path_t* shield = cairo_copy_path(cr);
    Body(cr, Hex(0x3A7A4A), 4);
    // A clip can only be made smaller, never widened again, so the state is saved first. The sky,
    // the hill and the road are painted across the whole width and cut to the shield; the restore
    // below lifts the clip.
    cairo_save(cr);
    cairo_append_path(cr, shield);
    cairo_clip(cr);
    Sky(cr, w, cy, Hex(0x8EC8F0), Hex(0xD8F0FF));
    Hills(cr, w, cy + 10, 10, h, kGrass, 1);
    cairo_move_to(cr, cx - 10, h);
    cairo_curve_to(cr, cx - 40, cy + 50, cx + 40, cy + 30, cx + 10, cy + 2);
    cairo_set_source_rgb(cr, 0.82, 0.7, 0.48);
    cairo_set_line_width(cr, 18);
    cairo_stroke(cr);
    cairo_restore(cr);
    // The castle and the tree come after the restore, so the shield's outline does not cut them.
    DrawPicture(cr, "ep01_castle_1", 48, 64, cx - 8, cy - 58, 1.4);
    DrawPicture(cr, "ep01_tree", 32, 96, cx - sw * 0.95, cy - 96, 1.2);
    // The rim is stroked last, over the seam where the clipped scene ends.
    cairo_append_path(cr, shield);
    SetColour(cr, Hex(0xE0B860));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_path_destroy(shield);
}

// Paints both the title's own logo and the one on the loading screen, so everything is placed by
// fractions of the picture and the word's size follows its proportions.
void PaintTitleLogo(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // A sun rising behind the word, a ribbon of road under it.
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h * 0.55, 5, w / 2, h * 0.55, h * 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.9, 0.55, 0.9);
    // The last stop is fully transparent, and cairo carries it on beyond the circle. The paint
    // below covers the whole canvas but leaves everything outside the sun untouched.
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.8, 0.4, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_move_to(cr, w * 0.1, h * 0.8);
    cairo_curve_to(cr, w * 0.35, h * 0.68, w * 0.65, h * 0.92, w * 0.9, h * 0.78);
    cairo_set_source_rgba(cr, 0.75, 0.6, 0.38, 0.95);
    cairo_set_line_width(cr, h * 0.07);
    cairo_stroke(cr);
    // A picture more than 1.6 times as wide as it is high has room for larger letters. At 400 x
    // 200 the ratio is 2 and the word is 72 high; at 300 x 200 it is 1.5 and the word is 50, so
    // that it still fits across.
    WordMark(cr, "Kelvara", w / 2, h * 0.62, h * (w / h > 1.6 ? 0.36 : 0.25));
}

// The loading screen: the valley at morning, a castle on its hill, and the bar's trough near
// the bottom (the screen draws only the bar's fill, at 261, 700, 502 x 50).
void PaintLoadingBackground(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The layers go from far to near, each painted over the last: sky, clouds, mountains, far
    // hill, castle, near hill, road, trees and at last the trough. Moving a call changes what
    // hides what.
    Sky(cr, w, h * 0.7, Hex(0x5A9AD8), Hex(0xF8E0B0));
    SoftCloud(cr, 200, 140, 110, 0.8);
    SoftCloud(cr, 780, 90, 90, 0.7);
    Mountains(cr, w, h * 0.52, Hex(0x8AA0C0), "loading");
    Hills(cr, w, h * 0.6, 30, h, Hex(0x7AB85A), 0.5);
    DrawPicture(cr, "ep01_castle_1", 48, 64, w * 0.62, h * 0.42, 3.0);
    Hills(cr, w, h * 0.78, 24, h, Hex(0x5E9A44), 2.1);
    cairo_move_to(cr, w * 0.45, h);
    cairo_curve_to(cr, w * 0.5, h * 0.85, w * 0.62, h * 0.75, w * 0.68, h * 0.62);
    cairo_set_source_rgba(cr, 0.8, 0.66, 0.45, 1);
    cairo_set_line_width(cr, 40);
    cairo_stroke(cr);
    DrawPicture(cr, "ep01_tree", 32, 96, 60, h * 0.42, 3.2);
    DrawPicture(cr, "ep01_tree", 32, 96, w - 170, h * 0.48, 2.6);
    // A shade over the last 110 pixels, from clear to 55% black, sets the bar off from the bright
    // land.
    cairo_rectangle(cr, 0, h - 110, w, 110);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, h - 110, 0, h);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.55);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    // The wooden rim is 3 pixels larger on each side than the trough: 261 - 3 = 258, and 502 + 6 =
    // 508. These are fixed pixels, unlike the scene above, because they must match where the
    // screen draws the fill. If the bar moves, both rectangles move with it.
    RoundedRect(cr, 258, 697, 508, 56, 12);
    SetColour(cr, Hex(0x6A4428));
    cairo_fill(cr);
    RoundedRect(cr, 261, 700, 502, 50, 10);
    SetColour(cr, Hex(0x24180E));
    // The path is kept after the fill so that the gold line follows the same outline.
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0xE0B860));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// --- The main menu ------------------------------------------------------------------------------

// The sky, the land and the goddess, drawn 34 pixels down the screen: her face is round (839,
// 300) on the screen, where her blinking eyes go, her hat above and her sleeves below.
void PaintMainSky(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    // Heights given as a number plus dy are screen positions turned into picture positions. The
    // face at 300 on the screen is painted at 300 - 34 = 266. Values built on h are already in the
    // picture's own measure and take no dy.
    const double w = picture.Width(), h = picture.Height(), dy = -34;
    Sky(cr, w, h * 0.75, Hex(0x3A78C8), Hex(0xFCE4B8));
    cairo_pattern_t* sun = cairo_pattern_create_radial(600, 380 + dy, 10, 600, 380 + dy, 320);
    cairo_pattern_add_color_stop_rgba(sun, 0, 1, 0.97, 0.8, 0.9);
    cairo_pattern_add_color_stop_rgba(sun, 1, 1, 0.9, 0.6, 0);
    cairo_set_source(cr, sun);
    cairo_paint(cr);
    cairo_pattern_destroy(sun);
    SoftCloud(cr, 560, 220 + dy, 120, 0.6);
    SoftCloud(cr, 300, 120 + dy, 90, 0.5);
    Mountains(cr, w, 470 + dy, Hex(0x9AB0D0), "menu far");
    Hills(cr, w, 520 + dy, 28, h, Hex(0x86C060), 0.3);
    // A road winding up to a castle on the far hill.
    DrawPicture(cr, "ep01_castle_1", 48, 64, 560, 420 + dy, 1.6);
    cairo_move_to(cr, 520, h);
    cairo_curve_to(cr, 560, 640 + dy, 470, 590 + dy, 600, 522 + dy);
    cairo_set_source_rgba(cr, 0.85, 0.72, 0.5, 1);
    cairo_set_line_width(cr, 26);
    cairo_stroke(cr);
    // This nearer hill is painted over the road, so its crest hides the road's lower part and the
    // road seems to come up from behind it.
    Hills(cr, w, 640 + dy, 20, h, Hex(0x6AAA4C), 1.7);
    // The goddess: hair, robe, face.
    const double fx = 839, fy = 300 + dy;
    // The hair is one closed shape behind the head. The robe, the neck and the face are painted
    // over it, which leaves it showing only at the sides and above.
    cairo_move_to(cr, fx - 70, fy - 20);
    cairo_curve_to(cr, fx - 90, fy + 80, fx - 100, fy + 200, fx - 60, fy + 260);
    cairo_line_to(cr, fx + 60, fy + 260);
    cairo_curve_to(cr, fx + 100, fy + 200, fx + 90, fy + 80, fx + 70, fy - 20);
    cairo_curve_to(cr, fx + 60, fy - 70, fx - 60, fy - 70, fx - 70, fy - 20);
    cairo_close_path(cr);
    Body(cr, Hex(0x8A4A2A), 2);
    cairo_move_to(cr, fx - 120, h);
    cairo_curve_to(cr, fx - 110, fy + 200, fx - 90, fy + 70, fx, fy + 60);
    cairo_curve_to(cr, fx + 90, fy + 70, fx + 110, fy + 200, fx + 130, h);
    cairo_close_path(cr);
    Body(cr, Hex(0xF4ECD8), 2);
    cairo_move_to(cr, fx - 60, fy + 80);
    cairo_curve_to(cr, fx - 20, fy + 110, fx + 20, fy + 110, fx + 60, fy + 80);
    Line(cr, kGold, 5);
    // The folds start 160 below the face, at 426, and repeat every 70 pixels to the bottom edge:
    // 426, 496, 566 and so on. They gather in one path and are stroked together after the loop.
    for (double y = fy + 160; y < h; y += 70) {
        cairo_move_to(cr, fx - 80, y);
        cairo_curve_to(cr, fx - 30, y + 20, fx + 30, y + 20, fx + 85, y);
    }
    SetColour(cr, WithAlpha(Darker(Hex(0xF4ECD8), 0.2), 0.6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The neck goes before the face, whose chin reaches 56 below the centre and so covers the
    // neck's top, which starts at 36.
    cairo_rectangle(cr, fx - 12, fy + 36, 24, 30);
    Body(cr, kSkin, 1.5);
    Ellipse(cr, fx, fy, 50, 56);
    Body(cr, kSkin, 2);
    // The step of 2 makes side -1 and then 1, one cheek on each side.
    for (int side = -1; side <= 1; side += 2) {
        Ellipse(cr, fx + side * 24, fy + 22, 10, 6);
        cairo_set_source_rgba(cr, 0.95, 0.5, 0.45, 0.35);
        cairo_fill(cr);
    }
    // In cairo y grows downwards, so the angles between 0 and pi lie on the lower half of the
    // circle. The arc is therefore a smile; angles from pi to 2 pi would turn it into a frown.
    cairo_arc(cr, fx, fy + 26, 14, 0.15 * M_PI, 0.85 * M_PI);
    Line(cr, Hex(0xA0403A), 3, false);
    Ellipse(cr, fx, fy + 10, 4, 3);
    cairo_set_source_rgba(cr, 0.8, 0.55, 0.45, 0.5);
    cairo_fill(cr);
    // Her fringe.
    cairo_move_to(cr, fx - 52, fy - 6);
    cairo_curve_to(cr, fx - 50, fy - 60, fx + 50, fy - 60, fx + 52, fy - 6);
    cairo_curve_to(cr, fx + 30, fy - 30, fx - 10, fy - 40, fx - 52, fy - 6);
    cairo_close_path(cr);
    Body(cr, Hex(0x8A4A2A), 2);
}

// An eye: open, half shut, shut (the menu blinks through the cels).
void PaintEyes(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, cy = h / 2;
        // Cel 0 is fully open, cel 1 is 0.45 open, and any later cel is shut. The white, the lid
        // and the lashes all take their height from this one value.
        const double open = index == 0 ? 1.0 : index == 1 ? 0.45 : 0.0;
        if (open > 0) {
            Ellipse(cr, cx, cy, 11, 7 * open);
            SetColour(cr, Hex(0xFFFFFF));
            cairo_fill(cr);
            // The iris has a radius of 5.5, but the half-open eye is only 7 * 0.45 = 3.15 high
            // from its middle. Clipping to the white lets the lid cut the iris instead of
            // squashing it. The clip must be lifted before the lid and lashes, which reach outside
            // the white.
            cairo_save(cr);
            Ellipse(cr, cx, cy, 11, 7 * open);
            cairo_clip(cr);
            Ellipse(cr, cx + 1, cy, 5.5, 5.5);
            Body(cr, Hex(0x4A8A5A), 0.8);
            Ellipse(cr, cx + 1, cy, 2.5, 2.5);
            Flat(cr, Hex(0x1A1A1A), 0);
            Ellipse(cr, cx - 1, cy - 2, 1.4, 1.4);
            Flat(cr, Hex(0xFFFFFF), 0);
            cairo_restore(cr);
        }
        // The lid and lashes.
        cairo_move_to(cr, cx - 12, cy);
        // The lid's control points rise by 8 * open + 1: 9 when open, 4.6 when half shut and 1
        // when shut. The shut eye is thus an almost flat line, drawn even though the white and
        // iris are skipped.
        cairo_curve_to(cr, cx - 6, cy - 8 * open - 1, cx + 6, cy - 8 * open - 1, cx + 12, cy - 1);
        Line(cr, Hex(0x4A2A1A), 2.4, false);
        // Three lashes at the outer right end, 4, 7.5 and 11 from the middle, each starting a
        // little lower than the last to follow the lid.
        for (int i = 0; i < 3; i++) {
            const double x = cx + 4 + i * 3.5;
            cairo_move_to(cr, x, cy - 6 * open - 1 + i);
            cairo_line_to(cr, x + 3, cy - 6 * open - 4 + i * 1.5);
        }
        Line(cr, Hex(0x4A2A1A), 1.2, false);
    });
}

// Her wide straw hat with flowers; it sways from its brim's middle.
void PaintHat(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The hat is built up from the bottom edge, with its brim's middle 22 above it. The brim's
    // half-width stops 3 pixels short of the sides to leave room for its outline. The crown comes
    // next and hides the brim's middle.
    Ellipse(cr, w / 2, h - 22, w / 2 - 3, 16);
    Body(cr, kThatch, 2);
    Ellipse(cr, w / 2, h - 40, w * 0.28, 26);
    Body(cr, Lighter(kThatch, 0.1), 2);
    cairo_move_to(cr, w / 2 - w * 0.28, h - 32);
    cairo_curve_to(cr, w / 2 - 10, h - 24, w / 2 + 10, h - 24, w / 2 + w * 0.28, h - 32);
    Line(cr, Hex(0x3A78C8), 5);
    // The flowers stand 11 apart but are 16 in size, so they overlap into a bunch. The middle one
    // is of another kind and sits 5 higher.
    for (int i = 0; i < 3; i++)
        Emoji(cr, i == 1 ? U'\U0001F33C' : U'\U0001F338', w / 2 + 22 + i * 11, h - 34 - (i % 2) * 5, 16);
}

// A sleeve hanging from her shoulder (the picture's top right); it swings from its top edge,
// flaring to a wide hem with her hand showing under it.
void PaintSleeve(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The outline runs along the shoulder, down the right side, back along the hem and up the left
    // side. The second curve is the hem, which the gold trim below repeats.
    cairo_move_to(cr, w * 0.55, 2);
    cairo_line_to(cr, w - 6, 2);
    cairo_curve_to(cr, w - 2, h * 0.35, w * 0.85, h * 0.7, w * 0.7, h - 8);
    cairo_curve_to(cr, w * 0.5, h - 2, w * 0.25, h - 6, w * 0.1, h - 18);
    cairo_curve_to(cr, w * 0.25, h * 0.6, w * 0.4, h * 0.25, w * 0.55, 2);
    cairo_close_path(cr);
    Body(cr, Hex(0xF4ECD8), 2);
    // Folds.
    for (int i = 0; i < 3; i++) {
        const double x = w * (0.55 + i * 0.1);
        cairo_move_to(cr, x, 10);
        cairo_curve_to(cr, x - 4, h * 0.4, x - 10, h * 0.7, x - 16 - i * 4, h - 10);
    }
    SetColour(cr, WithAlpha(Hex(0xC8BCA0), 0.8));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // This is the hem's curve with every point raised by one pixel, so the trim lies on the
    // cloth's edge. A change to the hem must be made here too.
    cairo_move_to(cr, w * 0.7, h - 9);
    cairo_curve_to(cr, w * 0.5, h - 3, w * 0.25, h - 7, w * 0.1, h - 19);
    Line(cr, kGold, 4);
    Ellipse(cr, w * 0.42, h - 6, 8, 6);
    Body(cr, kSkin, 1.5);
}

// The great tree on the left, swaying from its foot.
void PaintGreatTree(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    // The trunk stands a little left of the middle, while the crown below has a centre of its own,
    // mx.
    const double w = picture.Width(), h = picture.Height(), cx = w * 0.45;
    cairo_move_to(cr, cx - 26, h);
    cairo_curve_to(cr, cx - 12, h - 60, cx - 20, h - 150, cx - 8, h - 200);
    cairo_line_to(cr, cx + 12, h - 200);
    cairo_curve_to(cr, cx + 20, h - 150, cx + 16, h - 60, cx + 34, h);
    cairo_close_path(cr);
    Body(cr, kBark, 2);
    cairo_move_to(cr, cx, h - 160);
    cairo_curve_to(cr, cx + 30, h - 190, cx + 60, h - 200, cx + 80, h - 230);
    Line(cr, kBark, 12);
    Random random("great tree");
    // The crown stays inside the picture: the screen shows the picture whole, and a clump running
    // off its edge would end in a straight cut.
    const double mx = w * 0.5;
    // With a rim of 51 x 47 around each clump, the crown spans from mx - 123 to mx + 125 and up to
    // h - 377. The picture must therefore be at least 250 wide and 377 high; check these sums when
    // moving a clump.
    const Point clumps[] = {{mx, h - 260},      {mx - 52, h - 232}, {mx + 58, h - 240}, {mx - 28, h - 305},
                            {mx + 34, h - 305}, {mx + 74, h - 282}, {mx - 72, h - 280}, {mx + 3, h - 330}};
    // All the dark ellipses are painted before any lit one. Each is 3 pixels larger than its lit
    // clump, so the dark shows only round the crown's outside. In a single loop every clump would
    // get a rim across its neighbours.
    for (const Point& c : clumps) {
        Ellipse(cr, c.x, c.y, 51, 47);
        SetColour(cr, Darker(kLeaf, 0.55));
        cairo_fill(cr);
    }
    for (const Point& c : clumps) {
        Ellipse(cr, c.x, c.y, 48, 44);
        // The bright point lies up and to the left of each clump's centre, so all of them seem lit
        // from the same side.
        cairo_pattern_t* light = cairo_pattern_create_radial(c.x - 18, c.y - 20, 5, c.x, c.y, 54);
        const Colour top = Lighter(kLeaf, 0.3), bottom = Darker(kLeaf, 0.2);
        cairo_pattern_add_color_stop_rgb(light, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(light, 1, bottom.r, bottom.g, bottom.b);
        cairo_set_source(cr, light);
        cairo_fill(cr);
        cairo_pattern_destroy(light);
    }
    // The apples are kept to a box inside the crown, from 215 to 340 above the foot. Each turn
    // draws y before x, and swapping the two would move every apple.
    for (int i = 0; i < 12; i++) {
        const double y = h - random.Range(215, 340), x = mx + random.Range(-100, 92);
        Emoji(cr, U'\U0001F34E', x, y, 16);
    }
}

// A leafy branch reaching in from the corner it grows from (its left end, at the middle).
void PaintBranch(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    cairo_move_to(cr, 0, h / 2);
    cairo_curve_to(cr, w * 0.3, h * 0.45, w * 0.6, h * 0.62, w - 10, h * 0.55);
    Line(cr, kBark, 7);
    Random random("branch");
    for (int i = 0; i < 26; i++) {
        // The leaf's place along the branch is t, and its height follows the wood's gentle sag: at
        // t = 0.5 the middle is about 0.6 of h, before a scatter of up to 28 either way. Taking 14
        // off the width leaves room for half a leaf at the far end.
        const double t = random.Range(0.1, 1.0);
        const double x = t * (w - 14), y = h * (0.5 + 0.1 * std::sin(t * 3)) + random.Range(-28, 28);
        // Each leaf is drawn round its own origin and then turned, so its vein turns with it. The
        // save and restore keep one leaf's turn from carrying over to the next.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, random.Range(-1.2, 1.2));
        Ellipse(cr, 0, 0, 14, 7);
        Body(cr, i % 3 ? kLeaf : kLeafLight, 1.2);
        cairo_move_to(cr, -12, 0);
        cairo_line_to(cr, 12, 0);
        Line(cr, Darker(kLeaf, 0.3), 0.8, false);
        cairo_restore(cr);
    }
}

// Leaves along the top edge and down both sides, clear in the middle.
void PaintFoliage(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    Random random("foliage");
    // The lambda shares the one Random by reference and draws the angle, the size and then the
    // shade. Together with the callers' draws for the place this makes one sequence, so an extra
    // draw anywhere shifts all later leaves.
    auto leaf = [&](double x, double y) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, random.Range(0, 2 * M_PI));
        const double size = random.Range(12, 22);
        Ellipse(cr, 0, 0, size, size * 0.5);
        const Colour shades[3] = {kPine, kLeaf, kLeafLight};
        Body(cr, shades[random.Below(3)], 1.2);
        cairo_restore(cr);
    };
    for (int i = 0; i < 220; i++) {
        // The places run 10 pixels past the edges so that the border has no thin spots. They are
        // drawn into variables first because C++ does not fix the order in which a call's
        // arguments are worked out.
        const double y = random.Range(-10, 34), x = random.Range(-10, w + 10);
        leaf(x, y);
    }
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < 80; i++) {
            const double inward = random.Range(0, 56), slant = random.Range(0, 1);
            // The slant takes away up to half the depth: 56 inward stays 56 at slant 0 and becomes
            // 28 at slant 1. Leaves thus gather near the edge, and no centre lies further in than
            // 56.
            const double depth = inward * (1 - slant * 0.5);
            leaf(side == 0 ? depth : w - depth, random.Range(0, h));
        }
}

// The stone of the four gods, its runes carved round.
void PaintGodStone(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    GroundShadow(cr, w / 2, h - 8, w * 0.42, 8, 0.4);
    cairo_move_to(cr, w * 0.15, h - 8);
    cairo_curve_to(cr, w * 0.1, h * 0.4, w * 0.25, 6, w / 2, 6);
    cairo_curve_to(cr, w * 0.75, 6, w * 0.9, h * 0.4, w * 0.85, h - 8);
    cairo_close_path(cr);
    Body(cr, Hex(0x9A9690), 2.5);
    // The same glyphs in the same order as kGodGlyphs below, so a change to one list belongs in
    // the other.
    const char32_t runes[4] = {U'\U0001F32C', U'\U0001F4A7', U'\U0001F525', U'\U0001F343'};
    // The runes fill two rows of two: i % 2 picks the column and the whole-number i / 2 the row.
    // For i = 2 that gives column 0 and row 1, at 0.32 of the width and 0.65 of the height.
    for (int i = 0; i < 4; i++)
        Emoji(cr, runes[i], w * (0.32 + 0.36 * (i % 2)), h * (0.35 + 0.3 * (i / 2)), 30,
              EmojiStyle{.alpha = 0.85});
}

// The four gods' stones on the hill, and the glows that light them in turn (added to the screen,
// so they are bright on black): wind, water, fire, earth.
const char32_t kGodGlyphs[4] = {U'\U0001F32C', U'\U0001F4A7', U'\U0001F525', U'\U0001F343'};
// A god's number is its index here, in kGodGlyphs and in kGodPlaces, so the three lists must keep
// the same order.
const Colour kGodColours[4] = {Hex(0xA8E0FF), Hex(0x4AA8FF), Hex(0xFF8A30), Hex(0x7AE060)};
// Where the glows are centred, in the gods' picture (drawn at 0, 512).
const Point kGodPlaces[4] = {{16 + 50, 48}, {132 + 10, 84}, {248 + 10, 84}, {364 - 30, 48}};

// All the stones stand on one line at h - 30, while their tops follow each place's y. The two
// middle ones, at 84, are therefore 36 shorter than the outer ones at 48. The rounded top reaches
// 46 above the place, so a y below 46 would run off the picture.
void PaintGods(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double h = picture.Height();
    for (int i = 0; i < 4; i++) {
        const Point p = kGodPlaces[i];
        GroundShadow(cr, p.x, h - 30, 34, 8, 0.4);
        cairo_move_to(cr, p.x - 28, h - 30);
        cairo_line_to(cr, p.x - 22, p.y - 34);
        cairo_curve_to(cr, p.x - 14, p.y - 50, p.x + 14, p.y - 50, p.x + 22, p.y - 34);
        cairo_line_to(cr, p.x + 28, h - 30);
        cairo_close_path(cr);
        Body(cr, Hex(0xA8A49A), 2);
        Emoji(cr, kGodGlyphs[i], p.x, p.y, 40);
    }
}

// The number must be from 0 to 3, as it indexes the gods' lists unchecked.
void PaintGodGlow(Canvas& canvas, const Picture& picture, int god) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    const Colour c = kGodColours[god];
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
    cairo_pattern_add_color_stop_rgb(glow, 0, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(glow, 0.4, c.r * 0.5, c.g * 0.5, c.b * 0.5);
    // The glow ends in plain black, and cairo carries that on into the corners. Black adds nothing
    // to the screen, so the picture's square edge does not show.
    cairo_pattern_add_color_stop_rgb(glow, 1, 0, 0, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    Emoji(cr, kGodGlyphs[god], w / 2, h / 2, 44, EmojiStyle{.outline = false});
}

// The table of painters holds plain functions of a canvas and a picture, with no place for a
// number. Each of these four wrappers supplies its god's index.
void PaintGodWind(Canvas& canvas, const Picture& picture) {
    PaintGodGlow(canvas, picture, 0);
}
void PaintGodWater(Canvas& canvas, const Picture& picture) {
    PaintGodGlow(canvas, picture, 1);
}
void PaintGodFire(Canvas& canvas, const Picture& picture) {
    PaintGodGlow(canvas, picture, 2);
}
void PaintGodEarth(Canvas& canvas, const Picture& picture) {
    PaintGodGlow(canvas, picture, 3);
}

// --- The comics -----------------------------------------------------------------------------

// The player's frame round the comics' window (90, 93, 844 x 418), which is left clear.
void PaintComicsFrame(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_pattern_t* wood = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(wood, 0, 0.35, 0.22, 0.13);
    cairo_pattern_add_color_stop_rgb(wood, 1, 0.2, 0.12, 0.07);
    cairo_set_source(cr, wood);
    cairo_fill(cr);
    cairo_pattern_destroy(wood);
    // The gold plate reaches 14 pixels beyond the window and the dark one over it 6, which leaves
    // a gold band 8 wide with a dark lip 6 wide inside it.
    RoundedRect(cr, 90 - 14, 93 - 14, 844 + 28, 418 + 28, 10);
    SetColour(cr, Hex(0xC8964A));
    cairo_fill(cr);
    RoundedRect(cr, 90 - 6, 93 - 6, 844 + 12, 418 + 12, 6);
    SetColour(cr, Hex(0x2A1A0E));
    cairo_fill(cr);
    // The clear operator wipes the pixels back to transparent whatever the source colour is, so
    // the comic can show through. It must come after the wood and the rims, and normal painting
    // must be set again before the captions' plate, which would otherwise be wiped out as well.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, 90, 93, 844, 418);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // The captions' plate below the window.
    RoundedRect(cr, 100, 540, 824, 110, 12);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
}

// Each comic picture is a scene a little larger than the window (it slides and zooms).
void Storm(cairo_t* cr, double w, double h) {
    Sky(cr, w, h * 0.6, Hex(0x2A3448), Hex(0x6A7488));
    // Five clouds 190 apart, at heights of 70 and 100 in turn, overlap into one broken ceiling.
    for (int i = 0; i < 5; i++)
        SoftCloud(cr, 100 + i * 190, 70 + (i % 2) * 30, 120, 0.45);
    Hills(cr, w, h * 0.55, 30, h, Hex(0x4A7A40), 0.8);
    cairo_move_to(cr, 0, h * 0.8);
    cairo_curve_to(cr, w * 0.3, h * 0.7, w * 0.6, h * 0.9, w, h * 0.75);
    cairo_set_source_rgba(cr, 0.6, 0.5, 0.36, 1);
    cairo_set_line_width(cr, 50);
    cairo_stroke(cr);
    // Fallen trees and boulders on the old road.
    DrawPicture(cr, "ep01_obst_wood", 28, 24, w * 0.25, h * 0.6, 4);
    DrawPicture(cr, "ep01_obst_stones", 28, 24, w * 0.55, h * 0.7, 4.5);
    DrawPicture(cr, "ep01_tree", 32, 96, w * 0.78, h * 0.05, 3.5);
    // Rain and a flash of lightning.
    Random random("storm rain");
    // All 300 streaks are stroked as one path, so where two cross they do not become brighter.
    // Each falls 18 down and 6 to the left.
    for (int i = 0; i < 300; i++) {
        const double x = random.Range(0, w), y = random.Range(0, h);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 6, y + 18);
    }
    cairo_set_source_rgba(cr, 0.8, 0.85, 1, 0.45);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The bolt goes down its left side to the tip at 0.42 of the height and back up the right. The
    // short steps at 0.2 and 0.16 make the two kinks. Coming last, it lies over the rain.
    Polygon(cr, {{w * 0.6, 0},
                 {w * 0.56, h * 0.2},
                 {w * 0.6, h * 0.2},
                 {w * 0.54, h * 0.42},
                 {w * 0.64, h * 0.16},
                 {w * 0.6, h * 0.16},
                 {w * 0.66, 0}});
    SetColour(cr, Hex(0xFFF8C0));
    cairo_fill(cr);
}

void Villages(cairo_t* cr, double w, double h) {
    Sky(cr, w, h * 0.6, Hex(0x6A98C8), Hex(0xE8D8B8));
    Mountains(cr, w, h * 0.45, Hex(0x8A90A8), "villages");
    Emoji(cr, U'\U0001F30B', w * 0.8, h * 0.32, 120, EmojiStyle{.alpha = 0.9});
    Hills(cr, w, h * 0.5, 24, h, Hex(0x7AB85A), 0.2);
    // Two buildings stand at the left and two at the right, which leaves the middle free for the
    // obstacles. Within each group the lower pictures come later, so nearer things cover those
    // behind.
    DrawPicture(cr, "ep01_house", 40, 48, w * 0.06, h * 0.36, 3.2);
    DrawPicture(cr, "ep01_farm", 40, 48, w * 0.18, h * 0.42, 3.2);
    DrawPicture(cr, "ep01_house_right", 40, 48, w * 0.7, h * 0.42, 3.2);
    DrawPicture(cr, "ep01_storehouse", 40, 48, w * 0.82, h * 0.5, 3.0);
    // Between them the way is blocked.
    DrawPicture(cr, "ep01_obst_stones", 28, 24, w * 0.38, h * 0.6, 5);
    DrawPicture(cr, "ep01_obst_wood", 28, 24, w * 0.52, h * 0.66, 5);
    DrawPicture(cr, "ep01_obst_crack", 28, 24, w * 0.44, h * 0.78, 5);
}

void Gods(cairo_t* cr, double w, double h) {
    Sky(cr, w, h * 0.7, Hex(0x4A78C0), Hex(0xF8E8C0));
    for (int i = 0; i < 4; i++) {
        // The gods stand at 0.2, 0.4, 0.6 and 0.8 of the width, with every second one 30 lower.
        const double x = w * (0.2 + 0.2 * i), y = h * 0.22 + (i % 2) * 30;
        SoftCloud(cr, x, y + 40, 110, 0.7);
        cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 5, x, y, 80);
        const Colour c = kGodColours[i];
        cairo_pattern_add_color_stop_rgba(glow, 0, c.r, c.g, c.b, 0.8);
        cairo_pattern_add_color_stop_rgba(glow, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, glow);
        // The arc has the gradient's own radius of 80, where the alpha is 0, so the halo fades out
        // before its edge.
        cairo_arc(cr, x, y, 80, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        Emoji(cr, kGodGlyphs[i], x, y, 70);
    }
    Mountains(cr, w, h * 0.62, Hex(0x7A88A8), "gods");
    Hills(cr, w, h * 0.7, 20, h, Hex(0x6AAA4C), 1.1);
    // The water starts at 0.84 of the height and is 0.2 high, so it runs past the bottom and the
    // picture's edge cuts it.
    cairo_rectangle(cr, 0, h * 0.84, w, h * 0.2);
    SetColour(cr, kWater);
    cairo_fill(cr);
    for (int i = 0; i < 30; i++) {
        // Steps of 97 wrapped at the width scatter the ripples without a Random, over four rows 14
        // apart. At w = 900, ripple 10 has x = 970 % 900 = 70 and lies 28 below the first row. The
        // width is made whole for the remainder and must be at least 1.
        const double x = (i * 97) % int(w), y = h * 0.87 + (i % 4) * 14;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 8, y - 4, x + 16, y - 4, x + 24, y);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void Market(cairo_t* cr, double w, double h) {
    Sky(cr, w, h * 0.6, Hex(0x5AA0E0), Hex(0xF8F0D0));
    SoftCloud(cr, 220, 80, 100, 0.8);
    Hills(cr, w, h * 0.45, 20, h, Hex(0x86C060), 0.4);
    cairo_move_to(cr, 0, h * 0.78);
    cairo_curve_to(cr, w * 0.3, h * 0.68, w * 0.6, h * 0.88, w, h * 0.72);
    cairo_set_source_rgba(cr, 0.85, 0.72, 0.5, 1);
    cairo_set_line_width(cr, 60);
    cairo_stroke(cr);
    DrawPicture(cr, "ep01_farm", 40, 48, w * 0.05, h * 0.22, 3.4);
    DrawPicture(cr, "ep01_storehouse_2", 40, 48, w * 0.72, h * 0.2, 3.4);
    DrawPicture(cr, "sh_pile_food", 24, 24, w * 0.4, h * 0.56, 4);
    DrawPicture(cr, "sh_pile_wood", 24, 24, w * 0.5, h * 0.6, 4);
    // Three carriers follow one another, each a tenth of the width further on and slightly higher.
    // Their steps differ by 0.3 so that they do not walk in time.
    for (int i = 0; i < 3; i++) {
        Figure f;
        f.height = 80;
        f.direction = 2;
        f.walking = true;
        f.step = i * 0.3;
        f.load = Load::Sack;
        DrawFigure(cr, w * (0.25 + i * 0.1), h * (0.78 - i * 0.02), f);
    }
}

void Celebration(cairo_t* cr, double w, double h) {
    Sky(cr, w, h * 0.7, Hex(0x1A2A5A), Hex(0x6A5A8A));
    Random random("fireworks");
    for (int burst = 0; burst < 6; burst++) {
        // The margin of 80 is wider than a ray's reach of 50, so no burst is cut off at the sides.
        // The x is drawn before the y.
        const double x = random.Range(80, w - 80), y = random.Range(40, h * 0.4);
        // Six bursts share four colours, so the last two repeat the first two.
        const Colour c = kGodColours[burst % 4];
        for (int i = 0; i < 16; i++) {
            // Sixteen rays at pi / 8 make one full turn. Each runs from 10 to 50 out from the
            // centre, which leaves the middle open.
            const double a = i * M_PI / 8;
            cairo_move_to(cr, x + std::cos(a) * 10, y + std::sin(a) * 10);
            cairo_line_to(cr, x + std::cos(a) * 50, y + std::sin(a) * 50);
        }
        SetColour(cr, c);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    Hills(cr, w, h * 0.6, 24, h, Hex(0x4A7A40), 0.6);
    // The same curve and width as the road in Storm, now without anything lying on it. Change both
    // together if the first and last comics are to show the same road.
    cairo_move_to(cr, 0, h * 0.8);
    cairo_curve_to(cr, w * 0.3, h * 0.7, w * 0.6, h * 0.9, w, h * 0.75);
    cairo_set_source_rgba(cr, 0.7, 0.62, 0.5, 1);
    cairo_set_line_width(cr, 50);
    cairo_stroke(cr);
    DrawPicture(cr, "ep01_castle_2", 48, 64, w * 0.42, h * 0.22, 4.2);
    DrawPicture(cr, "ep01_house", 40, 48, w * 0.08, h * 0.4, 3);
    DrawPicture(cr, "ep01_house_left", 40, 48, w * 0.8, h * 0.42, 3);
}

// Passes a scene the bare context and the picture's size as doubles. The scenes place most things
// by fractions of that size, so they know nothing of Canvas or Picture.
template <typename Scene> void PaintScene(Canvas& canvas, const Picture& picture, Scene scene) {
    scene(canvas.Context(), double(picture.Width()), double(picture.Height()));
}

// As with the gods' glows, a plain function for each comic gives the table something to point to.
void PaintComic1(Canvas& canvas, const Picture& picture) {
    PaintScene(canvas, picture, Storm);
}
void PaintComic2(Canvas& canvas, const Picture& picture) {
    PaintScene(canvas, picture, Villages);
}
void PaintComic3(Canvas& canvas, const Picture& picture) {
    PaintScene(canvas, picture, Gods);
}
void PaintComic4(Canvas& canvas, const Picture& picture) {
    PaintScene(canvas, picture, Market);
}
void PaintComic5(Canvas& canvas, const Picture& picture) {
    PaintScene(canvas, picture, Celebration);
}

// The hero of the comics: the builder, hammer in hand.
void PaintHero(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    Figure f;
    // The hero's height follows the picture's: at h = 200 he is 176 tall and placed at y = 194.
    f.height = h * 0.88;
    f.direction = 1;
    f.arms = Arms::Swing;
    f.tool = Tool::Hammer;
    f.swing = 0.85;
    f.shirt = Hex(0x3A6AB8);
    DrawFigure(cr, w / 2, h - 6, f);
}

// Pairs each picture's name with the function that paints it, so a new screen picture needs a row
// here as well as its painter. One painter may serve several names, as PaintTitleLogo does.
const Painter kScreensPainters[] = {
    {"logo_studio", PaintStudioLogo},
    {"logo_kelvara", PaintTitleLogo},
    {"loading_logo", PaintTitleLogo},
    {"loading_bg", PaintLoadingBackground},
    {"main_sky", PaintMainSky},
    {"main_eyes", PaintEyes},
    {"main_hat", PaintHat},
    {"main_clothes_left", PaintSleeve},
    {"main_godness_tree", PaintGreatTree},
    {"main_branch_1", PaintBranch},
    {"main_front", PaintFoliage},
    {"main_god_stone", PaintGodStone},
    {"main_gods", PaintGods},
    {"main_god_wind", PaintGodWind},
    {"main_god_water", PaintGodWater},
    {"main_god_fire", PaintGodFire},
    {"main_god_earth", PaintGodEarth},
    {"comics_bg", PaintComicsFrame},
    {"comics_01", PaintComic1},
    {"comics_02", PaintComic2},
    {"comics_03", PaintComic3},
    {"comics_04", PaintComic4},
    {"comics_05", PaintComic5},
    {"comics_pers", PaintHero},
};

} // namespace

// The one function here outside the unnamed namespace, and so the way in to all these painters.
// The span only points at the table, which lives as long as the program, so callers may keep it.
std::span<const Painter> ScreenPainters() {
    return kScreensPainters;
}

} // namespace art
