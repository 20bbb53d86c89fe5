#include "tools/resgen/kit/Terrain.h"

#include "tools/resgen/kit/Figures.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

struct Palette {
    Colour ground, groundDark, groundLight, detail, shore, waterDeep, waterShallow, rock;
};

Palette PaletteOf(Land land) {
    switch (land) {
    case Land::Beach:
        return {Hex(0x8CC05A), Hex(0x6AA048), Hex(0xA8D070), Hex(0xF0E070),
                Hex(0xEADBA0), Hex(0x1E6AA8), Hex(0x4AB0D8), Hex(0xA89A86)};
    case Land::Volcanic:
        return {Hex(0x6A5A4E), Hex(0x4E4038), Hex(0x86766A), Hex(0xC85A2A),
                Hex(0x3A2A24), Hex(0xC8380A), Hex(0xF8A020), Hex(0x4A4040)};
    case Land::Meadow:
    default:
        return {Hex(0x74AE4E), Hex(0x5A943E), Hex(0x90C25E), Hex(0xF4E86A),
                Hex(0xC8B07A), Hex(0x2A6AA8), Hex(0x58A8D8), Hex(0x9A8E7E)};
    }
}

// The cells of one kind, softened: 1 deep inside, 0 far outside, one half on the cells' edge,
// with a gentle waver so that shores and cliff edges wind instead of stepping.
struct Field {
    int width = 0;
    int height = 0;
    // The values on a coarser grid, one every `step` pixels (the shapes are far larger than a
    // step, so the edge stays smooth when read between them).
    int step = 1;
    int columns = 0;
    int rows = 0;
    std::vector<float> values;

    float At(double x, double y) const {
        const double fx = std::clamp(x / step - 0.5, 0.0, double(columns - 1));
        const double fy = std::clamp(y / step - 0.5, 0.0, double(rows - 1));
        const int x0 = int(fx), y0 = int(fy);
        const int x1 = std::min(x0 + 1, columns - 1), y1 = std::min(y0 + 1, rows - 1);
        const float tx = float(fx - x0), ty = float(fy - y0);
        const float* r0 = values.data() + size_t(y0) * size_t(columns);
        const float* r1 = values.data() + size_t(y1) * size_t(columns);
        return (r0[x0] * (1 - tx) + r0[x1] * tx) * (1 - ty) + (r1[x0] * (1 - tx) + r1[x1] * tx) * ty;
    }
};

void BoxBlur(std::vector<float>& values, int width, int height, int radius) {
    std::vector<float> line(size_t(std::max(width, height)));
    const float scale = 1.0f / float(2 * radius + 1);
    for (int y = 0; y < height; y++) {
        float* row = values.data() + size_t(y) * size_t(width);
        float sum = 0;
        for (int x = -radius; x <= radius; x++)
            sum += row[std::clamp(x, 0, width - 1)];
        for (int x = 0; x < width; x++) {
            line[size_t(x)] = sum * scale;
            sum += row[std::min(x + radius + 1, width - 1)] - row[std::max(x - radius, 0)];
        }
        std::copy(line.begin(), line.begin() + width, row);
    }
    for (int x = 0; x < width; x++) {
        float sum = 0;
        for (int y = -radius; y <= radius; y++)
            sum += values[size_t(std::clamp(y, 0, height - 1)) * size_t(width) + size_t(x)];
        for (int y = 0; y < height; y++) {
            line[size_t(y)] = sum * scale;
            sum += values[size_t(std::min(y + radius + 1, height - 1)) * size_t(width) + size_t(x)] -
                   values[size_t(std::max(y - radius, 0)) * size_t(width) + size_t(x)];
        }
        for (int y = 0; y < height; y++)
            values[size_t(y) * size_t(width) + size_t(x)] = line[size_t(y)];
    }
}

// The cells of one kind, softened: 1 deep inside, 0 far outside, one half on the cells' edge,
// with a gentle waver so that shores and cliff edges wind instead of stepping.
Field FieldOf(const Terrain& t, uint8_t kind) {
    Field field;
    field.width = t.width;
    field.height = t.height;
    field.step = std::max(1, t.cellSize / 4);
    field.columns = (t.width + field.step - 1) / field.step;
    field.rows = (t.height + field.step - 1) / field.step;
    field.values.assign(size_t(field.columns) * size_t(field.rows), 0.0f);
    for (int r = 0; r < field.rows; r++)
        for (int c = 0; c < field.columns; c++) {
            const int x = c * field.step + field.step / 2, y = r * field.step + field.step / 2;
            if (t.At(x / t.cellSize, y / t.cellSize) == kind)
                field.values[size_t(r) * size_t(field.columns) + size_t(c)] = 1.0f;
        }
    const int radius = std::max(1, t.cellSize / 2 / field.step);
    for (int pass = 0; pass < 3; pass++)
        BoxBlur(field.values, field.columns, field.rows, radius);
    for (int r = 0; r < field.rows; r++) {
        const double y = r * field.step;
        for (int c = 0; c < field.columns; c++) {
            const double x = c * field.step;
            field.values[size_t(r) * size_t(field.columns) + size_t(c)] +=
                0.07f * float(std::sin(x * 0.045 + std::sin(y * 0.02) * 2) * std::sin(y * 0.05 + 1.3));
        }
    }
    return field;
}

