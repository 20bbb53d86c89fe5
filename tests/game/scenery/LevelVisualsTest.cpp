#include "game/hud/Tooltip.h"
#include "game/scenery/WaterBG.h"
#include "game/scenery/Weather.h"
#include "tests/game/board/DrawOrderRecorder.h"
#include "tests/game/board/LevelTestSupport.h"
#include "tests/game/board/ReferencePicture.h"

#include <algorithm>
#include <map>
#include <set>

// One frame of the demo level as the board draws it, with the fog over its north-west, a rain
// shower and the evening veil: the order of its layers, written down from the real graphics calls,
// and the picture they make.

namespace {

using leveltest::DrawOrderRecorder;

// The board with the evening come and the fog shown as in the third episode, whose fog is drawn.
class VisualsBoard : public leveltest::WorkersBoard {
  public:
    void Evening() {
        dim = true;
        dimFactor = 1.0f;
    }
    Pine::PineImage* Background() const { return backgroundImage; }
    Pine::WaterBG& Water() { return dynamic_cast<Pine::WaterBG&>(*waterBackground); }
    Pine::PineImage* ArrowSign() const { return arrowSign.image; }
};

class LevelVisuals : public leveltest::BoardFixture {
  protected:
    // The demo level on a board of the test's own, as the fixture's own start does it.
    void StartVisuals() {
        ASSERT_TRUE(app->Load(1, "01"));
        Pine::Resources::CreateInstance();
        board = new VisualsBoard();
        ownBoard.reset(board);
        ownBoard->Resize(0, 54, 1024, 714);
        Pine::EventsManager::GetInstance()->Clear();
        ownBoard->Init(1, app->GetLevelData());
        ASSERT_EQ(app->fatals, Strings());
        board->SetEpisode("EP03", 1);
        board->GetUnits().canSend = true; // the next section can be built now: its arrow shows
        board->GetRoad().Refresh();       // as the workers do at the start
        Pine::Resources::GetInstance()->Add(10, 10, 0, 10);
        // Rain at once, lasting well past the frame.
        board->GetWeather()->Init({Pine::WEATHER_RAIN}, 20000, 1000, 2000, 0);
    }

    // The layer each draw belongs to, by its picture or, for plain fills, by its rectangle.
    std::string Layer(const DrawOrderRecorder::Call& call) {
        if (call.what == "FillRect") {
            if (call.width == 1024 && call.height == 718)
                return "weather veil";
            if (call.width == 1024 && call.height == 714 && call.color.alpha == 80)
                return "evening veil";
            return "fill";
        }
        const Pine::Tooltip& tip = dynamic_cast<const Pine::Tooltip&>(board->GetTooltip());
        if (call.what == "DrawImageSrc" && call.x == tip.shownX && call.y == tip.shownY)
            return "tooltip";
        const auto found = layers.find(call.image);
        return found == layers.end() ? "items" : found->second;
    }
    void NameLayers() {
        auto image = [](const char* id) { return GetImageByName(id, true); };
        const Pine::TexturedSpline& strip = board->GetRoad().GetStrip();
        layers = {
            {board->Background(), "water"},
            {board->Water().tile, "water"},
            {strip.GetEmptyTexture(), "road"},
            {strip.GetNormalTexture(), "road"},
            {strip.GetDelimiterTexture(), "road"},
            {strip.GetReliefOverlay(), "road relief"},
            {image("IMAGE_II_ROAD_POINTS"), "road markers"},
            {board->ArrowSign(), "section sign"},
            {image("IMG_SH_FOG"), "fog"},
            {image("IMG_SH_RAINDROP"), "weather"},
            {image("IMAGE_II_SIGN_ARROW_2"), "hint signs"},
        };
    }

    VisualsBoard* board = nullptr;
    std::map<Pine::PineImage*, std::string> layers;
};

// The layers of a running level's frame come in the board's order: water, the road's strip with its
// relief over the built part, the markers, the items standing on the board, the sign over the next
// section, the fog, the weather's veil and its drops, the hint signs over the helped items, and the
// evening veil over everything.
// Set KELVARA_WRITE_REFERENCE=1 to write the reference picture anew after a deliberate change.
TEST_F(LevelVisuals, AFrameOfTheDemoLevelDrawsItsLayersInOrder) {
    StartVisuals();
    Play();
    Ticks(150);
    board->Evening();
    ASSERT_EQ(board->GetSectionState(board->GetRoad().FindNextSection()), 0);
    ASSERT_TRUE(dynamic_cast<Pine::Weather&>(*board->GetWeather()).active);
    NameLayers();

    DrawOrderRecorder g;
    g.SetColor(Pine::Color(0, 0, 0));
    g.FillRect(0, 0, 1024, 768);
    g.calls.clear();
    board->Draw(&g);
    Pine::Graphics::EndRenderTarget();

    std::vector<std::string> order;
    std::map<std::string, int> counts;
    for (const DrawOrderRecorder::Call& call : g.calls) {
        const std::string layer = Layer(call);
        counts[layer]++;
        if (order.empty() || order.back() != layer)
            order.push_back(layer);
    }
    // The ground pass of the items comes before the road; the built section's relief right after
    // its texture, then the sections still to build.
    const std::vector<std::string> expected = {
        "water",        "items", "road",         "road relief", "road",       "road markers", "items",
        "section sign", "fog",   "weather veil", "weather",     "hint signs", "evening veil",
    };
    // A tooltip once shown (the fog's, where the mouse rests at the top left) is drawn over
    // everything; whether one has shown by this frame depends on the random draws before it.
    if (!order.empty() && order.back() == "tooltip")
        order.pop_back();
    EXPECT_EQ(order, expected);
    // One batch for all clouds and one for all drops.
    EXPECT_EQ(counts["fog"], 1);
    EXPECT_EQ(counts["weather"], 1);
    EXPECT_GT(counts["items"], 10);
    EXPECT_EQ(counts["fill"], 0);

    referencepicture::ExpectLikeReference(referencepicture::Shrink(Capture(), 2),
                                          "/tests/game/scenery/level01_visuals_reference.png");
}

} // namespace
