#include "game/obstacles/Tree.h"
#include "tests/support/TestSupport.h"
#include "tools/resgen/Manifest.h"
#include "tools/resgen/Painters.h"
#include "tools/resgen/kit/Glyphs.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

// The demo data's generated pictures: each has a painter of its own, paints the same every time,
// moves where it animates, and keeps the shapes the game's code relies on (masks, the tree's
// foot, the cels the code draws, pictures that fit their items' cells).

namespace {

std::string Source(const std::string& path) {
    return testsupport::sourceDir() + "/" + path;
}

class Pictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(art::OpenGlyphFonts(KELVARA_EMOJI_FONT, KELVARA_ART_SANS_FONT, KELVARA_ART_SERIF_FONT));
        std::string problem;
        ASSERT_TRUE(art::ReadPictureList(Source("data/res/xml/resources.xml"), Source("data/res/splash.xml"),
                                         Source("tools/resgen/cels"), &list, &problem))
            << problem;
    }

    static const art::PictureFile& File(const std::string& stem) {
        for (const art::PictureFile& file : list)
            if (file.picture.stem == stem)
                return file;
        ADD_FAILURE() << "no picture " << stem;
        return list.front();
    }

    // The painted picture's pixels (red in the low byte, alpha in the high one).
    static std::vector<uint32_t> Paint(const art::Picture& picture) {
        const art::Painter* painter = art::FindPainter(picture.stem);
        art::Canvas canvas(picture.Width(), picture.Height());
        if (painter)
            painter->paint(canvas, picture);
        return canvas.Pixels(!(painter && painter->exact));
    }

    static std::vector<uint32_t> Cel(const std::vector<uint32_t>& pixels, const art::Picture& picture,
                                     int index) {
        const int column = index % picture.cols, row = index / picture.cols;
        std::vector<uint32_t> cel;
        for (int y = 0; y < picture.celHeight; y++)
            for (int x = 0; x < picture.celWidth; x++)
                cel.push_back(pixels[size_t(row * picture.celHeight + y) * size_t(picture.Width()) +
                                     size_t(column * picture.celWidth + x)]);
        return cel;
    }

    static std::vector<art::PictureFile> list;
};

std::vector<art::PictureFile> Pictures::list;

TEST_F(Pictures, EveryPictureOfTheDemoDataHasAPainterOfItsOwn) {
    ASSERT_GT(list.size(), 200u);
    for (const art::PictureFile& file : list)
        EXPECT_NE(art::FindPainter(file.picture.stem), nullptr) << file.path;
}

TEST_F(Pictures, PaintTheSameEveryTime) {
    for (const char* stem : {"sh_pers_porter_run", "ep01_castle_1", "ep01_bear", "img_ii_building_buttons",
                             "comics_pers", "sh_road_height"}) {
        const art::Picture& picture = File(stem).picture;
        EXPECT_EQ(Paint(picture), Paint(picture)) << stem;
    }
}

// A walk shows legs and bobbing that change from cel to cel, and every direction its own figure.
TEST_F(Pictures, WorkersMoveFromCelToCelAndFaceEachDirection) {
    for (const char* stem :
         {"sh_pers_porter_run", "sh_pers_porter_run_bag", "sh_pers_porter_chop", "sh_pers_porter_hack"}) {
        const art::Picture& picture = File(stem).picture;
        ASSERT_EQ(picture.rows, 8) << stem;
        const std::vector<uint32_t> pixels = Paint(picture);
        std::set<std::vector<uint32_t>> directions;
        for (int row = 0; row < picture.rows; row++) {
            std::set<std::vector<uint32_t>> frames;
            for (int col = 0; col < picture.cols; col++)
                frames.insert(Cel(pixels, picture, row * picture.cols + col));
            EXPECT_GE(frames.size(), size_t(picture.cols) / 2) << stem << " row " << row;
            directions.insert(Cel(pixels, picture, row * picture.cols));
        }
        EXPECT_EQ(directions.size(), 8u) << stem;
    }
}

