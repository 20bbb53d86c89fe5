// The workers: walking in the eight directions empty and loaded, at their work, on the transports
// and cheering; and the people at work in and beside the buildings.

#include "tools/resgen/Painters.h"
#include "tools/resgen/kit/Figures.h"
#include "tools/resgen/kit/Style.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace {

// Where a worker's soles stand in a 64 x 64 cel: the board draws the cel centred on the
// worker's cell and 8 pixels higher, so this is just below the cell's middle.
constexpr double kFeetX = 32, kFeetY = 43;
// Worker() gives every figure this height; the balloon's passenger then overrides it with 15 to
// fit the basket.
constexpr double kWorkerHeight = 21;

// The base for every worker cel: callers set the pose on the returned figure and leave the rest at
// Figure's defaults. Judging by the callers, 0 faces the player, 2 right, 4 away and 6 left, with
// the odd numbers between them.
Figure Worker(int direction) {
    Figure f;
    f.direction = direction;
    f.height = kWorkerHeight;
    return f;
}

// The swing of a tool over a loop of `frames` cels that strikes on `strike`: a slow lift, a
// quick blow, a short rest.
double SwingAt(int frame, int frames, int strike) {
    // Counts the cels since the last blow, wrapping round the loop. In C++ the remainder of a
    // negative number is negative, so frames is added before the second remainder: frame 2 of 10
    // with strike 6 gives -4, then 6.
    const int since = ((frame - strike) % frames + frames) % frames;
    const double t = double(since) / frames;
    // The result is 1 at the blow and 0 with the tool fully lifted. This first stretch is the
    // rest, easing from 1 to 0.85 over 12% of the loop.
    if (t < 0.12)
        return 1.0 - t / 0.12 * 0.15;
    // The lift, from 0.85 to 0 over the next 73%. The pieces meet at their ends, so changing one
    // limit means changing its neighbour too, or the tool jumps.
    if (t < 0.85)
        return 0.85 * (1 - (t - 0.12) / 0.73);
    // The blow, from 0 back to 1 in the last 15%. With 10 cels and strike 6, cel 4 gives about
    // 0.06, cel 5 gives 0.33, cel 6 gives 1 and cel 7 gives 0.875.
    return (t - 0.85) / 0.15;
}

// Rows by direction, cels by frame.
template <typename Pose> void PaintDirections(Canvas& canvas, const Picture& picture, Pose pose) {
    // The pose callback changes the figure before it is drawn, and receives the column and the
    // number of columns, so each row is a complete loop of its own. Rows past the eighth start
    // again at direction 0.
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int col) {
        Figure f = Worker(row % 8);
        pose(f, col, picture.cols);
        DrawFigure(cr, kFeetX, kFeetY, f);
    });
}

void PaintRun(Canvas& canvas, const Picture& picture) {
    PaintDirections(canvas, picture, [](Figure& f, int frame, int frames) {
        f.walking = true;
        // Stays below 1: with 8 cels the last is 0.875, so the loop runs on into cel 0 without
        // showing the same stride twice.
        f.step = double(frame) / frames;
    });
}

void PaintRunBag(Canvas& canvas, const Picture& picture) {
    PaintDirections(canvas, picture, [](Figure& f, int frame, int frames) {
        f.walking = true;
        f.step = double(frame) / frames;
        f.load = Load::Sack;
    });
}

void PaintChop(Canvas& canvas, const Picture& picture) {
    PaintDirections(canvas, picture, [](Figure& f, int frame, int frames) {
        f.arms = Arms::Swing;
        f.tool = Tool::Axe;
        // Integer arithmetic on a cel number counted from 0: 10 cels strike on cel 6 and 12 on cel
        // 7. PaintHack uses the same timing.
        f.swing = SwingAt(frame, frames, frames * 3 / 5);
    });
}

void PaintHack(Canvas& canvas, const Picture& picture) {
    PaintDirections(canvas, picture, [](Figure& f, int frame, int frames) {
        f.arms = Arms::Swing;
        f.tool = Tool::Pick;
        f.bend = 0.15;
        f.swing = SwingAt(frame, frames, frames * 3 / 5);
    });
}

void PaintDig(Canvas& canvas, const Picture& picture) {
    PaintDirections(canvas, picture, [](Figure& f, int frame, int frames) {
        f.arms = Arms::Swing;
        f.tool = Tool::Shovel;
        f.swing = SwingAt(frame, frames, frames / 2);
        // Must follow the swing, which it reads: the back goes from 0.25 with the shovel lifted to
        // 0.5 as it bites.
        f.bend = 0.25 + 0.25 * f.swing;
    });
}

