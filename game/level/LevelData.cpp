/*
 * Loads a level from its own XML file and the shared templates file, checks it and keeps it for
 * the board. The order of reading matters: the settings name the episode, the episode selects the
 * templates, and the grid bounds the items. Problems go two ways: Refuse keeps the first fatal one
 * until ReportFault shows it and fails the load, while Warn only logs. The cross checks run once
 * everything is read, and the warnings come last because they rely on what those checks proved.
 * Afterwards CheckBoardStart looks up the pictures, and the template finders walk upgrade chains
 * backwards.
 */
#include "game/level/LevelData.h"

#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/PugiXml.h"
#include "framework/util/Utils.h"
#include "game/level/LevelNumbers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <unordered_map>

namespace {

// Takes the file's name without its extension: LoadLevel with the id "12" asks for "level12" and
// so reads res/xml/levels/level12.xml.
const char kLevelPathFormat[] = "res/xml/levels/%s.xml";
const char kTemplatesPath[] = "res/xml/levels/templates.xml";
const char kTutorialPath[] = "res/xml/tutorial.xml";

// Grids beyond this are no level of ours; refusing them keeps a broken count from padding rows
// with gigabytes of '0', and bounds the items a level can hold.
constexpr int kMaxGridSide = 256;
// Road points lie on the board; anything this far off is a broken number.
constexpr double kMaxRoadCoordinate = 1000000.0;
// The first arrow of a step uses attributes without a number, so the numbered ones start at 2 and
// a step has at most eight of them.
constexpr int kLastArrowNumber = 9;

// The element after this one, whatever its name.
pugi::xml_node NextElement(const pugi::xml_node& node) {
    // Comments and text between elements are siblings too in pugixml and have to be stepped over.
    // The loops that use this find their first element by name but then accept any element that
    // follows, so a differently named sibling is read as one more entry.
    pugi::xml_node next = node.next_sibling();
    while (next && next.type() != pugi::node_element)
        next = next.next_sibling();
    return next;
}

std::string DescribeFailure(const pugi::xml_parse_result& result) {
    switch (result.status) {
    // These three arise before any parsing, so there is no place in the text to point at; the
    // other statuses get the offset where the parser stopped.
    case pugi::status_file_not_found:
    case pugi::status_io_error:
    case pugi::status_out_of_memory:
        return result.description();
    default:
        return FormatString("%s at offset %lld", result.description(), (long long)result.offset);
    }
}

// A group without an episode serves all of them. The exception runs one way: a group for "EP01"
// serves "EPV", but a group for "EPV" does not serve "EP01".
bool AppliesToEpisode(const std::string& templatesEpisode, const std::string& episode) {
    // The valley is built from the first episode's templates.
    return templatesEpisode.empty() || templatesEpisode == episode ||
           (templatesEpisode == "EP01" && episode == "EPV");
}

// Shown at once instead of going through Refuse, since without a parsed document there is nothing
// further to read.
void ReportLoadFailure(const std::string& path, const pugi::xml_parse_result& result) {
    Pine::ShowFatalErrorAndStop(
        FormatString("LevelData: error in %s - %s", path.c_str(), DescribeFailure(result).c_str()));
}

// Items that stand where the ground is blocked by design: over water, on a cliff's edge, in a
// wall's gap, or that only decorate.
bool MayStandOnBlockedCells(const ItemTemplate& itemTemplate) {
    static const std::set<std::string> kTypes = {"bridge", "ladder",    "rope",       "notify",
                                                 "destpoint", "animation", "effect_item"};
    static const std::set<std::string> kSubtypes = {"floating", "boatstation", "balloonstation", "underwater"};
    // Either match is enough, so a template of a type not listed still passes when its subtype is,
    // for example, "boatstation".
    return kTypes.count(itemTemplate.GetType()) != 0 || kSubtypes.count(itemTemplate.GetSubtype()) != 0;
}

// "item 'tree_1' (x 3, y 4)" for messages.
std::string DescribeItem(const ItemTemplate& record) {
    return FormatString("item '%s' (x %s, y %s)", record.GetName().c_str(), record.GetAttribute("x").c_str(),
                        record.GetAttribute("y").c_str());
}

// The finders that call this are const and cannot record a fault through Refuse, so the loop is
// reported directly.
void ReportLoop(const std::string& name) {
    Pine::ShowFatalErrorAndStop(
        FormatString("LevelData: error in %s - upgrade chain of '%s' loops", kTemplatesPath, name.c_str()));
}

} // namespace

LevelData::LevelData() = default;

LevelData::~LevelData() {
    Clear();
}

// Most of the readers append and do not clear for themselves, so without this a second load would
// add its items, goals and rows to those of the first, and ReadSettings would keep the old values.
// The parsed documents are left alone.
void LevelData::Clear() {
    settings.clear();
    templates.clear();
    items.clear();
    roadPoints.clear();
    passabilityRows.clear();
    fogRows.clear();
    overImages.clear();
    goals.clear();
    helpTags.clear();
    tutorialSteps.clear();
}