// An alpha mask of where the field passes the threshold, soft over a pixel at its edge.
cairo_surface_t* MaskOf(const Field& field, float threshold) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, field.width, field.height);
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < field.height; y++)
        for (int x = 0; x < field.width; x++) {
            const float v = (field.At(x + 0.5, y + 0.5) - threshold) / 0.035f + 0.5f;
            data[size_t(y) * size_t(stride) + size_t(x)] =
                (unsigned char)(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    cairo_surface_mark_dirty(mask);
    return mask;
}

// Paints the source through the field's mask at the threshold, shifted by (dx, dy).
void Through(cairo_t* cr, const Field& field, float threshold, double dx = 0, double dy = 0,
             double alpha = 1) {
    cairo_surface_t* mask = MaskOf(field, threshold);
    if (alpha < 1) {
        cairo_push_group(cr);
        cairo_mask_surface(cr, mask, dx, dy);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    } else {
        cairo_mask_surface(cr, mask, dx, dy);
    }
    cairo_surface_destroy(mask);
}

bool Has(const Terrain& t, uint8_t kind) {
    return std::find(t.cells.begin(), t.cells.end(), kind) != t.cells.end();
}

// The terrain with every water cell beside rock made rock too: the rock painted under the
// water, whose shore and surface cover it again.
Terrain RockUnderWater(const Terrain& t) {
    Terrain under = t;
    for (int r = 0; r < t.rows; r++)
        for (int c = 0; c < t.columns; c++)
            if (t.At(c, r) == kCellWater &&
                (t.At(c - 1, r) == kCellRock || t.At(c + 1, r) == kCellRock || t.At(c, r - 1) == kCellRock ||
                 t.At(c, r + 1) == kCellRock))
                under.cells[size_t(r) * size_t(t.columns) + size_t(c)] = kCellRock;
    return under;
}

} // namespace

uint8_t Terrain::At(int column, int row) const {
    // Beyond the grid the edge cells carry on, so water reaching the edge runs off it.
    if (columns <= 0 || rows <= 0)
        return kCellGround;
    column = std::clamp(column, 0, columns - 1);
    row = std::clamp(row, 0, rows - 1);
    return cells[size_t(row) * size_t(columns) + size_t(column)];
}

void PaintGround(cairo_t* cr, double x, double y, double w, double h, Land land, const std::string& seed) {
    const Palette p = PaletteOf(land);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    SetColour(cr, p.ground);
    cairo_paint(cr);
    Random random(seed);
    // Broad patches of lighter and darker ground.
    for (int i = 0; i < int(w * h / 9000); i++) {
        const double px = x + random.Range(0, w), py = y + random.Range(0, h), r = random.Range(30, 90);
        const Colour c = random.Next() < 0.5 ? p.groundDark : p.groundLight;
        cairo_pattern_t* patch = cairo_pattern_create_radial(px, py, 0, px, py, r);
        cairo_pattern_add_color_stop_rgba(patch, 0, c.r, c.g, c.b, 0.45);
        cairo_pattern_add_color_stop_rgba(patch, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, patch);
        cairo_arc(cr, px, py, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(patch);
    }
    // Tufts: short strokes leaning with the wind (grass), grains (sand), cracks (ash).
    const int tufts = int(w * h / 220);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < tufts; i++) {
        const double px = x + random.Range(0, w), py = y + random.Range(0, h);
        const double shade = random.Range(0, 1);
        const Colour c = shade < 0.5 ? Mix(p.groundDark, p.ground, shade * 2)
                                     : Mix(p.ground, p.groundLight, shade * 2 - 1);
        SetColour(cr, WithAlpha(c, 0.8));
        if (land == Land::Volcanic) {
            cairo_move_to(cr, px, py);
            const double dy = random.Range(-2, 2), dx = random.Range(-4, 4);
            cairo_line_to(cr, px + dx, py + dy);
            cairo_set_line_width(cr, 0.8);
        } else {
            const double lean = random.Range(-1.5, 1.0);
            cairo_move_to(cr, px, py);
            cairo_line_to(cr, px + lean, py - random.Range(2.5, 5));
            cairo_set_line_width(cr, 1.1);
        }
        cairo_stroke(cr);
    }
    // Flowers or embers, and pebbles.
    for (int i = 0; i < int(w * h / 4000); i++) {
        const double px = x + random.Range(0, w), py = y + random.Range(0, h);
        if (land == Land::Volcanic) {
            Ellipse(cr, px, py, 1.2, 1.2);
            cairo_set_source_rgba(cr, 1, 0.5, 0.15, 0.7);
            cairo_fill(cr);
            continue;
        }
        const Colour petals[3] = {p.detail, Hex(0xF8F8F0), Hex(0xE870A0)};
        const Colour c = petals[random.Below(3)];
        for (int k = 0; k < 4; k++) {
            Ellipse(cr, px + std::cos(k * M_PI / 2) * 1.3, py + std::sin(k * M_PI / 2) * 1.3, 1.1, 1.1);
            SetColour(cr, c);
            cairo_fill(cr);
        }
        Ellipse(cr, px, py, 0.8, 0.8);
        SetColour(cr, Hex(0xE0A020));
        cairo_fill(cr);
    }
    for (int i = 0; i < int(w * h / 12000); i++) {
        const double px = x + random.Range(0, w), py = y + random.Range(0, h);
        const double ry = random.Range(1.2, 2.5), rx = random.Range(1.5, 3.5);
        DrawStone(cr, px, py, rx, ry, p.rock, i);
    }
    cairo_restore(cr);
}

