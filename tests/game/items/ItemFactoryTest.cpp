#include "framework/app/PineAppBase.h"
#include "framework/graphics/PineImage.h"
#include "framework/resources/ResourceManager.h"
#include "game/level/LevelData.h"
#include "game/items/LevelItem.h"
#include "tests/game/level/LevelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>

// The item factory: the class of an item by its template's type and subtype (each class told
// by the codes it stores), the set-up every item gets, and the fatal texts for names the level
// does not know.

namespace {

struct Row {
    const char* type;
    const char* subtype;
    // "" when no item is made.
    const char* kind;
    const char* special;
};

// Every type and building subtype the factory knows, and a few it does not.
const Row kRows[] = {
    {"tree", "", "TREE", ""},
    {"tree", "palm", "TREE", ""},
    {"obstacle", "swamp", "OBSTACLE", ""},
    {"building", "castle", "BUILDING", ""},
    {"building", "blacksmith", "BUILDING", ""},
    {"building", "workshop", "BUILDING", ""},
    {"building", "farm", "BUILDING", ""},
    {"building", "fisher", "BUILDING", ""},
    {"building", "goldmine", "BUILDING", ""},
    {"building", "house", "BUILDING", "HOUSE"},
    {"building", "house_left", "BUILDING", "HOUSE"},
    {"building", "house_right", "BUILDING", "HOUSE"},
    {"building", "gate_l", "BUILDING", ""},
    {"building", "gate_r", "BUILDING", ""},
    {"building", "sawmill", "BUILDING", ""},
    {"building", "stonepit", "BUILDING", ""},
    {"building", "storehouse", "BUILDING", "STORE"},
    {"building", "fortress", "BUILDING", ""},
    {"building", "fortress_wood", "BUILDING", ""},
    {"building", "underwater", "BUILDING", "UNDERWATER"},
    {"building", "boatstation", "BUILDING", "BOATSTATION"},
    {"building", "balloonstation", "BUILDING", "BALLOONSTATION"},
    {"building", "fence_l", "BUILDING", ""},
    {"building", "House", "BUILDING", ""},
    {"resource", "cave", "RESOURCE", ""},
    {"destpoint", "", "DESTPOINT", ""},
    {"notify", "", "NOTIFY", ""},
    {"guard", "barbarian", "GUARD", "BARBARIAN"},
    {"guard", "idol", "GUARD", "IDOL"},
    {"guard", "viking", "", ""},
    {"bonus", "boots", "BONUS", ""},
    {"bridge", "", "BRIDGE", ""},
    {"res_generator", "goldhelper", "RES_GENERATOR", ""},
    {"res_generator", "foodhelper", "RES_GENERATOR", ""},
    {"res_generator", "woodhelper", "RES_GENERATOR", ""},
    {"res_generator", "bush", "RES_GENERATOR", ""},
    {"res_generator", "bonusgen", "RES_GENERATOR", ""},
    {"artefakt", "edelweiss", "ARTEFAKT", ""},
    {"teleport", "", "TELEPORT", ""},
    {"ladder", "right", "LADDER", ""},
    {"rope", "", "ROPE", ""},
    {"key", "", "KEY", ""},
    {"animation", "fishes", "ANIMATION", ""},
    {"effect_item", "", "EFFECT_ITEM", ""},
    {"animal", "bear", "", ""},
    {"Tree", "", "", ""},
    {"", "", "", ""},
};

std::string TemplateName(size_t index) {
    return "t" + std::to_string(index);
}

// The pictures every building looks up, as blank images of a size: no window, no files.
class BlankImages : public Pine::ResourceManager {
  protected:
    bool DoLoadImage(ImageRes* res) override {
        auto* blank = new Pine::PineImage(false);
        blank->Create(16, 16);
        res->image = Pine::SharedItemRef<Pine::PineImage>(blank, true);
        return true;
    }
};

class BlankImagesApp : public Pine::PineAppBase {
  public:
    BlankImagesApp() { resourceManager = &images; }
    ~BlankImagesApp() override { resourceManager = nullptr; }
    BlankImages images;
};

class ItemFactory : public LevelFiles {
  protected:
    void SetUp() override {
        LevelFiles::SetUp();
        std::string templates = "<templates><different>";
        for (size_t i = 0; i < std::size(kRows); ++i)
            templates += "<template name=\"" + TemplateName(i) + "\" type=\"" + kRows[i].type +
                         "\" subtype=\"" + kRows[i].subtype + "\"><gamevalues gives_wood=\"" +
                         std::to_string(i) + "\"/></template>";
        templates += "</different></templates>";
        WriteTemplates(templates);
        Write("res/xml/resources.xml",
              "<ResourceManifest><Resources id=\"G\">"
              "<Image id=\"IMG_II_BUILDING_BUTTONS\" path=\"b\"/><Image id=\"IMG_II_BUILDING_HOR_BAR\" "
              "path=\"h\"/>"
              "<Image id=\"IMG_SH_SPOT\" path=\"s\"/><Image id=\"IMG_II_WORKER_FACE\" path=\"f\"/>"
              "<Image id=\"EP01_WORKER_BLACK_SMITH_HIT\" path=\"w1\"/>"
              "<Image id=\"EP01_WORKER_BLACK_SMITH_VIEW\" path=\"w2\"/>"
              "<Image id=\"EP01_WORKER_WORKSHOP_SHARP\" path=\"w3\"/>"
              "<Image id=\"EP01_WORKER_WORKSHOP_LOOK\" path=\"w4\"/>"
              "<Image id=\"EP01_WORKER_STORE_WORK\" path=\"w5\"/><Image id=\"EP01_WORKER_STORE_READ\" "
              "path=\"w6\"/>"
              "<Image id=\"EP01_WORKER_FORTRESS_GUARD_STAND\" path=\"w7\"/>"
              "<Image id=\"EP01_BUILDING_SAWMILL_SAW_STAT\" path=\"w8\"/>"
              "</Resources></ResourceManifest>");
        // Trees, piled obstacles and artefacts read their removal animations when they are made.
        std::filesystem::create_directories("res/animations");
        for (const char* animation : {"tree_fall", "obstacle_hide", "obstacle_res_hide"})
            Write(std::string("res/animations/") + animation + ".xml",
                  "<animation><commands><action id=\"fade_out\" type=\"move\" params=\"alpha\" from=\"255\" "
                  "to=\"0\" time=\"100\"/></commands><program><block id=\"start\"><command "
                  "action=\"fade_out\" on_complete=\"stop\"/></block></program></animation>");
        ASSERT_TRUE(app.images.ParseResourcesFile(L"res/xml/resources.xml"));
        ASSERT_TRUE(app.images.LoadGroup(L"G"));
        WriteLevel("level01",
                   "<items><item name=\"t0\" x=\"3\" y=\"5\"><gamevalues gives_wood=\"77\"/></item>"
                   "</items>");
        ASSERT_TRUE(level.LoadLevelFile("level01"));
    }
    BlankImagesApp app;
    LevelData level;
};

TEST_F(ItemFactory, ChoosesTheClassByTypeAndSubtype) {
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        SCOPED_TRACE(std::string(row.type) + "/" + row.subtype);
        for (bool interactive : {true, false}) {
            ptr::CountedPointer<Pine::LevelItem> item =
                level.CreateItemByTemplateName(nullptr, interactive, TemplateName(i));
            if (std::string(row.kind).empty()) {
                EXPECT_FALSE(item);
                continue;
            }
            ASSERT_TRUE(item);
            EXPECT_EQ(item->kindCode, row.kind);
            EXPECT_EQ(item->specialKind, row.special);
            EXPECT_EQ(item->type, row.type);
            EXPECT_EQ(item->subtype, row.subtype);
            EXPECT_EQ(item->templateName, TemplateName(i));
            EXPECT_EQ(item->IsInteractive(), interactive);
            EXPECT_EQ(item->GetBoard(), nullptr);
            EXPECT_EQ(item->gives.wood, int(i));
            // Landings and notify points stay out of sight and out of the orders; generators other
            // than bushes are never seen.
            bool hidden = row.type == std::string("destpoint") || row.type == std::string("notify");
            const bool generator =
                row.type == std::string("res_generator") && row.subtype != std::string("bush");
            EXPECT_EQ(item->IsVisible(), !hidden && !generator);
            // A building without a next level has nothing to offer, so it is never checked.
            const bool building = row.type == std::string("building");
            // A teleport whose template does not lock it is open and takes no orders.
            const bool open = row.type == std::string("teleport");
            EXPECT_EQ(item->IsChecked(), !hidden && !building && !open);
        }
    }
    EXPECT_TRUE(fatals.empty()) << (fatals.empty() ? "" : fatals.front());
}