bool LevelData::LoadLevelFile(const std::string& name) {
    // Runs before the old document is replaced below, so the settings made from its attributes are
    // dropped while it still exists.
    Clear();
    fault.clear();
    std::string levelPath = FormatString(kLevelPathFormat, name.c_str());
    // Set before the readers run, because their messages name this file.
    currentFile = levelPath;
    levelDocument.reset(new pugi::xml_document());
    pugi::xml_parse_result levelResult = LoadXmlDocument(*levelDocument, levelPath, pugi::parse_default);
    templatesDocument.reset(new pugi::xml_document());
    pugi::xml_parse_result templatesResult =
        LoadXmlDocument(*templatesDocument, kTemplatesPath, pugi::parse_default);
    // Both files have been tried by now; when both failed, only the templates file is reported.
    if (!templatesResult) {
        ReportLoadFailure(kTemplatesPath, templatesResult);
        return false;
    }
    if (!levelResult) {
        ReportLoadFailure(levelPath, levelResult);
        return false;
    }
    pugi::xml_node root = levelDocument->child("root");
    ReadSettings(root);
    // Needs the settings read just above: episodeSection selects the template groups here and is
    // also what each template's skip list is compared with.
    LoadTemplates(templatesDocument->child("root"), episodeSection);
    // The grid first: it bounds the items.
    ReadPassabilities(root);
    ReadItems(root);
    ReadRoad(root);
    ReadGoals(root);
    ReadHelp(root);
    ReadAnimals(root);
    ReadFog(root);
    ReadOverImages(root);
    // Compares the parts with each other, so it has to wait until templates, grid, items and
    // animals have all been read.
    CheckLevel();
    if (!ReportFault()) {
        // A refused level leaves no half-read items or templates behind for the callers.
        Clear();
        return false;
    }
    // Must stay behind the fault check: it looks up each item's template without testing the
    // result and indexes an array by cells that CheckLevel has confirmed to lie on the board.
    LogMistakes(root);
    return true;
}

// The id picks the level's file and the index picks its steps in the tutorial file, so the two may
// differ. A tutorial file that cannot be read is reported but does not make the level fail.
bool LevelData::LoadLevel(int index, const std::string& id) {
    if (!LoadLevelFile(FormatString("level%s", id.c_str())))
        return false;
    LoadTutorial(index);
    return true;
}

void LevelData::ReadSettings(const pugi::xml_node& root) {
    pugi::xml_node node = root.child("settings");
    resSection = GetAttributeValue(node, "res_section");
    episodeSection = GetAttributeValue(node, "episode_section");
    backgroundImageId = GetAttributeValue(node, "bgimage_id");
    // The mask's id is derived, not read: a background "BG_1" gets "BG_1_ALPHA".
    backgroundAlphaId = backgroundImageId + "_ALPHA";
    // A repeated attribute keeps its first value. With no "settings" element the loop does nothing
    // and the strings above are empty; CheckBoardStart is what refuses such a level.
    for (pugi::xml_attribute attribute : node.attributes())
        if (settings.find(attribute.name()) == settings.end())
            settings.emplace(attribute.name(),
                             ptr::CountedPointer<Pine::XmlAttribute>(new Pine::XmlAttribute(attribute)));
}

void LevelData::LoadTemplates(const pugi::xml_node& root, const std::string& episode) {
    templates.clear();
    for (pugi::xml_node group = root.child("templates"); group; group = NextElement(group)) {
        if (!AppliesToEpisode(group.attribute("episode").value(), episode))
            continue;
        // The order decides between templates of the same name, because the first one entered
        // stays: a building wins over a resource, and an earlier group of the file wins over a
        // later one.
        for (const char* name : {"buildings", "resources", "different", "animals"})
            ParseTemplateGroup(group.child(name));
    }
    CheckUpgradeChains();
}

// Loads a small part of the templates without any level: just the "different" section of the
// groups that belong to no episode or to EP01. Upgrade chains are not checked on this path.
bool LevelData::LoadMapTemplates() {
    fault.clear();
    templatesDocument.reset(new pugi::xml_document());
    pugi::xml_parse_result result = LoadXmlDocument(*templatesDocument, kTemplatesPath, pugi::parse_default);
    if (!result) {
        ReportLoadFailure(kTemplatesPath, result);
        return false;
    }
    for (pugi::xml_node group = templatesDocument->child("root").child("templates"); group;
         group = NextElement(group)) {
        std::string episode = group.attribute("episode").value();
        if (episode.empty() || episode == "EP01")
            ParseTemplateGroup(group.child("different"));
    }
    return ReportFault();
}

// A group may lack any of its sections, so a null node is simply passed over.
void LevelData::ParseTemplateGroup(const pugi::xml_node& group) {
    if (!group)
        return;
    for (pugi::xml_node element = group.child("template"); element; element = NextElement(element)) {
        ptr::CountedPointer<ItemTemplate> record(new ItemTemplate());
        record->ReadTemplate(element);
        // Tested before the skip list, so a bad number refuses the file even when the template is
        // not used in this episode.
        if (!record->GetReadError().empty())
            Refuse(kTemplatesPath, "template " + record->GetReadError());
        if (!record->IsSkipped(episodeSection))
            templates.emplace(element.attribute("name").value(), record);
    }
}

