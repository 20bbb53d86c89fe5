// The levels' backgrounds (ground, grass, water and rock) with their water pictures, the drifting
// water, lava and cloud reflections, and the weather: soft clouds, fog, rain, snow, sand, ash.

#include "tools/resgen/Painters.h"
#include "tools/resgen/kit/Figures.h"
#include "tools/resgen/kit/Style.h"
#include "tools/resgen/kit/Terrain.h"

#include <cmath>
#include <string>

namespace art {

namespace {

// An episode's own background, for levels without one of their own: the first episode's meadow
// with a lake in its middle, the second's island in the sea, the fourth's ash field with lava
// pools.
Terrain EpisodeTerrain(const Picture& picture) {
    // The background and its water picture both get their terrain here, so equal stems and sizes
    // must give equal cells, or the mask would not lie over the painted water.
    Terrain t;
    t.width = picture.Width();
    t.height = picture.Height();
    t.seed = picture.stem;
    // rfind limited to position 0 tests whether the stem starts with the prefix.
    const bool island = picture.stem.rfind("ep02", 0) == 0, fire = picture.stem.rfind("ep04", 0) == 0;
    t.land = island ? Land::Beach : fire ? Land::Volcanic : Land::Meadow;
    // Rounds up so that a partial 16-pixel cell at the edge is covered too: a width of 100 gives 7
    // columns.
    t.columns = (t.width + 15) / 16;
    t.rows = (t.height + 15) / 16;
    t.cells.assign(size_t(t.columns) * size_t(t.rows), kCellGround);
    // Only the lava pools draw from this sequence; its seed differs from the terrain's own by the
    // added word.
    Random random(picture.stem + " water");
    if (!island && !fire) {
        for (int row = 0; row < t.rows; row++)
            for (int column = 0; column < t.columns; column++) {
                // The lake's radii are 10 by 6 cells whatever the picture's size. With 80 columns
                // its centre is column 44, and column 54 is the last one wet on the middle row.
                const double dx = (column - t.columns * 0.55) / 10, dy = (row - t.rows * 0.5) / 6;
                if (dx * dx + dy * dy <= 1)
                    t.cells[size_t(row) * size_t(t.columns) + size_t(column)] = kCellWater;
            }
    } else if (island) {
        // The sea along the right and the bottom, with a wavy shore.
        for (int row = 0; row < t.rows; row++)
            for (int column = 0; column < t.columns; column++) {
                // The shore swings 1.5 cells either way. With 80 columns, row 0 gives 75, so
                // columns 76 to 79 are sea.
                const double right = t.columns - 5 - 1.5 * std::sin(row * 0.35);
                const double bottom = t.rows - 4 - 1.2 * std::sin(column * 0.27 + 1);
                if (column > right || row > bottom)
                    t.cells[size_t(row) * size_t(t.columns) + size_t(column)] = kCellWater;
            }
    } else {
        for (int pool = 0; pool < 5; pool++) {
            // Odd pools fall near the left edge and even ones near the right, which leaves the
            // middle as ground on wide pictures. The order of the random draws fixes the layout,
            // so an extra draw would move the pools that follow.
            const double cx = pool % 2 ? random.Range(2, 10) : random.Range(t.columns - 10, t.columns - 2);
            const double cy = random.Range(3, t.rows - 3), rx = random.Range(2, 4), ry = random.Range(1.5, 3);
            for (int row = 0; row < t.rows; row++)
                for (int column = 0; column < t.columns; column++) {
                    const double dx = (column - cx) / rx, dy = (row - cy) / ry;
                    // Lava is marked with the same cell value as water. Pools may overlap, since
                    // setting a cell twice changes nothing.
                    if (dx * dx + dy * dy <= 1)
                        t.cells[size_t(row) * size_t(t.columns) + size_t(column)] = kCellWater;
                }
        }
    }
    return t;
}

Picture BaseOf(const Picture& picture) {
    Picture base = picture;
    // The stem also seeds the random pools, so "ep04_bg_alpha" has to become "ep04_bg" to get the
    // background's layout. The size is kept as it is, so both pictures need the same dimensions.
    const std::string suffix = "_alpha";
    if (base.stem.size() > suffix.size() &&
        base.stem.compare(base.stem.size() - suffix.size(), suffix.size(), suffix) == 0)
        base.stem.resize(base.stem.size() - suffix.size());
    return base;
}

void PaintEpisodeBackground(Canvas& canvas, const Picture& picture) {
    PaintTerrain(canvas.Context(), EpisodeTerrain(picture));
}

void PaintEpisodeWater(Canvas& canvas, const Picture& picture) {
    PaintWaterMask(canvas.Context(), EpisodeTerrain(BaseOf(picture)));
}

// Paints a shape at (x, y) and again where it wraps round the picture's edges, so the picture
// repeats without seams.
template <typename Shape> void Wrapped(double w, double h, double x, double y, double reach, Shape shape) {
    // The shape may be called several times for one position, so callers draw their random values
    // beforehand; a draw inside the shape would make the copies differ and show a seam.
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            const double px = x + dx * w, py = y + dy * h;
            // The reach must cover the shape's furthest extent from its anchor, or a copy that is
            // needed gets skipped. With w = 64, x = 60 and reach 10, the copy at -4 is drawn and
            // the one at 124 is not.
            if (px + reach < 0 || px - reach > w || py + reach < 0 || py - reach > h)
                continue;
            shape(px, py);
        }
}

// The water's drifting surface, laid thinly over the water: light ripples on clear ground.
void PaintWaterTexture(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    Random random(picture.stem);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 40; i++) {
        const double x = random.Range(0, w), y = random.Range(0, h), len = random.Range(6, 16);
        Wrapped(w, h, x, y, len, [&](double px, double py) {
            cairo_move_to(cr, px - len / 2, py);
            // The ripple is centred on its anchor and rises 1.5 pixels in the middle, so a reach
            // of its whole length is more than enough.
            cairo_curve_to(cr, px - len / 4, py - 2, px + len / 4, py - 2, px + len / 2, py);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
            cairo_set_line_width(cr, 1.4);
            cairo_stroke(cr);
        });
    }
}