void PaintRepair(Canvas& canvas, const Picture& picture) {
    // The blow lands with the hammer's sound, on the fifth cel.
    PaintDirections(canvas, picture, [](Figure& f, int frame, int frames) {
        f.arms = Arms::Swing;
        f.tool = Tool::Hammer;
        // Cels count from 0, so 4 is the fifth. The number is fixed because it follows the sound
        // and not the length of the loop; a longer row adds time to the lift and leaves the blow
        // on the same cel.
        f.swing = SwingAt(frame, frames, 4);
    });
}

void PaintBuild(Canvas& canvas, const Picture& picture) {
    // Kneeling at the road or the bridge with a hammer; the blow lands on the seventh cel.
    PaintDirections(canvas, picture, [](Figure& f, int frame, int frames) {
        f.arms = Arms::Swing;
        f.tool = Tool::Hammer;
        f.bend = 0.55;
        // 6 is the seventh cel counted from 0. As in PaintRepair, it does not move when the number
        // of columns changes.
        f.swing = SwingAt(frame, frames, 6);
    });
}

void PaintGather(Canvas& canvas, const Picture& picture) {
    // Bends to pick on the second and the tenth cels, where the picking sounds play.
    PaintDirections(canvas, picture, [](Figure& f, int frame, int) {
        // Peaks at 1 on frames 1 and 9 and falls to 0 on frame 5. The period is a fixed eight
        // cels, so the row closes smoothly only when its length is a multiple of eight.
        const double wave = 0.5 + 0.5 * std::cos(2 * M_PI * (frame - 1) / 8.0);
        f.bend = 0.9 * wave;
        f.arms = Arms::Reach;
        f.tool = Tool::None;
    });
}

void PaintThrowRope(Canvas& canvas, const Picture& picture) {
    // The coil whirls over the head and leaves the hand on the ninth cel.
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int col) {
        Figure f = Worker(row % 8);
        // Column 8 is the ninth cel. Before it the arms whirl and the coil circles; from it on the
        // arms are held still and the coil flies.
        const bool thrown = col >= 8;
        f.arms = Arms::Up;
        f.step = thrown ? 0.25 : double(col) / 8;
        DrawFigure(cr, kFeetX, kFeetY, f);
        // One turn in eight cels, so the whirl is back at its starting angle just as the coil is
        // let go.
        const double angle = 2 * M_PI * col / 8.0;
        // In the whirl the coil's centre swings 6 pixels to either side at a constant height of y
        // 17. After the throw it stays centred and climbs 4 pixels a cel: y 13 at column 8, 9 at
        // column 9, 5 at column 10.
        const double cx = kFeetX + (thrown ? 0 : std::cos(angle) * 6),
                     cy = kFeetY - 26 - (thrown ? (col - 7) * 4 : 0);
        Ellipse(cr, cx, cy, 3.2, thrown ? 2.0 : 1.6);
        Line(cr, Hex(0xC8A060), 1.1);
        // The loose end of the rope, from a fixed point above the worker to the coil. Its far end
        // uses cx and cy, so it stretches as the coil rises.
        cairo_move_to(cr, kFeetX + 2, kFeetY - 24);
        cairo_curve_to(cr, kFeetX + 4, kFeetY - 28, cx - 2, cy + 4, cx, cy + 1.5);
        Line(cr, Hex(0xC8A060), 0.8, false);
    });
}

void PaintHanging(Canvas& canvas, const Picture& picture, bool bag) {
    // Hand over hand along the rope the rope item draws.
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int col) {
        Figure f = Worker(row % 8);
        f.arms = Arms::Up;
        f.walking = true;
        f.step = double(col) / picture.cols;
        // The worker hangs clear of the ground, so a shadow at the feet would look wrong.
        f.shadow = false;
        // Held at one value in every cel, so that the body keeps its height along the rope;
        // PaintHappy varies the same field to make a jump.
        f.hop = 3;
        if (bag)
            f.load = Load::Sack;
        DrawFigure(cr, kFeetX, kFeetY, f);
    });
}

void PaintRunRope(Canvas& canvas, const Picture& picture) {
    PaintHanging(canvas, picture, false);
}
void PaintRunRopeBag(Canvas& canvas, const Picture& picture) {
    PaintHanging(canvas, picture, true);
}