// Follows each template back through its predecessors and refuses a chain that returns to itself.
// If A names B as its next level and B names A, a walk from A marks A, then B, then meets A still
// marked 1 and reports it. The finders further down walk the same links, so a loop is caught here
// before they meet it.
void LevelData::CheckUpgradeChains() {
    // Each name's predecessor, chosen exactly as FindPreviousLevelTemplate chooses it.
    std::unordered_map<std::string, const ItemTemplate*> previous;
    for (const auto& entry : templates)
        if (entry.second->GetGameValue("status") != "broken")
            previous.emplace(entry.second->GetGameValue("next_level"), entry.second.get());
    // 1 while on the walk being followed, 2 once known to end.
    std::unordered_map<std::string, int> state;
    for (const auto& entry : templates) {
        std::vector<std::string> walk;
        std::string name = entry.second->GetName();
        // The walk stops at a name already visited. A name marked 2 was followed to its end
        // earlier, so each name is walked just once, however many chains share it.
        while (state[name] == 0) {
            state[name] = 1;
            walk.push_back(name);
            auto found = previous.find(name);
            if (found == previous.end())
                break;
            name = found->second->GetName();
            if (state[name] == 1) {
                Refuse(kTemplatesPath, FormatString("upgrade chain of '%s' loops", name.c_str()));
                break;
            }
        }
        // Names on a loop are marked as well, which keeps later walks from going round it again.
        for (const std::string& visited : walk)
            state[visited] = 2;
    }
}

// Counts the elements before creating any record. On a 20 x 15 grid 300 items are accepted, while
// 301 are refused and none is read. It depends on ReadPassabilities having set the grid's size.
void LevelData::ReadItems(const pugi::xml_node& root) {
    pugi::xml_node first = root.child("items").child("item");
    // Each item takes a cell of its own: more than the grid's cells is no level, and reading
    // them all first would only keep the player waiting for the refusal.
    const size_t cells = size_t(passabilityColumns) * size_t(passabilityRowCount);
    size_t count = 0;
    for (pugi::xml_node element = first; element; element = NextElement(element))
        ++count;
    if (count > cells) {
        Refuse(currentFile, FormatString("%zu items are more than the %d x %d board's %zu cells can hold", count,
                                         passabilityColumns, passabilityRowCount, cells));
        return;
    }
    items.reserve(count);
    for (pugi::xml_node element = first; element; element = NextElement(element)) {
        ptr::CountedPointer<ItemTemplate> record(new ItemTemplate());
        record->ReadItem(element);
        if (!record->GetReadError().empty())
            Refuse(currentFile, "item " + record->GetReadError());
        // A bad item is still added to the list; the recorded fault is enough to reject the whole
        // level at the end.
        CheckItemPosition(element, *record);
        items.push_back(record);
    }
}

// The record holds the position only as text, and CoveredCells parses it later without looking at
// the result. This check is what makes that acceptable, and it tells a missing number from a bad
// one.
void LevelData::CheckItemPosition(const pugi::xml_node& element, const ItemTemplate& record) {
    for (const char* name : {"x", "y"}) {
        pugi::xml_attribute attribute = element.attribute(name);
        int value = 0;
        if (!attribute)
            Refuse(currentFile, FormatString("item '%s': no \"%s\" in \"item\"", record.GetName().c_str(), name));
        else if (!ParseWholeDecimalInt(attribute.value(), value))
            Refuse(currentFile, FormatString("item '%s': bad number '%s' for \"%s\" of \"item\"",
                                             record.GetName().c_str(), attribute.value(), name));
    }
}

void LevelData::ReadRoad(const pugi::xml_node& root) {
    roadPoints.clear();
    pugi::xml_node road = root.child("road");
    if (!road)
        return;
    roadTag = GetAttributeValue(road, "tag");
    roadTextureEmpty = GetAttributeValue(road, "texture_empty");
    roadTextureNormal = GetAttributeValue(road, "texture_normal");
    roadTextureDelimiter = GetAttributeValue(road, "texture_delim");
    roadTextureHeight = GetAttributeValue(road, "texture_height");
    static const std::pair<const char*, int> kTypes[] = {{"absent", RoadPoint::TYPE_ABSENT},
                                                         {"empty", RoadPoint::TYPE_EMPTY},
                                                         {"builded", RoadPoint::TYPE_BUILDED},
                                                         {"bridge", RoadPoint::TYPE_BRIDGE}};
    for (pugi::xml_node element = road.child("point"); element; element = NextElement(element)) {
        RoadPoint point;
        point.x = ReadFloat(element, "x");
        point.y = ReadFloat(element, "y");
        pugi::xml_attribute type = element.attribute("type");
        // A type that matches none of the four leaves the value a RoadPoint starts with;
        // LogRoadMistakes warns about such a text later.
        for (const auto& [text, code] : kTypes)
            if (type && std::string(type.value()) == text)
                point.type = code;
        // Added even when a coordinate was refused, so the points keep the same indexes as their
        // elements, which LogRoadMistakes counts on.
        roadPoints.push_back(point);
    }
}

