// Animals, the octopus, guards and idols, birds and fish.

#include "tools/resgen/Painters.h"
#include "tools/resgen/kit/Figures.h"
#include "tools/resgen/kit/Glyphs.h"
#include "tools/resgen/kit/Style.h"

#include <cmath>

namespace art {

namespace {

using namespace palette;

// Each of these creatures is a single code point above U+FFFF, so it is held as a char32_t, the
// form in which Emoji is given its glyph throughout.
constexpr char32_t kBear = U'\U0001F43B';
constexpr char32_t kOctopus = U'\U0001F419';
constexpr char32_t kBird = U'\U0001F426';
constexpr char32_t kFish = U'\U0001F41F';
constexpr char32_t kTropicalFish = U'\U0001F420';
constexpr char32_t kMoai = U'\U0001F5FF';

// The bear's face glyph stands on a body of its own, so that the animal reads at a glance from
// above: it sits and sways its head (bear), or runs off on all fours (leaving).
void Bear(cairo_t* cr, double cx, double base, double size, int frame, bool running) {
    // The shadow goes down first, so the body covers it. It stays at base without the bob, which
    // makes the running bear seem to leave the ground.
    GroundShadow(cr, cx, base, size * 0.42, size * 0.12, 0.4);
    // Over frames 0 to 3 the sine gives 0, 1, 0, -1, and fabs turns that into two hops per cycle.
    // At size 40 the lift is 0, 3.2, 0, 3.2.
    const double bob = running ? std::fabs(std::sin(frame * M_PI / 2)) * size * 0.08 : 0;
    const Colour fur = Hex(0x9A5E32);
    if (running) {
        Ellipse(cr, cx + size * 0.05, base - size * 0.28 - bob, size * 0.36, size * 0.22);
        Body(cr, fur, 1);
        for (int leg = 0; leg < 4; leg++) {
            const double x = cx - size * 0.25 + leg * size * 0.16;
            // The legs are a quarter cycle apart. In frame 0 the four swings are 0, +0.06, 0 and
            // -0.06 of size, and each frame passes the pattern on by one leg.
            const double swing = std::sin(frame * M_PI / 2 + leg * M_PI / 2) * size * 0.06;
            cairo_move_to(cr, x, base - size * 0.2 - bob);
            // The foot leaves out the bob that the hip has, so the leg stretches while the body is
            // up and the feet keep to the ground.
            cairo_line_to(cr, x + swing, base - size * 0.02);
            Line(cr, Darker(fur, 0.2), size * 0.1);
        }
        // The head comes last and ahead of the body, over its right end, so the bear faces the way
        // it runs. It shares the bob, or it would come loose from the body.
        Emoji(cr, kBear, cx + size * 0.3, base - size * 0.44 - bob, size * 0.5);
    } else {
        Ellipse(cr, cx, base - size * 0.26, size * 0.3, size * 0.26);
        Body(cr, fur, 1);
        // The loop takes the values -1 and 1, which puts one paw on either side of cx.
        for (int side = -1; side <= 1; side += 2) {
            Ellipse(cr, cx + side * size * 0.18, base - size * 0.06, size * 0.1, size * 0.07);
            Body(cr, Darker(fur, 0.15), 0.8);
        }
        // The head leans by 0, 8, 0, -8 over four frames, so the last cel leads back into the
        // first.
        const double tilt = std::sin(frame * M_PI / 2) * 8;
        Emoji(cr, kBear, cx, base - size * 0.56, size * 0.58, EmojiStyle{.angle = tilt});
    }
}

// The smaller side of the cel sets the bear's size, so a wide or a tall cel does not cut it off.
// The feet stand 3 units above the lower edge.
void PaintBear(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        Bear(cr, picture.celWidth / 2.0, picture.celHeight - 3.0,
             std::min(picture.celWidth, picture.celHeight), index, false);
    });
}

// The bear's cx is the same in all cels: they hold the gait alone, with no travel across the
// picture.
void PaintBearOut(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        Bear(cr, picture.celWidth / 2.0, picture.celHeight - 3.0,
             std::min(picture.celWidth, picture.celHeight), index, true);
    });
}

