#pragma once

#include "framework/graphics/SharedItem.h"
#include "framework/graphics/Spline.h"
#include "framework/util/CountedPointer.h"
#include "game/road/RoadSection.h"
#include "game/road/TexturedSpline.h"
#include "game/level/LevelData.h"

#include <string>
#include <vector>

namespace Pine {

class Graphics;
class LevelBoard;
class PineImage;

// The level's one road: a textured strip along a smooth curve through the road points, cut into
// one section per pair of consecutive points. It answers which section is next, which lies under
// a point and where sections are, and draws the markers where the player can build next.
class Road {
  public:
    using SectionPtr = ptr::CountedPointer<RoadSection>;

    static constexpr int kSampleCapacity = 450;
    static constexpr const char* kCountError = "Road:  (count != points.size())";

    // Looks up the marker images; a missing check image throws.
    Road();
    virtual ~Road();
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    // A road whose points don't each get their own place on the curve is a fatal error; the
    // road is then left without sections.
    void Build(LevelBoard* board, const std::string& tag, const std::vector<RoadPoint>& points,
               PineImage* textureEmpty, PineImage* textureNormal, PineImage* textureDelimiter,
               PineImage* textureHeight);
    void Refresh();

    SectionPtr FindNextSection() const;
    int FirstBuildableIndex() const;
    SectionPtr FirstFreeBuildableSection() const;
    bool AnySectionBeingBuilt() const;
    int SectionAtPoint(float x, float y) const;
    SectionPtr GetSection(int index) const;
    // (-500, -500) for an index out of range.
    SplinePoint GetSectionMiddle(int index) const;
    // (-1, -1) while nothing is built.
    SplinePoint LastBuiltPoint() const;
    void MarkSectionBuilt(int index);
    bool IsNextInLine(const SectionPtr& section) const;

    void DrawSections(Graphics* graphics, bool withRelief);
    void Draw(Graphics* graphics);

    const std::string& GetTaskTag() const { return taskTag; }
    const std::vector<SectionPtr>& GetSections() const { return sections; }
    int GetSectionCount() const { return int(sections.size()); }
    bool HasFrontier() const { return hasFrontier; }
    int GetFrontierRow() const { return frontierRow; }
    int GetFrontierColumn() const { return frontierColumn; }
    SplinePoint GetFrontierPoint() const { return frontierPoint; }
    const SectionPtr& GetFrontierSection() const { return frontierSection; }
    const TexturedSpline& GetStrip() const { return strip; }

  private:
    bool IsIdle() const;
    bool HasUnfinishedBridge(const RoadSection& section) const;
    int SectionStateOnBoard(const SectionPtr& section) const;
    void MakeFrontier(const SectionPtr& section);

    TexturedSpline strip;
    PineImage* textureEmpty = nullptr;
    PineImage* textureNormal = nullptr;
    PineImage* textureDelimiter = nullptr;
    SharedItemRef<PineImage> markerImage;
    SharedItemRef<PineImage> checkImage;
    std::string taskTag;
    std::vector<SectionPtr> sections;
    bool hasFrontier = false;
    int frontierRow = 0;
    int frontierColumn = 0;
    SplinePoint frontierPoint;
    SectionPtr frontierSection;
    LevelBoard* board = nullptr;
};

} // namespace Pine
