/*
 * Computes a pulsing alpha and brackets the owner's extra drawing pass with it. Update follows a
 * sine while blinking and otherwise fades out; PreDraw applies the alpha and PostDraw puts the
 * saved state back.
 */
#include "framework/effects/Blink.h"

#include "framework/graphics/Graphics.h"

#include <cmath>

namespace Pine {

namespace {
constexpr float kPi = 3.1415927f;
}

void Blink::SetRange(float minimum, float maximum) {
    minAlpha = minimum;
    maxAlpha = maximum;
    centre = (minimum + maximum) * 0.5f;
    amplitude = maximum - centre;
    // Shrinks the swing to stay within 0 to 255: a range of -50 to 150 has centre 50 and amplitude
    // 100, cut to 50, so alpha runs from 0 to 100.
    if (centre - amplitude < 0.0f)
        amplitude = centre;
    if (centre + amplitude > 255.0f)
        amplitude = 255.0f - centre;
}

void Blink::Update(int elapsedMs, bool blinking) {
    if (blinking) {
        // The phase keeps growing: periods counts whole swings since the last reset.
        phase += float(elapsedMs) / 1000.0f * speed;
        alpha = int(std::sin(phase) * amplitude + centre + 0.5f);
        // Phase starts at pi, so 3 pi counts as one period; at the default speed that takes about
        // 1.33 seconds.
        periods = int((phase - kPi) / (2.0f * kPi));
        return;
    }
    // Fades by a fixed step per call, whatever the elapsed time. Resetting the phase at the end
    // makes the next blink start from the centre value.
    if (alpha > fadeStep) {
        alpha -= fadeStep;
    } else {
        alpha = 0;
        phase = kPi;
    }
}

void Blink::Reset() {
    periods = 0;
    phase = kPi;
}

void Blink::PreDraw(Graphics& g) {
    savedColor = g.GetColor();
    savedDrawMode = g.GetDrawMode();
    g.SetColor(Color(255, 255, 255, alpha));
    if (additive)
        g.SetDrawMode(0);
}

void Blink::PostDraw(Graphics& g) {
    // additive must not change between PreDraw and PostDraw, or the draw mode would not be
    // restored correctly.
    if (additive)
        g.SetDrawMode(savedDrawMode);
    g.SetColor(savedColor);
}

} // namespace Pine