// The octopus in the water: the glyph with its arms waving, ripples round it. Rising from the
// water, `emerge` goes from 0 (under) to 1 (up).
void Octopus(cairo_t* cr, double cx, double cy, double size, int frame, double emerge) {
    for (int ring = 0; ring < 2; ring++) {
        // The rings breathe with the frame's parity: radii of 0.30 and 0.42 of size in even
        // frames, 0.34 and 0.46 in odd ones. The outer ring is the fainter, 0.35 against 0.55.
        const double r = size * (0.3 + 0.12 * ring + 0.04 * (frame % 2));
        Ellipse(cr, cx, cy + size * 0.25, r, r * 0.35);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.55 - ring * 0.2);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_save(cr);
    // The lower edge of this clip is the waterline. It lies at cy - 0.45 size when emerge is 0 and
    // at cy + 0.25 size when it is 1, the height of the ripples' centre. A clip can only shrink,
    // so the save and restore round it are needed to lift it again.
    cairo_rectangle(cr, cx - size, cy - size, size * 2, size * 0.55 + size * 0.7 * emerge);
    cairo_clip(cr);
    // The height factor runs 1, 1.08, 1, 0.92 in step with the tilt of 0, 6, 0, -6, so a single
    // glyph seems to move its arms.
    const double squash = 1 + 0.08 * std::sin(frame * M_PI / 2);
    // The glyph starts half a size too low and rises to cy as emerge reaches 1, while the clip
    // above opens downwards.
    Emoji(cr, kOctopus, cx, cy + size * (1 - emerge) * 0.5, size * 0.8,
          EmojiStyle{.angle = std::sin(frame * M_PI / 2) * 6, .squash = squash});
    cairo_restore(cr);
}

void PaintOctopus(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        Octopus(cr, picture.celWidth / 2.0, picture.celHeight / 2.0,
                std::min(picture.celWidth, picture.celHeight), index, 1);
    });
}

void PaintOctopusSwim(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        // With four cels emerge is 0.25, 0.5, 0.75 and 1, so the last cel has the octopus fully
        // up, as PaintOctopus draws it. The cast keeps the division from being done in whole
        // numbers.
        Octopus(cr, picture.celWidth / 2.0, picture.celHeight / 2.0,
                std::min(picture.celWidth, picture.celHeight), index, double(index + 1) / picture.Cels());
    });
}

// Two birds on the ground, pecking in turn.
void PaintBirdsPecking(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        for (int b = 0; b < 2; b++) {
            // The second bird stands further right and lower, and being drawn later it overlaps
            // the first as the nearer one.
            const double x = w * (0.35 + 0.32 * b), base = h * (0.7 + 0.12 * b);
            // In a cycle of four cels bird 1 pecks in cel 0 and bird 0 in cel 1; in cels 2 and 3
            // both stand upright.
            const bool down = (index + b) % 4 == 1;
            GroundShadow(cr, x, base, w * 0.14, 1.5, 0.3);
            // Pecking lowers the glyph by 2 units and tilts it by 25. The sign of the tilt changes
            // for the second bird because that one is mirrored.
            Emoji(cr, kBird, x, base - w * 0.14 + (down ? 2 : 0), w * 0.34,
                  EmojiStyle{.mirror = b == 1, .angle = down ? (b ? -25.0 : 25.0) : 0.0});
        }
    });
}

// The same birds taking off: higher and smaller each cel.
void PaintBirdsFlying(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        // Counting from index + 1 means the first cel is already off the ground: with four cels t
        // is 0.25, 0.5, 0.75, 1 and the height goes 0.5, 0.4, 0.3, 0.2 of h.
        const double t = double(index + 1) / picture.Cels();
        for (int b = 0; b < 2; b++) {
            const double x = w * (0.35 + 0.32 * b) + t * w * 0.15, y = h * (0.6 - 0.4 * t) + b * 3;
            // Tilt and squash switch with the parity of the cel, which stands in for wingbeats, as
            // the glyph has just one pose.
            Emoji(cr, kBird, x, y, w * (0.34 - 0.08 * t),
                  EmojiStyle{.mirror = b == 1,
                             .angle = (index % 2 ? -15.0 : 10.0),
                             .squash = index % 2 ? 0.8 : 1.0});
        }
    });
}

// Fish under the surface: dark shapes circling under ripples.
void PaintFishes(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        for (int f = 0; f < 2; f++) {
            // Each cel is a quarter turn and the two fish are half a turn apart, so they stay
            // opposite each other and four cels close the circle.
            const double a = index * M_PI / 2 + f * M_PI;
            const double x = w / 2 + std::cos(a) * w * 0.22, y = h / 2 + std::sin(a) * h * 0.15;
            Emoji(cr, f ? kTropicalFish : kFish, x, y, w * 0.36,
                  EmojiStyle{.outline = false, .mirror = std::sin(a) > 0, .alpha = 0.75});
        }
        // The ripple's half width loses one unit per cel, while its height stays the same.
        Ellipse(cr, w / 2, h / 2, w * 0.4 - index, h * 0.22);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    });
}

