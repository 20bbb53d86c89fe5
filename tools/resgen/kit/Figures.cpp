/*
 * Paints small cartoon people, their tools, loads and headwear, and a few loose props, as cairo
 * vector shapes. DrawFigure works out the whole pose first (turn, bend, feet, hands, tool angle)
 * and only then paints from back to front, since later shapes simply cover earlier ones. Sizes
 * derive from a unit u, one twentieth of the figure's height, so a pose scales as a whole.
 * DrawFace reuses the same headwear for a portrait, and DrawLoad reuses the sack, log and box
 * props. Coordinates have y growing downwards, so "up" is negative throughout.
 */
#include "tools/resgen/kit/Figures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace {

// Blends from a at t = 0 to b at t = 1. It does not clamp t, so callers pass values already within
// 0 to 1.
double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

void Stroke(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Colour colour) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    Line(cr, colour, width);
}

void Dot(cairo_t* cr, double x, double y, double r, Colour colour) {
    Ellipse(cr, x, y, r, r);
    SetColour(cr, colour);
    cairo_fill(cr);
}

// The tool in a hand at (hx, hy), its handle pointing along `angle` (radians, screen space, 0
// to the right, growing clockwise).
void DrawTool(cairo_t* cr, Tool tool, double hx, double hy, double angle, double u) {
    if (tool == Tool::None)
        return;
    const double c = std::cos(angle), s = std::sin(angle);
    // Turns tool coordinates into screen points: d runs along the handle away from the hand,
    // across runs at right angles to it. At angle 0 a positive across lies below the handle; at a
    // quarter turn (handle straight down) it lies to the left. Shapes built from these points turn
    // with the handle.
    auto along = [&](double d, double across) {
        return Point{hx + c * d - s * across, hy + s * d + c * across};
    };
    const Colour handle = palette::kWoodDark;
    const Colour iron = palette::kIron;
    switch (tool) {
    case Tool::Axe: {
        const Point end = along(7.5 * u, 0);
        Stroke(cr, hx, hy, end.x, end.y, 1.3 * u, handle);
        const Point a = along(5.5 * u, -0.4 * u), b = along(8 * u, -0.4 * u), d = along(8.4 * u, 3.2 * u),
                    e = along(5 * u, 3.2 * u);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        cairo_line_to(cr, d.x, d.y);
        cairo_curve_to(cr, d.x, d.y, (d.x + e.x) / 2 + c * 0.8 * u, (d.y + e.y) / 2 + s * 0.8 * u, e.x, e.y);
        cairo_close_path(cr);
        Body(cr, Lighter(iron, 0.2), 0.7);
        break;
    }
    case Tool::Pick: {
        const Point end = along(8 * u, 0);
        Stroke(cr, hx, hy, end.x, end.y, 1.3 * u, handle);
        const Point a = along(7 * u, -4 * u), m = along(8.6 * u, 0), b = along(7 * u, 4 * u);
        cairo_move_to(cr, a.x, a.y);
        // Both control points sit at m, which pulls the head into a bow without reaching m:
        // halfway along, the curve is at (7 + 6 * 8.6 + 7) / 8 = 8.2 units from the hand, just
        // past the handle's end at 8.
        cairo_curve_to(cr, m.x, m.y, m.x, m.y, b.x, b.y);
        Line(cr, iron, 1.5 * u);
        break;
    }
    case Tool::Hammer: {
        const Point end = along(5.5 * u, 0);
        Stroke(cr, hx, hy, end.x, end.y, 1.2 * u, handle);
        const Point a = along(5 * u, -1.8 * u), b = along(5 * u, 1.8 * u);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        Line(cr, iron, 2.4 * u);
        break;
    }
    case Tool::Shovel: {
        const Point end = along(8 * u, 0);
        Stroke(cr, hx, hy, end.x, end.y, 1.2 * u, handle);
        const Point a = along(7.5 * u, -1.6 * u), b = along(7.5 * u, 1.6 * u), tip = along(11 * u, 0);
        Polygon(cr, {a, b, tip});
        Body(cr, iron, 0.7);
        break;
    }
    case Tool::Saw: {
        const Point a = along(1 * u, 0), b = along(9 * u, 0), d = along(9 * u, 2 * u),
                    e = along(1 * u, 2.6 * u);
        Polygon(cr, {a, b, d, e});
        Body(cr, Lighter(iron, 0.35), 0.6);
        break;
    }
    case Tool::Plane: {
        const Point a = along(-1.5 * u, -1 * u), b = along(2.5 * u, -1 * u), d = along(2.5 * u, 1.2 * u),
                    e = along(-1.5 * u, 1.2 * u);
        Polygon(cr, {a, b, d, e});
        Body(cr, palette::kWood, 0.6);
        break;
    }
    case Tool::Rod: {
        const Point end = along(12 * u, 0);
        Stroke(cr, hx, hy, end.x, end.y, 0.9 * u, handle);
        // The line hangs from the rod's tip by plain x and y offsets instead of along(), so it
        // falls downwards whatever the rod's angle.
        cairo_move_to(cr, end.x, end.y);
        cairo_curve_to(cr, end.x + 2 * u, end.y + 2 * u, end.x + 3 * u, end.y + 6 * u, end.x + 3.5 * u,
                       end.y + 9 * u);
        cairo_set_source_rgba(cr, 0.95, 0.95, 0.95, 0.8);
        cairo_set_line_width(cr, 0.5 * u);
        cairo_stroke(cr);
        break;
    }
    case Tool::Spear: {
        // The shaft starts 4 units behind the hand, so the spear is gripped partway along. With
        // the point at 15 units it spans 19, nearly the figure's nominal height of 20.
        const Point start = along(-4 * u, 0), end = along(12 * u, 0);
        Stroke(cr, start.x, start.y, end.x, end.y, 1.1 * u, handle);
        const Point a = along(11.5 * u, -1.2 * u), b = along(11.5 * u, 1.2 * u), tip = along(15 * u, 0);
        Polygon(cr, {a, tip, b});
        Body(cr, Lighter(iron, 0.3), 0.6);
        break;
    }
    case Tool::Basket: {
        // The basket ignores the angle and hangs upright from the hand, as the book below does
        // too.
        Ellipse(cr, hx, hy + 2 * u, 3 * u, 2.2 * u);
        Body(cr, palette::kThatch, 0.7);
        cairo_arc(cr, hx, hy + 1.5 * u, 2.6 * u, M_PI, 2 * M_PI);
        Line(cr, palette::kWoodDark, 0.8 * u, false);
        break;
    }
    case Tool::Book: {
        RoundedRect(cr, hx - 3 * u, hy - 2.2 * u, 6 * u, 4.4 * u, 0.6 * u);
        Body(cr, palette::kParchment, 0.7);
        Stroke(cr, hx, hy - 2 * u, hx, hy + 2 * u, 0.5 * u, palette::kWoodDark);
        break;
    }
    case Tool::Net: {
        Ellipse(cr, hx + c * 5 * u, hy + s * 5 * u, 4 * u, 3 * u);
        cairo_set_source_rgba(cr, 0.9, 0.9, 0.85, 0.85);
        cairo_set_line_width(cr, 0.6 * u);
        cairo_stroke(cr);
        // Three upright cords at -2, 0 and 2 units form the mesh. Only the centre of the net
        // follows the angle; its rim and cords stay level. The stroke after the loop reuses the
        // colour and width set for the rim, because cairo_stroke clears the path but not those
        // settings.
        for (int i = -1; i <= 1; i++) {
            cairo_move_to(cr, hx + c * 5 * u + i * 2 * u, hy + s * 5 * u - 2.8 * u);
            cairo_line_to(cr, hx + c * 5 * u + i * 2 * u, hy + s * 5 * u + 2.8 * u);
        }
        cairo_stroke(cr);
        break;
    }
    case Tool::None:
        break;
    }
}

