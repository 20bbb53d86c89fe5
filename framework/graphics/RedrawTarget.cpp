#include "framework/graphics/RedrawTarget.h"

#include "engine/graphics/KGraphic.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

namespace Pine {

std::unique_ptr<Graphics> RedrawInto(PineImage* image, bool hasAlpha, bool intact) {
    KGraphic* picture = image && intact ? image->GetKGraphic() : nullptr;
    if (!picture)
        return std::make_unique<Graphics>(image, hasAlpha, true);
    // As the render-target context: the image's own open pass ends, so the clear happens when
    // the first draw begins the pass again; the state is that context's.
    if (Graphics::GetCurrentRenderTarget() == image)
        Graphics::EndRenderTarget();
    auto context = std::make_unique<Graphics>(image);
    context->SetColorCodesEnabled(true);
    context->ClearClipRect();
    picture->clearRenderTarget();
    return context;
}

} // namespace Pine
