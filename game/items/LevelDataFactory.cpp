// The level record's operations that make or set up the simulation's objects: the item factory,
// the inherited points of items, the animals' and the road's set-up. They live with the items, so
// that the record itself needs nothing above the level's data.
#include "game/level/LevelData.h"

#include "framework/app/PineAppBase.h"
#include "framework/util/FatalError.h"
#include "framework/util/Utils.h"
#include "game/level/KindCodes.h"
#include "game/items/Animation.h"
#include "game/items/Artefakt.h"
#include "game/transports/BalloonStation.h"
#include "game/transports/BoatStation.h"
#include "game/items/Bonus.h"
#include "game/transports/Bridge.h"
#include "game/buildings/Building.h"
#include "game/buildings/Castle.h"
#include "game/buildings/Workshop.h"
#include "game/buildings/Store.h"
#include "game/buildings/Stonepit.h"
#include "game/buildings/Sawmill.h"
#include "game/buildings/Goldmine.h"
#include "game/buildings/Fortress.h"
#include "game/buildings/Fisher.h"
#include "game/buildings/Farm.h"
#include "game/buildings/BlackSmith.h"
#include "game/transports/DestPoint.h"
#include "game/items/EffectItem.h"
#include "game/resources/FoodHelper.h"
#include "game/obstacles/Gate.h"
#include "game/resources/GoldHelper.h"
#include "game/obstacles/Guard.h"
#include "game/buildings/House.h"
#include "game/obstacles/IdolGuard.h"
#include "game/obstacles/Key.h"
#include "game/transports/Ladder.h"
#include "game/items/LevelItem.h"
#include "game/creatures/AnimalsManager.h"
#include "game/road/Road.h"
#include "game/items/NotifyPoint.h"
#include "game/obstacles/Obstacle.h"
#include "game/resources/ResGenerator.h"
#include "game/resources/ResourceItem.h"
#include "game/transports/Rope.h"
#include "game/transports/Teleport.h"
#include "game/obstacles/Tree.h"
#include "game/obstacles/UnderWater.h"
#include "game/resources/WoodHelper.h"

#include <cstring>

