/*
 * Turns the level's road points into a chain of sections and keeps track of where building goes
 * on. Build sends the points through the strip and cuts sections between the control points
 * matched there, so section i runs from point i to point i + 1. Refresh then walks the chain for
 * the frontier; it has to run again after a state or busy flag changes, because the stored
 * frontier does not follow by itself. FindNextSection reads the states directly, while drawing
 * also depends on the stored frontier through IsIdle and IsNextInLine.
 */
#include "game/road/Road.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/FatalError.h"
#include "game/board/LevelBoard.h"
#include "game/items/LevelItem.h"

namespace Pine {

namespace {

constexpr float kRoadCellSize = 16.0f;

SharedItemRef<PineImage> LookUpImage(const wchar_t* id, bool throwing) {
    ResourceManager* resources = gApp ? gApp->GetResourceManager() : nullptr;
    if (!resources) {
        if (throwing)
            throw ResourceManagerException(L"Pine::Road::Road : ERROR : no resource manager");
        return SharedItemRef<PineImage>();
    }
    return throwing ? resources->GetImageThrow(id) : resources->GetImage(id);
}

SplinePoint Midpoint(const SplinePoint& a, const SplinePoint& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

} // namespace

Road::Road() {
    // Looked up without throwing, because Draw can do without the marker.
    markerImage = LookUpImage(L"IMAGE_II_ROAD_POINTS", false);
    checkImage = LookUpImage(L"IMAGE_II_RES_CHECK", true);
}

Road::~Road() = default;

void Road::Build(LevelBoard* levelBoard, const std::string& tag, const std::vector<RoadPoint>& points,
                 PineImage* empty, PineImage* normal, PineImage* delimiter, PineImage* height) {
    board = levelBoard;
    taskTag = tag;
    // Set until Refresh has searched the new sections. Otherwise IsIdle could call the road idle
    // too early and absent sections would be drawn as finished.
    hasFrontier = true;
    frontierSection.reset();

    const int n = int(points.size());
    strip.Allocate(n, n, kSampleCapacity);
    // The textures go in before the points: SetPoints takes the strip's width and texture scale
    // from them and builds the relief only if there is a height texture.
    strip.SetTextures(empty, normal, delimiter, height);
    strip.SetPoints(points);
    textureEmpty = empty;
    textureNormal = normal;
    textureDelimiter = delimiter;

    sections.clear();
    const std::vector<SplinePoint>& controls = strip.GetControlPoints();
    const std::vector<int>& controlSamples = strip.GetControlSamples();
    const std::vector<SplinePoint>& samples = strip.GetSamples();
    const int count = int(controls.size());
    if (count != n) {
        // Sections cut from a partly matched strip would not line up with the points' types.
        ShowFatalErrorAndStop(kCountError);
        return;
    }
    // Each section needs two control points, so 4 points give 3 sections. Neighbouring sections
    // share a control point and its sample index, which leaves no gap between them.
    for (int i = 1; i < count; i++) {
        SectionPtr section(new RoadSection());
        section->start = controls[size_t(i) - 1];
        section->end = controls[size_t(i)];
        section->middle = Midpoint(section->start, section->end);
        const int beforeEnd = controlSamples[size_t(i)] - 1;
        const SplinePoint third = beforeEnd >= 0 ? samples[size_t(beforeEnd)] : section->end;
        section->markerPoint = Midpoint(section->start, third);
        // Truncated to whole cells: a middle at y = 40 gives 40 / 16 = 2.5, so row 2.
        section->workRow = int(section->middle.y / kRoadCellSize);
        section->workColumn = int(section->middle.x / kRoadCellSize);
        section->firstSample = controlSamples[size_t(i) - 1];
        section->lastSample = controlSamples[size_t(i)];
        // The section takes the type of its first point, so the last point's type is not used. A
        // type outside the range from absent to bridge becomes 0.
        const int type = points[size_t(i) - 1].type;
        section->state = type >= RoadSection::STATE_ABSENT && type <= RoadSection::STATE_BRIDGE ? type : 0;
        sections.push_back(section);
    }
}

// Without a board, or with no bridge found at the marker point, the answer is false and the
// section does not hold up the road.
bool Road::HasUnfinishedBridge(const RoadSection& section) const {
    if (!board)
        return false;
    const LevelBoard::ItemPtr bridge = board->FindItemAtPoint(board->GetItems(), int(section.markerPoint.x),
                                                              int(section.markerPoint.y), "bridge");
    return bridge && !bridge->IsDone();
}

int Road::SectionStateOnBoard(const SectionPtr& section) const {
    // A road laid without a board (the strip's own checks) shows its buildable sections as such.
    return board ? board->GetSectionState(section) : 0;
}

void Road::MakeFrontier(const SectionPtr& section) {
    hasFrontier = true;
    frontierRow = section->workRow;
    frontierColumn = section->workColumn;
    frontierPoint = section->markerPoint;
    frontierSection = section;
    section->frontier = true;
}

// The first section in road order that can be built or waits for its bridge becomes the frontier.
// Busy sections are passed over, so the frontier moves on as soon as a worker is sent. If none is
// left, only hasFrontier and the section pointer are cleared; row, column and point keep their
// last values.
void Road::Refresh() {
    hasFrontier = false;
    frontierSection.reset();
    for (const SectionPtr& section : sections) {
        if (section->state == RoadSection::STATE_BUILDABLE && !section->busy) {
            MakeFrontier(section);
            return;
        }
        if (section->state == RoadSection::STATE_BRIDGE && HasUnfinishedBridge(*section)) {
            MakeFrontier(section);
            return;
        }
    }
}

// Unlike Refresh, this also returns a section that is already busy, and it leaves the stored
// frontier alone.
Road::SectionPtr Road::FindNextSection() const {
    for (const SectionPtr& section : sections) {
        if (section->state == RoadSection::STATE_BUILDABLE)
            return section;
        if (section->state == RoadSection::STATE_BRIDGE && HasUnfinishedBridge(*section))
            return section;
    }
    return SectionPtr();
}

int Road::FirstBuildableIndex() const {
    for (size_t i = 0; i < sections.size(); i++)
        if (sections[i]->state == RoadSection::STATE_BUILDABLE)
            return int(i);
    return -1;
}

Road::SectionPtr Road::FirstFreeBuildableSection() const {
    for (const SectionPtr& section : sections)
        if (section->state == RoadSection::STATE_BUILDABLE && !section->busy)
            return section;
    return SectionPtr();
}

bool Road::AnySectionBeingBuilt() const {
    for (const SectionPtr& section : sections)
        if (section->state == RoadSection::STATE_BUILDABLE && section->busy)
            return true;
    return false;
}

int Road::SectionAtPoint(float x, float y) const {
    const SplinePoint point{x, y};
    for (size_t i = 0; i < sections.size(); i++) {
        const RoadSection& section = *sections[i];
        if (section.state != RoadSection::STATE_BUILDABLE)
            continue;
        // A circle around the middle that reaches as far as the section's end. With the middle at
        // (100, 100) and the end at (130, 100) the radius is 30, so (110, 120), about 22 away, is
        // a hit. Where circles overlap, the earlier section wins.
        if (PointDistance(section.middle, point) <= PointDistance(section.middle, section.end))
            return int(i);
    }
    return -1;
}

Road::SectionPtr Road::GetSection(int index) const {
    if (index < 0 || index >= int(sections.size()))
        return SectionPtr();
    return sections[size_t(index)];
}

SplinePoint Road::GetSectionMiddle(int index) const {
    if (index < 0 || index >= int(sections.size()))
        return {-500, -500};
    return sections[size_t(index)]->middle;
}

SplinePoint Road::LastBuiltPoint() const {
    // The test looks at i before it is lowered, so the unsigned index counts down to 0 and an
    // empty list ends at once.
    for (size_t i = sections.size(); i-- > 0;)
        if (sections[i]->state == RoadSection::STATE_BUILT)
            return sections[i]->middle;
    return {-1, -1};
}

// An index out of range is ignored. Only the state changes here; the frontier stays where it is
// until the next Refresh.
void Road::MarkSectionBuilt(int index) {
    if (SectionPtr section = GetSection(index))
        section->state = RoadSection::STATE_BUILT;
}

// The section's own frontier flag is asked, not frontierSection, so a section that was once the
// frontier still qualifies while it is buildable or a bridge and not busy.
bool Road::IsNextInLine(const SectionPtr& section) const {
    if (!section)
        return false;
    return (section->state == RoadSection::STATE_BUILDABLE || section->state == RoadSection::STATE_BRIDGE) &&
           !section->busy && section->frontier;
}

bool Road::IsIdle() const {
    return !hasFrontier && !AnySectionBeingBuilt();
}

void Road::DrawSections(Graphics* graphics, bool withRelief) {
    // Asked once for the whole pass, as IsIdle walks through the sections itself.
    const bool idle = IsIdle();
    for (const SectionPtr& section : sections)
        strip.DrawSection(graphics, *section, idle, withRelief);
}

void Road::Draw(Graphics* graphics) {
    PineImage* marker = markerImage.GetObject();
    const int width = marker ? marker->GetCelWidth() : 0;
    const int height = marker ? marker->GetCelHeight() : 0;
    bool afterBuildable = false;
    for (const SectionPtr& section : sections) {
        // The first buildable section of a run gets a marker; those behind it need to have been
        // the frontier. With two buildable sections and the first one busy, the second shows its
        // marker once Refresh has moved on to it.
        if (section->state == RoadSection::STATE_BUILDABLE && (!afterBuildable || IsNextInLine(section))) {
            int cel = -1;
            switch (SectionStateOnBoard(section)) {
            case 0: // busy, or buildable now
                cel = 2;
                break;
            case 2: // no worker can go
                cel = 3;
                break;
            case 1: // resources short
            case 3: // not reachable or blocked
            case 4: // nothing to do
                cel = 0;
                break;
            default: // the work cell is no free ground
                break;
            }
            const SplinePoint& at = section->markerPoint;
            if (cel >= 0 && marker)
                graphics->DrawImageCel(marker, int(at.x - float(width / 2)), int(at.y - float(height / 2)),
                                       cel);
            // The check lies over the marker from the moment a worker is sent until work starts,
            // and only on the first section of a run.
            if (!afterBuildable && section->busy && !section->workStarted && checkImage) {
                PineImage* check = checkImage.GetObject();
                graphics->DrawImage(check, int(at.x - float(check->GetCelWidth() / 2)),
                                    int(at.y - float(check->GetCelHeight() / 2)));
            }
        }
        // Updated after drawing, so it describes the sections before the current one. A bridge
        // carries a run on; a built section ends it.
        afterBuildable = section->state == RoadSection::STATE_BUILDABLE ||
                         (afterBuildable && section->state == RoadSection::STATE_BRIDGE);
    }
}

} // namespace Pine