void PaintLadder(Canvas& canvas, const Picture& picture, bool bag) {
    // Rows: climbing seen from the side facing right, straight up or down (from behind), and
    // from the side facing left.
    const int directions[3] = {2, 4, 6};
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int col) {
        // Only three rows have a meaning here, so the row picks from the table and is not itself a
        // direction as it is in PaintDirections.
        Figure f = Worker(directions[row % 3]);
        f.arms = Arms::Up;
        f.walking = true;
        f.step = double(col) / picture.cols;
        f.shadow = false;
        if (bag)
            f.load = Load::Sack;
        DrawFigure(cr, kFeetX, kFeetY, f);
    });
}

void PaintOnLadder(Canvas& canvas, const Picture& picture) {
    PaintLadder(canvas, picture, false);
}
void PaintOnLadderBag(Canvas& canvas, const Picture& picture) {
    PaintLadder(canvas, picture, true);
}

void PaintHappy(Canvas& canvas, const Picture& picture) {
    // Every row faces the player: a hop with both arms up.
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int col) {
        Figure f = Worker(0);
        f.arms = Arms::Up;
        f.step = double(col) / picture.cols;
        // The absolute sine makes two hops in a row: with 8 columns the worker is on the ground at
        // columns 0 and 4 and 3.5 pixels up at columns 2 and 6.
        f.hop = 3.5 * std::fabs(std::sin(M_PI * col / picture.cols * 2));
        DrawFigure(cr, kFeetX, kFeetY, f);
    });
}

void PaintAction(Canvas& canvas, const Picture& picture) {
    // Row 0 faces west (the worker came from the east), the others east: hands held out to what
    // is offered, opened or handed over.
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int col) {
        Figure f = Worker(row == 0 ? 6 : 2);
        // Rises from 0 to 1 at the middle of the row and sinks again, so the gesture begins and
        // ends at rest. With 8 columns only column 0 is below the 0.3 limit and has the arms down;
        // column 1 already gives 0.38.
        const double t = std::sin(M_PI * col / picture.cols);
        f.arms = t > 0.3 ? Arms::Forward : Arms::Down;
        f.bend = 0.2 * t;
        DrawFigure(cr, kFeetX, kFeetY, f);
    });
}

// A rowing boat seen from above at an angle, heading in the direction; the worker sits in it.
void DrawRowingBoat(cairo_t* cr, double cx, double cy, int direction, double stroke, bool bag) {
    const double heading = (direction * 45.0 + 90.0) * M_PI / 180.0;
    // Foreshortened by the same 0.7 as the hull's cairo_scale below. The wake and the oars are
    // laid out directly in cel coordinates and would not line up with the hull if the two factors
    // differed.
    const double dx = std::cos(heading), dy = std::sin(heading) * 0.7;
    const double length = 13, width = 5.5;
    // The wake behind it.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_set_line_width(cr, 1);
    // Both arms of the wake go into one path and are stroked together after the loop. They start
    // near the stern and spread apart behind it.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx - dx * length * 0.8 - dy * side * width * 0.5,
                      cy - dy * length * 0.8 + dx * side * width * 0.5);
        cairo_line_to(cr, cx - dx * length * 1.5 - dy * side * width * 1.4,
                      cy - dy * length * 1.5 + dx * side * width * 1.4);
    }
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Cairo applies the last transform to the points first: the hull is turned, then flattened,
    // then moved. Rotating before scaling here would flatten the boat along its own axis instead
    // of the screen's height.
    cairo_scale(cr, 1, 0.7);
    cairo_rotate(cr, heading);
    // The outline in the boat's own coordinates, with the bow at +x. It is built afresh for each
    // use because the second, inner hull is drawn under a smaller scale.
    auto hull = [&] {
        cairo_move_to(cr, length, 0);
        cairo_curve_to(cr, length * 0.5, -width * 1.2, -length * 0.8, -width, -length, 0);
        cairo_curve_to(cr, -length * 0.8, width, length * 0.5, width * 1.2, length, 0);
        cairo_close_path(cr);
    };
    hull();
    Body(cr, palette::kWood, 1.2);
    // Multiplies onto the transform already set, which makes the inside of the boat narrower than
    // the rim all round. The restore after it undoes all of these steps, as the oars need plain
    // cel coordinates.
    cairo_scale(cr, 0.8, 0.65);
    hull();
    Flat(cr, palette::kWoodDark, 0);
    cairo_restore(cr);
    // Oars: they sweep with the stroke.
    const double sweep = std::sin(2 * M_PI * stroke) * 0.6;
    for (int side = -1; side <= 1; side += 2) {
        const double ax = cx - dy / 0.7 * side * 3, ay = cy + dx * 0.7 * side * 3;
        // A unit step sideways from the boat, flattened like the hull: dividing by 0.7 gives back
        // the plain sine, and the cosine takes the factor instead. At direction 0, dx is 0 and dy
        // 0.7, so the two oars point straight left and right.
        const double ox = -dy / 0.7 * side, oy = dx * 0.7 * side;
        // Turns the 10 pixel oar about its pivot by the sweep, at most 0.6 radians either way. A
        // positive sweep carries the blade towards the stern.
        const double ex = ax + (ox * std::cos(sweep) - dx * std::sin(sweep)) * 10;
        const double ey = ay + (oy * std::cos(sweep) - dy * std::sin(sweep)) * 10;
        cairo_move_to(cr, ax, ay - 3);
        cairo_line_to(cr, ex, ey);
        Line(cr, palette::kPlank, 1.2);
        // The splash shows only while the blades are swept sternwards, which is the first half of
        // the stroke.
        if (std::sin(2 * M_PI * stroke) > 0) {
            Ellipse(cr, ex, ey, 2.2, 1.0);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
            cairo_fill(cr);
        }
    }
    Figure f = Worker(direction);
    f.shadow = false;
    f.arms = Arms::Forward;
    if (bag)
        f.load = Load::Sack;
    // Sitting: the legs are hidden in the hull.
    cairo_save(cr);
    // The clip ends 1 pixel above cy while the feet are placed 6 below it, so the lowest 7 pixels
    // of the figure are cut off. The restore afterwards lifts the clip again.
    cairo_rectangle(cr, cx - 20, cy - 30, 40, 29);
    cairo_clip(cr);
    DrawFigure(cr, cx, cy + 6, f);
    cairo_restore(cr);
}

