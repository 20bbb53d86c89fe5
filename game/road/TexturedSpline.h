#pragma once

#include "framework/graphics/PineTriVertex.h"
#include "framework/graphics/SharedItem.h"
#include "framework/graphics/Spline.h"
#include "game/level/LevelData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Pine {
class Graphics;
class PineImage;
class RoadSection;
} // namespace Pine

// Two triangles between an earlier edge (A0, B0) and a later edge (A1, B1) of the road strip:
// A0 B0 A1, then A1 B1 B0.
struct StripQuad {
    Pine::PineTriVertex vertices[6];
};

namespace Pine {

// The road drawn as one textured strip along a smooth curve through the road points: the curve
// is sampled every 6 pixels, the samples become quads as wide as the road texture, and each road
// point is matched to its sample so the road can cut the strip into sections.
class TexturedSpline : public Spline {
  public:
    static constexpr float kSampleStep = 6.0f;

    TexturedSpline();
    ~TexturedSpline();
    TexturedSpline(const TexturedSpline&) = delete;
    TexturedSpline& operator=(const TexturedSpline&) = delete;

    void Reset();
    // Keeps double-height copies, so a quad's v range may run past the image's end without
    // wrapping inside the quad. The height map may be null.
    void SetTextures(PineImage* empty, PineImage* normal, PineImage* delimiter, PineImage* height);
    // Rebuilds the samples, the quads and the control points from the points' positions.
    void SetPoints(const std::vector<RoadPoint>& points);
    void DrawSection(Graphics* graphics, const RoadSection& section, bool roadIdle, bool withRelief);

    const std::vector<SplinePoint>& GetControlPoints() const { return controlPoints; }
    const std::vector<int>& GetControlSamples() const { return controlSamples; }
    const std::vector<SplinePoint>& GetSamples() const { return samplePoints; }
    const std::vector<StripQuad>& GetQuads() const { return quads; }
    float GetTextureWidth() const { return textureWidth; }
    float GetTextureHeight() const { return textureHeight; }
    float GetTotalLength() const { return totalLength; }
    PineImage* GetEmptyTexture() const { return emptyTexture.GetObject(); }
    PineImage* GetNormalTexture() const { return normalTexture.GetObject(); }
    PineImage* GetDelimiterTexture() const { return delimiterTexture.GetObject(); }
    PineImage* GetHeightTexture() const { return heightTexture.GetObject(); }
    // Null while the level names no height texture.
    PineImage* GetReliefOverlay() const { return reliefOverlay.GetObject(); }
    const std::vector<StripQuad>& GetReliefQuads() const { return reliefQuads; }
    // Gradient components that mean no relief: the height pixel there is fully transparent.
    static constexpr int16_t kNoRelief = 8123;

  private:
    void BuildCurve(const std::vector<RoadPoint>& points);
    void CollectSamples();
    void BuildStrip();
    void MatchControlPoints(const std::vector<RoadPoint>& points);
    void AddQuad(const SplinePoint& a0, const SplinePoint& b0, const SplinePoint& a1, const SplinePoint& b1,
                 float startV, float endV);
    void BuildLightTables(PineImage* heightImage);
    // The lit overlay for the whole road, one texture-wide row per pixel of road length.
    SharedItemRef<PineImage> BuildRelief();
    // (kNoRelief, kNoRelief) outside the gradient map.
    void GradientAt(int row, int column, int16_t* gx, int16_t* gy) const;
    void DrawQuads(Graphics* graphics, PineImage* texture, const std::vector<StripQuad>& from, int first,
                   int last);
    void DrawRelief(Graphics* graphics, int first, int last, bool withRelief);

    float textureWidth = 0;
    float textureHeight = 0;
    float inverseWidth = 0;
    float inverseHeight = 0;
    float totalLength = 0;
    SharedItemRef<PineImage> emptyTexture;
    SharedItemRef<PineImage> normalTexture;
    SharedItemRef<PineImage> delimiterTexture;
    SharedItemRef<PineImage> heightTexture;
    // The lit overlay over finished road and its quads; made from the height map.
    SharedItemRef<PineImage> reliefOverlay;
    std::vector<SplinePoint> controlPoints;
    std::vector<int> controlSamples;
    std::vector<SplinePoint> samplePoints;
    std::vector<StripQuad> quads;
    std::vector<StripQuad> reliefQuads;
    // Light 0..255 by the two shifted gradient components, [a * 256 + b].
    std::array<float, 256 * 256> lightTable{};
    // Per pixel of the height texture, its horizontal then vertical height step.
    std::unique_ptr<int16_t[]> gradientMap;
    int gradientWidth = 0;
    int gradientHeight = 0;
};

} // namespace Pine