// The record's own values sit over the template's; the class comes from the template.
TEST_F(ItemFactory, RecordsTakeTheirTemplatesClass) {
    ASSERT_EQ(level.GetItems().size(), 1u);
    ptr::CountedPointer<Pine::LevelItem> tree = level.CreateItem(nullptr, true, level.GetItems()[0]);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->kindCode, "TREE");
    EXPECT_EQ(tree->gives.wood, 77);
    EXPECT_EQ(tree->positionX, 48);
    EXPECT_EQ(tree->positionY, 80);
    EXPECT_EQ(tree->GetItemRecord(), level.GetItems()[0]);
    EXPECT_EQ(tree->GetTemplate(), level.GetTemplate("t0"));
}

TEST_F(ItemFactory, UnknownNamesAreFatal) {
    // The loader refuses such a level; a record made at run time can still name nothing.
    ptr::CountedPointer<ItemTemplate> missing(new ItemTemplate());
    missing->name = "missing";
    EXPECT_FALSE(level.CreateItem(nullptr, true, missing));
    EXPECT_FALSE(level.CreateItemByTemplateName(nullptr, true, "nowhere"));
    EXPECT_EQ(fatals, (std::vector<std::string>{"Template 'missing' was not found in XML",
                                                "Template 'nowhere' was not found"}));
    EXPECT_THROW(level.CreateItem(nullptr, true, ptr::CountedPointer<ItemTemplate>()),
                 ptr::NullPointerException);
    // A missing template is not entered in the map by the lookup.
    EXPECT_FALSE(level.GetTemplate("missing"));
}

} // namespace
