#pragma once

#include <memory>

namespace Pine {

class Graphics;
class PineImage;

// A context for drawing a picture afresh into image, as the render-target context with clearing
// does (Graphics(image, hasAlpha, true)). When an earlier such pass made the image a render target
// and its contents are intact (the image did not ask to be reloaded since), the target is cleared
// and drawn on again instead of made anew: a picture drawn again and again, a tip or a banner,
// then makes no texture of its own each time.
std::unique_ptr<Graphics> RedrawInto(PineImage* image, bool hasAlpha, bool intact);

} // namespace Pine
