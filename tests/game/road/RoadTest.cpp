#include "game/road/Road.h"
#include "tests/game/road/RoadTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Pine::Road;
using Pine::RoadSection;
using roadtest::FatalRecorder;
using roadtest::ImageCall;
using roadtest::Line;
using roadtest::RecordingGraphics;
using roadtest::RoadApp;
using roadtest::Winding;

constexpr int kAbsent = 1, kEmpty = 2, kBuilded = 3, kBridge = 4;

class RoadTest : public ::testing::Test {
  protected:
    void Build(const std::vector<RoadPoint>& points) {
        road.Build(nullptr, "road_task", points, app.empty, app.normal, app.delimiter, nullptr);
    }
    RoadSection& Section(int index) { return *road.GetSections()[size_t(index)]; }
    std::vector<int> States() {
        std::vector<int> states;
        for (const Road::SectionPtr& section : road.GetSections())
            states.push_back(section->state);
        return states;
    }
    int IndexOf(const Road::SectionPtr& section) {
        for (int i = 0; i < road.GetSectionCount(); i++)
            if (road.GetSections()[size_t(i)].get() == section.get())
                return i;
        return -1;
    }

    RoadApp app;
    Road road;
};

// One section per pair of consecutive points, between their matched samples, in the state of
// its first point; the last point's type is never used.
TEST_F(RoadTest, SectionsAreCutBetweenConsecutivePointsInTheTypeOfTheirFirstPoint) {
    struct Case {
        std::vector<int> types;
        std::vector<int> states;
    };
    const Case cases[] = {
        {{kBuilded, kEmpty}, {kBuilded}},
        {{kBuilded, kBuilded, kEmpty, kEmpty, kAbsent}, {kBuilded, kBuilded, kEmpty, kEmpty}},
        {{kAbsent, kEmpty, kBridge, kBuilded, 0, kBridge}, {kAbsent, kEmpty, kBridge, kBuilded, 0}},
        {{kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}, std::vector<int>(7, kEmpty)},
        {{kEmpty, 7, -1, kBuilded}, {kEmpty, 0, 0}},
    };
    for (const Case& c : cases) {
        FatalRecorder fatal;
        Build(Winding(c.types));
        ASSERT_TRUE(fatal.texts.empty());
        EXPECT_EQ(States(), c.states);
        EXPECT_EQ(road.GetTaskTag(), "road_task");
        const Pine::TexturedSpline& strip = road.GetStrip();
        const std::vector<SplinePoint>& controls = strip.GetControlPoints();
        const std::vector<int>& indices = strip.GetControlSamples();
        for (int i = 0; i < road.GetSectionCount(); i++) {
            const RoadSection& s = Section(i);
            EXPECT_EQ(s.start.x, controls[size_t(i)].x);
            EXPECT_EQ(s.end.y, controls[size_t(i) + 1].y);
            EXPECT_EQ(s.middle.x, (s.start.x + s.end.x) / 2);
            EXPECT_EQ(s.middle.y, (s.start.y + s.end.y) / 2);
            EXPECT_EQ(s.firstSample, indices[size_t(i)]);
            EXPECT_EQ(s.lastSample, indices[size_t(i) + 1]);
            const SplinePoint beforeEnd = strip.GetSamples()[size_t(s.lastSample) - 1];
            EXPECT_EQ(s.markerPoint.x, (s.start.x + beforeEnd.x) / 2);
            EXPECT_EQ(s.workRow, int(s.middle.y / 16));
            EXPECT_EQ(s.workColumn, int(s.middle.x / 16));
            EXPECT_FALSE(s.busy || s.workStarted || s.frontier);
            EXPECT_EQ(s.progress, 0);
        }
    }
}

// A road without points has no sections and nothing to report.
TEST_F(RoadTest, ARoadWithoutPointsHasNoSections) {
    FatalRecorder fatal;
    Build({});
    EXPECT_TRUE(fatal.texts.empty());
    EXPECT_EQ(road.GetSectionCount(), 0);
    road.Refresh();
    EXPECT_FALSE(road.HasFrontier());
}