void PaintBoat(Canvas& canvas, const Picture& picture, bool bag) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int row, int col) {
        DrawRowingBoat(cr, kFeetX, kFeetY - 2, row % 8, double(col) / picture.cols, bag);
    });
}

void PaintOnBoat(Canvas& canvas, const Picture& picture) {
    PaintBoat(canvas, picture, false);
}
void PaintOnBoatBag(Canvas& canvas, const Picture& picture) {
    PaintBoat(canvas, picture, true);
}

// A hot-air balloon with its basket filling the cel; cel 0 flies empty, cel 1 with a worker,
// cel 2 with a loaded worker (the rest repeat them).
void PaintBalloon(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        // Everything is laid out as shares of the cel, so other cel sizes scale: at a height of
        // 100 the envelope spans 2 to 58 and the basket 72 to 92.
        const double cx = w / 2, top = 2, envelope = h * 0.56;
        const double basketTop = h * 0.72, basketBottom = h * 0.92;
        // Ropes.
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, cx + side * w * 0.2, top + envelope * 0.86);
            cairo_line_to(cr, cx + side * w * 0.1, basketTop);
        }
        Line(cr, palette::kWoodDark, 0.8, false);
        // The cel's index alone decides who is aboard. Both balloon sheets in the table use this
        // painter, so their cels come out in the same order.
        const int kind = index % 3;
        if (kind > 0) {
            Figure f = Worker(0);
            f.shadow = false;
            f.height = 15;
            f.arms = Arms::Up;
            f.step = 0.25;
            if (kind == 2)
                f.load = Load::Sack;
            // Drawn before the basket, whose front then covers the legs.
            DrawFigure(cr, cx, basketBottom - 1, f);
        }
        RoundedRect(cr, cx - w * 0.13, basketTop, w * 0.26, basketBottom - basketTop, 2);
        Body(cr, palette::kThatch, 1);
        for (int i = 1; i < 3; i++) {
            cairo_move_to(cr, cx - w * 0.13, basketTop + i * (basketBottom - basketTop) / 3);
            cairo_line_to(cr, cx + w * 0.13, basketTop + i * (basketBottom - basketTop) / 3);
        }
        Line(cr, Darker(palette::kThatch, 0.3), 0.6, false);
        // The envelope: stripes of red and cream.
        cairo_save(cr);
        cairo_move_to(cr, cx, top + envelope);
        cairo_curve_to(cr, cx - w * 0.15, top + envelope * 0.85, cx - w * 0.42, top + envelope * 0.6,
                       cx - w * 0.42, top + envelope * 0.38);
        cairo_curve_to(cr, cx - w * 0.42, top + envelope * 0.05, cx - w * 0.2, top, cx, top);
        cairo_curve_to(cr, cx + w * 0.2, top, cx + w * 0.42, top + envelope * 0.05, cx + w * 0.42,
                       top + envelope * 0.38);
        cairo_curve_to(cr, cx + w * 0.42, top + envelope * 0.6, cx + w * 0.15, top + envelope * 0.85, cx,
                       top + envelope);
        cairo_close_path(cr);
        // Clipping and plain stroking use up the current path, and the outline is needed three
        // times: for the body, the clip and the final edge. The copy belongs to this function and
        // is destroyed at the end of each cel.
        cairo_path_t* shape = cairo_copy_path(cr);
        Body(cr, palette::kRoof, 1.2);
        cairo_append_path(cr, shape);
        cairo_clip(cr);
        // Three stripes, at -0.2, 0 and +0.2 of the cel's width from the centre. They are plain
        // ellipses; the clip trims them to the envelope.
        for (int i = -2; i <= 2; i += 2) {
            Ellipse(cr, cx + i * w * 0.1, top + envelope * 0.45, w * 0.05, envelope * 0.6);
            SetColour(cr, WithAlpha(palette::kCloth, 0.9));
            cairo_fill(cr);
        }
        Ellipse(cr, cx - w * 0.18, top + envelope * 0.28, w * 0.1, envelope * 0.16);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_fill(cr);
        cairo_restore(cr);
        // The stripes have painted over the inner half of the edge, so it is stroked once more.
        // This comes after the restore because the clip would cut away the outer half of the line.
        cairo_append_path(cr, shape);
        SetColour(cr, Darker(palette::kRoof, 0.55));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_path_destroy(shape);
    });
}

