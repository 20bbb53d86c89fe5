#pragma once

namespace Pine {
class Graphics;
}

// Pops a drawing state pushed by the owner when the scope ends, also through an exception.
// A template over the context so this header needs no drawing headers; users include the
// context's header before the guard is destroyed.
template <typename Context> class BasicGraphicsStateGuard {
  public:
    explicit BasicGraphicsStateGuard(Context* graphics) : graphics(graphics) {}
    ~BasicGraphicsStateGuard() {
        if (graphics)
            graphics->PopState();
    }
    BasicGraphicsStateGuard(const BasicGraphicsStateGuard&) = delete;
    BasicGraphicsStateGuard& operator=(const BasicGraphicsStateGuard&) = delete;

  private:
    Context* graphics;
};

using GraphicsStateGuard = BasicGraphicsStateGuard<Pine::Graphics>;