// Roads that cannot give every point its own place on the curve stop the level with the road's
// fatal text and leave no sections behind, whatever the handler does.
TEST_F(RoadTest, RoadsThatCannotBeCutAreFatal) {
    struct Case {
        const char* name;
        std::vector<RoadPoint> points;
    };
    const Case cases[] = {
        {"one point", {{100, 100, kEmpty}}},
        {"two points 10 pixels apart", Line(100, 100, 110, 100, {kEmpty, kEmpty})},
        {"two points at one place", {{100, 100, kEmpty}, {100, 100, kEmpty}}},
        // 450 samples reach about 2700 pixels: the points beyond are never found.
        {"more road than 450 samples", Line(0, 300, 3900, 300, std::vector<int>(40, kEmpty))},
    };
    for (const Case& c : cases) {
        Build(Winding({kBuilded, kEmpty, kEmpty}));
        ASSERT_EQ(road.GetSectionCount(), 2);
        {
            FatalRecorder fatal;
            Build(c.points);
            EXPECT_EQ(fatal.texts, std::vector<std::string>{"Road:  (count != points.size())"}) << c.name;
        }
        EXPECT_EQ(road.GetSectionCount(), 0) << c.name;
        road.Refresh();
        RecordingGraphics g;
        road.DrawSections(&g, true);
        road.Draw(&g);
        EXPECT_TRUE(g.triangles.empty() && g.images.empty()) << c.name;
        EXPECT_FALSE(road.FindNextSection()) << c.name;
    }
    // A handler that throws leaves the road just as empty.
    Build(Winding({kBuilded, kEmpty, kEmpty}));
    Pine::FatalErrorHandler previous =
        Pine::SetFatalErrorHandler([](const std::string& text) { throw std::runtime_error(text); });
    EXPECT_THROW(Build({{100, 100, kEmpty}}), std::runtime_error);
    Pine::SetFatalErrorHandler(previous);
    EXPECT_EQ(road.GetSectionCount(), 0);
}