// The lowest opaque row of a picture's middle column.
int FootRow(const std::vector<uint32_t>& pixels, const art::Picture& picture) {
    const int x = picture.celWidth / 2;
    for (int y = picture.celHeight - 1; y >= 0; y--)
        if ((pixels[size_t(y) * size_t(picture.Width()) + size_t(x)] >> 24) > 128)
            return y;
    return -1;
}

// A tree sways and falls about the point the sway height lies below its picture's top: its foot
// stands there, and the stump drawn in its place while it falls stands there too.
TEST_F(Pictures, TreesStandOnThePointTheyFallAbout) {
    for (const char* stem : {"ep01_tree", "ep01_tree_stump", "sh_palm"}) {
        const art::Picture& picture = File(stem).picture;
        EXPECT_NEAR(FootRow(Paint(picture), picture), Pine::Tree::kSwayHeight, 3.0) << stem;
    }
}

// The water pictures are read colour by colour: opaque greys, white where the water shows. The
// road's height map is grey where it has relief and fully transparent where it has none.
TEST_F(Pictures, MasksKeepTheColoursTheGameReads) {
    for (const art::PictureFile& file : list) {
        const std::string& stem = file.picture.stem;
        if (stem.size() < 6 || stem.compare(stem.size() - 6, 6, "_alpha") != 0)
            continue;
        const std::vector<uint32_t> pixels = Paint(file.picture);
        for (uint32_t p : pixels) {
            ASSERT_EQ(p >> 24, 255u) << stem;
            ASSERT_EQ(p & 255, (p >> 8) & 255) << stem;
            ASSERT_EQ(p & 255, (p >> 16) & 255) << stem;
        }
    }
    const std::vector<uint32_t> height = Paint(File("sh_road_height").picture);
    size_t relief = 0;
    for (uint32_t p : height) {
        if (p >> 24 == 0) {
            ASSERT_EQ(p, 0u);
            continue;
        }
        relief++;
        ASSERT_EQ(p & 255, (p >> 8) & 255);
    }
    EXPECT_GT(relief, height.size() / 3);
}

// The game draws these pictures by cel index: as many cels as it draws must be there, or the cel
// wraps round to another one (the middle and big selection marks showed every answer in the
// colour of "not possible").
TEST_F(Pictures, PicturesDrawnByCelHaveTheirCels) {
    const std::map<std::string, int> drawn = {
        {"IMAGE_II_SEL_SMALL", 4},   {"IMAGE_II_SEL_MIDDLE", 4},     {"IMAGE_II_SEL_BIG", 4},
        {"IMAGE_II_ROAD_POINTS", 4}, {"IMG_EP01_FARM_DOORS", 4},     {"IMG_EP01_LADDER", 2},
        {"IMG_EP01_ROPE", 2},        {"IMG_EP01_TELEPORT", 2},       {"IMG_EP01_BRIDGE", 2},
        {"IMG_EP01_BUSH", 2},        {"IMAGE_MAP_CHECKS", 5},        {"IMG_SH_BONUS", 5},
        {"IMG_EP01_GOLDMINE", 12},   {"IMG_II_BUILDING_BUTTONS", 12}};
    for (const auto& entry : drawn) {
        const std::string& id = entry.first;
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const art::PictureFile& f) { return f.id == id; });
        ASSERT_NE(found, list.end()) << id;
        EXPECT_GE(found->picture.Cels(), entry.second) << id;
    }
}

// --- Pictures fit their items' cells --------------------------------------------------------

struct Point {
    int x = 0, y = 0;
};

Point ParsePoint(const std::string& text) {
    Point p;
    if (std::sscanf(text.c_str(), "%d;%d", &p.x, &p.y) != 2)
        return Point{};
    return p;
}