// Lava's slow churning, added to the lava pools: bright veins and glowing blobs.
void PaintLavaTexture(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The base is painted opaque first, so the gaps between the glows show dark red instead of
    // staying transparent.
    cairo_set_source_rgb(cr, 0.35, 0.05, 0.0);
    cairo_paint(cr);
    Random random(picture.stem);
    for (int i = 0; i < 18; i++) {
        const double x = random.Range(0, w), y = random.Range(0, h), r = random.Range(8, 22);
        Wrapped(w, h, x, y, r, [&](double px, double py) {
            // The gradient is fixed to the copy's own centre, so each wrapped copy needs a new
            // one. Its alpha falls to 0 at the arc's radius, which leaves no hard rim.
            cairo_pattern_t* glow = cairo_pattern_create_radial(px, py, 0, px, py, r);
            cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.85, 0.3, 1);
            cairo_pattern_add_color_stop_rgba(glow, 0.5, 1, 0.4, 0.05, 0.8);
            cairo_pattern_add_color_stop_rgba(glow, 1, 0.6, 0.1, 0, 0);
            cairo_set_source(cr, glow);
            cairo_arc(cr, px, py, r, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
        });
    }
    for (int i = 0; i < 14; i++) {
        const double x = random.Range(0, w), y = random.Range(0, h);
        const double a = random.Range(0, 2 * M_PI), len = random.Range(15, 35);
        Wrapped(w, h, x, y, len, [&](double px, double py) {
            cairo_move_to(cr, px, py);
            // The control points are pushed 4 pixels in opposite directions along x, which bends
            // steep veins into an S. The vein starts at its anchor instead of being centred on it,
            // so the reach is its full length.
            cairo_curve_to(cr, px + std::cos(a) * len / 3 + 4, py + std::sin(a) * len / 3,
                           px + std::cos(a) * len * 2 / 3 - 4, py + std::sin(a) * len * 2 / 3,
                           px + std::cos(a) * len, py + std::sin(a) * len);
            cairo_set_source_rgba(cr, 1, 0.9, 0.4, 0.9);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        });
    }
}

