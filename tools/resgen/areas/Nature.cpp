// Nature on the board: trees standing, swaying and felled to their stumps, bushes growing and
// ripe, generators, the piles of food, wood, stone and gold, the obstacles on the road, the
// artefacts to find, and the landmarks drawn over the road.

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

// The sway and the fall turn a tree about the point 88 pixels below its picture's top: its foot.
constexpr double kTreeFoot = 88;

// A leafy crown: overlapping round clumps, lit from the top-left.
void Crown(cairo_t* cr, double cx, double cy, double rx, double ry, Colour leaf, const std::string& seed) {
    // The generator is made afresh from the seed on each call, so cels that pass the same seed get
    // the same crown and a strip does not flicker.
    Random random(seed);
    struct Clump {
        double x, y, r;
    };
    Clump clumps[9];
    for (int i = 0; i < 9; i++) {
        // Clump 0 sits in the middle. The others turn by 2.4 radians, about 137 degrees, each
        // time, which spreads them evenly without visible rows, at 0.55, 0.65 or 0.75 of the
        // crown's radii. With a clump's own radius of up to 0.6 of the smaller one, a crown of 13
        // by 13 can reach about 17.5 pixels from its middle.
        const double a = i * 2.4, k = i == 0 ? 0 : 0.55 + 0.1 * (i % 3);
        clumps[i] = {cx + std::cos(a) * rx * k, cy + std::sin(a) * ry * k,
                     std::min(rx, ry) * random.Range(0.45, 0.6)};
    }
    // Dark rim first, then the fills, so the clumps read as one crown.
    for (const Clump& c : clumps)
        Ellipse(cr, c.x, c.y, c.r + 1, c.r + 1);
    // All the enlarged clumps are one path filled once, so the rim shows only round the crown's
    // outside once the fills cover the rest.
    SetColour(cr, Darker(leaf, 0.55));
    cairo_fill(cr);
    for (const Clump& c : clumps) {
        Ellipse(cr, c.x, c.y, c.r, c.r);
        // The light's inner circle is shifted up and left within the clump, and its outer circle
        // is slightly larger than the clump, so the darkest shade falls at the lower right edge.
        // Every clump has its own pattern, created and released within the loop.
        cairo_pattern_t* light =
            cairo_pattern_create_radial(c.x - c.r * 0.4, c.y - c.r * 0.45, c.r * 0.1, c.x, c.y, c.r * 1.05);
        const Colour top = Lighter(leaf, 0.28), bottom = Darker(leaf, 0.2);
        cairo_pattern_add_color_stop_rgb(light, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(light, 1, bottom.r, bottom.g, bottom.b);
        cairo_set_source(cr, light);
        cairo_fill(cr);
        cairo_pattern_destroy(light);
    }
}

// Foot and top are y positions with foot the larger. The trunk is 1.4 times width at the foot and
// 0.7 times at the top: a width of 5 gives 7 pixels below and 3.5 above.
void Trunk(cairo_t* cr, double cx, double foot, double top, double width) {
    cairo_move_to(cr, cx - width * 0.7, foot);
    cairo_curve_to(cr, cx - width * 0.45, foot - 2, cx - width * 0.5, top + 2, cx - width * 0.35, top);
    cairo_line_to(cr, cx + width * 0.35, top);
    cairo_curve_to(cr, cx + width * 0.5, top + 2, cx + width * 0.45, foot - 2, cx + width * 0.7, foot);
    cairo_close_path(cr);
    Body(cr, kBark, 0.9);
}

void PaintTree(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        // The foot is kTreeFoot unless the cel is too short for it: a cel 112 high puts it at 88,
        // one 80 high at 74. Stump and palm use the same rule, so a felled tree leaves its stump
        // on the spot where it stood.
        const double cx = picture.celWidth / 2.0, foot = std::min(kTreeFoot, picture.celHeight - 6.0);
        GroundShadow(cr, cx + 2, foot, 11, 4, 0.4);
        Trunk(cr, cx, foot, foot - 18, 5);
        // Painted last, because the crown hangs lower than the trunk's top at foot - 18 and has to
        // cover it.
        Crown(cr, cx, foot - 26, 13, 13, kLeaf, picture.stem);
    });
}

void PaintStump(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, foot = std::min(kTreeFoot, picture.celHeight - 6.0);
        // The shadow is smaller than the standing tree's, since there is no crown to cast it.
        GroundShadow(cr, cx + 1, foot, 6, 2.5, 0.35);
        Trunk(cr, cx, foot, foot - 5, 5);
        // The cut face is 6.4 pixels across and the trunk's top only 3.5, so it caps the wood
        // completely. Its y must follow the height given to Trunk.
        Ellipse(cr, cx, foot - 5, 3.2, 1.5);
        Body(cr, kPlank, 0.7);
        // Chips round it.
        for (int i = 0; i < 4; i++) {
            Ellipse(cr, cx - 7 + i * 4.5, foot + 1 + (i % 2), 1.1, 0.6);
            SetColour(cr, kPlank);
            cairo_fill(cr);
        }
    });
}

