/*
 * Checks the calls that Graphics makes on images, and the state it keeps, without looking at
 * pixels. The recording images and contexts write lines of text into the fixture's shared list,
 * and the cases compare those lines with results worked out by hand. Only reads the list and Take
 * empties it, so a case clears the list between steps or sees earlier calls again. The current
 * render pass is shared by the contexts: drawing through one can end the pass that another one
 * opened, which is why the order of draws matters in the cases about passes.
 */
#include "DrawRecording.h"

#include "engine/system/KMiscTools.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace drawtest;
using Pine::Color;
using Pine::Graphics;
using Pine::Point;
using Pine::Rect;

namespace {

class DrawRecording : public ::testing::Test {
  protected:
    // Only the calls of one kind, in order.
    Calls Only(const std::string& prefix) {
        // A search from position 0 matches at the start of the text only. The list itself is left
        // as it is, so calls made since the last clear or Take show up again.
        Calls picked;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                picked.push_back(call);
        return picked;
    }
    Calls Take() {
        Calls taken;
        taken.swap(calls);
        return taken;
    }

    // Declared before canvas, which writes to it, so the list outlives the canvas: an image with
    // an open pass still records the end of it while being destroyed.
    Calls calls;
    TestApp app;
    RecordingImage canvas{&calls, "canvas", 1024, 768};
};

// --- Quad corners ----------------------------------------------------------------------------

struct QuadCase {
    const char* name;
    std::function<void(Graphics&, Pine::PineImage*)> draw;
    // The corner order is top left, top right, bottom right, bottom left, each as x y. A flip or a
    // turn shows as destination corners that leave this order on the screen.
    const char* quad; // source corners, then destination corners
};

TEST_F(DrawRecording, QuadCornersOfTheImageDraws) {
    RecordingImage sprite(&calls, "sprite", 20, 10);
    RecordingImage odd(&calls, "sprite", 21, 11);
    const QuadCase cases[] = {
        {"top-left at the point", [](Graphics& g, auto* i) { g.DrawImage(i, 5, 7); },
         "0 0 20 0 20 10 0 10 -> 5 7 25 7 25 17 5 17"},
        {"translation added",
         [](Graphics& g, auto* i) {
             g.TranslateF(0.5f, 100);
             g.DrawImageF(i, 5, 7);
         },
         "0 0 20 0 20 10 0 10 -> 5.5 107 25.5 107 25.5 117 5.5 117"},
        {"source rectangle", [](Graphics& g, auto* i) { g.DrawImageSrc(i, 0, 0, Rect(4, 2, 6, 8)); },
         "4 2 10 2 10 10 4 10 -> 0 0 6 0 6 8 0 8"},
        {"stretched", [](Graphics& g, auto* i) { g.DrawImageStretched(i, 10, 10, 40, 5); },
         "0 0 20 0 20 10 0 10 -> 10 10 50 10 50 15 10 15"},
        {"rotated 180 turns about the top-left corner",
         [](Graphics& g, auto* i) { g.DrawImageRotated(i, 100, 100, 180); },
         "0 0 20 0 20 10 0 10 -> 100 100 80 100 80 90 100 90"},
        {"centre 0,0 turns about the middle",
         [](Graphics& g, auto* i) { g.DrawImageRotatedCenter(i, 100, 100, 90, 0, 0); },
         // positive angles turn counter-clockwise on the screen
         "0 0 20 0 20 10 0 10 -> 105 115 105 95 115 95 115 115"},
        {"mirrored", [](Graphics& g, auto* i) { g.DrawImageMirror(i, 10, 0, true); },
         "0 0 20 0 20 10 0 10 -> 30 0 10 0 10 10 30 10"},
        {"transform scale about the image centre",
         [](Graphics& g, auto* i) {
             Pine::Transform t;
             // The 20x10 image grows to 40x20 around 50,50, so it runs from 30,40 to 70,60.
             t.Scale(2, 2);
             g.DrawImageTransform(i, t, 50, 50);
         },
         "0 0 20 0 20 10 0 10 -> 30 40 70 40 70 60 30 60"},
        {"matrix draw sees the source centre",
         [](Graphics& g, auto* i) { g.DrawImageMatrix(i, Matrix3(), 0, 0); },
         "0 0 20 0 20 10 0 10 -> -10 -5 10 -5 10 5 -10 5"},
        {"float source",
         [](Graphics& g, auto* i) {
             g.DrawImageFSrcF(i, 1, 1, Pine::RectF{0.5f, 0, 3, 2});
         },
         "0.5 0 3.5 0 3.5 2 0.5 2 -> 1 1 4 1 4 3 1 3"},
    };
    for (const QuadCase& c : cases) {
        Graphics g(&canvas);
        c.draw(g, &sprite);
        Calls quads = Only("sprite quad");
        ASSERT_EQ(quads.size(), 1u) << c.name;
        EXPECT_EQ(quads[0], std::string("sprite quad ") + c.quad) << c.name;
        calls.clear();
    }

    // Odd sizes: the mirrored draw and the rotation land on whole-pixel halves.
    {
        Graphics g(&canvas);
        g.DrawImageMirror(&odd, 0, 0, true);
        g.DrawImageRotated(&odd, 0, 0, 0);
        Pine::Transform none;
        // This draw is centred by whole halves: 21 / 2 gives 10 and 11 / 2 gives 5, so the corner
        // is -10,-5, where exact halves would give -10.5,-5.5.
        g.DrawImageCelTransformRowCol(&odd, none, 0, 0, 0, 0);
    }
    EXPECT_EQ(Only("sprite quad"),
              (Calls{"sprite quad 0 0 21 0 21 11 0 11 -> 20.5 -0.5 -0.5 -0.5 -0.5 10.5 20.5 10.5",
                     "sprite quad 0 0 21 0 21 11 0 11 -> -0.5 -0.5 20.5 -0.5 20.5 10.5 -0.5 10.5",
                     "sprite quad 0 0 21 0 21 11 0 11 -> -10 -5 11 -5 11 6 -10 6"}));
}

TEST_F(DrawRecording, SourceIsCutAtTheRightAndBottomUnlessTheImageWraps) {
    RecordingImage sprite(&calls, "sprite", 20, 10);
    Graphics g(&canvas);
    // Only 5x5 of the 10x10 source lies inside the image. The whole source would have its centre
    // at 5,5, so what is left runs from 2.5 to 7.5.
    g.DrawImageSrc(&sprite, 0, 0, Rect(15, 5, 10, 10));
    g.DrawImageSrc(&sprite, 0, 0, Rect(20, 0, 5, 5)); // nothing left
    sprite.SetWrapMode(1);
    g.DrawImageSrc(&sprite, 0, 0, Rect(15, 5, 10, 10));
    // The placement is worked out before the cut, so what is left stays centred where the whole
    // source would have been.
    EXPECT_EQ(Only("sprite quad"),
              (Calls{"sprite quad 15 5 20 5 20 10 15 10 -> 2.5 2.5 7.5 2.5 7.5 7.5 2.5 7.5",
                     "sprite quad 15 5 25 5 25 15 15 15 -> 0 0 10 0 10 10 0 10"}));
}

// --- Cels --------------------------------------------------------------------------------------

TEST_F(DrawRecording, CelsFollowTheImageOrderAndSequence) {
    RecordingImage grid(&calls, "grid", 30, 20, 3, 2);
    auto firstSource = [&]() {
        Calls quads = Only("grid quad");
        calls.clear();
        // The words before the numbers, with their spaces, take 10 characters, so the text from
        // there up to the arrow is the source rectangle. An empty list gives none, and the clear
        // lets each check see just the draws since the last one.
        return quads.empty() ? std::string("none") : quads[0].substr(10, quads[0].find(" ->") - 10);
    };
    Graphics g(&canvas);
    g.DrawImageCel(&grid, 0, 0, 1);
    EXPECT_EQ(firstSource(), "10 0 20 0 20 10 10 10"); // column 1, row 0
    g.DrawImageCelStretched(&grid, Rect(0, 0, 10, 10), 4);
    EXPECT_EQ(firstSource(), "10 10 20 10 20 20 10 20");
    grid.SetRowMajor(false);
    g.DrawImageCel(&grid, 0, 0, 1);
    EXPECT_EQ(firstSource(), "0 10 10 10 10 20 0 20"); // column 0, row 1
    // With columns first, the plain draw took cel 1 from column 0, row 1, but the stretched draw
    // still counts along the row.
    g.DrawImageCelStretched(&grid, Rect(0, 0, 10, 10), 1);
    EXPECT_EQ(firstSource(), "10 0 20 0 20 10 10 10"); // always horizontal
    grid.SetRowMajor(true);

    Pine::AnimInfo anim = grid.GetAnimInfo();
    anim.framesPerSequence = 3;
    anim.sequenceIndex = 1;
    grid.SetAnimInfo(anim);
    g.DrawImageCel(&grid, 0, 0, 1);
    EXPECT_EQ(firstSource(), "10 10 20 10 20 20 10 20"); // 1 + 3 x 1 = cel 4

    g.DrawImageCelSrc(&grid, Rect(0, 0, 5, 5), Rect(2, 3, 5, 5), 2, 1);
    EXPECT_EQ(firstSource(), "22 13 27 13 27 18 22 18");
    // Four requests outside the grid follow each other: column 3, row -1, row 2 and cel -1. With
    // the sequence offset of 3 added the last would land on cel 2, yet it is refused. One check
    // covers them, as the list is not cleared in between.
    g.DrawImageCelSrc(&grid, Rect(0, 0, 5, 5), Rect(0, 0, 5, 5), 3, 0);
    g.DrawImageCelSrc(&grid, Rect(0, 0, 5, 5), Rect(0, 0, 5, 5), 0, -1);
    Pine::Transform t;
    g.DrawImageCelTransformRowCol(&grid, t, 2, 0, 0, 0);
    g.DrawImageCel(&grid, 0, 0, -1);
    EXPECT_EQ(firstSource(), "none");
}

// --- State -------------------------------------------------------------------------------------

class Shift : public Pine::IWorldTransform {
  public:
    explicit Shift(float x) { KMatrix::makeTranslation(&matrix, x, 0, 0); }
    void Refresh() override { refreshed++; }
    const KMatrix& GetWorldMatrix() const override { return matrix; }
    KMatrix matrix;
    int refreshed = 0;
};

TEST_F(DrawRecording, StateStackClipAndTranslation) {
    Graphics g(&canvas);
    EXPECT_EQ(g.clip.width, 1024);
    EXPECT_EQ(g.clip.height, 768);
    g.PopState(); // nothing saved: nothing changes
    EXPECT_EQ(g.color, Color(0, 0, 0, 255));
    EXPECT_EQ(g.drawMode, 1u);
    EXPECT_TRUE(g.linearFilter);

    Shift ten(10), five(5);
    g.SetTransform(ten);
    g.PushState();
    // A pushed transform is combined with the one on top: 10 + 5 gives 15 in m[12], while the
    // matrix from SetTransform stays below it. Each transform is refreshed once as it goes in.
    g.PushTransform(five);
    g.SetColor(Color(1, 2, 3, 4));
    g.Translate(100, 50);
    g.ClipRect(0, 0, 10, 10);
    EXPECT_EQ(g.translateX, 100);
    EXPECT_EQ(g.clip.x, 100);
    EXPECT_EQ(g.clip.y, 50);
    ASSERT_EQ(g.matrices.size(), 2u);
    EXPECT_EQ(g.matrices.back().m[12], 15);
    EXPECT_EQ(ten.refreshed, 1);
    EXPECT_EQ(five.refreshed, 1);

    g.Translate(-100, -50); // the clip keeps its place
    EXPECT_EQ(g.clip.x, 100);
    // An empty intersection sets x, width and height to 0 rather than leaving an empty rectangle
    // at the old place.
    g.ClipRect(500, 500, 10, 10); // disjoint
    EXPECT_EQ(g.clip.x, 0);
    EXPECT_EQ(g.clip.width, 0);
    EXPECT_EQ(g.clip.height, 0);

    g.PopState();
    EXPECT_EQ(g.matrices.size(), 1u);
    EXPECT_EQ(g.color, Color(0, 0, 0, 255));
    EXPECT_EQ(g.clip.width, 1024);
    EXPECT_EQ(g.translateX, 0);

    g.TranslateF(0.7f, -0.7f);
    // The part outside the canvas is cut off. Rows -10 to 9 leave 0 to 9, so the height is 10; the
    // offset of -0.7 does not take a row away.
    g.SetClipRect(-10, -10, 2000, 20);
    EXPECT_EQ(g.clip.x, 0);
    EXPECT_EQ(g.clip.y, 0);
    EXPECT_EQ(g.clip.width, 1024);
    EXPECT_EQ(g.clip.height, 10);
    g.ClearClipRect();
    EXPECT_EQ(g.clip.height, 768);
    // One matrix is left, so the second pop meets an empty stack and must do no harm.
    g.PopTransform();
    g.PopTransform();
    EXPECT_TRUE(g.matrices.empty());
}

// A popped state's place is used again by the next push: each restore must give back what that
// push saved, however many matrices the state held before.
TEST_F(DrawRecording, StatesPushedAgainRestoreWhatEachPushSaved) {
    Graphics g(&canvas);
    Shift one(1), two(2), three(3);
    g.PushTransform(one);
    g.PushTransform(two);
    g.PushTransform(three);
    g.SetColor(Color(9, 9, 9, 9));
    // The two nested saves hold three and four matrices, more than the one and three that the loop
    // below saves in the same places. Leftovers from here would show in the sizes checked there.
    g.PushState(); // three matrices
    g.PushTransform(one);
    g.PushState(); // four matrices
    g.PopState();
    g.PopState();
    ASSERT_EQ(g.matrices.size(), 3u);
    g.PopTransform();
    g.PopTransform();
    g.SetColor(Color(1, 2, 3, 4));
    for (int round = 0; round < 3; ++round) {
        g.PushState(); // one matrix, the first colour
        g.PushTransform(two);
        g.PushTransform(three);
        g.SetColor(Color(5, 6, 7, 8));
        g.PushState(); // three matrices, the second colour
        g.PushTransform(one);
        g.SetColor(Color(0, 0, 0, 0));
        g.PopState();
        EXPECT_EQ(g.matrices.size(), 3u);
        EXPECT_EQ(g.color, Color(5, 6, 7, 8));
        g.PopState();
        ASSERT_EQ(g.matrices.size(), 1u);
        EXPECT_EQ(g.matrices.back().m[12], 1);
        EXPECT_EQ(g.color, Color(1, 2, 3, 4));
    }
    g.PopState(); // nothing saved is left
    EXPECT_EQ(g.color, Color(1, 2, 3, 4));
}

TEST_F(DrawRecording, ColourizeAlphaAndTriangles) {
    RecordingImage sprite(&calls, "sprite", 20, 10);
    RecordingGraphics g(&calls, &canvas);
    // As fractions of 255 the channels are 1, 0, 0.2 and 0.5, the tint expected once colorize is
    // on; before that the image is drawn with 1 1 1 1.
    g.SetColor(Color(255, 0, 51, 128));
    g.SetDrawMode(0);
    g.SetLinearFilter(false);
    g.DrawImage(&sprite, 0, 0);
    g.SetColorizeImages(true);
    g.DrawImage(&sprite, 0, 0);
    EXPECT_EQ(Only("sprite color"), (Calls{"sprite color 1 1 1 1", "sprite color 1 0 0.2 0.5"}));
    EXPECT_EQ(Only("sprite blend"), (Calls{"sprite blend 0", "sprite blend 0"}));
    EXPECT_EQ(Only("sprite nearest").size(), 2u);
    calls.clear();

    g.SetColor(Color(255, 255, 255, 255));
    // Vertices are x, y, u, v and colour. A triangle is skipped when its three corners have alpha
    // 0; one clear corner is not enough. The texture range 0 to 1 becomes pixels, so u 1 is 20 and
    // v 1 is 10.
    Pine::PineTriVertex tris[6] = {
        {0, 0, 0, 0, 0x00FFFFFF}, {10, 0, 1, 0, 0x00FFFFFF}, {0, 10, 0, 1, 0x00FFFFFF}, // skipped
        {0, 0, 0, 0, 0x00FF8000}, {10, 0, 1, 0, 0xFF00FF00}, {0, 10, 0, 1, 0xFF0000FF}, // first alpha 0
    };
    g.Translate(100, 200);
    // The tint comes from the first corner, 0x00FF8000: red 1, green 0.5, blue 0 and alpha 0.
    g.DrawTrianglesTex(&sprite, tris, 2);
    EXPECT_EQ(Only("triangle"), (Calls{"triangle 0 0 20 0 0 10 -> 100 200 110 200 100 210 rgb1 1 0.5 0"}));
    EXPECT_EQ(Only("sprite color"), (Calls{"sprite color 1 0.5 0 0"}));
    EXPECT_EQ(Only("batch"), (Calls{"batch begin", "batch end"}));
    calls.clear();

    // A spliced picture: a triangle inside a piece of the first texture joins the batch at the
    // piece's place there; one across pieces is drawn by the picture as a quad of its own.
    sprite.picture()->SetSplices({{0, 0, 20, 10, 0, 1, 2}, {0, 9, 20, 10, 0, 1, 12}});
    // The first piece holds the whole triangle and lies at 1,2 in its texture, so each source
    // corner moves by that much: 20,0 becomes 21,2.
    g.DrawTriangleTex(&sprite, tris[3], tris[4], tris[5]);
    EXPECT_EQ(Only("triangle"), (Calls{"triangle 1 2 21 2 1 12 -> 100 200 110 200 100 210 rgb1 1 0.5 0"}));
    EXPECT_TRUE(Only("sprite quad").empty());
    calls.clear();
    sprite.picture()->SetSplices({{0, 0, 10, 10, 0, 1, 1}, {9, 0, 20, 10, 1, 1, 1}});
    // The pieces meet near column 10 and the triangle reaches from 0 to 20, so neither holds it.
    // The quad repeats the third corner as its fourth.
    g.DrawTriangleTex(&sprite, tris[3], tris[4], tris[5]);
    EXPECT_EQ(Only("sprite quad"),
              (Calls{"sprite quad 0 0 20 0 0 10 0 10 -> 100 200 110 200 100 210 100 210"}));
    EXPECT_TRUE(Only("triangle").empty());
}

// Runs of triangles of one colour take their tint and corner colours from the triangle before;
// a triangle whose corners differ, even in one corner, or that follows such a triangle, has its
// own. Drawn at once, every triangle has the tint and corners it has drawn alone.
TEST_F(DrawRecording, TrianglesInOneCallKeepEachTrianglesColours) {
    RecordingImage sprite(&calls, "sprite", 20, 10);
    RecordingGraphics g(&calls, &canvas);
    g.recorder()->allCorners = true;
    g.SetColor(Color(255, 128, 0, 255));
    g.SetColorizeImages(true);
    const uint32_t a = 0x80FF4020, b = 0xFF10E0A0;
    // The order matters: two equal triangles, one with another colour in its middle corner, a
    // plain one after it, then a change in the last corner, a new plain colour twice, and a change
    // in the first corner.
    const uint32_t corners[][3] = {{a, a, a}, {a, a, a}, {a, b, a}, {a, a, a}, {a, a, b},
                                   {b, b, b}, {b, b, b}, {a, b, b}, {b, b, b}, {b, a, a}};
    std::vector<Pine::PineTriVertex> run;
    for (const auto& triangle : corners) {
        const float at = float(run.size());
        run.push_back({at, 0, 0, 0, triangle[0]});
        run.push_back({at + 10, 0, 1, 0, triangle[1]});
        run.push_back({at, 10, 0, 1, triangle[2]});
    }
    const int count = int(run.size() / 3);
    auto drawn = [&] {
        Calls picked;
        for (const std::string& call : calls)
            if (call.rfind("triangle", 0) == 0 || call.rfind("sprite color", 0) == 0)
                picked.push_back(call);
        calls.clear();
        return picked;
    };
    g.DrawTrianglesTex(&sprite, run.data(), count);
    const Calls atOnce = drawn();
    for (int i = 0; i < count; i++)
        g.DrawTrianglesTex(&sprite, run.data() + 3 * i, 1);
    const Calls alone = drawn();
    // Two empty lists would be equal as well; this makes sure that the ten triangles were really
    // drawn.
    EXPECT_EQ(std::count_if(alone.begin(), alone.end(),
                            [](const std::string& call) { return call.rfind("triangle", 0) == 0; }),
              count);
    EXPECT_EQ(atOnce, alone);
}

TEST_F(DrawRecording, NinePartBoxKeepsCornersAndStretchesTheRest) {
    RecordingImage frame(&calls, "frame", 30, 30);
    RecordingGraphics g(&calls, &canvas);
    g.DrawImageBox(Rect(100, 100, 90, 60), &frame);
    Calls triangles = Only("triangle");
    // Nine parts of two triangles each. Index 8 opens the fifth part, the centre, which takes what
    // the 10-pixel corners leave: 90 - 20 = 70 wide and 60 - 20 = 40 high.
    ASSERT_EQ(triangles.size(), 18u);
    EXPECT_EQ(triangles[0], "triangle 0 0 10 0 0 10 -> 100 100 110 100 100 110 rgb1 1 1 1");
    EXPECT_EQ(triangles[8], "triangle 10 10 20 10 10 20 -> 110 110 180 110 110 150 rgb1 1 1 1");
    EXPECT_EQ(triangles[17], "triangle 20 30 30 20 30 30 -> 180 160 190 150 190 160 rgb1 1 1 1");
    calls.clear();
    g.DrawImageBoxSrc(Rect(0, 0, 0, 30), Rect(0, 0, 10, 10), &frame);
    EXPECT_TRUE(Only("triangle").empty());
}

// --- Passes ------------------------------------------------------------------------------------

TEST_F(DrawRecording, RenderTargetPassesOpenOnceAndCloseForTheScreen) {
    testsupport::TempDir temp;
    std::string log = temp.file("log.txt");
    KMiscTools::enableLog(log.c_str(), "test", "1", false);

    RecordingImage target(&calls, "target", 64, 32);
    RecordingImage sprite(&calls, "sprite", 4, 4);
    {
        // Making the context makes and clears the target at once, but the pass begins with the
        // first draw. The second draw goes into the same pass, so one begin is recorded for both.
        Graphics intoImage(&target, true, true);
        EXPECT_EQ(intoImage.clip.width, 64);
        EXPECT_TRUE(intoImage.colorCodes);
        EXPECT_EQ(Take(), (Calls{"target make 64x32 alpha", "target clear"}));

        intoImage.DrawImage(&sprite, 0, 0);
        intoImage.DrawImage(&sprite, 0, 0);
        EXPECT_EQ(Only("target"), (Calls{"target begin"}));
        EXPECT_EQ(Graphics::GetCurrentRenderTarget(), &target);
        calls.clear();

        Graphics screen(nullptr);
        screen.DrawImage(&sprite, 0, 0); // the screen: the image's pass ends
        EXPECT_EQ(Graphics::GetCurrentRenderTarget(), nullptr);
        intoImage.DrawImage(&sprite, 0, 0); // and begins again, not cleared
        EXPECT_EQ(Only("target"), (Calls{"target end", "target begin"}));
        Graphics other(&canvas);
        other.DrawImage(&sprite, 0, 0); // another image: one pass at a time
        EXPECT_EQ(Only("target"), (Calls{"target end", "target begin", "target end"}));
        EXPECT_EQ(Only("canvas"), (Calls{"canvas begin"}));
        calls.clear();

        // A target lost under a living context is not made again by the next draw; making a new
        // context does that, as the step after this one shows.
        target.picture()->lost = true;
        intoImage.DrawImage(&sprite, 0, 0);
        EXPECT_EQ(Only("target"), (Calls{"target begin"}));
        Graphics::EndRenderTarget();
        EXPECT_EQ(Graphics::GetCurrentRenderTarget(), nullptr);
        calls.clear();
    }

    // A context made on an image whose target was lost makes it again, without alpha.
    target.picture()->lost = true;
    { Graphics again(&target); }
    EXPECT_EQ(Take(), (Calls{"target make 64x32", "target clear"}));

    // Remaking the image whose pass is open ends that pass first, and the next draw opens it.
    {
        Graphics first(&target, false, false);
        first.DrawImage(&sprite, 0, 0);
        calls.clear();
        Graphics again(&target, false, true);
        again.DrawImage(&sprite, 0, 0);
        EXPECT_EQ(Only("target"), (Calls{"target end", "target make 64x32", "target clear", "target begin"}));
        Graphics::EndRenderTarget();
        calls.clear();
    }

    // A target that cannot be made is logged; the context stays usable.
    target.picture()->canMakeTarget = false;
    {
        Graphics failing(&target, false, false);
        failing.DrawImage(&sprite, 0, 0);
    }
    KMiscTools::closeLog();
    EXPECT_NE(testsupport::readFile(log).find("Unable create render target (w:64, h:32, has_alpha:0)"),
              std::string::npos);

    // Deleting the image of the open pass ends it; nothing keeps pointing at it.
    auto doomed = std::make_unique<RecordingImage>(&calls, "doomed", 8, 8);
    {
        Graphics g(doomed.get(), false, false);
        // The draw opens the pass, and it stays open when the context goes out of scope.
        g.FillRect(0, 0, 4, 4);
    }
    EXPECT_EQ(Graphics::GetCurrentRenderTarget(), doomed.get());
    calls.clear();
    doomed.reset();
    EXPECT_EQ(Graphics::GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(Take(), (Calls{"doomed end"}));
    // With no pass open there is nothing to end, and the call must not reach for the deleted
    // image.
    Graphics::EndRenderTarget();
}

TEST_F(DrawRecording, CopyOfAScreenContextMayOutliveIt) {
    auto original = std::make_unique<Graphics>(nullptr);
    original->SetColor(Color(9, 8, 7, 6));
    original->PushState();
    Graphics copy(*original);
    // A context on null draws to an image of its own. The copy points at the same one, which has
    // to stay alive for as long as either context needs it.
    Pine::PineImage* privateImage = original->target;
    original.reset();
    EXPECT_EQ(copy.target, privateImage);
    EXPECT_EQ(copy.color, Color(9, 8, 7, 6));
    copy.PopState(); // the copy starts with no saved states
    EXPECT_EQ(copy.color, Color(9, 8, 7, 6));
    EXPECT_EQ(copy.target->GetWidth(), 0); // still alive (ASan would report otherwise)
    copy.FillRect(0, 0, 10, 10);
}

// --- Shapes ------------------------------------------------------------------------------------

struct LineCase {
    float x1, y1, x2, y2;
    bool kept;
    const char* result;
};

TEST_F(DrawRecording, ClipLineTable) {
    Graphics g(&canvas);
    // The last column inside is 109 and the last row 59, since the right and bottom edges are left
    // out. The diagonal therefore stops at 59,59, where it meets the bottom, well before the right
    // edge.
    g.SetClipRect(10, 10, 100, 50); // right edge 110, bottom 60
    const LineCase cases[] = {
        {0, 20, 5, 30, false, ""},              // wholly left
        {0, 20, 200, 20, true, "10 20 109 20"}, // cut at left and right - 1
        {200, 20, 0, 20, true, "10 20 109 20"}, // either direction
        {120, 20, 130, 40, false, ""},          // wholly right
        {50, 0, 50, 100, true, "50 10 50 59"},  // cut at top and bottom - 1
        {50, 60, 50, 100, false, ""},           // upper end exactly on the bottom
        {20, 0, 20, 5, false, ""},              // wholly above
        {0, 0, 100, 100, true, "10 10 59 59"},  // diagonal
    };
    for (const LineCase& c : cases) {
        // ClipLine changes its arguments in place, so copies keep the original ends for the
        // failure message. The new ends are compared just for lines that are kept.
        float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        bool kept = g.ClipLine(x1, y1, x2, y2);
        EXPECT_EQ(kept, c.kept) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        if (kept && c.kept)
            EXPECT_EQ(Nums({x1, y1, x2, y2}), c.result);
    }
}

TEST_F(DrawRecording, LinesRectanglesAndFills) {
    Graphics g(&canvas);
    g.SetColor(Color(255, 0, 0, 0));
    g.DrawLine(0, 0, 10, 10);
    g.FillRect(0, 0, 10, 10);
    g.DrawRect(0, 0, 10, 10);
    EXPECT_TRUE(Only("canvas line ").empty());
    EXPECT_TRUE(Only("canvas fill").empty());

    g.SetColor(Color(255, 0, 0, 255));
    // Under this offset the fill drops the fraction and stays at 0,0, while the line keeps it: 0 +
    // 0.7 = 0.7 and 1 - 0.7 = 0.3.
    g.TranslateF(0.7f, -0.7f);
    g.FillRect(0, 0, 10, 10);
    g.DrawLine(0, 1, 10, 1);
    g.TranslateF(-0.7f, 0.7f);
    g.DrawRect(10, 10, 5, 5);
    g.ClipRect(0, 0, 5, 5);
    g.FillRect(-10, -10, 100, 100);
    // Clearing is a fill with opaque black that leaves the drawing colour as it was.
    g.ClearRect(1, 1, 2, 2);
    EXPECT_EQ(g.color, Color(255, 0, 0, 255));
    EXPECT_EQ(Only("canvas fill"),
              (Calls{"canvas fill 0 0 10 10 rgba 1 0 0 1", "canvas fill 0 0 5 5 rgba 1 0 0 1",
                     "canvas fill 1 1 3 3 rgba 0 0 0 1"}));
    EXPECT_EQ(Only("canvas line "),
              (Calls{"canvas line 0.7 0.3 10.7 0.3 rgba 1 0 0 1", "canvas line 10 10 15 10 rgba 1 0 0 1",
                     "canvas line 15 10 15 15 rgba 1 0 0 1", "canvas line 10 15 15 15 rgba 1 0 0 1",
                     "canvas line 10 10 10 15 rgba 1 0 0 1"}));
    EXPECT_EQ(Only("canvas nearest").size(), 5u); // lines draw unfiltered
}

// Writes each span as row:start+length, so 1:2+4 means row 1, columns 2 to 5.
std::string SpanText(const std::vector<RecordingGraphics::Span>& spans) {
    std::string s;
    for (const auto& span : spans)
        s += (s.empty() ? "" : " ") + std::to_string(span.y) + ":" + std::to_string(span.x) + "+" +
             std::to_string(span.length);
    return s;
}

TEST_F(DrawRecording, PolygonSpans) {
    RecordingGraphics g(&calls, &canvas);
    const Point square[] = {{2, 1}, {6, 1}, {6, 4}, {2, 4}};
    // The bottom row and the right column are left out: y from 1 to 4 gives rows 1 to 3, and x
    // from 2 to 6 gives columns 2 to 5.
    EXPECT_EQ(SpanText(g.ComputePolySpans(square, 4)), "1:2+4 2:2+4 3:2+4");
    const Point triangle[] = {{0, 0}, {8, 0}, {0, 4}};
    // The lengths are the triangle's widths halfway down each row: 8 - 2 x 0.5 = 7 in row 0, then
    // 2 less for each further row.
    EXPECT_EQ(SpanText(g.ComputePolySpans(triangle, 3)), "0:0+7 1:0+5 2:0+3 3:0+1");
    // A self-crossing star leaves its centre empty (odd crossings are filled).
    const Point star[] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
    auto starSpans = g.ComputePolySpans(star, 5);
    bool centreFilled = std::any_of(starSpans.begin(), starSpans.end(), [](const auto& s) {
        return s.y == 10 && s.x <= 10 && s.x + s.length > 10;
    });
    EXPECT_FALSE(centreFilled);
    EXPECT_EQ(std::count_if(starSpans.begin(), starSpans.end(), [](const auto& s) { return s.y == 10; }), 2);

    g.Translate(1, 10);
    EXPECT_EQ(SpanText(g.ComputePolySpans(square, 4)), "11:3+4 12:3+4 13:3+4");
    // With the translation of 1,10 added, the clip starts at 5,0 and ends after row 11. Row 11
    // held columns 3 to 6, of which 5 and 6 remain.
    g.ClipRect(4, -10, 100, 12); // clip rows 0..11, columns from 5
    EXPECT_EQ(SpanText(g.ComputePolySpans(square, 4)), "11:5+2");
    g.ClipRect(500, 500, 1, 1);
    EXPECT_EQ(SpanText(g.ComputePolySpans(square, 4)), "");
    EXPECT_EQ(SpanText(g.ComputePolySpans(square, 2)), "");
    EXPECT_EQ(SpanText(g.ComputePolySpans(nullptr, 0)), "");

    // PolyFill draws the spans as lines after setting the picture up like an image draw.
    RecordingGraphics fill(&calls, &canvas);
    fill.SetColor(Color(0, 255, 0, 255));
    calls.clear();
    fill.PolyFill(square, 4);
    // A span becomes a line from x to x + length, so 1:2+4 runs from 2 to 6. The green goes with
    // the line calls, while the tint set on the picture stays 1 1 1 1.
    EXPECT_EQ(Only("canvas line "),
              (Calls{"canvas line 2 1 6 1 rgba 0 1 0 1", "canvas line 2 2 6 2 rgba 0 1 0 1",
                     "canvas line 2 3 6 3 rgba 0 1 0 1"}));
    EXPECT_EQ(Only("canvas color"), (Calls{"canvas color 1 1 1 1"}));
}

TEST_F(DrawRecording, MaskAndSkew) {
    RecordingImage sprite(&calls, "sprite", 20, 10);
    RecordingImage mask(&calls, "mask", 5, 5);
    RecordingGraphics g(&calls, &canvas);
    // The default colour is black, so a tint on the masked draw would be recorded as 0 0 0 1.
    g.SetColorizeImages(true);
    g.Translate(3, 4);
    g.DrawImageWithMask(&sprite, &mask, 10, 10);
    EXPECT_EQ(Only("sprite mask"), (Calls{"sprite mask 0 0 20 10 / 0 0 5 5 -> 13 14 33 24"}));
    EXPECT_EQ(Only("sprite color"), (Calls{"sprite color 1 1 1 1"}));
    calls.clear();
    // The picture leans around its row 5: the top edge moves 4 to the right, from x 3 to 7, and
    // the bottom edge 4 to the left, to -1. The two triangles share the diagonal from lower left
    // to upper right.
    g.DrawImageSkewed(&sprite, 0, 0, 4, 5);
    EXPECT_EQ(Only("triangle"), (Calls{"triangle 0 0 20 0 0 10 -> 7 4 27 4 -1 14 rgb1 1 1 1",
                                       "triangle 0 10 20 10 20 0 -> -1 14 19 14 27 4 rgb1 1 1 1"}));
}

} // namespace