// The frontier is the first buildable section nobody builds yet; the next section to build is
// the first buildable one, busy or not. Without a bridge on the board a section under a bridge
// is passed over.
TEST_F(RoadTest, TheFrontierIsTheFirstBuildableSectionThatIsNotBusy) {
    struct Case {
        const char* name;
        std::vector<int> types;
        std::vector<int> busy;
        int frontier, next, firstBuildable, firstFree;
        bool beingBuilt;
    };
    const Case cases[] = {
        {"built, then buildable", {kBuilded, kBuilded, kEmpty, kEmpty, kBuilded}, {}, 2, 2, 2, 2, false},
        {"the first buildable is busy",
         {kBuilded, kBuilded, kEmpty, kEmpty, kBuilded},
         {2},
         3,
         2,
         2,
         3,
         true},
        {"every buildable is busy", {kBuilded, kEmpty, kBuilded}, {1}, -1, 1, 1, -1, true},
        {"absent before buildable", {kAbsent, kAbsent, kEmpty, kAbsent}, {}, 2, 2, 2, 2, false},
        {"a bridge without its bridge", {kBuilded, kBridge, kEmpty, kEmpty}, {}, 2, 2, 2, 2, false},
        {"nothing buildable", {kAbsent, 0, kBridge, kBuilded, kAbsent}, {}, -1, -1, -1, -1, false},
        {"all built", {kBuilded, kBuilded, kBuilded}, {}, -1, -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        Build(Winding(c.types));
        for (int index : c.busy)
            Section(index).busy = true;
        road.Refresh();
        EXPECT_EQ(road.HasFrontier(), c.frontier >= 0) << c.name;
        EXPECT_EQ(IndexOf(road.GetFrontierSection()), c.frontier) << c.name;
        EXPECT_EQ(IndexOf(road.FindNextSection()), c.next) << c.name;
        EXPECT_EQ(road.FirstBuildableIndex(), c.firstBuildable) << c.name;
        EXPECT_EQ(IndexOf(road.FirstFreeBuildableSection()), c.firstFree) << c.name;
        EXPECT_EQ(road.AnySectionBeingBuilt(), c.beingBuilt) << c.name;
        for (int i = 0; i < road.GetSectionCount(); i++)
            EXPECT_EQ(Section(i).frontier, i == c.frontier) << c.name << ", section " << i;
        if (c.frontier >= 0) {
            const RoadSection& f = Section(c.frontier);
            EXPECT_EQ(road.GetFrontierRow(), f.workRow) << c.name;
            EXPECT_EQ(road.GetFrontierColumn(), f.workColumn) << c.name;
            EXPECT_EQ(road.GetFrontierPoint().x, f.markerPoint.x) << c.name;
            EXPECT_EQ(road.GetFrontierPoint().y, f.markerPoint.y) << c.name;
        }
    }
}

// A section once in line keeps its frontier flag; it is next in line only while it waits.
TEST_F(RoadTest, FrontierFlagsStayWhileTheFrontierMovesOn) {
    Build(Winding({kBuilded, kEmpty, kEmpty, kEmpty}));
    road.Refresh();
    EXPECT_TRUE(road.IsNextInLine(road.GetSection(1)));
    EXPECT_FALSE(road.IsNextInLine(road.GetSection(2)));
    Section(1).busy = true;
    road.Refresh();
    EXPECT_EQ(IndexOf(road.GetFrontierSection()), 2);
    EXPECT_TRUE(Section(1).frontier);
    EXPECT_FALSE(road.IsNextInLine(road.GetSection(1)));
    EXPECT_TRUE(road.IsNextInLine(road.GetSection(2)));
    road.MarkSectionBuilt(1);
    road.Refresh();
    EXPECT_EQ(States(), (std::vector<int>{kBuilded, kBuilded, kEmpty}));
    EXPECT_TRUE(Section(1).frontier);
    EXPECT_EQ(IndexOf(road.GetFrontierSection()), 2);
    EXPECT_FALSE(road.IsNextInLine(Road::SectionPtr()));
}

// Markers go on buildable sections: the first of a run of them, and any later one only while it
// is next in line; a busy first section whose work has not started also shows the check sign.
TEST_F(RoadTest, MarkersShowWhereThePlayerCanBuildNext) {
    Pine::PineImage* marker = app.resources->GetImage(L"IMAGE_II_ROAD_POINTS").GetObject();
    Pine::PineImage* check = app.resources->GetImage(L"IMAGE_II_RES_CHECK").GetObject();
    Build(Winding({kBuilded, kBuilded, kEmpty, kEmpty, kEmpty}));
    auto markerAt = [&](int index) {
        const SplinePoint& p = Section(index).markerPoint;
        return ImageCall{marker, int(p.x - 12), int(p.y - 12), 2};
    };
    auto checkAt = [&](int index) {
        const SplinePoint& p = Section(index).markerPoint;
        return ImageCall{check, int(p.x - 10), int(p.y - 8), -1};
    };
    auto drawn = [&] {
        RecordingGraphics g;
        road.Draw(&g);
        std::vector<std::string> out;
        for (const ImageCall& call : g.images)
            out.push_back(std::to_string(call.x) + "," + std::to_string(call.y) + " cel " +
                          std::to_string(call.cel) +
                          (call.image == check    ? " check"
                           : call.image == marker ? ""
                                                  : " ?"));
        return out;
    };
    auto text = [](const ImageCall& call, bool isCheck) {
        return std::to_string(call.x) + "," + std::to_string(call.y) + " cel " + std::to_string(call.cel) +
               (isCheck ? " check" : "");
    };

    road.Refresh();
    EXPECT_EQ(drawn(), std::vector<std::string>{text(markerAt(2), false)}) << "states 3, 3, 2, 2";

    Section(2).busy = true;
    road.Refresh();
    EXPECT_EQ(drawn(), (std::vector<std::string>{text(markerAt(2), false), text(checkAt(2), true),
                                                 text(markerAt(3), false)}))
        << "the first is busy, the second next in line";

    Section(2).workStarted = true;
    EXPECT_EQ(drawn(), (std::vector<std::string>{text(markerAt(2), false), text(markerAt(3), false)}))
        << "the work has started";

    // A section under a bridge between two buildable ones keeps the later one hidden.
    Build(Winding({kBuilded, kEmpty, kBridge, kEmpty, kBuilded}));
    Section(1).busy = true;
    EXPECT_EQ(drawn(), (std::vector<std::string>{text(markerAt(1), false), text(checkAt(1), true)}));
}

// Only buildable sections can be hit, within half their length of their middle.
TEST_F(RoadTest, APointHitsABuildableSectionWithinHalfItsLength) {
    Build(Line(100, 100, 500, 100, {kEmpty, kEmpty, kBuilded, kBridge, kEmpty}));
    const RoadSection& second = Section(1);
    const float half = PointDistance(second.middle, second.end);
    EXPECT_EQ(road.SectionAtPoint(Section(0).middle.x, Section(0).middle.y), 0);
    EXPECT_EQ(road.SectionAtPoint(second.end.x, second.end.y), 1) << "on the circle";
    EXPECT_EQ(road.SectionAtPoint(second.middle.x, second.middle.y + half + 0.01f), -1) << "just outside";
    EXPECT_EQ(road.SectionAtPoint(second.middle.x, second.middle.y - half + 0.01f), 1) << "just inside";
    EXPECT_EQ(road.SectionAtPoint(Section(2).middle.x, Section(2).middle.y), -1) << "built";
    EXPECT_EQ(road.SectionAtPoint(Section(3).middle.x, Section(3).middle.y), -1) << "under a bridge";
    EXPECT_EQ(road.SectionAtPoint(Section(3).end.x, Section(3).end.y), -1) << "outside every circle";
}

// Lookups by index answer out-of-range indices neutrally; the last built point follows the
// road's order.
TEST_F(RoadTest, LookupsByIndexAndTheLastBuiltPoint) {
    Build(Winding({kEmpty, kEmpty, kEmpty, kEmpty}));
    EXPECT_FALSE(road.GetSection(-1));
    EXPECT_FALSE(road.GetSection(3));
    EXPECT_TRUE(road.GetSection(2));
    for (int index : {-1, 3, 1000}) {
        EXPECT_EQ(road.GetSectionMiddle(index).x, -500);
        EXPECT_EQ(road.GetSectionMiddle(index).y, -500);
    }
    EXPECT_EQ(road.GetSectionMiddle(1).x, Section(1).middle.x);
    EXPECT_EQ(road.LastBuiltPoint().x, -1);
    EXPECT_EQ(road.LastBuiltPoint().y, -1);
    road.MarkSectionBuilt(2);
    road.MarkSectionBuilt(0);
    road.MarkSectionBuilt(7);
    EXPECT_EQ(States(), (std::vector<int>{kBuilded, kEmpty, kBuilded}));
    EXPECT_EQ(road.LastBuiltPoint().x, Section(2).middle.x);
    EXPECT_EQ(road.LastBuiltPoint().y, Section(2).middle.y);
}

// The strip draws each section by its state; absent sections show only once the road is idle:
// no frontier and nothing being built.
TEST_F(RoadTest, SectionsDrawByStateAndAbsentOnesOnlyOnceTheRoadIsIdle) {
    Build(Winding({kBuilded, kEmpty, kEmpty, kAbsent, kAbsent}));
    const Pine::TexturedSpline& strip = road.GetStrip();
    auto span = [&](int i) { return Section(i).lastSample - Section(i).firstSample; };
    auto count = [&](int* empty, int* normal, int* delimiter) {
        RecordingGraphics g;
        road.DrawSections(&g, true);
        *empty = g.CountWith(strip.GetEmptyTexture());
        *normal = g.CountWith(strip.GetNormalTexture());
        *delimiter = g.CountWith(strip.GetDelimiterTexture());
        for (const roadtest::TriangleCall& call : g.triangles)
            EXPECT_EQ(call.count, 2);
    };
    // The first section starts at sample 0 and has one quad fewer.
    const int builtQuads = span(0) - 1;
    int empty = 0, normal = 0, delimiter = 0;

    road.Refresh();
    count(&empty, &normal, &delimiter);
    EXPECT_EQ(normal, builtQuads);
    EXPECT_EQ(empty, span(1) - 1 + span(2) - 1);
    EXPECT_EQ(delimiter, 2);

    Section(1).busy = true;
    Section(1).progress = 0.5f;
    Section(2).busy = true;
    road.Refresh();
    ASSERT_FALSE(road.HasFrontier());
    count(&empty, &normal, &delimiter);
    EXPECT_EQ(normal, builtQuads + int(float(span(1)) * 0.5f)) << "nothing waits, but one is being built";
    EXPECT_EQ(delimiter, 1);

    road.MarkSectionBuilt(1);
    road.MarkSectionBuilt(2);
    road.Refresh();
    count(&empty, &normal, &delimiter);
    EXPECT_EQ(normal, int(strip.GetQuads().size())) << "idle: every section, absent ones too";
    EXPECT_EQ(empty + delimiter, 0);
}

// The road's check sign is required; the marker strip is not.
TEST(RoadImages, TheCheckSignMustExist) {
    RoadApp without(false);
    EXPECT_THROW(Road road, Pine::ResourceManagerException);
}

} // namespace
