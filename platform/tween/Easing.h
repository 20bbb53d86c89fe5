#pragma once

namespace tween {

// Transition indices.
enum Transition : short {
    LINEAR = 0,
    SINE = 1,
    QUINT = 2,
    QUART = 3,
    QUAD = 4,
    EXPO = 5,
    ELASTIC = 6,
    CUBIC = 7,
    CIRC = 8,
    BOUNCE = 9,
    BACK = 10,
};

// Equation indices.
enum Equation : short {
    EASE_IN = 0,
    EASE_OUT = 1,
    EASE_IN_OUT = 2,
};

// Eased fraction for a time fraction in 0..1: exactly 0 at 0 and exactly 1 at 1; elastic, back and
// bounce leave 0..1 in between. An unknown transition is linear, an unknown equation eases out.
float ease(short transition, short equation, float fraction);

} // namespace tween