namespace {

using ItemPtr = ptr::CountedPointer<Pine::LevelItem>;

// Fences and every other building subtype without a class of its own.
Pine::LevelItem* PlainBuilding() {
    return new Pine::Building();
}

// Allocates a fresh item with its default constructor and returns it as the base type, so that one
// function pointer type fits the whole table. The caller takes ownership of the raw pointer.
template <typename Item> Pine::LevelItem* Make() {
    return new Item();
}

// One rule of the table: a type, an optional subtype, and how to make the item. Construct uses the
// first row that matches, so within a type a row with a null subtype has to stand after the rows
// that name one, or it would hide them.
struct FactoryRow {
    const char* type;
    // Null matches any subtype.
    const char* subtype;
    // Null: the type knows this subtype and makes no item of it.
    Pine::LevelItem* (*create)();
};

using namespace Pine::KindCode;

// Types in the order they are tested, and within a type its subtypes in order.
const FactoryRow kRows[] = {
    {"tree", nullptr, Make<Pine::Tree>},
    {"obstacle", nullptr, Make<Pine::Obstacle>},
    {"building", "castle", []() -> Pine::LevelItem* { return new Pine::Castle(); }},
    {"building", "blacksmith", Make<Pine::BlackSmith>},
    {"building", "workshop", Make<Pine::Workshop>},
    {"building", "farm", Make<Pine::Farm>},
    {"building", "fisher", Make<Pine::Fisher>},
    {"building", "goldmine", Make<Pine::Goldmine>},
    {"building", "house", []() -> Pine::LevelItem* { return new Pine::House(); }},
    {"building", "house_left", []() -> Pine::LevelItem* { return new Pine::House(); }},
    {"building", "house_right", []() -> Pine::LevelItem* { return new Pine::House(); }},
    {"building", "gate_l", []() -> Pine::LevelItem* { return new Pine::Gate(); }},
    {"building", "gate_r", []() -> Pine::LevelItem* { return new Pine::Gate(); }},
    {"building", "sawmill", Make<Pine::Sawmill>},
    {"building", "stonepit", Make<Pine::Stonepit>},
    {"building", "storehouse", Make<Pine::Store>},
    {"building", "fortress", Make<Pine::Fortress>},
    {"building", "fortress_wood", Make<Pine::Fortress>},
    {"building", "underwater", []() -> Pine::LevelItem* { return new Pine::UnderWater(); }},
    {"building", "boatstation", []() -> Pine::LevelItem* { return new Pine::BoatStation(); }},
    {"building", "balloonstation", []() -> Pine::LevelItem* { return new Pine::BalloonStation(); }},
    {"building", nullptr, [] { return PlainBuilding(); }},
    {"resource", nullptr, []() -> Pine::LevelItem* { return new Pine::ResourceItem(); }},
    {"destpoint", nullptr, []() -> Pine::LevelItem* { return new Pine::DestPoint(); }},
    {"notify", nullptr, Make<Pine::NotifyPoint>},
    {"guard", "barbarian", []() -> Pine::LevelItem* { return new Pine::Guard(); }},
    {"guard", "idol", []() -> Pine::LevelItem* { return new Pine::IdolGuard(); }},
    {"guard", nullptr, nullptr},
    {"bonus", nullptr, Make<Pine::Bonus>},
    {"bridge", nullptr, Make<Pine::Bridge>},
    {"res_generator", "goldhelper", Make<Pine::GoldHelper>},
    {"res_generator", "foodhelper", Make<Pine::FoodHelper>},
    {"res_generator", "woodhelper", Make<Pine::WoodHelper>},
    {"res_generator", nullptr, Make<Pine::ResGenerator>},
    {"artefakt", nullptr, Make<Pine::Artefakt>},
    {"teleport", nullptr, []() -> Pine::LevelItem* { return new Pine::Teleport(); }},
    {"ladder", nullptr, []() -> Pine::LevelItem* { return new Pine::Ladder(); }},
    {"rope", nullptr, []() -> Pine::LevelItem* { return new Pine::Rope(); }},
    {"key", nullptr, Make<Pine::Key>},
    {"animation", nullptr, []() -> Pine::LevelItem* { return new Pine::Animation(); }},
    {"effect_item", nullptr, Make<Pine::EffectItem>},
};

// Scans the table from the top and stops at the first match. For example, type "building" with
// subtype "fence" passes over the named building rows and ends at the null subtype row, which
// makes a plain Building. The caller owns the result, which may be null.
Pine::LevelItem* Construct(const std::string& type, const std::string& subtype) {
    for (const FactoryRow& row : kRows) {
        // The type has to be equal, while the subtype is compared when the row names one.
        if (type != row.type || (row.subtype && subtype != row.subtype))
            continue;
        // A matching row without a create function ends the search with null. A "guard" that is
        // neither "barbarian" nor "idol" thus yields no item.
        return row.create ? row.create() : nullptr;
    }
    // A type with no row gives the same null as a row that makes nothing, so the caller cannot
    // tell the two apart.
    return nullptr;
}

} // namespace