// A fish leaping out of the water in an arc and diving back.
void PaintFishJump(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        // Taking the middle of each cel keeps the fish off the very ends of the arc. With four
        // cels t is 0.125, 0.375, 0.625 and 0.875, and y is about 0.56, 0.29, 0.29 and 0.56 of h.
        const double t = (index + 0.5) / picture.Cels();
        const double x = w * (0.2 + 0.6 * t), y = h * 0.75 - std::sin(t * M_PI) * h * 0.5;
        // The splash ring lies where the fish left the water in cels 0 and 1, then where it will
        // land. The fixed 2 is half of a four-cel picture.
        Ellipse(cr, w * (index < 2 ? 0.25 : 0.75), h * 0.8, w * 0.18, h * 0.06);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The tilt follows the arc from -37.5 to 37.5 over four cels, level at its top.
        Emoji(cr, kFish, x, y, w * 0.45, EmojiStyle{.angle = (t - 0.5) * 100});
    });
}

// The big bird that flies over the board, seen from above: wings beating through the four cels.
void BirdFromAbove(cairo_t* cr, double cx, double cy, double w, int frame, bool shadow) {
    // Over four frames beat is 1, 0, -1, 0. The wing tips then lie 0.60, 0.30, 0 and 0.30 of w
    // from the body's axis, since span and lift add up there.
    const double beat = std::cos(frame * M_PI / 2);
    const double span = w * (0.3 + 0.18 * beat), lift = w * 0.12 * beat;
    // One closed outline runs from the breast along one wing to the tail and back along the other.
    // The second half repeats the first with the offsets from cy negated; change a point in one
    // half and its twin must follow.
    cairo_move_to(cr, cx + w * 0.18, cy);
    cairo_curve_to(cr, cx + w * 0.05, cy - w * 0.08, cx - w * 0.05, cy - span * 0.2, cx - w * 0.02,
                   cy - span - lift);
    cairo_curve_to(cr, cx - w * 0.14, cy - span * 0.7, cx - w * 0.16, cy - span * 0.3, cx - w * 0.12,
                   cy - w * 0.04);
    cairo_line_to(cr, cx - w * 0.3, cy - w * 0.07);
    cairo_line_to(cr, cx - w * 0.3, cy + w * 0.07);
    cairo_line_to(cr, cx - w * 0.12, cy + w * 0.04);
    cairo_curve_to(cr, cx - w * 0.16, cy + span * 0.3, cx - w * 0.14, cy + span * 0.7, cx - w * 0.02,
                   cy + span + lift);
    cairo_curve_to(cr, cx - w * 0.05, cy + span * 0.2, cx + w * 0.05, cy + w * 0.08, cx + w * 0.18, cy);
    cairo_close_path(cr);
    // The shadow uses the same outline as the bird, so the two match frame by frame. It stops here
    // because the head and beak would lie over the body as darker patches at this alpha.
    if (shadow) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_fill(cr);
        return;
    }
    Body(cr, Hex(0x8A5A34), 1);
    Ellipse(cr, cx + w * 0.19, cy, w * 0.06, w * 0.05);
    Body(cr, Hex(0xF2F0E8), 0.7);
    Polygon(cr, {{cx + w * 0.24, cy - w * 0.015}, {cx + w * 0.29, cy}, {cx + w * 0.24, cy + w * 0.015}});
    Flat(cr, kGold, 0.4);
}

void PaintBird(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        BirdFromAbove(cr, picture.celWidth / 2.0, picture.celHeight / 2.0, picture.celWidth, index, false);
    });
}

// Size, centre and frame are the same as in PaintBird; a change to one of the two calls must be
// made in both.
void PaintBirdShadow(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        BirdFromAbove(cr, picture.celWidth / 2.0, picture.celHeight / 2.0, picture.celWidth, index, true);
    });
}