// A soft cloud puff, white with translucent edges.
void Puff(cairo_t* cr, double x, double y, double r, double alpha) {
    // The inner point sits up and to the left of the centre, so the puff looks lit from there. It
    // must stay inside the outer circle for the gradient to cover the whole disc.
    cairo_pattern_t* puff = cairo_pattern_create_radial(x - r * 0.2, y - r * 0.25, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(puff, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(puff, 0.55, 0.97, 0.98, 1, alpha * 0.75);
    cairo_pattern_add_color_stop_rgba(puff, 1, 0.9, 0.93, 1, 0);
    cairo_set_source(cr, puff);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(puff);
}

// The clouds' reflections drifting over the first episode's water: one texture of four cels'
// width that repeats every way.
void PaintCloudReflections(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    Random random(picture.stem);
    for (int i = 0; i < 14; i++) {
        const double x = random.Range(0, w), y = random.Range(0, h), r = random.Range(10, 20);
        for (int k = 0; k < 4; k++) {
            // Four puffs side by side form one cloud, with centres at -1.05, -0.35, 0.35 and 1.05
            // times r. Each puff wraps by its own radius, so a cloud across an edge continues on
            // the other side.
            const double px = x + (k - 1.5) * r * 0.7, py = y + random.Range(-3, 3),
                         pr = r * random.Range(0.6, 0.9);
            Wrapped(w, h, px, py, pr, [&](double qx, double qy) { Puff(cr, qx, qy, pr, 0.55); });
        }
    }
}

// A single soft cloud of the weather: translucent, so that many drifting together still let the
// land show through.
void PaintCloud(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        // Seeding with the cel's index gives every cel a cloud of its own, independent of how many
        // cels come before it.
        Random random(picture.stem + std::to_string(index));
        for (int k = 0; k < 7; k++) {
            const double t = (k + 0.5) / 7;
            // Puffs swell towards the middle of the row. The fourth has t = 0.5, so its radius is
            // 0.38h before the random factor and its centre is at 0.43h; even at 1.1 times that
            // radius its top stays just inside the cel.
            const double r = h * (0.22 + 0.16 * std::sin(t * M_PI)) * random.Range(0.85, 1.1);
            Puff(cr, w * (0.15 + 0.7 * t), h * 0.55 - std::sin(t * M_PI) * h * 0.12, r, 0.32);
        }
    });
}

// The fog over land not yet explored: dense puffs of grey-white.
void PaintFog(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    Random random(picture.stem);
    for (int k = 0; k < 9; k++) {
        // Steps of 2.4 radians, close to the golden angle, spread the puffs round the centre
        // without lining them up. The first sits in the middle, so the centre is covered.
        const double a = k * 2.4, d = k == 0 ? 0 : random.Range(0.3, 0.6);
        const double x = w / 2 + std::cos(a) * w * d * 0.5, y = h / 2 + std::sin(a) * h * d * 0.45;
        const double r = std::min(w, h) * random.Range(0.28, 0.4);
        cairo_pattern_t* puff = cairo_pattern_create_radial(x, y, 0, x, y, r);
        // Uses its own stops instead of Puff's: greyer, and still 0.7 opaque at 0.6 of the radius,
        // so the fog hides more than a cloud does.
        cairo_pattern_add_color_stop_rgba(puff, 0, 0.92, 0.93, 0.95, 0.9);
        cairo_pattern_add_color_stop_rgba(puff, 0.6, 0.85, 0.87, 0.9, 0.7);
        cairo_pattern_add_color_stop_rgba(puff, 1, 0.8, 0.82, 0.86, 0);
        cairo_set_source(cr, puff);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(puff);
    }
}

// A raindrop's streak, lying along x: the weather turns it to its fall.
void PaintRaindrop(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // The streak fades in from a clear tail on the left to a bright head on the right.
    cairo_pattern_t* streak = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(streak, 0, 0.8, 0.9, 1, 0);
    cairo_pattern_add_color_stop_rgba(streak, 1, 0.85, 0.93, 1, 0.9);
    cairo_set_source(cr, streak);
    // A thin wedge, 2.4 pixels thick at w - 2 and pointed at both ends. The fixed pixel offsets
    // need a picture clearly wider than 3 pixels.
    cairo_move_to(cr, 1, h / 2);
    cairo_line_to(cr, w - 2, h / 2 - 1.2);
    cairo_line_to(cr, w - 1, h / 2);
    cairo_line_to(cr, w - 2, h / 2 + 1.2);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(streak);
}