void PaintPalm(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, foot = std::min(kTreeFoot, picture.celHeight - 6.0);
        GroundShadow(cr, cx + 2, foot, 10, 3.5, 0.4);
        // A leaning ringed trunk.
        cairo_move_to(cr, cx - 2.5, foot);
        // The left edge climbs and the right edge comes back down, both bending right, so the top
        // ends up between 4 and 7 pixels right of the middle. The ring marks and the crown's
        // position below are worked out from these same ends.
        cairo_curve_to(cr, cx - 2, foot - 14, cx + 2, foot - 26, cx + 4, foot - 34);
        cairo_line_to(cr, cx + 7, foot - 33);
        cairo_curve_to(cr, cx + 5, foot - 25, cx + 1.5, foot - 13, cx + 2.5, foot);
        cairo_close_path(cr);
        Body(cr, Hex(0xA07A4E), 0.9);
        for (int i = 1; i < 7; i++) {
            const double t = i / 7.0;
            // Each ring's ends slide along the two edges: the left from -2.5 by 6, the right from
            // 2.5 by 4.5. The six rings stand at sevenths of the height, so none falls on the foot
            // or the top.
            cairo_move_to(cr, cx - 2.5 + t * 6, foot - t * 34);
            cairo_line_to(cr, cx + 2.5 + t * 4.5, foot - t * 33);
        }
        Line(cr, Hex(0x6A4A2A), 0.6, false);
        const double tx = cx + 5.5, ty = foot - 34;
        for (int i = 0; i < 6; i++) {
            // Six fronds fan out from straight up by up to 2.5 * 0.9 = 2.25 radians, about 129
            // degrees, to either side, so the outermost hang below the top. The extra 5 in ey
            // makes all the tips sag.
            const double a = -M_PI / 2 + (i - 2.5) * 0.9;
            const double ex = tx + std::cos(a) * 14, ey = ty + std::sin(a) * 9 + 5;
            cairo_move_to(cr, tx, ty);
            // One curve runs out to the tip and the next returns a little lower, ending a pixel
            // under the start, which gives the frond its thickness.
            cairo_curve_to(cr, tx + std::cos(a) * 6, ty + std::sin(a) * 8 - 2, ex - std::cos(a) * 2, ey - 3,
                           ex, ey);
            cairo_curve_to(cr, ex - std::cos(a) * 4, ey - 1, tx + std::cos(a) * 5, ty + std::sin(a) * 4 + 2,
                           tx, ty + 1);
            cairo_close_path(cr);
            Body(cr, i % 2 ? kLeaf : kLeafLight, 0.7);
        }
        for (int i = 0; i < 3; i++) {
            // The nuts come after the fronds so that they cover the place where these meet.
            Ellipse(cr, tx - 2 + i * 2, ty + 2 + (i % 2), 1.5, 1.5);
            Body(cr, Hex(0x6A4A20), 0.5);
        }
    });
}

// Cel 0 a green bush, cel 1 the same bush full of ripe berries.
void PaintBush(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 4.0;
        GroundShadow(cr, cx + 1, base, 10, 3, 0.35);
        // Both cels pass the same seed, so the bush keeps its shape when it ripens and only the
        // berries or blossoms change.
        Crown(cr, cx, base - 7, 10, 7, kLeaf, "bush");
        if (index % 2 == 1) {
            Random random("berries");
            for (int i = 0; i < 9; i++) {
                // Distance is drawn evenly from 0 to 1, which crowds the berries towards the
                // middle. Scaled by 8 and 5, they stay within the crown's radii of 10 and 7.
                const double a = random.Range(0, 2 * M_PI), r = random.Range(0, 1);
                const double bx = cx + std::cos(a) * 8 * r, by = base - 7 + std::sin(a) * 5 * r;
                Ellipse(cr, bx, by, 1.6, 1.6);
                Body(cr, Hex(0xD8283A), 0.5);
            }
        } else {
            // The unripe bush gets four pale dots instead, alternating between two heights.
            for (int i = 0; i < 4; i++) {
                Ellipse(cr, cx - 5 + i * 3.5, base - 9 + (i % 2) * 3, 0.9, 0.9);
                SetColour(cr, Hex(0xE8F0C0));
                cairo_fill(cr);
            }
        }
    });
}

// A grassy mound with mushrooms and fallen twigs: what the wild ground gives lands on it.
void PaintWildGround(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 5.0;
        Ellipse(cr, cx, base - 2, 10, 5);
        Body(cr, kGrassDark, 0.8);
        for (int i = 0; i < 7; i++) {
            // Seven blades, each leaning one pixel to the left, 6, 7 or 8 pixels tall in turn.
            // They are collected into one path and stroked together after the loop.
            cairo_move_to(cr, cx - 8 + i * 2.6, base);
            cairo_line_to(cr, cx - 9 + i * 2.6, base - 6 - (i % 3));
        }
        Line(cr, kLeafLight, 0.9, false);
        // The log and the mushroom follow the grass so that they lie on the mound and not behind
        // the blades.
        DrawLog(cr, cx + 3, base - 1, 9, 2, 0.3);
        Emoji(cr, U'\U0001F344', cx - 5, base - 4, 7);
    });
}

// A mossy standing stone with a glowing rune: boots of speed spring from it.
void PaintBonusStone(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 5.0;
        GroundShadow(cr, cx + 1, base, 8, 3, 0.35);
        RoundedRect(cr, cx - 5, base - 16, 10, 16, 4);
        Body(cr, Hex(0x8C9AA0), 0.9);
        // The glow shares its centre, base - 9, with the rune. It goes over the stone but under
        // the rune, which therefore stays crisp; at radius 6 it has almost faded where it passes
        // the stone's sides at 5.
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, base - 9, 0.5, cx, base - 9, 6);
        cairo_pattern_add_color_stop_rgba(glow, 0, 0.6, 1, 0.9, 1);
        cairo_pattern_add_color_stop_rgba(glow, 1, 0.3, 0.9, 0.8, 0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, cx, base - 9, 6, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        Polygon(cr, {{cx, base - 13}, {cx + 2.5, base - 9}, {cx, base - 5}, {cx - 2.5, base - 9}});
        SetColour(cr, Hex(0xE8FFF8));
        cairo_fill(cr);
    });
}

