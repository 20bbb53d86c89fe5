#include "framework/graphics/Graphics.h"

namespace Pine {

Graphics::Graphics(PineImage* image) {
    (void)image;
}

void Graphics::PushState() {
    savedStates.push_back(static_cast<const GraphicsState&>(*this));
}

void Graphics::PopState() {
    if (savedStates.empty())
        return;
    static_cast<GraphicsState&>(*this) = savedStates.back();
    savedStates.pop_back();
}

void Graphics::SetColor(const Color& newColor) {
    color = newColor;
}

void Graphics::SetColorizeImages(bool on) {
    colorizeImages = on;
}

void Graphics::SetLinearFilter(bool on) {
    linearFilter = on;
}

void Graphics::Translate(int x, int y) {
    translateX += static_cast<float>(x);
    translateY += static_cast<float>(y);
}

void Graphics::ClipRect(int x, int y, int width, int height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

void Graphics::FillRect(int x, int y, int width, int height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

} // namespace Pine