void PaintSnowflake(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height(), cx = w / 2, cy = h / 2,
                 r = std::min(w, h) / 2 - 1;
    // Three lines through the centre, 60 degrees apart, make the six arms.
    for (int i = 0; i < 3; i++) {
        const double a = i * M_PI / 3;
        cairo_move_to(cr, cx - std::cos(a) * r, cy - std::sin(a) * r);
        cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    cairo_set_source_rgba(cr, 0.6, 0.75, 0.9, 0.6);
    cairo_set_line_width(cr, 2.2);
    // The path has to be preserved for the second stroke. The thinner white line then leaves a
    // bluish rim of 0.55 pixels on either side, which outlines the flake against pale ground.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
}

void PaintSandGrain(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    // Past its last stop a cairo gradient keeps that stop's colour, here fully transparent, so
    // painting the whole surface still gives a round grain. The radius follows the width alone, so
    // a lower picture would cut it at top and bottom.
    cairo_pattern_t* puff = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
    cairo_pattern_add_color_stop_rgba(puff, 0, 0.9, 0.78, 0.5, 0.85);
    cairo_pattern_add_color_stop_rgba(puff, 1, 0.9, 0.78, 0.5, 0);
    cairo_set_source(cr, puff);
    cairo_paint(cr);
    cairo_pattern_destroy(puff);
}

// Volcanic ash: a dark flake with an ember's glow at its heart.
void PaintAsh(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.Width(), h = picture.Height();
    Polygon(cr, {{w * 0.2, h * 0.35},
                 {w * 0.6, h * 0.15},
                 {w * 0.85, h * 0.5},
                 {w * 0.55, h * 0.85},
                 {w * 0.25, h * 0.7}});
    SetColour(cr, Hex(0x3A3230, 0.9));
    cairo_fill(cr);
    // The ember is drawn after the flake, which would otherwise cover it.
    Ellipse(cr, w * 0.52, h * 0.5, w * 0.12, h * 0.12);
    cairo_set_source_rgba(cr, 1, 0.5, 0.1, 0.9);
    cairo_fill(cr);
}

// The mini game's quarry and its stones.
void PaintBlastBackground(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    PaintGround(cr, 0, 0, picture.Width(), picture.Height(), Land::Volcanic, picture.stem);
    // The darkened panel keeps a 20-pixel margin, so the picture must be larger than 40 pixels
    // each way.
    RoundedRect(cr, 20, 20, picture.Width() - 40, picture.Height() - 40, 14);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);
}

void PaintBlastStones(Canvas& canvas, const Picture& picture) {
    // Cels take these colours in turn, so the sixth is red again, while DrawStone still receives
    // the full index.
    const Colour colours[5] = {Hex(0xD84040), Hex(0x40A0E0), Hex(0x50C050), Hex(0xF0C030), Hex(0xA060D0)};
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        cairo_set_source_rgb(cr, 0.2, 0.16, 0.14);
        // cairo_paint fills the whole current clip, so this relies on ForEachCel confining each
        // cel; without that it would cover the stones already drawn.
        cairo_paint(cr);
        DrawStone(cr, w / 2, h / 2, w * 0.38, h * 0.34, colours[index % 5], index);
    });
}

// FindPainter returns pointers into this table through the span, so it must live as long as the
// program. A new episode background also needs its prefix in EpisodeTerrain, otherwise it gets the
// meadow and lake.
const Painter kPainters[] = {
    {"ep01_bg", PaintEpisodeBackground},
    {"ep02_bg", PaintEpisodeBackground},
    {"ep04_bg", PaintEpisodeBackground},
    {"ep01_bg_alpha", PaintEpisodeWater, true},
    {"ep02_bg_alpha", PaintEpisodeWater, true},
    {"ep04_bg_alpha", PaintEpisodeWater, true},
    {"sh_water", PaintWaterTexture},
    {"sh_lava", PaintLavaTexture},
    {"sh_clouds", PaintCloudReflections},
    {"sh_cloud", PaintCloud},
    {"sh_fog", PaintFog},
    {"sh_raindrop", PaintRaindrop},
    {"sh_snowflake", PaintSnowflake},
    {"sh_sand", PaintSandGrain},
    {"sh_volcano", PaintAsh},
    {"blast_bg", PaintBlastBackground},
    {"blast_stones", PaintBlastStones},
};

} // namespace

std::span<const Painter> BackgroundPainters() {
    return kPainters;
}

} // namespace art
