#pragma once

#include "framework/graphics/PineTriVertex.h"
#include "framework/util/Color.h"
#include "framework/widgets/Rect.h"

#include <cstdint>
#include <vector>

class KBatch;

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
    // Engine blend mode handed to the pictures: 1 normal alpha blending, 0 additive.
    uint32_t drawMode = 1;
};

// The drawing context, reduced to the operations the widget tree and the particle device use; it
// neither clips nor sets the world matrix yet, and draws only textured triangles.
class Graphics : public GraphicsState {
  public:
    explicit Graphics(PineImage* image);
    virtual ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    virtual void PushState();
    virtual void PopState();
    virtual void SetColor(const Color& color);
    virtual void SetColorizeImages(bool on);
    virtual void SetLinearFilter(bool on);
    virtual void Translate(int x, int y);
    virtual void ClipRect(int x, int y, int width, int height);
    virtual void FillRect(int x, int y, int width, int height);
    virtual void SetDrawMode(uint32_t mode);
    virtual uint32_t GetDrawMode();
    // Triangles of three vertices each; one whose three alphas are 0 is skipped. Each triangle is
    // tinted by its first vertex's colour (times the current colour when colorizing).
    virtual void DrawTrianglesTex(PineImage* image, const PineTriVertex* vertices, int triangleCount);

  private:
    std::vector<GraphicsState> savedStates;
    KBatch* batch = nullptr; // owned, made at the first triangle draw
};

} // namespace Pine
