#include "framework/events/EventsManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/CountedPointer.h"
#include "framework/util/FatalError.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelData.h"
#include "game/items/LevelItem.h"
#include "tests/fuzz/game/level/LevelFuzzTree.h"

#include <pugixml.hpp>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

// The input is lines "<map>[n] <key>=<value>": map T is a template attribute (type, subtype and
// the rest), G a template game value, R an attribute of the level's item record (x, y, tag...),
// H a game value of the record, P a tile "sx sy pattern"; n (0 to 7, 0 when left out) is the
// item the line belongs to, each item with a template of its own. Item 0 alone goes through the
// loader's readers and the factory, and every map entry through the item's number readers and its
// queries. Then all the items make one level on a small board with a river, as the level start
// places them: each occupies its cells and links its transfer cells to the items it names
// (stations and landings, teleports, ladders and ropes), the board floods and finds paths over
// the links, and the items leave the board again.
namespace {

constexpr int kItems = 8;
const char* const kGrid[] = {"11110111", "11110111", "11110111", "11110111", "11110111", "11110111"};

struct ItemLines {
    bool used = false;
    pugi::xml_document templateDocument;
    pugi::xml_document itemDocument;
    pugi::xml_node templateNode;
    pugi::xml_node templateValues;
    pugi::xml_node tiles;
    pugi::xml_node itemNode;
    pugi::xml_node itemValues;