void LevelData::ReadGoals(const pugi::xml_node& root) {
    for (pugi::xml_node element = root.child("taskslist").child("task"); element;
         element = NextElement(element)) {
        ptr::CountedPointer<LevelGoal> goal(new LevelGoal());
        // Any int is accepted as a target here; one above the stock's cap is only warned about, in
        // LogMistakes.
        goal->Init(ReadInt(element, "complete_count", INT_MIN, INT_MAX), GetAttributeValue(element, "text"),
                   GetAttributeValue(element, "complete_tag"));
        goals.push_back(goal);
    }
}

void LevelData::ReadHelp(const pugi::xml_node& root) {
    // Tags stay in file order, and an entry without "item_tag" adds an empty one.
    for (pugi::xml_node element = root.child("helplist").child("help"); element;
         element = NextElement(element))
        helpTags.push_back(GetAttributeValue(element, "item_tag"));
}

void LevelData::ReadAnimals(const pugi::xml_node& root) {
    pugi::xml_node node = root.child("animals");
    animal = GetAttributeValue(node, "animal");
    animalMinInterval = ReadInt(node, "gen_min_ms", INT_MIN, INT_MAX);
    animalMaxInterval = ReadInt(node, "gen_max_ms", INT_MIN, INT_MAX);
    animalTooltip = GetAttributeValue(node, "tooltip");
    animalShots = ReadInt(node, "shots_count", INT_MIN, INT_MAX);
    animalLatency = ReadInt(node, "latency_ms", INT_MIN, INT_MAX);
    // Cleared here because Clear does not touch this list.
    animalCells.clear();
    for (pugi::xml_node cell = node.child("cell"); cell; cell = NextElement(cell)) {
        int row = ReadInt(cell, "row", INT_MIN, INT_MAX);
        int column = ReadInt(cell, "column", INT_MIN, INT_MAX);
        // The pair is (row, column), as in CoveredCells, while the tiles of a template are stored
        // as (column, row).
        animalCells.emplace_back(row, column);
    }
}

void LevelData::ReadPassabilities(const pugi::xml_node& root) {
    pugi::xml_node node = root.child("passabilities");
    if (!node)
        return;
    // An absent count takes the default, whereas one that is present but bad is refused and gives
    // 1. The upper limit is left open here so that an oversized grid gets the clearer message
    // below.
    passabilityColumns = node.attribute("columns") ? ReadInt(node, "columns", 1, INT_MAX) : kDefaultColumns;
    passabilityRowCount = node.attribute("rows") ? ReadInt(node, "rows", 1, INT_MAX) : kDefaultRows;
    if (passabilityColumns > kMaxGridSide || passabilityRowCount > kMaxGridSide) {
        Refuse(currentFile, FormatString("the grid of %d x %d in \"passabilities\" is larger than the largest, %d x %d",
                                         passabilityColumns, passabilityRowCount, kMaxGridSide, kMaxGridSide));
        // Reading goes on after the refusal, and these sizes still pad the rows below and bound
        // the items in ReadItems, so they are cut down to the limit.
        passabilityColumns = std::min(passabilityColumns, kMaxGridSide);
        passabilityRowCount = std::min(passabilityRowCount, kMaxGridSide);
    }
    for (pugi::xml_node row = node.child("row"); row; row = NextElement(row)) {
        std::string tiles = GetAttributeValue(row, "tiles");
        // An empty row is written out as blocked cells: with 4 columns it becomes "0000". A row
        // with text keeps its own length, which may differ from the column count, so users of the
        // rows have to check it.
        passabilityRows.push_back(tiles.empty() ? std::string(size_t(passabilityColumns), '0') : tiles);
    }
}

void LevelData::ReadFog(const pugi::xml_node& root) {
    pugi::xml_node node = root.child("fog_tiles");
    if (!node)
        return;
    // The count only sets the length of the padding for empty rows. An oversized one is refused by
    // the range itself and gives 1.
    int columns = node.attribute("columns") ? ReadInt(node, "columns", 1, kMaxGridSide) : kDefaultColumns;
    for (pugi::xml_node row = node.child("row"); row; row = NextElement(row)) {
        std::string tiles = GetAttributeValue(row, "tiles");
        fogRows.push_back(tiles.empty() ? std::string(size_t(columns), '0') : tiles);
    }
}