// --- People at the buildings (32 x 32 cels, drawn centred on the building's worker point) -----

constexpr double kSmallFeetY = 27;
// Smaller than the board's workers, as these cels are half as wide and high.
constexpr double kSmallHeight = 16;

Figure Townsman(int direction, Colour shirt) {
    Figure f;
    f.direction = direction;
    f.height = kSmallHeight;
    f.shirt = shirt;
    return f;
}

// Unlike in PaintDirections, the callback draws the whole cel itself and receives the index over
// the whole sheet with the total number of cels, so one loop runs on across the rows. The feet
// stand at y 27, or 4 pixels above the bottom in a lower cel: y 20 for a height of 24.
template <typename Pose> void PaintTownsman(Canvas& canvas, const Picture& picture, Pose pose) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int index, int, int) {
        pose(cr, index, picture.Cels(), picture.celWidth / 2.0,
             std::min(kSmallFeetY, picture.celHeight - 4.0));
    });
}

void PaintFarmer(Canvas& canvas, const Picture& picture) {
    PaintTownsman(canvas, picture, [](cairo_t* cr, int i, int n, double x, double y) {
        Figure f = Townsman(1, Hex(0x4F8A3A));
        f.arms = Arms::Swing;
        f.tool = Tool::Shovel;
        f.swing = SwingAt(i, n, n / 2);
        f.bend = 0.3;
        DrawFigure(cr, x, y, f);
    });
}

void PaintFisherman(Canvas& canvas, const Picture& picture) {
    // Casts, waits with the rod bent to the water, and pulls.
    PaintTownsman(canvas, picture, [](cairo_t* cr, int i, int n, double x, double y) {
        Figure f = Townsman(7, Hex(0x2F8C8C));
        f.headwear = Headwear::Cap;
        f.hat = Hex(0x2B4E72);
        f.arms = Arms::Forward;
        f.tool = Tool::Rod;
        // The rod gets the plain progress through the loop, from 0 to just under 1, and not the
        // lift and blow of SwingAt.
        f.swing = double(i) / n;
        DrawFigure(cr, x, y, f);
    });
}

void PaintFisherNet(Canvas& canvas, const Picture& picture) {
    PaintTownsman(canvas, picture, [](cairo_t* cr, int i, int n, double x, double y) {
        Figure f = Townsman(7, Hex(0x2F8C8C));
        f.headwear = Headwear::Cap;
        f.hat = Hex(0x2B4E72);
        const double t = double(i) / n;
        // The first half of the loop holds the net up and the second holds it out: with 8 cels,
        // cels 0 to 3 and 4 to 7.
        f.arms = t < 0.5 ? Arms::Up : Arms::Forward;
        f.tool = Tool::Net;
        DrawFigure(cr, x, y, f);
    });
}