// The helpers that drop a pile when a resource runs short.
void PaintHelpFood(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 5.0;
        GroundShadow(cr, cx + 1, base, 9, 3, 0.35);
        // A chicken coop.
        cairo_rectangle(cr, cx - 7, base - 9, 14, 9);
        Body(cr, kWood, 0.8);
        // The roof overlaps the wall's top by a pixel and stands out 2 pixels on either side. It
        // is drawn after the wall so that the joint is covered.
        Polygon(cr, {{cx - 9, base - 8}, {cx, base - 15}, {cx + 9, base - 8}});
        Body(cr, kRoof, 0.8);
        Ellipse(cr, cx, base - 4, 2.2, 3);
        Flat(cr, Hex(0x2A1A12), 0.5);
        Emoji(cr, U'\U0001F414', cx + 7, base - 3, 8);
    });
}

void PaintHelpGold(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 5.0;
        GroundShadow(cr, cx + 1, base, 9, 3, 0.35);
        // A treasure chest with gold showing under the lid.
        RoundedRect(cr, cx - 8, base - 9, 16, 9, 1);
        Body(cr, Hex(0x8A5A2C), 0.8);
        // The gold goes in between box and lid: the lid, painted next, hides the nuggets' upper
        // parts and leaves them showing in the gap. PaintCaveDialog draws the same chest with its
        // origin at base - 7, so a change of shape has to be made in both.
        DrawNugget(cr, cx - 3, base - 10, 4, 4);
        DrawNugget(cr, cx + 2, base - 10.5, 4, 5);
        Polygon(cr, {{cx - 8.5, base - 10}, {cx - 6, base - 16}, {cx + 8, base - 16}, {cx + 8.5, base - 11}});
        Body(cr, Hex(0x9A6A34), 0.8);
        // Both bands are gathered into one path and stroked once. They start at the box's upper
        // edge, so they do not cross the gold or the lid.
        for (double x : {cx - 5.0, cx + 5.0}) {
            cairo_move_to(cr, x, base - 9);
            cairo_line_to(cr, x, base);
        }
        Line(cr, kGoldDark, 1.2, false);
    });
}

void PaintHelpWood(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 5.0;
        GroundShadow(cr, cx + 1, base, 9, 3, 0.35);
        // A chopping block with the axe in it.
        Trunk(cr, cx, base, base - 7, 9);
        Ellipse(cr, cx, base - 7, 5, 2);
        Body(cr, kPlank, 0.7);
        // The handle starts a pixel above the block's top. The axe head is drawn after it and
        // covers that end.
        cairo_move_to(cr, cx + 1, base - 8);
        cairo_line_to(cr, cx + 7, base - 17);
        Line(cr, kWoodDark, 1.3);
        Polygon(cr,
                {{cx - 2, base - 10}, {cx + 2.5, base - 7.5}, {cx + 3, base - 10.5}, {cx - 1, base - 12.5}});
        Body(cr, Lighter(kIron, 0.3), 0.6);
    });
}

// --- Piles: what a worker carries home. They sit on their cell, a little larger than it. ----

void PileBase(cairo_t* cr, double cx, double base) {
    // The one shadow shared by the piles, which paint it before anything else. Piles stand 3
    // pixels above the cel's lower edge, where the obstacles keep 5 or more.
    GroundShadow(cr, cx + 1, base - 1, 10, 3.5, 0.38);
}

void PaintPileFood(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 3.0;
        PileBase(cr, cx, base);
        // A basket heaped with apples and a loaf.
        Emoji(cr, U'\U0001F35E', cx - 4, base - 10, 10, EmojiStyle{.angle = -20});
        // The loaf and the apples are painted before the basket, whose front then hides their
        // lower parts, so they seem to lie inside it.
        Emoji(cr, U'\U0001F34E', cx + 2, base - 11, 9);
        Emoji(cr, U'\U0001F34E', cx + 5.5, base - 8, 8);
        cairo_move_to(cr, cx - 9, base - 8);
        cairo_line_to(cr, cx + 9, base - 8);
        cairo_line_to(cr, cx + 7, base);
        cairo_line_to(cr, cx - 7, base);
        cairo_close_path(cr);
        Body(cr, kThatch, 0.9);
        for (int i = 1; i < 3; i++) {
            // The two weave lines lie 2.7 and 5.4 pixels below the rim and get shorter by half a
            // pixel at each end, following the basket's narrowing sides.
            cairo_move_to(cr, cx - 8.5 + i * 0.5, base - 8 + i * 2.7);
            cairo_line_to(cr, cx + 8.5 - i * 0.5, base - 8 + i * 2.7);
        }
        Line(cr, Darker(kThatch, 0.35), 0.6, false);
    });
}

void PaintPileWood(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 3.0;
        PileBase(cr, cx, base);
        // Logs stacked three, two, one, their cut ends towards the viewer.
        const double r = 2.8;
        for (int row = 0; row < 3; row++)
            for (int i = 0; i < 3 - row; i++) {
                // Centres each row on cx: the lowest has logs at -5.9, 0 and 5.9, the next at
                // -2.95 and 2.95, over the gaps. Rows rise by 4.6, less than a log's 5.6 across,
                // so they settle into one another. Going from the bottom up lets each row overlap
                // the one beneath.
                const double x = cx + (i - (2 - row) / 2.0) * (2 * r + 0.3), y = base - r - row * (2 * r - 1);
                // The bark reaches 3 pixels higher than the cut end drawn over it, which suggests
                // the log's length running back.
                RoundedRect(cr, x - r, y - r - 3, 2 * r, 2 * r + 3, r);
                Body(cr, kBark, 0.7);
                Ellipse(cr, x, y, r, r);
                Body(cr, kPlank, 0.7);
                Ellipse(cr, x, y, r * 0.45, r * 0.45);
                SetColour(cr, WithAlpha(kWoodDark, 0.6));
                cairo_set_line_width(cr, 0.5);
                cairo_stroke(cr);
            }
    });
}