// Unlike the other lists, this one steps by name, so elements other than "img" are passed over.
void LevelData::ReadOverImages(const pugi::xml_node& root) {
    for (pugi::xml_node element = root.child("over_images").child("img"); element;
         element = element.next_sibling("img")) {
        ptr::CountedPointer<Pine::OverImage> overImage(new Pine::OverImage());
        overImage->imageId = GetAttributeValue(element, "image_id");
        overImage->x = ReadInt(element, "x", INT_MIN, INT_MAX);
        overImage->y = ReadInt(element, "y", INT_MIN, INT_MAX);
        overImage->tag = GetAttributeValue(element, "tag");
        overImage->overRoad = Pine::XmlAttribute(element.attribute("over_road")).AsBool();
        overImages.push_back(overImage);
    }
}

void LevelData::CheckLevel() {
    for (const auto& record : items)
        if (templates.find(record->GetName()) == templates.end())
            Refuse(currentFile,
                   FormatString("Template '%s' was not found in XML", record->GetName().c_str()));
    CheckItemCells();
    // The animals manager builds its animal from the template and looks the cells up on the board.
    if ((!animal.empty() || !animalCells.empty()) && templates.find(animal) == templates.end())
        Refuse(currentFile, FormatString("Template '%s' was not found in XML", animal.c_str()));
    for (const auto& [row, column] : animalCells)
        if (row < 0 || row >= passabilityRowCount || column < 0 || column >= passabilityColumns)
            Refuse(currentFile, FormatString("animal cell (row %d, column %d) lies outside the %d x %d board",
                                             row, column, passabilityColumns, passabilityRowCount));
}

// Lists cells as (row, column) with the item's own cell first, which LogItemPlaces relies on. An
// item at x 3, y 4 whose template has the tiles (0, 0) and (-1, 0) gives (4, 3) and (4, 2). With
// an unknown template, or an item off the board, the own cell is all that is returned.
std::vector<LevelData::Cell> LevelData::CoveredCells(const ItemTemplate& record) const {
    int column = 0, row = 0;
    ParseWholeDecimalInt(record.GetAttribute("x").c_str(), column);
    ParseWholeDecimalInt(record.GetAttribute("y").c_str(), row);
    std::vector<Cell> cells{{row, column}};
    auto found = templates.find(record.GetName());
    if (found == templates.end())
        return cells;
    // Tile offsets are bounded by the templates' reader, so only a far-off item can overflow.
    if (row < 0 || row >= passabilityRowCount || column < 0 || column >= passabilityColumns)
        return cells;
    // The item's own cell is in the list already, so its tile is left out to avoid a duplicate.
    for (const auto& [columnOffset, rowOffset] : found->second->tiles)
        if (columnOffset != 0 || rowOffset != 0)
            cells.emplace_back(row + rowOffset, column + columnOffset);
    return cells;
}

void LevelData::CheckItemCells() {
    for (const auto& record : items) {
        // Refuse keeps one fault, so further checks would be wasted. This also stops at once when
        // an item's position could not be read, before cells are worked out from it.
        if (!fault.empty())
            return;
        for (const auto& [row, column] : CoveredCells(*record))
            if (row < 0 || row >= passabilityRowCount || column < 0 || column >= passabilityColumns) {
                Refuse(currentFile, FormatString("%s covers the cell (row %d, column %d) outside the %d x %d board",
                                                 DescribeItem(*record).c_str(), row, column, passabilityColumns,
                                                 passabilityRowCount));
                break;
            }
        if (fault.empty())
            CheckTransferEnds(*record);
    }
}

// The template's text is "column;row", relative to the item. For an item at x 5, y 4 the value
// "0;-3" leads to row 1, column 5. Both ends have to be given and lie on the board, or the level
// is refused.
void LevelData::CheckTransferEnds(const ItemTemplate& record) {
    auto found = templates.find(record.GetName());
    if (found == templates.end())
        return;
    const ItemTemplate& itemTemplate = *found->second;
    // A ladder or a rope joins the cells its template names by their offsets from the item: the
    // board links both, so neither may lie off it.
    if (itemTemplate.GetType() != "ladder" && itemTemplate.GetType() != "rope")
        return;
    int column = 0, row = 0;
    ParseWholeDecimalInt(record.GetAttribute("x").c_str(), column);
    ParseWholeDecimalInt(record.GetAttribute("y").c_str(), row);
    for (const char* name : {"top_cell", "start_cell"}) {
        const std::string text = itemTemplate.GetGameValue(name);
        const size_t separator = text.find(';');
        if (separator == std::string::npos) {
            Refuse(currentFile, FormatString("%s: its template '%s' has no \"%s\" of two numbers",
                                             DescribeItem(record).c_str(), record.GetName().c_str(), name));
            return;
        }
        // Read as the board reads it: a number that is none counts as 0.
        int columnOffset = 0, rowOffset = 0;
        ParseDecimalInt(text.substr(0, separator).c_str(), columnOffset);
        ParseDecimalInt(text.substr(separator + 1).c_str(), rowOffset);
        // These offsets have no limit of their own, unlike the tiles, so the sums are made in long
        // long: 4 + 2147483647 would overflow an int.
        const long long endRow = (long long)row + rowOffset;
        const long long endColumn = (long long)column + columnOffset;
        if (endRow < 0 || endRow >= passabilityRowCount || endColumn < 0 || endColumn >= passabilityColumns) {
            Refuse(currentFile, FormatString("%s: its \"%s\" '%s' leads to the cell (row %lld, column %lld) "
                                             "outside the %d x %d board",
                                             DescribeItem(record).c_str(), name, text.c_str(), endRow, endColumn,
                                             passabilityColumns, passabilityRowCount));
            return;
        }
    }
}

