/*
 * Records the order in which a board's elements are drawn, and checks how over-images fade out.
 * Drawn elements append their name to a log instead of painting, with a prefix for the passes
 * other than the main one, and the fixture's Pass clears that log, runs one draw call and returns
 * the names. The expected lists therefore fix both which elements a pass takes and their order.
 * The over-image test looks at alpha values and the length of the list, stepping time by hand
 * through Update.
 */
#include "framework/graphics/Graphics.h"
#include "game/board/ItemsContainer.h"
#include "game/board/OverImagesContainer.h"
#include "game/level/KindCodes.h"
#include "tests/game/board/LevelTestSupport.h"

#include <memory>

// The draw passes over the board's rows and the level's over-images.

namespace {

using Strings = std::vector<std::string>;

// An element that writes each of its draws to a shared log.
class Drawn : public Pine::BaseElement {
  public:
    // The column is fixed at 0 because only the row matters to these tests. The log is held by
    // reference and has to outlive the element.
    Drawn(Strings& log, std::string name, int row, std::string elementType = "",
          std::string elementSubtype = "")
        : log(log), name(std::move(name)) {
        type = std::move(elementType);
        subtype = std::move(elementSubtype);
        SetCell(0, row);
    }
    std::string GetName() const override { return name; }
    void Draw(Pine::Graphics&) override { log.push_back(name); }
    void DrawTransport(Pine::Graphics&) override { log.push_back("transport " + name); }
    void DrawPlain(Pine::Graphics&) override { log.push_back("plain " + name); }
    void DrawTopLayer(Pine::Graphics&) override { log.push_back("top " + name); }
    // Follows kindCode, so a test sets that field before handing the element to the container,
    // which keeps units in a list of their own.
    bool IsUnit() const override { return kindCode == Pine::KindCode::kWorker; }
    Strings& log;
    std::string name;
};

class ItemsContainerPasses : public ::testing::Test {
  protected:
    // Returns the element so that a test can still set its flags: overItem and drawnElsewhere are
    // set below after the element is in the container, and must count in the next pass.
    ptr::CountedPointer<Pine::BaseElement> Add(const std::string& name, int row, const std::string& type = "",
                                               const std::string& subtype = "") {
        ptr::CountedPointer<Pine::BaseElement> element(new Drawn(log, name, row, type, subtype));
        container.Add(element);
        return element;
    }
    // The names the pass drew, without the transport pass of the main one.
    Strings Pass(const std::function<void()>& draw, bool withTransport = false) {
        // Clearing first keeps one pass from seeing the draws of the one before.
        log.clear();
        draw();
        Strings drawn;
        // With position 0, rfind can match only at the start of the entry, so it serves as a
        // prefix test.
        for (const std::string& entry : log)
            if (withTransport || entry.rfind("transport ", 0) != 0)
                drawn.push_back(entry);
        return drawn;
    }
    // Declared before the container and so destroyed after it; the elements in the container refer
    // to this log.
    Strings log;
    Pine::ItemsContainer container;
    Pine::Graphics g{nullptr};
};

TEST_F(ItemsContainerPasses, RowsBackToFrontInTheirPasses) {
    container.Init(10, nullptr);
    Add("house", 5);
    Add("tree", 2);
    Add("hut", 5);
    Add("sand", 1, "obstacle", "sands");
    // Shares only the subtype with the sand above and has to stay in the main pass, so the subtype
    // alone must not make a ground obstacle.
    Add("sand-coloured", 1, "tree", "sands");
    Add("rope", 3, "rope");
    Add("bridge", 9, "bridge");
    // Row 0 would put the bird first; the flag is what moves it after the rows in the main pass.
    auto over = Add("bird", 0);
    over->overItem = true;
    // Expected in none of the lists below, although its row lies among the others.
    auto elsewhere = Add("passenger", 4);
    elsewhere->drawnElsewhere = true;
    // Built by hand rather than through the helper because the kind code has to be set before Add.
    ptr::CountedPointer<Pine::BaseElement> worker(new Drawn(log, "worker", 3));
    worker->kindCode = Pine::KindCode::kWorker;
    container.Add(worker);
    ptr::CountedPointer<Pine::BaseElement> climber(new Drawn(log, "climber", 8));
    climber->kindCode = Pine::KindCode::kWorker;
    climber->overItem = true;
    container.Add(climber);

    EXPECT_EQ(Pass([&] { container.DrawGroundObstacles(&g); }), Strings{"sand"});
    // Rope and bridge are missing from the main pass that follows and come back in the plain one.
    EXPECT_EQ(Pass([&] { container.DrawTransfers(&g); }), (Strings{"rope", "bridge"}));
    // Rows from the top, same row in the order added; the worker joins its row; over-items
    // after all rows, a unit over items last.
    EXPECT_EQ(Pass([&] { container.Draw(&g, false); }),
              (Strings{"sand-coloured", "tree", "worker", "house", "hut", "bird", "climber"}));
    // Eleven elements were added and ten transport draws are expected. Only their number is
    // checked, not their order.
    Strings transports = Pass([&] { container.Draw(&g, false); }, true);
    EXPECT_EQ(std::count_if(transports.begin(), transports.end(),
                            [](const std::string& e) { return e.rfind("transport ", 0) == 0; }),
              10);
    // The plain pass leaves out the two units and the ground sand, and has the bird first instead
    // of after the rows.
    EXPECT_EQ(Pass([&] { container.Draw(&g, true); }),
              (Strings{"plain bird", "plain sand-coloured", "plain tree", "plain rope", "plain house",
                       "plain hut", "plain bridge"}));
    // The units left the rows again.
    for (int row = 0; row < container.GetLayerCount(); ++row)
        for (const auto& element : container.GetLayer(row))
            EXPECT_FALSE(element->IsUnit());

    // Under the fog until reached.
    over->hidden = true;
    Strings top = Pass([&] { container.DrawTopLayers(&g); });
    EXPECT_EQ(std::count(top.begin(), top.end(), "top bird"), 0);
    // hidden stays set; accessible alone brings the top layer back.
    over->accessible = true;
    top = Pass([&] { container.DrawTopLayers(&g); });
    EXPECT_EQ(std::count(top.begin(), top.end(), "top bird"), 1);

    // Removing what was never added changes nothing; removing finds the very object.
    ptr::CountedPointer<Pine::BaseElement> stranger(new Drawn(log, "house", 5));
    // Same name and same row as the house, but another object, so both entries of row 5 must
    // remain.
    container.Remove(stranger);
    EXPECT_EQ(container.GetLayer(5).size(), 2u);
    container.Remove(container.GetLayer(5)[0]);
    ASSERT_EQ(container.GetLayer(5).size(), 1u);
    EXPECT_EQ(container.GetLayer(5)[0]->GetName(), "hut");
    // Remove reaches the units as well; the climber is the one left.
    container.Remove(worker);
    EXPECT_EQ(container.GetUnits().size(), 1u);
    EXPECT_THROW(container.Add(ptr::CountedPointer<Pine::BaseElement>()), ptr::NullPointerException);
}

// An element whose row lies off the grid is drawn at the nearest edge.
TEST_F(ItemsContainerPasses, RowsOffTheGridStayOnTheEdge) {
    // Valid rows are 0 to 3, so -3 goes to row 0 and 40 to row 3.
    container.Init(4, nullptr);
    Add("high", -3);
    Add("low", 40);
    EXPECT_EQ(container.GetLayer(0).size(), 1u);
    EXPECT_EQ(container.GetLayer(3).size(), 1u);
}

// Over-images: hidden by tag, fading 255 a second, gone once transparent.
class OverImages : public leveltest::BoardFixture {};

TEST_F(OverImages, FadeByTagAndLeave) {
    Pine::OverImagesContainer images;
    auto make = [](const char* tag, bool overRoad) {
        ptr::CountedPointer<Pine::OverImage> record(new Pine::OverImage());
        record->imageId = "cave_ov";
        record->tag = tag;
        record->overRoad = overRoad;
        // Values that Load has to overwrite: an image starts at full alpha, 255, and not fading.
        record->alpha = 3;
        record->fading = true;
        return record;
    };
    auto cave = make("cave_ov", false);
    auto road = make("bank", true);
    images.Load({cave, road});
    EXPECT_EQ(cave->alpha, 255);
    EXPECT_FALSE(cave->fading);
    ASSERT_NE(cave->image, nullptr);
    // A full second passes after a tag that matches nothing; had it started a fade, an image would
    // be gone.
    images.Hide("a cave nobody has");
    images.Update(1000);
    EXPECT_EQ(images.GetImages().size(), 2u);
    images.Hide("cave_ov");
    // Half a second takes 127.5 from 255, and the remaining 127.5 is expected as 128. The road
    // image has another tag and keeps its full alpha.
    images.Update(500);
    EXPECT_EQ(cave->alpha, 128);
    EXPECT_EQ(road->alpha, 255);
    // 600 ms are worth 153, more than the 128 left, so the image turns transparent and leaves the
    // list.
    images.Update(600);
    ASSERT_EQ(images.GetImages().size(), 1u);
    EXPECT_EQ(images.GetImages()[0], road);
    ptr::CountedPointer<Pine::OverImage> unknown(new Pine::OverImage());
    unknown->imageId = "NO_SUCH_PICTURE";
    // A picture that cannot be found is an error at load time, not at the first draw.
    EXPECT_THROW(images.Load({unknown}), Pine::ResourceManagerException);
}

} // namespace