void PaintPileStones(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 3.0;
        PileBase(cr, cx, base);
        // The two lower stones come first so that the upper ones rest on them.
        DrawStone(cr, cx - 5, base - 3, 4.5, 3.5, kStone, 1);
        DrawStone(cr, cx + 4, base - 3, 5, 3.5, kStoneDark, 2);
        DrawStone(cr, cx, base - 8, 5, 4, Lighter(kStone, 0.1), 3);
        DrawStone(cr, cx + 6, base - 8, 3, 2.5, kStone, 4);
    });
}

void PaintPileGold(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 3.0;
        PileBase(cr, cx, base);
        DrawNugget(cr, cx - 5, base - 3, 6, 1);
        DrawNugget(cr, cx + 4, base - 3, 6, 2);
        DrawNugget(cr, cx, base - 7, 7, 3);
        Emoji(cr, U'\U0001FA99', cx + 5, base - 9, 8);
        // Sparkles.
        for (const Point p : {Point{cx - 6, base - 11}, Point{cx + 2, base - 14}}) {
            // Both arms of a sparkle are stroked in one go, so the nearly opaque colour is not
            // laid twice where they cross.
            cairo_move_to(cr, p.x - 2, p.y);
            cairo_line_to(cr, p.x + 2, p.y);
            cairo_move_to(cr, p.x, p.y - 2);
            cairo_line_to(cr, p.x, p.y + 2);
            cairo_set_source_rgba(cr, 1, 1, 0.85, 0.95);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        }
    });
}

// --- Obstacles on the road ------------------------------------------------------------------

void PaintObstacleWood(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 5.0;
        GroundShadow(cr, cx + 1, base, 12, 4, 0.38);
        // Fallen trunks and branches across the way.
        DrawLog(cr, cx - 1, base - 3, 22, 5, 0.12);
        DrawLog(cr, cx + 1, base - 7, 18, 4.5, -0.2);
        cairo_move_to(cr, cx - 6, base - 9);
        cairo_line_to(cr, cx - 9, base - 14);
        // The side twig leaves the branch at its exact midpoint: halfway between (-6, -9) and (-9,
        // -14) is (-7.5, -11.5). Moving the branch means moving this point.
        cairo_move_to(cr, cx - 7.5, base - 11.5);
        cairo_line_to(cr, cx - 4, base - 14);
        Line(cr, kBark, 1.2);
        Ellipse(cr, cx - 8, base - 15, 3, 2);
        Ellipse(cr, cx - 3.5, base - 15, 2.5, 1.8);
        Body(cr, kLeaf, 0.6);
    });
}

// What is left where the fallen wood was: a patch of chips and twigs.
void PaintObstacleGone(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 5.0;
        // The patch lies at the same base as the fallen wood, so it is left just where the pile
        // was.
        Ellipse(cr, cx, base - 2, 10, 3.5);
        SetColour(cr, Colour{0.45, 0.33, 0.2, 0.45});
        cairo_fill(cr);
        // The seed is set inside the cel, so every cel shows the same scatter of chips.
        Random random("chips");
        for (int i = 0; i < 9; i++) {
            const double dy = random.Range(-2.5, 2.5), dx = random.Range(-8, 8);
            Ellipse(cr, cx + dx, base - 2 + dy, 1.2, 0.6);
            SetColour(cr, kPlank);
            cairo_fill(cr);
        }
    });
}

void PaintObstacleIce(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 5.0;
        GroundShadow(cr, cx + 1, base, 11, 4, 0.3);
        Polygon(cr, {{cx - 10, base},
                     {cx - 9, base - 9},
                     {cx - 4, base - 15},
                     {cx + 3, base - 13},
                     {cx + 10, base - 7},
                     {cx + 9, base}});
        Body(cr, Hex(0xBFE6F5, 0.92), 1);
        // A clear white facet on the left of the block, the side from which the tree crowns are
        // lit too. It lies wholly inside the outline.
        Polygon(cr, {{cx - 6, base - 3}, {cx - 5, base - 10}, {cx - 1, base - 13}, {cx - 2, base - 5}});
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_fill(cr);
        cairo_move_to(cr, cx + 2, base - 11);
        cairo_line_to(cr, cx + 4, base - 5);
        cairo_line_to(cr, cx + 7, base - 3);
        Line(cr, Hex(0x7ABAD8), 0.6, false);
    });
}

void PaintObstacleStones(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 5.0;
        GroundShadow(cr, cx + 1, base, 12, 4, 0.4);
        // The big boulder is first and the two smaller stones overlap its sides, which sets them
        // in front.
        DrawStone(cr, cx - 4, base - 6, 8, 7, kStoneDark, 31);
        DrawStone(cr, cx + 6, base - 4, 5.5, 4.5, kStone, 32);
        DrawStone(cr, cx - 9, base - 2, 3.5, 2.5, kStone, 33);
    });
}

// Rocks that give stone when broken: lighter, with a seam of cut blocks.
void PaintObstacleRes(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 5.0;
        GroundShadow(cr, cx + 1, base, 12, 4, 0.4);
        DrawStone(cr, cx - 2, base - 7, 10, 8, Hex(0xB8B0A0), 41);
        for (int i = 0; i < 3; i++) {
            // The three seams step 5 pixels to the right and start a pixel lower each time. All
            // their ends lie within the boulder's radii of 10 and 8, so no seam runs out over the
            // ground.
            cairo_move_to(cr, cx - 8 + i * 5, base - 10 + i);
            cairo_line_to(cr, cx - 5 + i * 5, base - 4);
        }
        Line(cr, Hex(0x6A6256), 0.7, false);
        DrawStone(cr, cx + 8, base - 2, 3, 2.5, kStone, 42);
    });
}