void PaintSawyer(Canvas& canvas, const Picture& picture) {
    PaintTownsman(canvas, picture, [](cairo_t* cr, int i, int n, double x, double y) {
        DrawLog(cr, x + 3, y - 3, 16, 5, 0);
        Figure f = Townsman(2, Hex(0xB5562E));
        f.arms = Arms::Forward;
        f.tool = Tool::Saw;
        f.step = 0;
        cairo_save(cr);
        // Slides the sawyer 2.5 pixels to either side once in a loop. The log is drawn before and
        // the sawdust after the restore, so both stay where they are.
        cairo_translate(cr, std::sin(2 * M_PI * i / n) * 2.5, 0);
        DrawFigure(cr, x - 6, y, f);
        cairo_restore(cr);
        // Sawdust.
        if (i % 2 == 0) {
            // On even cels only, which makes the dust flicker.
            Ellipse(cr, x + 2, y - 1, 1.2, 0.8);
            SetColour(cr, palette::kPlank);
            cairo_fill(cr);
        }
    });
}

// The stonecutter and the gold miner differ only in the colour of the rock, which lies to the
// right of the worker, on the side he faces.
void PaintMiner(Canvas& canvas, const Picture& picture, Colour rock) {
    PaintTownsman(canvas, picture, [&](cairo_t* cr, int i, int n, double x, double y) {
        DrawStone(cr, x + 7, y - 3, 5, 4, rock, 3);
        Figure f = Townsman(2, Hex(0x8A6A4A));
        f.headwear = Headwear::Cap;
        f.hat = Hex(0xD8B020);
        f.arms = Arms::Swing;
        f.tool = Tool::Pick;
        f.swing = SwingAt(i, n, n / 2);
        DrawFigure(cr, x - 4, y, f);
    });
}

void PaintStonecutter(Canvas& canvas, const Picture& picture) {
    PaintMiner(canvas, picture, palette::kStone);
}
void PaintGoldMiner(Canvas& canvas, const Picture& picture) {
    PaintMiner(canvas, picture, palette::kGold);
}

void DrawAnvil(cairo_t* cr, double x, double y) {
    // Stands on y with its face 6 pixels above; PaintSmith starts the sparks 1 pixel higher, so
    // the two heights belong together.
    Polygon(cr, {{x - 5, y - 6}, {x + 5, y - 6}, {x + 3, y - 3}, {x + 2, y}, {x - 2, y}, {x - 3, y - 3}});
    Body(cr, Hex(0x3E4650), 0.8);
}

void PaintSmith(Canvas& canvas, const Picture& picture, bool hitting) {
    PaintTownsman(canvas, picture, [&](cairo_t* cr, int i, int n, double x, double y) {
        DrawAnvil(cr, x + 6, y);
        Figure f = Townsman(2, Hex(0x6A4A32));
        f.headwear = Headwear::Hair;
        f.hat = Hex(0x3A2618);
        f.burly = true;
        if (hitting) {
            f.arms = Arms::Swing;
            f.tool = Tool::Hammer;
            f.swing = SwingAt(i, n, n / 2);
        } else {
            f.arms = Arms::Down;
            f.tool = Tool::Hammer;
            // Not hitting, the smith only sways, with the back bent between 0.05 and 0.25.
            f.bend = 0.15 + 0.1 * std::sin(2 * M_PI * i / n);
        }
        DrawFigure(cr, x - 5, y, f);
        // Uses the same strike cel as the hammer above, so the two must change together. With 8
        // cels only cel 4 passes 0.9; with 16, cel 9 at about 0.92 still shows sparks as well.
        if (hitting && SwingAt(i, n, n / 2) > 0.9)
            for (int k = 0; k < 4; k++) {
                // Four rays of 5 pixels from the anvil's face, at -2.2, -1.0, 0.2 and 1.4 radians.
                // Cairo's y grows downwards, so the negative angles point up.
                cairo_move_to(cr, x + 6, y - 7);
                cairo_line_to(cr, x + 6 + std::cos(k * 1.2 - 2.2) * 5, y - 7 + std::sin(k * 1.2 - 2.2) * 5);
                cairo_set_source_rgba(cr, 1, 0.85, 0.3, 0.9);
                cairo_set_line_width(cr, 0.8);
                cairo_stroke(cr);
            }
    });
}

void PaintSmithHit(Canvas& canvas, const Picture& picture) {
    PaintSmith(canvas, picture, true);
}
void PaintSmithView(Canvas& canvas, const Picture& picture) {
    PaintSmith(canvas, picture, false);
}

