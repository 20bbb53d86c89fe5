#include "framework/events/EventsManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/CountedPointer.h"
#include "framework/util/FatalError.h"
#include "game/level/LevelData.h"
#include "game/items/LevelItem.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstdint>
#include <string>

// The input is lines "<map> <key>=<value>": map T is a template attribute (type, subtype and
// the rest), G a template game value, R an attribute of the level's item record (x, y, tag...),
// H a game value of the record, P a tile "sx sy pattern". They become a templates file and an
// item record as the level loader reads them; the factory makes the item, and every map entry
// goes through the item's number readers and its queries.
namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool prepared = [] {
        Pine::SetFatalErrorHandler([](const std::string&) {});
        new Pine::EventsManager();
        return true;
    }();
    (void)prepared;

    pugi::xml_document templates;
    pugi::xml_node root = templates.append_child("root");
    pugi::xml_node templateNode =
        root.append_child("templates").append_child("different").append_child("template");
    templateNode.append_attribute("name").set_value("fuzzed");
    pugi::xml_node templateValues = templateNode.append_child("gamevalues");
    pugi::xml_node tiles = templateNode.append_child("tiles");
    pugi::xml_document level;
    pugi::xml_node itemNode = level.append_child("item");
    itemNode.append_attribute("name").set_value("fuzzed");
    pugi::xml_node itemValues = itemNode.append_child("gamevalues");

    std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(start, end - start);
        start = end + 1;
        if (line.size() < 3 || line[1] != ' ')
            continue;
        std::string rest = line.substr(2);
        if (line[0] == 'P') {
            pugi::xml_node tile = tiles.append_child("tile");
            size_t first = rest.find(' ');
            size_t second = first == std::string::npos ? first : rest.find(' ', first + 1);
            if (second == std::string::npos)
                continue;
            tile.append_attribute("sx").set_value(rest.substr(0, first).c_str());
            tile.append_attribute("sy").set_value(rest.substr(first + 1, second - first - 1).c_str());
            tile.append_attribute("pattern").set_value(rest.substr(second + 1).c_str());
            continue;
        }
        size_t equals = rest.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = rest.substr(0, equals);
        std::string value = rest.substr(equals + 1);
        if (!ValidName(key) || key == "name")
            continue;
        switch (line[0]) {
        case 'T':
            Apply(templateNode, key, value);
            break;
        case 'G':
            Apply(templateValues, key, value);
            break;
        case 'R':
            Apply(itemNode, key, value);
            break;
        case 'H':
            Apply(itemValues, key, value);
            break;
        default:
            break;
        }
    }

    LevelData levelData;
    levelData.LoadTemplates(root, "EP01");
    ptr::CountedPointer<ItemTemplate> record(new ItemTemplate());
    record->ReadItem(itemNode);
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
    Pine::EventsManager::GetInstance()->Clear();
    return 0;
}