void PaintObstacleSwamp(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        // The pool is placed by its middle, 9 pixels above the cel's lower edge. With a vertical
        // radius of 6 that leaves 3 pixels below it.
        const double cx = picture.celWidth / 2.0, cy = picture.celHeight - 9.0;
        Ellipse(cr, cx, cy, 12, 6);
        Body(cr, Hex(0x5A6A34), 1);
        // The water is smaller than the mud and shifted a pixel left, leaving a wider bank on the
        // right where the reeds grow.
        Ellipse(cr, cx - 1, cy, 9, 4);
        Flat(cr, Hex(0x3E5A3A), 0);
        Ellipse(cr, cx - 3, cy - 1, 3, 1.2);
        cairo_set_source_rgba(cr, 0.8, 0.9, 0.7, 0.4);
        cairo_fill(cr);
        for (int i = 0; i < 4; i++) {
            // The reeds stand 1.5 pixels apart at the foot and 2 at the tip, so they spread like a
            // fan, with tips alternating between two heights.
            cairo_move_to(cr, cx + 6 + i * 1.5, cy + 2);
            cairo_line_to(cr, cx + 5 + i * 2, cy - 7 + (i % 2) * 2);
        }
        Line(cr, Hex(0x6A8A3A), 0.9, false);
        Ellipse(cr, cx + 7, cy - 8, 0.9, 1.8);
        Body(cr, Hex(0x6A4424), 0.4);
        Ellipse(cr, cx - 5, cy + 1, 1.3, 0.8);
        cairo_set_source_rgba(cr, 0.9, 1, 0.8, 0.5);
        cairo_fill(cr);
    });
}

void PaintObstacleCrack(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, cy = picture.celHeight - 9.0;
        cairo_move_to(cr, cx - 12, cy - 2);
        cairo_line_to(cr, cx - 5, cy - 4);
        cairo_line_to(cr, cx - 2, cy + 1);
        cairo_line_to(cr, cx + 4, cy - 1);
        cairo_line_to(cr, cx + 12, cy + 3);
        cairo_line_to(cr, cx + 5, cy + 4);
        cairo_line_to(cr, cx - 1, cy + 5);
        cairo_line_to(cr, cx - 6, cy + 1);
        cairo_close_path(cr);
        Body(cr, Hex(0x2A1E16), 1);
        // Traces the crack's upper edge again in a lighter colour, as the lit lip of the ground.
        // These are the first five corners of the shape above and have to be changed along with
        // them.
        cairo_move_to(cr, cx - 12, cy - 2);
        cairo_line_to(cr, cx - 5, cy - 4);
        cairo_line_to(cr, cx - 2, cy + 1);
        cairo_line_to(cr, cx + 4, cy - 1);
        cairo_line_to(cr, cx + 12, cy + 3);
        Line(cr, Hex(0xA0805A), 0.8, false);
        DrawStone(cr, cx + 8, cy - 4, 2.2, 1.6, kStone, 51);
    });
}

void PaintObstacleSands(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 5.0;
        GroundShadow(cr, cx + 1, base, 12, 3.5, 0.25);
        cairo_move_to(cr, cx - 12, base);
        // Two curves meeting at the crest (2, -11): a long slope on the left and a shorter,
        // steeper one on the right.
        cairo_curve_to(cr, cx - 8, base - 6, cx - 3, base - 12, cx + 2, base - 11);
        cairo_curve_to(cr, cx + 7, base - 10, cx + 9, base - 4, cx + 12, base);
        cairo_close_path(cr);
        Body(cr, kSand, 0.9);
        for (int i = 0; i < 3; i++) {
            // Each ripple starts 3 pixels further right and 2.5 higher than the last, climbing the
            // long slope. All are stroked together after the loop.
            cairo_move_to(cr, cx - 8 + i * 3, base - 2 - i * 2.5);
            cairo_curve_to(cr, cx - 4 + i * 3, base - 4 - i * 2.5, cx + i * 3, base - 3 - i * 2.5,
                           cx + 4 + i * 2, base - 4 - i * 2.5);
        }
        Line(cr, Darker(kSand, 0.25), 0.6, false);
    });
}

// --- Artefacts ----------------------------------------------------------------------------------

void StarFlower(cairo_t* cr, double cx, double cy, double r, Colour petal, Colour centre, int points) {
    for (int i = 0; i < points; i++) {
        const double a = i * 2 * M_PI / points - M_PI / 2;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + std::cos(a - 0.35) * r * 0.5, cy + std::sin(a - 0.35) * r * 0.5);
        cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
        cairo_line_to(cr, cx + std::cos(a + 0.35) * r * 0.5, cy + std::sin(a + 0.35) * r * 0.5);
        cairo_close_path(cr);
    }
    Body(cr, petal, 0.7);
    Ellipse(cr, cx, cy, r * 0.3, r * 0.3);
    Body(cr, centre, 0.5);
}

// Fades from 0.55 opacity to none at r and ignores the colour's own alpha. Callers paint it before
// the artefact so that the light lies behind.
void Glow(cairo_t* cr, double cx, double cy, double r, Colour colour) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(glow, 0, colour.r, colour.g, colour.b, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
}

