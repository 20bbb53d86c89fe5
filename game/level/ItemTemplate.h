#pragma once

#include "framework/util/CountedPointer.h"

#include <pugixml.hpp>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// One template of the templates file, or one item placement of a level file (which takes its
// type, subtype and tiles from the template it names). Complete once read.
class ItemTemplate {
  public:
    ItemTemplate() = default;
    ~ItemTemplate() = default;
    ItemTemplate(const ItemTemplate&) = delete;
    ItemTemplate& operator=(const ItemTemplate&) = delete;

    // From a "template" element; false only for a null element.
    bool ReadTemplate(const pugi::xml_node& element);
    // From an "item" element of a level file; false only for a null element.
    bool ReadItem(const pugi::xml_node& element);
    // Set by the readers when a number of the element is out of range ("" when all are fine);
    // the record's numbers are then not to be trusted.
    const std::string& GetReadError() const { return readError; }

    bool IsSkipped(const std::string& episode) const;
    std::string GetName() const { return name; }
    std::string GetType() const { return type; }
    std::string GetSubtype() const { return subtype; }
    // "" when absent.
    std::string GetAttribute(const std::string& key) const;
    std::string GetGameValue(const std::string& key) const;

    std::string name;
    std::string type;
    std::string subtype;
    std::vector<std::string> skipEpisodes;
    std::unordered_map<std::string, std::string> attributes;
    // Covered cells relative to the item's cell, as (column, row).
    std::vector<std::pair<int, int>> tiles;
    std::unordered_map<std::string, std::string> gameValues;
    // The hit rectangle in pixels, relative to the item's origin.
    int centerX = 0;
    int centerY = 0;
    int halfWidth = 0;
    int halfHeight = 0;
    int halfWidthSquared = 0;
    int halfHeightSquared = 0;
    int left = 0;
    int top = 0;
    int givesFood = 0;
    int givesWood = 0;
    int givesStones = 0;
    int givesGold = 0;
    int needFood = 0;
    int needWood = 0;
    int needStones = 0;
    int needGold = 0;
    int timeForAction = 0;

  private:
    void ReadBounds(const pugi::xml_node& element);
    void ReadAmounts();
    void ReadTiles(const pugi::xml_node& element);
    // Reads an int attribute; out-of-range values are reported and give 0.
    int ReadInt(const pugi::xml_node& element, const char* attribute, int low, int high);
    void Refuse(const std::string& what);

    std::string readError;
};

// Templates by name; the first one entered under a name stays.
using TemplateMap = std::unordered_map<std::string, ptr::CountedPointer<ItemTemplate>>;