// The idol: a stone head on a plinth with offerings before it.
void PaintIdol(Canvas& canvas, const Picture& picture) {
    // The cel's index is not used, so all cels of the idol are alike.
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double w = picture.celWidth, h = picture.celHeight, cx = w / 2, base = h - 4;
        GroundShadow(cr, cx, base, w * 0.4, 3, 0.4);
        RoundedRect(cr, cx - w * 0.32, base - 6, w * 0.64, 6, 1);
        Body(cr, kStoneDark, 0.9);
        // The centre is 0.33 h above the plinth and the glyph is 0.7 h high, so its foot sinks
        // 0.02 h into the stone and no gap shows.
        Emoji(cr, kMoai, cx, base - 6 - h * 0.33, h * 0.7);
        Emoji(cr, U'\U0001F56F', cx - w * 0.32, base - 5, w * 0.3, EmojiStyle{.outline = false});
    });
}

// The three guard painters start from this figure. It is returned by value, so what a cel changes
// does not carry over into the next.
Figure Barbarian(int direction) {
    Figure f;
    f.direction = direction;
    f.height = 26;
    f.shirt = Hex(0x8A6A3A);
    f.trousers = Hex(0x5A3A22);
    f.headwear = Headwear::Horned;
    f.burly = true;
    f.tool = Tool::Hammer;
    return f;
}

void PaintBarbarian(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        Figure f = Barbarian(0);
        // The lean is 0, 0.06, 0, -0.06 over four cels, just enough to look alive.
        f.bend = 0.06 * std::sin(index * M_PI / 2);
        DrawFigure(cr, picture.celWidth / 2.0, picture.celHeight - 4.0, f);
    });
}

// Idle: he shifts from foot to foot and swings his club.
void PaintBarbarianIdle(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        Figure f = Barbarian(index % 2 ? 1 : 7);
        f.arms = Arms::Swing;
        // The swing goes 0.3, 0.55, 0.3, 0.05 over four cels, while the direction switches between
        // 7 and 1 with the parity.
        f.swing = 0.3 + 0.25 * std::sin(index * M_PI / 2);
        DrawFigure(cr, picture.celWidth / 2.0, picture.celHeight - 4.0, f);
    });
}

// Paid, the guard marches off to the right.
void PaintVikingGo(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        Figure f = Barbarian(2);
        f.walking = true;
        // The step runs from 0 up to, but not including, 1, so a looped walk does not show the
        // same pose twice.
        f.step = double(index) / picture.Cels();
        // The hammer that Barbarian set is taken away, and the sack is carried in its place.
        f.tool = Tool::None;
        f.load = Load::Sack;
        // On top of the walk he moves 2 units right per cel: -4, -2, 0, 2 from the centre over
        // four cels.
        DrawFigure(cr, picture.celWidth / 2.0 - 4 + index * 2, picture.celHeight - 4.0, f);
    });
}

// The valley's envoy: robed, crowned, a scroll in hand.
void PaintLegate(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        Figure f;
        f.height = 26;
        f.shirt = Hex(0x6A3A9A);
        f.trousers = Hex(0x4A2A6A);
        f.headwear = Headwear::Crown;
        f.arms = Arms::Forward;
        f.tool = Tool::Book;
        DrawFigure(cr, picture.celWidth / 2.0, picture.celHeight - 4.0, f);
    });
}

// Pairs a picture's name with the function that paints it. Two names may share a painter, as the
// two octopus pictures do.
const Painter kCreaturesPainters[] = {
    {"ep01_bear", PaintBear},
    {"ep01_bear_out", PaintBearOut},
    {"sh_octopus", PaintOctopus},
    {"sh_octopuss", PaintOctopus},
    {"sh_octopuss_swim", PaintOctopusSwim},
    {"ep01_birds", PaintBirdsPecking},
    {"ep01_birds_fly", PaintBirdsFlying},
    {"ep01_fishes", PaintFishes},
    {"ep01_fishes_jump", PaintFishJump},
    {"ep01_bird", PaintBird},
    {"ep01_bird_shadow", PaintBirdShadow},
    {"ep01_idol", PaintIdol},
    {"ep01_barbarian", PaintBarbarian},
    {"ep01_barbarian_idle", PaintBarbarianIdle},
    {"ep01_viking_go", PaintVikingGo},
    {"valley_legate", PaintLegate},
};

} // namespace

// The span points into the constant table above, which lives as long as the program, so callers
// may keep it. Its length comes from the array, and a new row needs no count changed.
std::span<const Painter> CreaturePainters() {
    return kCreaturesPainters;
}

} // namespace art