// Base and top are y positions, top the smaller. The two leaves hang on base alone, so they stay
// put when PaintPicked shortens the stalk.
void Stem(cairo_t* cr, double cx, double base, double top) {
    cairo_move_to(cr, cx, base);
    cairo_line_to(cr, cx, top);
    Line(cr, Hex(0x5A8A3A), 1, false);
    for (int side = -1; side <= 1; side += 2) {
        Ellipse(cr, cx + side * 2.5, base - 2, 2.5, 1.1);
        Body(cr, Hex(0x7AAA5A), 0.4);
    }
}

void PaintEdelweiss(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 4.0;
        Glow(cr, cx, base - 9, 10, Colour{1, 1, 0.8, 1});
        Stem(cr, cx, base, base - 8);
        // The flower's centre disc has a radius of 0.3 * 7 = 2.1, so from base - 10 it reaches
        // just down to the stem's end at base - 8 and no gap shows.
        StarFlower(cr, cx, base - 10, 7, Hex(0xF4F4EC), Hex(0xE8D040), 7);
    });
}

// Cel 0 the flower about to be picked, cel 1 the bare stem it leaves.
void PaintPicked(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 4.0;
        // Cel 0 repeats the edelweiss's stem and flower without the glow; any later cel has a
        // stalk half as tall and no flower. The numbers match PaintEdelweiss, so the flower does
        // not jump when it is picked.
        Stem(cr, cx, base, base - (index == 0 ? 8 : 4));
        if (index == 0)
            StarFlower(cr, cx, base - 10, 7, Hex(0xF4F4EC), Hex(0xE8D040), 7);
    });
}

void PaintSeastar(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, cy = picture.celHeight / 2.0 + 2;
        Glow(cr, cx, cy, 11, Colour{1, 0.9, 0.7, 1});
        StarFlower(cr, cx, cy, 9, Hex(0xF08A3A), Hex(0xF8B060), 5);
        for (int i = 0; i < 5; i++) {
            // The same angles as in StarFlower for five points, so each dot lies on an arm's
            // middle line, halfway out: 4.5 of 9.
            const double a = i * 2 * M_PI / 5 - M_PI / 2;
            Ellipse(cr, cx + std::cos(a) * 4.5, cy + std::sin(a) * 4.5, 0.7, 0.7);
            SetColour(cr, Hex(0xFFF0D0));
            cairo_fill(cr);
        }
    });
}

void PaintQuest(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, cy = picture.celHeight / 2.0 + 1;
        Glow(cr, cx, cy, 11, Colour{1, 1, 0.8, 1});
        // The scroll is sized by the cel, 28 pixels in one 40 wide, while the glow keeps its fixed
        // radius of 11.
        Emoji(cr, U'\U0001F4DC', cx, cy, picture.celWidth * 0.7);
    });
}

void PaintFireFlower(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 4.0;
        Glow(cr, cx, base - 10, 11, Colour{1, 0.5, 0.1, 1});
        Stem(cr, cx, base, base - 8);
        // The blossom takes 0.6 of the cel's width, but stem and glow have fixed sizes, so a cel
        // of another width changes their proportion.
        Emoji(cr, U'\U0001F33A', cx, base - 11, picture.celWidth * 0.6);
    });
}

// A log adrift, with ripples round it.
void PaintFloating(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, cy = picture.celHeight / 2.0 + 3;
        // The ripple's ring goes first and the log lies over it, hiding the part that would cross
        // the wood.
        Ellipse(cr, cx, cy + 1, 11, 3.5);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        DrawLog(cr, cx, cy, 17, 4.5, -0.08);
        Ellipse(cr, cx - 9, cy + 2, 2, 0.8);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_fill(cr);
    });
}

// A hot spring among stones; the board blows its fountain as particles.
void PaintGeyser(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double cx = picture.celWidth / 2.0, base = picture.celHeight - 6.0;
        for (int i = 0; i < 6; i++) {
            const double a = i * M_PI / 3;
            // Six stones 60 degrees apart on a flattened ring, 8 by 3.5, as if seen from above at
            // a slant. The pool is painted after them and covers their inner edges.
            DrawStone(cr, cx + std::cos(a) * 8, base - 3 + std::sin(a) * 3.5, 3, 2.2, kStone, 60 + i);
        }
        Ellipse(cr, cx, base - 3, 6, 2.5);
        Body(cr, Hex(0x7FD0E8), 0.6);
        for (int i = 0; i < 3; i++) {
            // Each puff of steam is 5 pixels higher, 2 further right and a pixel wider in radius
            // than the last, and fainter: 0.55, 0.43, 0.31.
            Ellipse(cr, cx - 2 + i * 2, base - 9 - i * 5, 3 + i, 2.5 + i * 0.8);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.55 - i * 0.12);
            cairo_fill(cr);
        }
    });
}

// A cave's mouth in a rocky hill, two cells wide.
void PaintCave(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double w = picture.celWidth, base = picture.celHeight - 5.0, cx = w / 2;
        GroundShadow(cr, cx, base, w / 2 - 2, 4, 0.35);
        // The hill's feet follow the cel's width, but its heights and the mouth are fixed, so a
        // wider cel stretches only the slopes.
        Polygon(cr, {{2, base},
                     {4, base - 14},
                     {cx - 6, base - 24},
                     {cx + 6, base - 25},
                     {w - 4, base - 15},
                     {w - 2, base}});
        Body(cr, Hex(0x8A8070), 1);
        DrawStone(cr, 8, base - 16, 4, 3, kStoneDark, 71);
        cairo_move_to(cr, cx - 8, base);
        // A curve of this kind rises to three quarters of its control points' height, so the mouth
        // is 16 wide and 12 high, not 16.
        cairo_curve_to(cr, cx - 8, base - 16, cx + 8, base - 16, cx + 8, base);
        cairo_close_path(cr);
        cairo_pattern_t* dark = cairo_pattern_create_linear(0, base - 14, 0, base);
        cairo_pattern_add_color_stop_rgb(dark, 0, 0.05, 0.04, 0.04);
        cairo_pattern_add_color_stop_rgb(dark, 1, 0.2, 0.16, 0.12);
        cairo_set_source(cr, dark);
        cairo_fill(cr);
        cairo_pattern_destroy(dark);
        Ellipse(cr, cx + 2, base - 5, 1, 1);
        Ellipse(cr, cx + 5, base - 5, 1, 1);
        SetColour(cr, Hex(0xFFE070));
        cairo_fill(cr);
    });
}