void DrawLoad(cairo_t* cr, Load load, double cx, double cy, double u) {
    switch (load) {
    case Load::Sack:
        DrawSack(cr, cx, cy, 7.5 * u);
        break;
    case Load::Log:
        DrawLog(cr, cx, cy, 11 * u, 3.2 * u, -0.25);
        break;
    case Load::Box:
        DrawBox(cr, cx, cy, 6 * u);
        break;
    case Load::None:
        break;
    }
}

// Draws over a head of radius r centred on (hx, hy). All shapes are measured in r, while u sets
// only stroke widths, so a caller can thicken the lines without changing the shape. face shifts
// the front details sideways as the head turns, and back leaves them out or, for hair and hood,
// covers the whole head. A headwear value without a case draws nothing.
void DrawHeadwear(cairo_t* cr, const Figure& f, double hx, double hy, double r, double face, bool back,
                  double u) {
    switch (f.headwear) {
    case Headwear::Straw: {
        Ellipse(cr, hx, hy - 0.78 * r, 1.35 * r, 0.36 * r);
        Body(cr, f.hat, 0.8);
        Ellipse(cr, hx, hy - 1.08 * r, 0.75 * r, 0.5 * r);
        Body(cr, Lighter(f.hat, 0.1), 0.8);
        cairo_move_to(cr, hx - 0.72 * r, hy - 0.92 * r);
        cairo_curve_to(cr, hx - 0.3 * r, hy - 0.8 * r, hx + 0.3 * r, hy - 0.8 * r, hx + 0.72 * r,
                       hy - 0.92 * r);
        Line(cr, Hex(0xB03A2E), 0.8 * u, false);
        break;
    }
    case Headwear::Cap: {
        // With y downwards, an arc from pi to 2 pi passes over the top of the head; closing the
        // path gives the flat lower edge. The helmet dome is built the same way.
        cairo_arc(cr, hx, hy - 0.15 * r, r * 1.02, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        Body(cr, f.hat, 0.8);
        if (!back) {
            Ellipse(cr, hx + face * 1.6, hy - 0.18 * r, 0.9 * r, 0.28 * r);
            Body(cr, Darker(f.hat, 0.15), 0.6);
        }
        break;
    }
    case Headwear::Helmet:
    case Headwear::Horned: {
        // The horns come before the dome so that it covers their roots. The loop runs for side -1
        // and 1, mirroring one shape.
        if (f.headwear == Headwear::Horned)
            for (int side = -1; side <= 1; side += 2) {
                cairo_move_to(cr, hx + side * 0.8 * r, hy - 0.5 * r);
                cairo_curve_to(cr, hx + side * 1.5 * r, hy - 0.7 * r, hx + side * 1.7 * r, hy - 1.3 * r,
                               hx + side * 1.5 * r, hy - 1.8 * r);
                cairo_curve_to(cr, hx + side * 1.3 * r, hy - 1.2 * r, hx + side * 1.0 * r, hy - 1.0 * r,
                               hx + side * 0.55 * r, hy - 0.9 * r);
                cairo_close_path(cr);
                Body(cr, palette::kCloth, 0.7);
            }
        cairo_arc(cr, hx, hy - 0.05 * r, r * 1.06, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        Body(cr, palette::kIron, 0.8);
        cairo_move_to(cr, hx - r, hy - 0.1 * r);
        cairo_line_to(cr, hx + r, hy - 0.1 * r);
        Line(cr, Darker(palette::kIron, 0.2), 0.9 * u, false);
        if (!back && f.headwear == Headwear::Helmet) {
            cairo_move_to(cr, hx + face * 1.4, hy - 0.1 * r);
            cairo_line_to(cr, hx + face * 1.4, hy + 0.45 * r);
            Line(cr, palette::kIron, 0.8 * u, false);
        }
        break;
    }
    case Headwear::Hair:
    case Headwear::Hood: {
        if (back) {
            Ellipse(cr, hx, hy - 0.1 * r, r * 1.02, r * 0.98);
            Body(cr, f.hat, 0.8);
        } else {
            // The arc runs over the skull from just above one ear to the other, and the curve
            // returns across the forehead as the hairline, which leaves the face free.
            cairo_arc(cr, hx, hy, r * 1.02, M_PI * 1.05, M_PI * 1.95);
            cairo_curve_to(cr, hx + 0.6 * r, hy - 0.45 * r, hx - 0.6 * r, hy - 0.45 * r, hx - r * 0.98,
                           hy - 0.2 * r);
            cairo_close_path(cr);
            Body(cr, f.hat, 0.8);
        }
        if (f.headwear == Headwear::Hood) {
            cairo_arc(cr, hx, hy + 0.1 * r, r * 1.25, M_PI * 0.9, M_PI * 2.1);
            Line(cr, f.hat, 1.4 * u);
        }
        break;
    }
    case Headwear::Crown: {
        const double top = hy - 1.7 * r, base = hy - 0.6 * r;
        Polygon(cr, {{hx - 0.95 * r, base},
                     {hx - 1.05 * r, top},
                     {hx - 0.5 * r, base - 0.55 * r},
                     {hx, top - 0.1 * r},
                     {hx + 0.5 * r, base - 0.55 * r},
                     {hx + 1.05 * r, top},
                     {hx + 0.95 * r, base}});
        Body(cr, palette::kGold, 0.8);
        break;
    }
    }
}

} // namespace

// Draws a figure whose feet stand around (x, y). The height sets the scale and is not an exact
// limit: an upright bare head reaches 18 + 3.9 = 21.9 units above the feet, for a nominal 20. The
// save and restore around the whole body undo the move and the mirroring for the caller.
void DrawFigure(cairo_t* cr, double x, double y, const Figure& f) {
    const double u = f.height / 20.0;
    // The double modulo also brings negative directions into 0 to 7. Only 0 to 4 are drawn as
    // such; 5, 6 and 7 become 3, 2 and 1 seen in a mirror. So -1 turns into 7, which is direction
    // 1 flipped.
    int d = ((f.direction % 8) + 8) % 8;
    const bool mirror = d >= 5;
    if (mirror)
        d = 8 - d;
    // How far the figure is turned from facing the viewer (0) to showing its side (1).
    const double turn = d == 0 || d == 4 ? 0.0 : d == 2 ? 1.0 : 0.55;
    const bool back = d == 3 || d == 4;

    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The shadow comes before the hop is applied, so it stays on the ground while the figure
    // rises. The hop is in the caller's units and is not scaled by u.
    if (f.shadow)
        GroundShadow(cr, 0, -0.3 * u, 5.5 * u, 2.0 * u, 0.35);
    cairo_translate(cr, 0, -f.hop);
    // From here on +x means forward for the mirrored directions too, so none of the pose code
    // below needs to know about the flip.
    if (mirror)
        cairo_scale(cr, -1, 1);

    // One whole step value is a full walking cycle. The absolute sine makes the body rise twice in
    // it, at 0.25 and 0.75, once for each leg, while the feet get no bob.
    const double phase = 2 * M_PI * f.step;
    const double bob = f.walking ? -0.9 * u * std::fabs(std::sin(phase)) : 0;
    const double bend = std::clamp(f.bend, 0.0, 1.0);
    // A full bend brings hip, shoulder and head centre from -8.5, -14.5 and -18 units to -6, -8.5
    // and -9.5. Seen from the front or back turn is 0, so there is no lean and the body just
    // sinks.
    const double hipY = -8.5 * u + bob + bend * 2.5 * u;
    const double shoulderY = -14.5 * u + bob + bend * 6 * u;
    // Forward is +x in the side views; bending leans the upper body that way.
    const double lean = bend * 4.5 * u * turn;
    const double headR = 3.9 * u;
    const double headX = lean * 1.2, headY = -18.0 * u + bob + bend * 8.5 * u;
    const double face = turn * 1.7 * u;
    const double torsoHalf = Lerp(3.7, 2.6, turn) * u * (f.burly ? 1.2 : 1.0);
    const Colour farShade = Darker(f.trousers, 0.25);

    // Legs: the far one first.
    struct Limb {
        double hipX, footX, footY;
    };
    Limb legs[2];
    for (int i = 0; i < 2; i++) {
        // Half a cycle apart, the legs always move in opposition. A foot lifts only while its sine
        // is negative, which in the turned views is when it trails. From the front the stride term
        // vanishes, and the walk shows through the lifting alone, up to 1.8 units.
        const double legPhase = phase + i * M_PI;
        const double side = i == 0 ? -1.0 : 1.0;
        const double spread = Lerp(1.7, 0.5, turn) * u;
        double footX = side * spread, footY = 0;
        if (f.walking) {
            footX += turn * 3.2 * u * std::sin(legPhase);
            footY -= std::max(0.0, -std::sin(legPhase)) * Lerp(1.8, 0.9, turn) * u;
        }
        legs[i] = Limb{side * spread * 0.9, footX, footY};
    }
    // Arms.
    const double shoulderSpread = Lerp(3.5, 1.2, turn) * u * (f.burly ? 1.15 : 1.0);
    Point hands[2];
    for (int i = 0; i < 2; i++) {
        const double side = i == 0 ? -1.0 : 1.0;
        const double sx = side * shoulderSpread + lean;
        double hx = sx + side * (1 - turn) * 0.6 * u, hy = shoulderY + 6 * u;
        // The sign is opposite to that of the leg with the same index, so each arm swings against
        // its leg. The other arm poses replace hx below.
        if (f.walking && f.arms == Arms::Down)
            hx += -turn * 2.6 * u * std::sin(phase + i * M_PI);
        switch (f.arms) {
        case Arms::Up: {
            // The wave follows step even when the figure is not walking, with the two hands in
            // opposite phase.
            const double wave = std::sin(phase + i * M_PI) * 1.2 * u;
            hx = sx + side * (1 - turn) * 2.6 * u + turn * 1.5 * u;
            hy = shoulderY - 6.5 * u + wave;
            break;
        }
        case Arms::Forward:
            hx = sx * (1 - turn) * 0.5 + turn * 4.5 * u;
            hy = shoulderY + 3 * u;
            break;
        case Arms::Reach:
            // The reach deepens with the bend: from 4 units below the shoulder when upright to 10
            // when fully bent, which puts the hands at -8.5 + 10 = 1.5 units, just below the feet
            // line.
            hx = sx * 0.6 + turn * (3 + bend * 3) * u;
            hy = shoulderY + (4 + bend * 6) * u;
            break;
        case Arms::Swing:
        case Arms::Down:
            break;
        }
        hands[i] = Point{hx, hy};
    }
    // The tool hand: the near (right) one; in the side views the swing turns the arm round the
    // shoulder from raised behind the head to struck forward and down.
    double toolAngle = 0;
    if (f.arms == Arms::Swing) {
        const double s = std::clamp(f.swing, 0.0, 1.0);
        // turn takes only the values 0, 0.55 and 1, so this test sends the diagonal views the same
        // way as the pure side view.
        if (turn > 0.5) {
            // Angle of the arm from straight down, towards the front.
            const double theta = Lerp(200.0, 60.0, s) * M_PI / 180.0;
            const double sx = shoulderSpread * 0.3 + lean;
            for (Point& hand : hands)
                hand = Point{sx + std::sin(theta) * 5.5 * u, shoulderY + std::cos(theta) * 5.5 * u};
            // Sets the far hand slightly back, as both would otherwise lie on the same spot.
            hands[0].x -= 0.8 * u;
            // The handle carries on from the arm, outwards.
            toolAngle = std::atan2(std::cos(theta), std::sin(theta));
        } else {
            const double hy = Lerp(shoulderY - 7 * u, shoulderY + 5 * u, s);
            hands[0] = Point{-0.9 * u + lean, hy};
            hands[1] = Point{0.9 * u + lean, hy};
            // Raised: the tool points up behind the head; struck: down in front.
            toolAngle = Lerp(-M_PI / 2 - 0.25, M_PI / 2 - 0.15, s);
        }
    } else if (f.tool != Tool::None) {
        // Held at rest: pointing forward and down from the near hand.
        toolAngle = turn > 0.5 ? 0.9 : 1.2;
        if (f.tool == Tool::Spear)
            toolAngle = -M_PI / 2 + 0.12;
        if (f.tool == Tool::Rod)
            toolAngle = -0.6;
    }
    // Taken only after the swing has overwritten the hands; read earlier, it would leave the tool
    // at the resting position.
    const Point toolHand = hands[1];

    auto drawLeg = [&](const Limb& leg, Colour colour) {
        // The upper body leans by the full amount, the leg tops by only 0.3 and the torso's lower
        // edge by 0.4, so the bend pivots at the hips while the feet stay put.
        cairo_move_to(cr, leg.hipX + lean * 0.3, hipY);
        cairo_line_to(cr, leg.footX, leg.footY - 0.9 * u);
        Line(cr, colour, 2.5 * u);
        Ellipse(cr, leg.footX + turn * 0.7 * u, leg.footY - 0.7 * u, 1.5 * u, 0.95 * u);
        Body(cr, Hex(0x4A3222), 0.6);
    };
    auto drawArm = [&](int i, Colour colour) {
        const double side = i == 0 ? -1.0 : 1.0;
        const double sx = side * shoulderSpread + lean;
        cairo_move_to(cr, sx, shoulderY + 1.0 * u);
        cairo_line_to(cr, hands[i].x, hands[i].y);
        Line(cr, colour, 2.1 * u);
        Dot(cr, hands[i].x, hands[i].y, 1.1 * u, f.skin);
    };
    auto drawTool = [&] { DrawTool(cr, f.tool, toolHand.x, toolHand.y, toolAngle, u); };
    // A swung tool passes behind the body when the back is to the viewer, or during the raised
    // part of a front-view swing. In all other cases it is painted last, over body and arms.
    const bool toolBehind = f.arms == Arms::Swing && ((turn <= 0.5 && f.swing < 0.45) || back);

    // What is carried on the back shows behind the body unless the figure walks away.
    const Point loadAt{-turn * 3.2 * u + lean * 0.5, shoulderY + (turn > 0.5 ? 1.0 : -1.8) * u};
    if (!back && f.load != Load::None)
        DrawLoad(cr, f.load, loadAt.x, loadAt.y, u);
    if (toolBehind)
        drawTool();
    const Colour farArm = Darker(f.shirt, 0.25);
    // In the turned views the far arm goes between the legs, under the torso, in a darker shade.
    // In the front and straight back views it waits until after the head, so it is painted exactly
    // once either way.
    if (turn > 0.5) {
        drawLeg(legs[0], farShade);
        drawArm(0, farArm);
        drawLeg(legs[1], f.trousers);
    } else {
        drawLeg(legs[0], f.trousers);
        drawLeg(legs[1], f.trousers);
    }
    // Body.
    cairo_save(cr);
    cairo_move_to(cr, -torsoHalf + lean * 0.4, hipY + 1.2 * u);
    cairo_line_to(cr, -torsoHalf * 1.05 + lean, shoulderY - 0.2 * u);
    cairo_curve_to(cr, -torsoHalf * 0.6 + lean, shoulderY - 1.4 * u, torsoHalf * 0.6 + lean,
                   shoulderY - 1.4 * u, torsoHalf * 1.05 + lean, shoulderY - 0.2 * u);
    cairo_line_to(cr, torsoHalf + lean * 0.4, hipY + 1.2 * u);
    cairo_close_path(cr);
    Body(cr, f.shirt, 0.8);
    cairo_move_to(cr, -torsoHalf + lean * 0.4, hipY + 0.2 * u);
    cairo_line_to(cr, torsoHalf + lean * 0.4, hipY + 0.2 * u);
    Line(cr, Hex(0x5A3A20), 1.0 * u, false);
    cairo_restore(cr);
    if (back && f.load != Load::None)
        DrawLoad(cr, f.load, loadAt.x * -0.2, shoulderY + 1.0 * u, u);
    // Head.
    if (f.burly && !back) {
        // A beard under the chin.
        Ellipse(cr, headX + face * 0.8, headY + headR * 0.55, headR * 0.85, headR * 0.7);
        Body(cr, Hex(0xB0642A), 0.7);
    }
    Ellipse(cr, headX, headY, headR, headR);
    Body(cr, f.skin, 0.8);
    if (!back) {
        const Colour eye = Hex(0x2A1E16);
        // The diagonal view keeps both eyes but moves them closer, from 1.2 to 1.2 * 0.78, about
        // 0.94 units either side of the face's centre. The pure side view has one eye, and a nose
        // on the edge of the head.
        if (turn < 0.8) {
            Dot(cr, headX + face - 1.2 * u * (1 - turn * 0.4), headY + 0.1 * u, 0.5 * u, eye);
            Dot(cr, headX + face + 1.2 * u * (1 - turn * 0.4), headY + 0.1 * u, 0.5 * u, eye);
        } else {
            Dot(cr, headX + face + 0.5 * u, headY + 0.1 * u, 0.5 * u, eye);
            Ellipse(cr, headX + headR * 0.98, headY + 0.7 * u, 0.7 * u, 0.6 * u);
            Body(cr, f.skin, 0.5);
        }
        Ellipse(cr, headX + face + (turn < 0.8 ? -1.9 : 0.2) * u, headY + 1.3 * u, 0.7 * u, 0.45 * u);
        cairo_set_source_rgba(cr, 0.95, 0.45, 0.4, 0.45);
        cairo_fill(cr);
    }
    // Comes after the face so that brims and hair lie over it.
    DrawHeadwear(cr, f, headX, headY, headR, face, back, u);
    // Arms in front: the near one from the side, both from the front or the back.
    if (turn <= 0.5)
        drawArm(0, f.shirt);
    drawArm(1, f.shirt);
    if (!toolBehind)
        drawTool();
    cairo_restore(cr);
}

// Paints a head-and-shoulders portrait centred on (cx, cy), about size across at the scale of 20
// units. Of the figure only shirt, skin, headwear and hat colour matter; its direction and pose
// are ignored and the face looks straight ahead. Without smiling no mouth is drawn.
void DrawFace(cairo_t* cr, double cx, double cy, double size, const Figure& figure, bool smiling) {
    const double u = size / 20.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Shoulders.
    cairo_move_to(cr, -8 * u, 10 * u);
    cairo_curve_to(cr, -8 * u, 3 * u, -4 * u, 2 * u, 0, 2 * u);
    cairo_curve_to(cr, 4 * u, 2 * u, 8 * u, 3 * u, 8 * u, 10 * u);
    cairo_close_path(cr);
    Body(cr, figure.shirt, 1.0 * u);
    const double r = 5.6 * u, hy = -2.5 * u;
    Ellipse(cr, 0, hy, r, r);
    Body(cr, figure.skin, 1.0 * u);
    const Colour eye = Hex(0x2A1E16);
    Dot(cr, -2 * u, hy, 0.8 * u, eye);
    Dot(cr, 2 * u, hy, 0.8 * u, eye);
    if (smiling) {
        // With y downwards these angles run through the bottom of the circle, so the corners of
        // the mouth turn up.
        cairo_arc(cr, 0, hy + 1.2 * u, 2 * u, 0.15 * M_PI, 0.85 * M_PI);
        Line(cr, Hex(0x7A2A1E), 0.8 * u, false);
    }
    Ellipse(cr, -3.2 * u, hy + 1.8 * u, 1.1 * u, 0.7 * u);
    Ellipse(cr, 3.2 * u, hy + 1.8 * u, 1.1 * u, 0.7 * u);
    cairo_set_source_rgba(cr, 0.95, 0.45, 0.4, 0.45);
    cairo_fill(cr);
    // The larger unit thickens only the headwear's strokes, since its shapes depend on r.
    DrawHeadwear(cr, figure, 0, hy, r, 0, false, u * 1.6);
    cairo_restore(cr);
}

void DrawSack(cairo_t* cr, double cx, double cy, double size) {
    const double r = size / 2;
    cairo_move_to(cr, cx - r * 0.35, cy - r * 0.75);
    cairo_curve_to(cr, cx - r * 1.1, cy - r * 0.3, cx - r * 1.05, cy + r * 0.95, cx, cy + r * 0.95);
    cairo_curve_to(cr, cx + r * 1.05, cy + r * 0.95, cx + r * 1.1, cy - r * 0.3, cx + r * 0.35,
                   cy - r * 0.75);
    cairo_close_path(cr);
    // The lower bound keeps lines visible on tiny props: a size of 6 would give 0.5 and is raised
    // to 0.6. The other props use such bounds too.
    Body(cr, Hex(0xC9A26A), std::max(0.6, size / 12));
    cairo_move_to(cr, cx - r * 0.45, cy - r * 0.72);
    cairo_line_to(cr, cx + r * 0.45, cy - r * 0.72);
    Line(cr, Hex(0x7A5230), std::max(0.6, size / 10), false);
}

void DrawLog(cairo_t* cr, double cx, double cy, double length, double thickness, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Turning the context about the log's centre lets all parts be laid out along a level axis. A
    // negative angle raises the right end, where the cut face is.
    cairo_rotate(cr, angle);
    const double h = thickness / 2, l = length / 2;
    RoundedRect(cr, -l, -h, length, thickness, h * 0.5);
    Body(cr, palette::kBark, std::max(0.6, thickness / 6));
    cairo_move_to(cr, -l * 0.6, -h * 0.2);
    cairo_line_to(cr, l * 0.3, -h * 0.2);
    Line(cr, Darker(palette::kBark, 0.25), std::max(0.4, thickness / 10), false);
    // The cut face is a disc seen at a slant, so it is narrower than tall, and it sticks out past
    // the given length by 0.55 of half the thickness.
    Ellipse(cr, l, 0, h * 0.55, h);
    Body(cr, palette::kPlank, std::max(0.5, thickness / 8));
    Ellipse(cr, l, 0, h * 0.22, h * 0.4);
    cairo_set_source_rgba(cr, 0.55, 0.36, 0.2, 0.7);
    cairo_set_line_width(cr, std::max(0.4, thickness / 14));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DrawStone(cairo_t* cr, double cx, double cy, double rx, double ry, Colour colour, int seed) {
    // Each call starts a new generator keyed by the seed. The loop draws an angle and then a
    // radius for each corner, so an extra draw in between would change the outlines of existing
    // seeds.
    Random random("stone" + std::to_string(seed));
    const int corners = 7;
    cairo_new_sub_path(cr);
    for (int i = 0; i < corners; i++) {
        // Corners are about 0.9 radians apart and each shifts by at most 0.2, so neighbours stay
        // at least about 0.5 apart and never swap order.
        const double a = 2 * M_PI * i / corners + random.Range(-0.2, 0.2);
        const double k = random.Range(0.82, 1.0);
        const double px = cx + std::cos(a) * rx * k, py = cy + std::sin(a) * ry * k;
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Body(cr, colour, std::max(0.6, rx / 7));
    // A lit facet on the top-left.
    cairo_move_to(cr, cx - rx * 0.55, cy - ry * 0.1);
    cairo_curve_to(cr, cx - rx * 0.45, cy - ry * 0.55, cx - rx * 0.1, cy - ry * 0.7, cx + rx * 0.25,
                   cy - ry * 0.62);
    Glint(cr, std::max(0.6, rx / 6), 0.35);
}

void DrawNugget(cairo_t* cr, double cx, double cy, double size, int seed) {
    // A nugget is a flattened gold stone, 10 wide and 8 high for size 10. The offset gives it a
    // different seed from a stone of the same number.
    DrawStone(cr, cx, cy, size / 2, size * 0.4, palette::kGold, seed + 101);
    Dot(cr, cx - size * 0.12, cy - size * 0.12, std::max(0.5, size * 0.09), Colour{1, 1, 0.85, 0.9});
}

void DrawBox(cairo_t* cr, double cx, double cy, double size) {
    const double h = size / 2;
    RoundedRect(cr, cx - h, cy - h, size, size, size * 0.08);
    Body(cr, palette::kWood, std::max(0.6, size / 10));
    // Both diagonals go into one path, so a single stroke paints the cross braces.
    cairo_move_to(cr, cx - h, cy - h);
    cairo_line_to(cr, cx + h, cy + h);
    cairo_move_to(cr, cx + h, cy - h);
    cairo_line_to(cr, cx - h, cy + h);
    Line(cr, palette::kWoodDark, std::max(0.5, size / 10), false);
}

} // namespace art