void PaintTerrain(cairo_t* cr, const Terrain& t) {
    const Palette p = PaletteOf(t.land);
    PaintGround(cr, 0, 0, t.width, t.height, t.land, t.seed);
    if (t.cells.empty())
        return;
    if (Has(t, kCellRock)) {
        // Rock: a raised shelf, its dark face showing below its edge, its top lit and strewn
        // with boulders. It runs on under the water it meets, so a cliff reaches the river's
        // bank instead of stopping short on a strip of grass.
        const Field rock = FieldOf(RockUnderWater(t), kCellRock);
        SetColour(cr, WithAlpha(Hex(0x000000), 0.3));
        Through(cr, rock, 0.45f, 3, 10);
        SetColour(cr, Darker(p.rock, 0.45));
        Through(cr, rock, 0.5f, 0, 6);
        SetColour(cr, Darker(p.rock, 0.6));
        Through(cr, rock, 0.44f);
        cairo_pattern_t* top = cairo_pattern_create_linear(0, 0, t.width * 0.3, t.height);
        const Colour light = Lighter(p.rock, 0.18), dark = Darker(p.rock, 0.08);
        cairo_pattern_add_color_stop_rgb(top, 0, light.r, light.g, light.b);
        cairo_pattern_add_color_stop_rgb(top, 1, dark.r, dark.g, dark.b);
        cairo_set_source(cr, top);
        Through(cr, rock, 0.5f);
        cairo_pattern_destroy(top);
        Random random(t.seed + " rock");
        for (int i = 0; i < t.columns * t.rows / 5; i++) {
            const int column = random.Below(t.columns), row = random.Below(t.rows);
            const uint8_t around =
                t.At(column - 1, row) & t.At(column + 1, row) & t.At(column, row - 1) & t.At(column, row + 1);
            if (t.At(column, row) != kCellRock || around != kCellRock)
                continue;
            const double ry = random.Range(2, 5), rx = random.Range(3, 7);
            const double down = random.Range(0, 1), across = random.Range(0, 1);
            DrawStone(cr, (column + across) * t.cellSize, (row + down) * t.cellSize, rx, ry,
                      Lighter(p.rock, 0.1), i);
        }
    }
    if (Has(t, kCellWater)) {
        // Water: a shore round it, a light rim, then deeper colour away from the shore.
        const Field water = FieldOf(t, kCellWater);
        SetColour(cr, p.shore);
        Through(cr, water, 0.3f);
        SetColour(cr, Lighter(p.waterShallow, 0.45));
        Through(cr, water, 0.44f);
        SetColour(cr, p.waterShallow);
        Through(cr, water, 0.5f);
        SetColour(cr, p.waterDeep);
        Through(cr, water, 0.7f, 0, 0, 0.5);
        Through(cr, water, 0.9f, 0, 0, 0.5);
    }
}

void PaintWaterMask(cairo_t* cr, const Terrain& t) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (!Has(t, kCellWater))
        return;
    cairo_set_source_rgb(cr, 1, 1, 1);
    Through(cr, FieldOf(t, kCellWater), 0.5f);
}

} // namespace art