// The picture the cave's dialog shows: inside the cave, a chest of gold by torchlight.
void PaintCaveDialog(Canvas& canvas, const Picture& picture) {
    // Paints straight onto the whole canvas and not cel by cel, so it suits a picture of one cel.
    cairo_t* cr = canvas.Context();
    const double w = picture.celWidth, h = picture.celHeight;
    cairo_pattern_t* back = cairo_pattern_create_radial(w / 2, h * 0.6, 10, w / 2, h * 0.6, w * 0.7);
    cairo_pattern_add_color_stop_rgb(back, 0, 0.55, 0.42, 0.28);
    cairo_pattern_add_color_stop_rgb(back, 1, 0.12, 0.09, 0.08);
    cairo_set_source(cr, back);
    RoundedRect(cr, 0, 0, w, h, 10);
    cairo_fill(cr);
    cairo_pattern_destroy(back);
    Random random("cave dialog");
    for (int i = 0; i < 14; i++) {
        const double x = random.Range(0, w);
        // The corners stand in a braced list, which C++ evaluates from left to right, so the tip's
        // sideways shift is drawn before its length. The tips hang 14 to 34 pixels down.
        Polygon(cr, {{x - 8, 0}, {x + 8, 0}, {x + random.Range(-2, 2), random.Range(14, 34)}});
        Body(cr, Hex(0x5A4A3C), 1);
    }
    Ellipse(cr, w / 2, h * 0.88, w * 0.45, h * 0.1);
    SetColour(cr, Colour{0.3, 0.22, 0.15, 0.8});
    cairo_fill(cr);
    cairo_save(cr);
    // From here the units are four times larger and start at the chest's middle, so the box 16
    // wide covers 64 pixels. The shapes are those of PaintHelpGold with one nugget more, and Body
    // is given 0.4 where that one has 0.8 to allow for the enlargement.
    cairo_translate(cr, w / 2, h * 0.62);
    cairo_scale(cr, 4, 4);
    RoundedRect(cr, -8, -2, 16, 9, 1);
    Body(cr, Hex(0x8A5A2C), 0.4);
    DrawNugget(cr, -3, -3, 4, 4);
    DrawNugget(cr, 2, -3.5, 4, 5);
    DrawNugget(cr, 0, -5, 3.5, 6);
    Polygon(cr, {{-8.5, -3}, {-6, -9}, {8, -9}, {8.5, -4}});
    Body(cr, Hex(0x9A6A34), 0.4);
    cairo_restore(cr);
    // After the restore the units are pixels again. The frame is inset by 1 because a stroke 2
    // wide lies half on either side of its path, so it covers exactly the outermost 2 pixels.
    RoundedRect(cr, 1, 1, w - 2, h - 2, 10);
    SetColour(cr, Hex(0x3A2A1C));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// --- Landmarks drawn over the road ------------------------------------------------------------

// The cave's rocky brow, which the road runs under.
void PaintCaveBrow(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.celWidth, h = picture.celHeight;
    cairo_move_to(cr, 0, h);
    // The outer edge goes over the top from left to right and the inner edge comes back below it,
    // so the shape is a band. The opening between x = 12 and w - 12, under 0.35 of the height,
    // stays unpainted and lets the road show through.
    cairo_curve_to(cr, 2, h * 0.3, w * 0.3, 2, w / 2, 2);
    cairo_curve_to(cr, w * 0.7, 2, w - 2, h * 0.3, w, h);
    cairo_line_to(cr, w - 12, h);
    cairo_curve_to(cr, w - 14, h * 0.5, w * 0.65, h * 0.35, w / 2, h * 0.35);
    cairo_curve_to(cr, w * 0.35, h * 0.35, 14, h * 0.5, 12, h);
    cairo_close_path(cr);
    Body(cr, Hex(0x8A8070), 1.2);
    DrawStone(cr, w * 0.3, h * 0.18, 5, 3, kStoneDark, 81);
    DrawStone(cr, w * 0.7, h * 0.2, 4, 3, kStoneDark, 82);
}

void PaintSignpost(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.celWidth, h = picture.celHeight, cx = w / 2;
    GroundShadow(cr, cx, h - 4, 6, 2, 0.35);
    cairo_move_to(cr, cx, h - 4);
    cairo_line_to(cr, cx, 6);
    Line(cr, kWoodDark, 2);
    // Two boards over the post, the upper pointing right and the lower its mirror image pointing
    // left. Their heights are fixed, reaching down to y = 27, whatever the picture's size.
    Polygon(cr, {{cx - 12, 8}, {cx + 9, 8}, {cx + 13, 12}, {cx + 9, 16}, {cx - 12, 16}});
    Body(cr, kPlank, 0.8);
    Polygon(cr, {{cx + 12, 19}, {cx - 9, 19}, {cx - 13, 23}, {cx - 9, 27}, {cx + 12, 27}});
    Body(cr, kWood, 0.8);
}

// Base is where the wall's sides meet the ground; the front bulges about 3 pixels below it. The
// rim lies 8 pixels up: for a radius of 12 it is an ellipse 4.2 high in radius, with a dark
// opening of 9 by 2.64 set inside. Wall, rim and opening must be painted in this order, each over
// the last.
void StoneWallRound(cairo_t* cr, double cx, double base, double r) {
    cairo_move_to(cr, cx - r, base - 8);
    cairo_line_to(cr, cx - r, base);
    cairo_curve_to(cr, cx - r, base + 4, cx + r, base + 4, cx + r, base);
    cairo_line_to(cr, cx + r, base - 8);
    cairo_close_path(cr);
    Body(cr, kStone, 1);
    Ellipse(cr, cx, base - 8, r, r * 0.35);
    Body(cr, kStoneDark, 1);
    Ellipse(cr, cx, base - 8, r * 0.75, r * 0.22);
    Flat(cr, Hex(0x20303A), 0);
    for (int i = 1; i < 3; i++) {
        // Two courses split the 8-pixel wall into three. They bow downwards almost as much as its
        // lower edge, which makes the wall look round.
        cairo_move_to(cr, cx - r, base - 8 + i * 2.7);
        cairo_curve_to(cr, cx - r, base - 5 + i * 2.7, cx + r, base - 5 + i * 2.7, cx + r,
                       base - 8 + i * 2.7);
    }
    Line(cr, kStoneDark, 0.5, false);
}

void PaintWell(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, base = h - 6;
    GroundShadow(cr, cx, base, 15, 4, 0.35);
    StoneWallRound(cr, cx, base, 12);
    for (int side = -1; side <= 1; side += 2) {
        // The posts start level with the rim's middle and end 2 pixels above the roof's lower
        // edge. The roof is painted after them and hides their tops.
        cairo_move_to(cr, cx + side * 10, base - 8);
        cairo_line_to(cr, cx + side * 10, base - 28);
        Line(cr, kWoodDark, 1.8);
    }
    Polygon(cr, {{cx - 15, base - 26}, {cx, base - 38}, {cx + 15, base - 26}});
    Body(cr, kRoof, 1);
    cairo_move_to(cr, cx, base - 24);
    cairo_line_to(cr, cx, base - 14);
    Line(cr, Hex(0xC8A060), 0.7, false);
    // The bucket covers the rope's last pixel, so the two look joined.
    RoundedRect(cr, cx - 2.5, base - 15, 5, 5, 1);
    Body(cr, kWood, 0.6);
}

void PaintMist(Canvas& canvas, const Picture& picture) {
    cairo_t* cr = canvas.Context();
    const double w = picture.celWidth, h = picture.celHeight;
    Random random("mist");
    for (int i = 0; i < 10; i++) {
        // The middles keep to the central part of the picture while the radii reach 0.38 of the
        // height, so a puff can pass the upper or lower edge by about 3 percent at most, where it
        // has all but faded.
        const double x = random.Range(w * 0.15, w * 0.85), y = random.Range(h * 0.35, h * 0.65);
        const double r = random.Range(h * 0.2, h * 0.38);
        cairo_pattern_t* puff = cairo_pattern_create_radial(x, y, 0, x, y, r);
        // Puffs build up where they overlap: two at 0.35 laid middle on middle give 1 - 0.65 *
        // 0.65, about 0.58. More puffs therefore thicken the mist as well as spread it.
        cairo_pattern_add_color_stop_rgba(puff, 0, 1, 1, 1, 0.35);
        cairo_pattern_add_color_stop_rgba(puff, 1, 1, 1, 1, 0);
        cairo_set_source(cr, puff);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(puff);
    }
}

// Ties each picture's name to the function that paints it. Both cave overlays share one painter,
// so a change to the brow shows on both levels.
const Painter kNaturePainters[] = {
    {"ep01_tree", PaintTree},
    {"ep01_tree_stump", PaintStump},
    {"sh_palm", PaintPalm},
    {"ep01_bush", PaintBush},
    {"ep01_gen", PaintWildGround},
    {"ep01_bonusgen", PaintBonusStone},
    {"ep01_help_food", PaintHelpFood},
    {"ep01_help_gold", PaintHelpGold},
    {"ep01_help_wood", PaintHelpWood},
    {"sh_pile_food", PaintPileFood},
    {"sh_pile_wood", PaintPileWood},
    {"sh_pile_stones", PaintPileStones},
    {"sh_pile_gold", PaintPileGold},
    {"ep01_obst_wood", PaintObstacleWood},
    {"ep01_obst_gone", PaintObstacleGone},
    {"ep01_obst_ice", PaintObstacleIce},
    {"ep01_obst_stones", PaintObstacleStones},
    {"ep01_obst_res", PaintObstacleRes},
    {"ep01_obst_swamp", PaintObstacleSwamp},
    {"ep01_obst_crack", PaintObstacleCrack},
    {"ep01_obst_sands", PaintObstacleSands},
    {"ep01_art_edelweiss", PaintEdelweiss},
    {"ep01_art_picked", PaintPicked},
    {"ep01_art_seastar", PaintSeastar},
    {"ep01_art_quest", PaintQuest},
    {"ep01_art_fire_flower", PaintFireFlower},
    {"ep01_floating", PaintFloating},
    {"ep01_geyser", PaintGeyser},
    {"ep01_cave", PaintCave},
    {"ep01_cave_dialog", PaintCaveDialog},
    {"level01_cave_ov", PaintCaveBrow},
    {"level08_cave_ov", PaintCaveBrow},
    {"level02_sign_ov", PaintSignpost},
    {"level03_well_ov", PaintWell},
    {"level04_mist_ov", PaintMist},
};

} // namespace

// Hands out a view of the static table, not a copy; it stays valid for the whole run.
std::span<const Painter> NaturePainters() {
    return kNaturePainters;
}

} // namespace art