// Makes the item for a placement record and brings it to its starting state. The result is empty
// when the template is unknown or when the table makes no item for it, so callers have to test it
// before use.
ptr::CountedPointer<Pine::LevelItem>
LevelData::CreateItem(Pine::LevelBoard* board, bool interactive,
                      const ptr::CountedPointer<ItemTemplate>& record) const {
    // The record is dereferenced at once and must not be empty.
    const ItemTemplate& placement = *record;
    ptr::CountedPointer<ItemTemplate> itemTemplate = GetTemplate(placement.GetName());
    if (!itemTemplate) {
        Pine::ShowFatalErrorAndStop(
            FormatString("Template '%s' was not found in XML", placement.GetName().c_str()));
        return ItemPtr();
    }
    // Type and subtype come from the template, not from the placement, so a placement can override
    // values but cannot change the class that is built.
    ItemPtr item(Construct(itemTemplate->GetType(), itemTemplate->GetSubtype()));
    if (!item)
        return item;
    // The board and the interactive flag are in place before Init runs, so set-up code there can
    // already rely on them.
    item->SetBoard(board);
    item->SetInteractive(interactive);
    item->Init(templates, record);
    // These two kinds start hidden and unchecked. Hiding comes first because SetChecked(false)
    // plays the check sound for a visible item that has a check image and is neither busy nor
    // done.
    if (item->IsType("destpoint") || item->IsType("notify")) {
        item->SetVisible(false);
        item->SetChecked(false);
        // OccupyCells needs the counted pointer to the item itself, which is why the call is made
        // here, where that pointer exists.
        if (item->IsType("notify"))
            item->OccupyCells(item);
    }
    if (item->IsType("building")) {
        // The cast is unchecked. A class that the table makes for type "building" therefore has to
        // derive from Building.
        Pine::Building& building = static_cast<Pine::Building&>(*item);
        building.SetBaseTemplate(FindFirstLevelTemplate(building.templateName));
        // Init has already set the image offset from the item's own attribute, which reads as 0;0
        // when missing. This second pass, made after the template values are known, replaces it
        // with the inherited point where the item has none of its own.
        building.imageOffset = GetInheritedPoint(building, "image_spnt");
        building.animationOffset = GetInheritedPoint(building, "anim_pnt");
        building.unitAnimationOffset = GetInheritedPoint(building, "uanim_pnt");
    }
    return item;
}

// Uses the template as its own placement record, so the starting cell comes from the template's x
// and y attributes, and either one reads as 0 when it is missing.
ptr::CountedPointer<Pine::LevelItem> LevelData::CreateItemByTemplateName(Pine::LevelBoard* board,
                                                                         bool interactive,
                                                                         const std::string& name) const {
    ptr::CountedPointer<ItemTemplate> itemTemplate = GetTemplate(name);
    if (!itemTemplate) {
        Pine::ShowFatalErrorAndStop(FormatString("Template '%s' was not found", name.c_str()));
        return ItemPtr();
    }
    return CreateItem(board, interactive, itemTemplate);
}

// The item's own attribute wins, and the templates are searched when it is missing or empty. An
// own value of "0;0" counts as present and stops the inheritance.
Pine::Point LevelData::GetInheritedPoint(const Pine::LevelItem& item, const std::string& pointName) const {
    if (!item.GetAttribute(pointName).empty())
        return item.GetAttributePoint(pointName);
    return FindInheritedTemplatePoint(item.templateName, pointName);
}

// The manager is used at once and must not be empty.
void LevelData::SetupAnimals(const ptr::CountedPointer<Pine::AnimalsManager>& manager) const {
    manager->Setup(animal, animalTooltip, animalMinInterval, animalMaxInterval, animalShots, animalLatency,
                   animalCells, templates);
}

void LevelData::SetupRoad(Pine::Road* road, Pine::LevelBoard* board) const {
    // An id the manifest lacks is the resource manager's error.
    Pine::PineImage* empty = GetImageByName(roadTextureEmpty, true);
    Pine::PineImage* normal = GetImageByName(roadTextureNormal, true);
    Pine::PineImage* delimiter = GetImageByName(roadTextureDelimiter, true);
    // The height texture is optional: an empty id passes null to the road. The other three ids are
    // looked up unconditionally.
    Pine::PineImage* height = roadTextureHeight.empty() ? nullptr : GetImageByName(roadTextureHeight, true);
    road->Build(board, roadTag, roadPoints, empty, normal, delimiter, height);
}
