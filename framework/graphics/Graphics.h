#pragma once

#include "framework/util/Color.h"
#include "framework/widgets/Rect.h"

#include <vector>

namespace Pine {

class PineImage;

// The state that PushState saves and PopState restores.
class GraphicsState {
  public:
    float translateX = 0.0f;
    float translateY = 0.0f;
    Color color;
    bool colorizeImages = false;
    bool linearFilter = false;
};

// The drawing context, reduced to the operations the widget tree uses; it neither clips nor draws yet.
class Graphics : public GraphicsState {
  public:
    explicit Graphics(PineImage* image);
    virtual ~Graphics() = default;

    virtual void PushState();
    virtual void PopState();
    virtual void SetColor(const Color& color);
    virtual void SetColorizeImages(bool on);
    virtual void SetLinearFilter(bool on);
    virtual void Translate(int x, int y);
    virtual void ClipRect(int x, int y, int width, int height);
    virtual void FillRect(int x, int y, int width, int height);

  private:
    std::vector<GraphicsState> savedStates;
};

} // namespace Pine