void PaintCarpenter(Canvas& canvas, const Picture& picture, bool working) {
    PaintTownsman(canvas, picture, [&](cairo_t* cr, int i, int n, double x, double y) {
        // The bench is drawn first and stays put; the carpenter comes last and is drawn over it.
        RoundedRect(cr, x - 2, y - 7, 14, 3, 0.8);
        Body(cr, palette::kPlank, 0.7);
        Polygon(cr, {{x, y - 4}, {x + 1, y}, {x + 2, y - 4}});
        Polygon(cr, {{x + 9, y - 4}, {x + 10, y}, {x + 11, y - 4}});
        Body(cr, palette::kWoodDark, 0.5);
        Figure f = Townsman(1, Hex(0xA0522D));
        f.headwear = Headwear::Cap;
        f.hat = Hex(0x6B8E23);
        f.arms = Arms::Forward;
        f.tool = working ? Tool::Plane : Tool::None;
        // At work the body slides 3 pixels either way with the plane and keeps a fixed bend.
        // Otherwise it stands in place and the bend alone moves, between 0 and 0.2.
        const double push = working ? std::sin(2 * M_PI * i / n) * 3 : 0;
        f.bend = working ? 0.3 : 0.1 + 0.1 * std::sin(2 * M_PI * i / n);
        DrawFigure(cr, x - 5 + push, y + 1, f);
    });
}

void PaintWorkshopSharp(Canvas& canvas, const Picture& picture) {
    PaintCarpenter(canvas, picture, true);
}
void PaintWorkshopLook(Canvas& canvas, const Picture& picture) {
    PaintCarpenter(canvas, picture, false);
}
void PaintWorkshopWorker(Canvas& canvas, const Picture& picture) {
    PaintCarpenter(canvas, picture, true);
}

void PaintStoreWork(Canvas& canvas, const Picture& picture) {
    PaintTownsman(canvas, picture, [](cairo_t* cr, int i, int n, double x, double y) {
        Figure f = Townsman(i < n / 2 ? 2 : 6, Hex(0x7A5A9A));
        f.walking = true;
        // Runs up to 2, which makes two rounds of strides in a loop, one for the way out and one
        // for the way back.
        f.step = double(i) / n * 2;
        f.load = Load::Box;
        // With 8 cels the offset grows from -4 to 0.8 at cel 4, where the figure turns, and
        // shrinks to -2.8 at cel 7, one step short of the start, so the loop closes without a
        // jump.
        DrawFigure(cr, x + (i < n / 2 ? i : n - i) * 1.2 - 4, y, f);
    });
}

void PaintStoreRead(Canvas& canvas, const Picture& picture) {
    PaintTownsman(canvas, picture, [](cairo_t* cr, int i, int n, double x, double y) {
        Figure f = Townsman(0, Hex(0x7A5A9A));
        f.arms = Arms::Forward;
        f.tool = Tool::Book;
        f.bend = 0.1 + 0.05 * std::sin(2 * M_PI * i / n);
        DrawFigure(cr, x, y, f);
    });
}

// Townsman with the guard's dress and spear, shared by the marching and the standing guard so that
// they look like the same man.
Figure Guard(int direction) {
    Figure f = Townsman(direction, Hex(0xB23A2E));
    f.headwear = Headwear::Helmet;
    f.tool = Tool::Spear;
    f.burly = true;
    return f;
}

void PaintGuardMarch(Canvas& canvas, const Picture& picture) {
    PaintTownsman(canvas, picture, [](cairo_t* cr, int i, int n, double x, double y) {
        Figure f = Guard(i < n / 2 ? 2 : 6);
        f.walking = true;
        f.step = double(i) / n * 2;
        // A beat centred on the worker point. With 8 cels the guard goes from -3 to 1.5 pixels,
        // turns at 3 on cel 4 and is back at -1.5 on cel 7, one step before cel 0.
        DrawFigure(cr, x + (i < n / 2 ? i - n / 4 : 3 * n / 4 - i) * 1.5, y, f);
    });
}

void PaintGuardStand(Canvas& canvas, const Picture& picture) {
    PaintTownsman(canvas, picture, [](cairo_t* cr, int i, int n, double x, double y) {
        Figure f = Guard(0);
        f.bend = 0.05 * std::sin(2 * M_PI * i / n);
        DrawFigure(cr, x, y, f);
    });
}