    void Reset(int number) {
        used = false;
        templateDocument.reset();
        itemDocument.reset();
        const std::string name = "fuzzed" + std::to_string(number);
        templateNode = templateDocument.append_child("template");
        templateNode.append_attribute("name").set_value(name.c_str());
        templateValues = templateNode.append_child("gamevalues");
        tiles = templateNode.append_child("tiles");
        itemNode = itemDocument.append_child("item");
        itemNode.append_attribute("name").set_value(name.c_str());
        itemValues = itemNode.append_child("gamevalues");
    }
};

void Apply(pugi::xml_node element, const std::string& key, const std::string& value) {
    pugi::xml_attribute attribute = element.attribute(key.c_str());
    if (!attribute)
        attribute = element.append_attribute(key.c_str());
    attribute.set_value(value.c_str());
}

bool ValidName(const std::string& key) {
    if (key.empty())
        return false;
    for (char c : key)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return false;
    return !std::isdigit(static_cast<unsigned char>(key[0])) && key[0] != '-';
}

void ReadLine(const std::string& line, std::array<ItemLines, kItems>& lines) {
    if (line.size() < 3)
        return;
    int number = 0;
    size_t restAt = 2;
    if (line[1] >= '0' && line[1] < '0' + kItems) {
        number = line[1] - '0';
        restAt = 3;
    }
    if (line.size() <= restAt || line[restAt - 1] != ' ')
        return;
    ItemLines& item = lines[size_t(number)];
    std::string rest = line.substr(restAt);
    if (line[0] == 'P') {
        size_t first = rest.find(' ');
        size_t second = first == std::string::npos ? first : rest.find(' ', first + 1);
        if (second == std::string::npos)
            return;
        pugi::xml_node tile = item.tiles.append_child("tile");
        tile.append_attribute("sx").set_value(rest.substr(0, first).c_str());
        tile.append_attribute("sy").set_value(rest.substr(first + 1, second - first - 1).c_str());
        tile.append_attribute("pattern").set_value(rest.substr(second + 1).c_str());
        item.used = true;
        return;
    }
    size_t equals = rest.find('=');
    if (equals == std::string::npos)
        return;
    std::string key = rest.substr(0, equals);
    std::string value = rest.substr(equals + 1);
    if (!ValidName(key) || key == "name")
        return;
    switch (line[0]) {
    case 'T':
        Apply(item.templateNode, key, value);
        break;
    case 'G':
        Apply(item.templateValues, key, value);
        break;
    case 'R':
        Apply(item.itemNode, key, value);
        break;
    case 'H':
        Apply(item.itemValues, key, value);
        break;
    default:
        return;
    }
    item.used = true;
}

// Item 0 on its own, without a board, through every reader and query of the item.
void ExerciseAlone(ItemLines& lines) {
    pugi::xml_document templates;
    pugi::xml_node root = templates.append_child("root");
    root.append_child("templates").append_child("different").append_copy(lines.templateNode);
    LevelData levelData;
    levelData.LoadTemplates(root, "EP01");
    ptr::CountedPointer<ItemTemplate> record(new ItemTemplate());
    record->ReadItem(lines.itemNode);
    for (bool interactive : {true, false}) {
        ptr::CountedPointer<Pine::LevelItem> item;
        try {
            item = levelData.CreateItem(nullptr, interactive, record);
        } catch (const Pine::ResourceManagerException&) {
            // A picture id the (absent) manifest does not hold.
            continue;
        }
        if (!item)
            continue;
        for (const auto& [key, value] : item->GetAttributes()) {
            item->GetAttributeInt(key);
            item->GetAttributePoint(key);
            Pine::ParseItemCell(value);
        }
        for (const auto& [key, value] : item->GetGameValues()) {
            item->GetGameValueInt(key);
            item->GetGameValueCell(key);
            Pine::ParseItemPoint(value);
        }
        item->GetCellsCenter();
        item->HitTest(item->hitCenterX, item->hitCenterY);
        item->SetCell(item->cellColumn, item->cellRow);
        item->GetImageCenterX();
        item->GetImageCenterY();
        item->GetTooltip(false);
        item->Update(10);
        item->UpdateVisuals(10);
        item->StartAction();
        item->Update(100000);
        item->FinishAction();
        item->NotifyTaskProgress();
        item->SetAccessible(true);
    }
}

std::string Text(const pugi::xml_document& document) {
    std::ostringstream text;
    document.save(text, "", pugi::format_raw);
    return text.str();
}

// All the items as one level, placed and linked on a board as the level start does.
void ExerciseOnBoard(std::array<ItemLines, kItems>& lines) {
    pugi::xml_document templates;
    pugi::xml_node group = templates.append_child("root").append_child("templates").append_child("different");
    pugi::xml_document level;
    pugi::xml_node root = level.append_child("root");
    pugi::xml_node grid = root.append_child("passabilities");
    grid.append_attribute("columns").set_value(int(std::strlen(kGrid[0])));
    grid.append_attribute("rows").set_value(int(std::size(kGrid)));
    for (const char* row : kGrid)
        grid.append_child("row").append_attribute("tiles").set_value(row);
    pugi::xml_node items = root.append_child("items");
    for (ItemLines& item : lines) {
        if (!item.used)
            continue;
        group.append_copy(item.templateNode);
        items.append_copy(item.itemNode);
    }
    LevelFuzzTree& tree = LevelFuzzTree::Get();
    tree.Write("res/xml/levels/templates.xml", Text(templates));
    tree.Write("res/xml/levels/level01.xml", Text(level));

    ptr::CountedPointer<LevelData> record(new LevelData());
    if (!record->LoadLevelFile("level01"))
        return;
    auto board = std::make_unique<Pine::LevelBoard>();
    board->InitGrid(record);
    try {
        board->LoadItems(record);
    } catch (const Pine::ResourceManagerException&) {
        return;
    }
    board->ResetWave();
    const Pine::LevelBoard::ItemList placed = board->GetItems();
    const ptr::CountedPointer<Pine::LevelItem> none;
    for (size_t i = 0; i + 1 < placed.size(); ++i)
        board->FindPath(false, placed[i + 1]->cellRow, placed[i + 1]->cellColumn, placed[i]->cellRow,
                        placed[i]->cellColumn, placed[i + 1]);
    for (const auto& item : placed)
        board->RemoveItem(item);
    board->ClearLevel();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool prepared = [] {
        LevelFuzzTree::Get();
        Pine::SetFatalErrorHandler([](const std::string&) {});
        new Pine::EventsManager();
        return true;
    }();
    (void)prepared;
    static std::array<ItemLines, kItems> lines;
    for (int number = 0; number < kItems; ++number)
        lines[size_t(number)].Reset(number);

    std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        ReadLine(input.substr(start, end - start), lines);
        start = end + 1;
    }

    ExerciseAlone(lines[0]);
    Pine::EventsManager::GetInstance()->Clear();
    ExerciseOnBoard(lines);
    Pine::EventsManager::GetInstance()->Clear();
    return 0;
}