// Reports what looks like a slip in the data but leaves the level playable; nothing here sets a
// fault, so the load still succeeds.
void LevelData::LogMistakes(const pugi::xml_node& root) const {
    LogItemPlaces();
    LogRoadMistakes(root.child("road"));
    for (const auto& goal : goals)
        if (goal->tracksStock && goal->target > kStockCap)
            Warn(FormatString("the \"task\" of \"complete_tag\" '%s' asks for %d, more than the stock's cap of %d",
                              goal->tag.c_str(), goal->target, kStockCap));
}

void LevelData::LogItemPlaces() const {
    // Which item took each cell first, by index; the grid's counts bound the cells (checked).
    const size_t columns = size_t(passabilityColumns);
    // One entry per cell, row after row, with -1 for a cell nobody has taken: on a board of 20
    // columns, row 2 and column 3 is entry 43.
    std::vector<int> owners(columns * size_t(passabilityRowCount), -1);
    for (size_t index = 0; index < items.size(); ++index) {
        const ItemTemplate& record = *items[index];
        // The lookup cannot fail here, since CheckLevel refuses a level with an item whose
        // template is unknown.
        const ItemTemplate& itemTemplate = *templates.find(record.GetName())->second;
        // Only the tiles are the item's ground; a template without tiles covers no cell.
        std::vector<Cell> cells = CoveredCells(record);
        if (itemTemplate.tiles.empty())
            cells.clear();
        else if (std::find(itemTemplate.tiles.begin(), itemTemplate.tiles.end(), std::make_pair(0, 0)) ==
                 itemTemplate.tiles.end())
            cells.erase(cells.begin());
        // Starts as true for items allowed on blocked ground, which silences the warning for them;
        // for the others it limits the warning to one per item.
        bool blockedLogged = MayStandOnBlockedCells(itemTemplate);
        std::vector<int> overlapped;
        for (const auto& [row, column] : cells) {
            // Rows may be fewer or shorter than the grid's counts, so both indexes are tested
            // against the actual text before it is read.
            if (!blockedLogged && size_t(row) < passabilityRows.size() &&
                size_t(column) < passabilityRows[size_t(row)].size() &&
                passabilityRows[size_t(row)][size_t(column)] == '0') {
                Warn(FormatString("%s stands on the blocked cell (row %d, column %d)", DescribeItem(record).c_str(),
                                  row, column));
                blockedLogged = true;
            }
            // Decorations are drawn over whatever lies there.
            if (itemTemplate.GetType() == "animation")
                continue;
            int& owner = owners[size_t(row) * columns + size_t(column)];
            // Two patterns of one template can name the same cell, so an item may meet itself
            // here, which is no overlap. The list keeps a pair of items that share several cells
            // down to one warning.
            if (owner >= 0 && owner != int(index) &&
                std::find(overlapped.begin(), overlapped.end(), owner) == overlapped.end()) {
                overlapped.push_back(owner);
                Warn(FormatString("%s overlaps %s on the cell (row %d, column %d)", DescribeItem(record).c_str(),
                                  DescribeItem(*items[size_t(owner)]).c_str(), row, column));
            }
            // The first item stays the owner, and later ones are compared with it, not with each
            // other.
            if (owner < 0)
                owner = int(index);
        }
    }
}

void LevelData::LogRoadMistakes(const pugi::xml_node& road) const {
    if (!road)
        return;
    static const char* const kTypes[] = {"absent", "empty", "builded", "bridge"};
    size_t index = 0;
    // The index runs along with the elements, and ReadRoad stored one point for each of them, so
    // both describe the same point. Messages count from 1.
    for (pugi::xml_node element = road.child("point"); element; element = NextElement(element), ++index) {
        pugi::xml_attribute type = element.attribute("type");
        // No type, or an empty one, is a section that starts unbuilt; any other text is a slip.
        if (type && *type.value() && std::none_of(std::begin(kTypes), std::end(kTypes),
                                 [&](const char* known) { return std::string(type.value()) == known; }))
            Warn(FormatString("road point %zu has the type '%s', none of \"absent\", \"empty\", \"builded\" "
                              "and \"bridge\": its section can never be built",
                              index + 1, type.value()));
        // The comparison is exact, so only a point with the very same coordinates as the one
        // before it is reported, not one that is merely close.
        if (index > 0 && index < roadPoints.size() && roadPoints[index].x == roadPoints[index - 1].x &&
            roadPoints[index].y == roadPoints[index - 1].y)
            Warn(FormatString("road point %zu repeats the point before it (x %g, y %g)", index + 1,
                              double(roadPoints[index].x), double(roadPoints[index].y)));
    }
}