// An item's picture overhangs its cells a little at the sides and stands on their bottom row
// (buildings rise above it, as standing things do); a ladder or a rope reaches from its top cell
// to its start cell.
TEST_F(Pictures, ItemPicturesFitTheirCells) {
    std::map<std::string, art::Picture> byId;
    for (const art::PictureFile& file : list)
        byId[file.id] = file.picture;
    pugi::xml_document templates;
    ASSERT_TRUE(templates.load_file(Source("data/res/xml/levels/templates.xml").c_str()));
    // A building's picture offset is inherited down its chain of levels.
    std::map<std::string, std::string> previous, offsets;
    for (pugi::xpath_node node : templates.select_nodes("//template")) {
        const pugi::xml_node t = node.node();
        const std::string next = t.child("gamevalues").attribute("next_level").value();
        if (!next.empty())
            previous[next] = t.attribute("name").value();
        if (t.attribute("image_spnt"))
            offsets.emplace(t.attribute("name").value(), t.attribute("image_spnt").value());
    }
    int checked = 0;
    for (pugi::xpath_node node : templates.select_nodes("//template")) {
        const pugi::xml_node t = node.node();
        const std::string name = t.attribute("name").value(), type = t.attribute("type").value();
        const std::string subtype = t.attribute("subtype").value();
        // Decorations of the map and the valley's monuments are scenery, not items on cells.
        if (!t.attribute("image") || !t.child("tiles") || subtype == "decoration" || subtype == "sculpture")
            continue;
        const auto picture = byId.find(t.attribute("image").value());
        ASSERT_NE(picture, byId.end()) << name;
        std::string offsetName = name;
        while (!offsets.count(offsetName) && previous.count(offsetName))
            offsetName = previous[offsetName];
        const Point offset = offsets.count(offsetName) ? ParsePoint(offsets[offsetName]) : Point{};
        int columns = 0, rows = 0;
        for (pugi::xml_node tile : t.child("tiles").children("tile")) {
            columns = std::max(columns, tile.attribute("sx").as_int() +
                                            int(std::strlen(tile.attribute("pattern").value())));
            rows = std::max(rows, tile.attribute("sy").as_int() + 1);
        }
        int bottom = rows * 16;
        if (type == "ladder" || type == "rope")
            bottom = (ParsePoint(t.child("gamevalues").attribute("start_cell").value()).y + 1) * 16;
        const int left = offset.x, right = offset.x + picture->second.celWidth;
        const int pictureBottom = offset.y + picture->second.celHeight;
        EXPECT_GE(left, -12) << name;
        EXPECT_LE(right, columns * 16 + 12) << name;
        EXPECT_GE(pictureBottom, bottom - 4) << name;
        EXPECT_LE(pictureBottom, bottom + 12) << name;
        checked++;
    }
    EXPECT_GT(checked, 60);
}

// The tutorial's arrows stand beside what they show, above and right of it, above and left, or
// below, and bob away from it and back: each points back at the thing, its narrow tip on that
// side and its broad tail on the side it bobs to.
TEST_F(Pictures, TutorialArrowsPointAtWhatTheyShow) {
    struct Case {
        const char* stem;
        double dx, dy; // where the thing lies, seen from the arrow
    } cases[] = {
        {"tutorial_arrow_right", -1, 2},
        {"tutorial_arrow_left", 1, 2},
        {"tutorial_arrow_bottom", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const art::Picture& picture = File(c.stem).picture;
        const std::vector<uint32_t> pixels = Paint(picture);
        const double length = std::sqrt(c.dx * c.dx + c.dy * c.dy);
        // The opaque pixels along the way it should point.
        std::vector<double> along;
        for (int y = 0; y < picture.Height(); y++)
            for (int x = 0; x < picture.Width(); x++)
                if ((pixels[size_t(y) * size_t(picture.Width()) + size_t(x)] >> 24) > 128)
                    along.push_back(((x - picture.Width() / 2.0) * c.dx + (y - picture.Height() / 2.0) * c.dy) /
                                    length);
        ASSERT_FALSE(along.empty());
        const auto [low, high] = std::minmax_element(along.begin(), along.end());
        const auto near = [&](double end) {
            return std::count_if(along.begin(), along.end(), [&](double a) { return std::abs(a - end) < 4; });
        };
        EXPECT_LT(near(*high) * 2, near(*low)) << "the tip has " << near(*high) << " pixels, the tail "
                                               << near(*low);
    }
}

} // namespace