void PaintHappyTownsman(Canvas& canvas, const Picture& picture) {
    PaintTownsman(canvas, picture, [](cairo_t* cr, int i, int n, double x, double y) {
        Figure f = Townsman(0, palette::kShirt);
        f.arms = Arms::Up;
        f.step = double(i) / n;
        // Two hops in a loop, with the feet on the ground at its start and middle.
        f.hop = 3 * std::fabs(std::sin(2 * M_PI * i / n));
        DrawFigure(cr, x, y, f);
    });
}

// The castle's and the store house's worker, as a face on the building's badge.
void PaintWorkerFace(Canvas& canvas, const Picture& picture) {
    ForEachCel(canvas, picture, [&](cairo_t* cr, int, int, int) {
        const double w = picture.celWidth, h = picture.celHeight;
        Ellipse(cr, w / 2, h / 2, w / 2 - 2, h / 2 - 2);
        // The inner circle lies up and to the left of the centre, so the light seems to fall from
        // there.
        cairo_pattern_t* back = cairo_pattern_create_radial(w * 0.4, h * 0.35, 1, w / 2, h / 2, w / 2);
        cairo_pattern_add_color_stop_rgb(back, 0, 0.98, 0.93, 0.75);
        cairo_pattern_add_color_stop_rgb(back, 1, 0.85, 0.68, 0.40);
        cairo_set_source(cr, back);
        // Keeps the ellipse as the current path, so that the rim below can be stroked along it.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(back);
        SetColour(cr, Hex(0x6A4420));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_save(cr);
        // One pixel inside the first ellipse, where the inner edge of the 2 pixel rim runs, so the
        // face cannot paint over the rim.
        Ellipse(cr, w / 2, h / 2, w / 2 - 3, h / 2 - 3);
        cairo_clip(cr);
        DrawFace(cr, w / 2, h * 0.56, h * 0.8, Worker(0), true);
        cairo_restore(cr);
    });
}

// Pairs the name of each picture with the function that paints it. The painters are local to this
// file, so one that is not listed here cannot be reached from outside; several names may share a
// painter.
const Painter kWorkersPainters[] = {
    {"sh_pers_porter_run", PaintRun},
    {"sh_pers_porter_run_bag", PaintRunBag},
    {"sh_pers_porter_chop", PaintChop},
    {"sh_pers_porter_hack", PaintHack},
    {"sh_pers_porter_dig", PaintDig},
    {"sh_pers_porter_repair", PaintRepair},
    {"sh_pers_worker_build", PaintBuild},
    {"sh_pers_porter_gather", PaintGather},
    {"sh_pers_porter_happy", PaintHappy},
    {"sh_pers_action", PaintAction},
    {"sh_pers_throw_rope", PaintThrowRope},
    {"sh_pers_run_rope", PaintRunRope},
    {"sh_pers_run_rope_bag", PaintRunRopeBag},
    {"sh_pers_on_ladder", PaintOnLadder},
    {"sh_pers_on_ladder_bag", PaintOnLadderBag},
    {"sh_pers_on_boat", PaintOnBoat},
    {"sh_pers_on_boat_bag", PaintOnBoatBag},
    {"sh_pers_on_balloon", PaintBalloon},
    {"sh_pers_on_balloon_bag", PaintBalloon},
    {"ep01_worker_farm", PaintFarmer},
    {"ep01_worker_fisher", PaintFisherman},
    {"ep01_worker_fisher_net", PaintFisherNet},
    {"ep01_worker_sawmill", PaintSawyer},
    {"ep01_worker_stonepit", PaintStonecutter},
    {"ep01_worker_goldmine", PaintGoldMiner},
    {"ep01_worker_blacksmith", PaintSmithHit},
    {"ep01_worker_black_smith_hit", PaintSmithHit},
    {"ep01_worker_black_smith_view", PaintSmithView},
    {"ep01_worker_workshop", PaintWorkshopWorker},
    {"ep01_worker_workshop_sharp", PaintWorkshopSharp},
    {"ep01_worker_workshop_look", PaintWorkshopLook},
    {"ep01_worker_store_work", PaintStoreWork},
    {"ep01_worker_store_read", PaintStoreRead},
    {"ep01_worker_fortress", PaintGuardMarch},
    {"ep01_worker_fortress_guard_stand", PaintGuardStand},
    {"ep01_worker_gate", PaintGuardStand},
    {"ep01_worker_happy", PaintHappyTownsman},
    {"img_ii_worker_face", PaintWorkerFace},
};

} // namespace

// The span only refers to the table, which lives as long as the program, so callers may keep it.
std::span<const Painter> WorkerPainters() {
    return kWorkersPainters;
}

} // namespace art