void LevelData::Warn(const std::string& what) const {
    KMiscTools::logMessage("LevelData::LoadLevelFile: WARNING : %s - %s", currentFile.c_str(), what.c_str());
}

// A second check, made after loading, since pictures can only be looked up once their resource
// groups are loaded. It uses the level document kept by LoadLevelFile and starts with a clean
// fault, so its result stands apart from the load's.
bool LevelData::CheckBoardStart() {
    fault.clear();
    if (!levelDocument || !levelDocument->child("root").child("settings")) {
        Refuse(currentFile, "no \"settings\"");
        return ReportFault();
    }
    Pine::ResourceManager* resources = gApp ? gApp->GetResourceManager() : nullptr;
    // Without an application or its resource manager there is nothing to look the pictures up in,
    // so the level passes.
    if (!resources)
        return true;
    // An unknown group is only logged; if a picture is missing because of it, the checks below
    // refuse the level.
    if (!resources->HasGroup(WidenString(resSection)))
        KMiscTools::logMessage("LevelData::CheckBoardStart: WARNING : %s - \"res_section\" of \"settings\" "
                               "names '%s', which is no resource group",
                               currentFile.c_str(), resSection.c_str());
    auto checkPicture = [&](const std::string& id, const char* attribute, const char* element) {
        if (!GetImageByName(id, false))
            Refuse(currentFile, FormatString("\"%s\" of \"%s\" names the picture '%s', which no loaded resource "
                                             "group holds",
                                             attribute, element, id.c_str()));
    };
    checkPicture(backgroundImageId, "bgimage_id", "settings");
    checkPicture(roadTextureEmpty, "texture_empty", "road");
    checkPicture(roadTextureNormal, "texture_normal", "road");
    checkPicture(roadTextureDelimiter, "texture_delim", "road");
    // This texture is optional and is checked only when it is named, while the three above are
    // looked up regardless.
    if (!roadTextureHeight.empty())
        checkPicture(roadTextureHeight, "texture_height", "road");
    for (const auto& overImage : overImages)
        checkPicture(overImage->imageId, "image_id", "img");
    return ReportFault();
}

// Adds the steps of each "level" element whose index matches, in file order; the search goes on
// after a match. The document lives only for this call, which works because GetAttributeValue
// returns copies of the text.
void LevelData::LoadTutorial(int index) {
    pugi::xml_document document;
    pugi::xml_parse_result result = LoadXmlDocument(document, kTutorialPath, pugi::parse_default);
    if (!result) {
        ReportLoadFailure(kTutorialPath, result);
        return;
    }
    std::string key = FormatString("%d", index);
    for (pugi::xml_node level = document.child("tutorials").child("level"); level;
         level = NextElement(level)) {
        // Compared as text, so index 7 matches "7" but not "07".
        if (level.attribute("index").value() != key)
            continue;
        for (pugi::xml_node step = level.child("t"); step; step = NextElement(step)) {
            std::vector<Pine::TutorialTask::Arrow> arrows;
            // The numbering must have no gaps: with arrow_tag2 and arrow_tag4 but no arrow_tag3,
            // only the first of the two is read.
            for (int n = 2; n <= kLastArrowNumber; ++n) {
                std::string tag = GetAttributeValue(step, FormatString("arrow_tag%d", n));
                if (tag.empty())
                    break;
                arrows.emplace_back(tag, GetAttributeValue(step, FormatString("arrow_side%d", n)));
            }
            std::vector<ptr::CountedPointer<TutorialCondition>> conditions;
            for (pugi::xml_node condition = step.child("condition"); condition;
                 condition = NextElement(condition))
                conditions.emplace_back(new TutorialCondition(GetAttributeValue(condition, "type"),
                                                              GetAttributeValue(condition, "tag"),
                                                              GetAttributeValue(condition, "value")));
            ptr::CountedPointer<Pine::TutorialTask> task(new Pine::TutorialTask());
            task->Init(conditions, GetAttributeValue(step, "image"), GetAttributeValue(step, "text"),
                       GetAttributeValue(step, "road_tag"), GetAttributeValue(step, "arrow_tag"),
                       GetAttributeValue(step, "arrow_side"), arrows);
            tutorialSteps.push_back(task);
        }
    }
}

// A missing element or attribute gives an empty string, as pugixml's null handles do, so callers
// need not test for either, but they cannot tell a missing attribute from an empty one.
std::string LevelData::GetAttributeValue(const pugi::xml_node& element, const std::string& attributeName) {
    return element.attribute(attributeName.c_str()).value();
}

// Gives a null pointer for an unknown name, which callers have to test.
ptr::CountedPointer<ItemTemplate> LevelData::GetTemplate(const std::string& name) const {
    auto found = templates.find(name);
    return found == templates.end() ? ptr::CountedPointer<ItemTemplate>() : found->second;
}

// Searches all the templates for the one that names this one as its next level, so the cost grows
// with the map. Templates with the status "broken" are passed over. The name should not be empty,
// as a template without a next level reads as "" and would match it.
ptr::CountedPointer<ItemTemplate> LevelData::FindPreviousLevelTemplate(const std::string& name) const {
    for (const auto& entry : templates)
        if (entry.second->GetGameValue("next_level") == name &&
            entry.second->GetGameValue("status") != "broken")
            return entry.second;
    return ptr::CountedPointer<ItemTemplate>();
}

// Walks down to the lowest level that is not broken. With hut_0 (broken) leading to hut_1 and
// hut_1 to hut_2, hut_2 gives hut_1. A template with nothing below it, such as hut_1 itself, gives
// a null pointer.
ptr::CountedPointer<ItemTemplate> LevelData::FindFirstLevelTemplate(const std::string& name) const {
    ptr::CountedPointer<ItemTemplate> first = FindPreviousLevelTemplate(name);
    // A chain can be no longer than the map; a longer walk goes round a loop.
    for (size_t steps = 0; first; ++steps) {
        ptr::CountedPointer<ItemTemplate> below = FindPreviousLevelTemplate(first->GetName());
        if (!below)
            return first;
        if (steps > templates.size()) {
            ReportLoop(name);
            return ptr::CountedPointer<ItemTemplate>();
        }
        first = below;
    }
    return first;
}

// Looks for the attribute in the levels below this one, nearest first, and takes the first that is
// not empty; the template's own value is not consulted. When the chain ends without one, the
// result is a default Point.
Pine::Point LevelData::FindInheritedTemplatePoint(const std::string& name,
                                                  const std::string& pointName) const {
    std::string below = name;
    for (size_t steps = 0; steps <= templates.size(); ++steps) {
        ptr::CountedPointer<ItemTemplate> previous = FindPreviousLevelTemplate(below);
        if (!previous)
            return Pine::Point();
        std::string value = previous->GetAttribute(pointName);
        if (!value.empty())
            return ParsePoint(value);
        below = previous->GetName();
    }
    // Reached only after more steps than there are templates, which a chain that ends cannot take.
    ReportLoop(name);
    return Pine::Point();
}

// Joins the goals into one text, a line for each in their order, with the star's image marker in
// front. The line break goes between goals only, so no empty line follows the last one.
std::wstring LevelData::GetTasksText() const {
    std::wstring text;
    for (size_t i = 0; i < goals.size(); ++i) {
        if (i > 0)
            text += L"\n";
        text += L"|IMAGE_II_STAR|  ";
        text += goals[i]->text;
    }
    return text;
}

ptr::CountedPointer<Pine::XmlAttribute> LevelData::GetSetting(const std::string& key) const {
    auto found = settings.find(key);
    return found == settings.end() ? ptr::CountedPointer<Pine::XmlAttribute>() : found->second;
}

// A failed read gives the value of the range nearest to 0 for the ranges used here: 1 for a column
// count that starts at 1, 0 for a range open on both sides. Reading can then go on with a usable
// number until the fault is reported.
int LevelData::ReadInt(const pugi::xml_node& element, const char* attribute, int low, int high) {
    const char* text = element.attribute(attribute).value();
    int value = 0;
    if (!ParseXmlInt(text, value) || value < low || value > high) {
        Refuse(currentFile,
               FormatString("bad number '%s' for \"%s\" of \"%s\"", text, attribute, element.name()));
        return low > 0 ? low : 0;
    }
    return value;
}

float LevelData::ReadFloat(const pugi::xml_node& element, const char* attribute) {
    if (!element.attribute(attribute)) {
        Refuse(currentFile, FormatString("no \"%s\" in \"%s\"", attribute, element.name()));
        return 0.0f;
    }
    const char* text = element.attribute(attribute).value();
    double value = 0;
    // The limit is written as a negated comparison so that NaN is refused too: each comparison
    // with NaN is false, so testing for a value above the limit would let it through.
    if (!StringToDouble(std::string(text), value) || !(std::fabs(value) <= kMaxRoadCoordinate)) {
        Refuse(currentFile,
               FormatString("bad number '%s' for \"%s\" of \"%s\"", text, attribute, element.name()));
        return 0.0f;
    }
    return float(value);
}

// Records a fatal problem without stopping the reader. Only the first one is kept, since later
// ones may just follow from it.
void LevelData::Refuse(const std::string& file, const std::string& what) {
    if (!fault.empty())
        return;
    faultFile = file;
    fault = what;
}

// Ends each loading or checking pass: true when nothing was refused, otherwise the fault is shown
// and the result is false.
bool LevelData::ReportFault() {
    if (fault.empty())
        return true;
    std::string text = FormatString("LevelData: error in %s - %s", faultFile.c_str(), fault.c_str());
    // The message is complete by now, so the fault can be dropped before it is shown, and the next
    // pass does not report it again.
    fault.clear();
    Pine::ShowFatalErrorAndStop(text);
    return false;
}
