#pragma once

#include "framework/dialogs/XmlAttribute.h"
#include "framework/util/CountedPointer.h"
#include "framework/widgets/Rect.h"
#include "game/level/LevelGoal.h"
#include "game/level/TutorialTask.h"
#include "game/level/ItemTemplate.h"
#include "game/level/OverImage.h"

#include <pugixml.hpp>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Pine {
class AnimalsManager;
class LevelBoard;
class LevelItem;
class Road;
} // namespace Pine

// One control point of the road, in board pixels; its type becomes the initial state of the
// section that starts there.
struct RoadPoint {
    enum Type { TYPE_NONE = 0, TYPE_ABSENT = 1, TYPE_EMPTY = 2, TYPE_BUILDED = 3, TYPE_BRIDGE = 4 };
    float x = 0.0f;
    float y = 0.0f;
    int type = TYPE_NONE;
};

// Everything one level's files say: settings, item records, road, goals, help, animals,
// passability and fog rows, over-images, the templates of the level's episode and its tutorial
// steps. Broken files are fatal errors naming the file; missing sections and attributes read as
// empty, zero or their defaults.
class LevelData {
  public:
    using SettingsMap = std::unordered_map<std::string, ptr::CountedPointer<Pine::XmlAttribute>>;
    using Cell = std::pair<int, int>;

    static constexpr int kDefaultColumns = 64;
    static constexpr int kDefaultRows = 44;

    LevelData();
    ~LevelData();
    LevelData(const LevelData&) = delete;
    LevelData& operator=(const LevelData&) = delete;

    // Empties the containers; names and numbers keep their values until a load overwrites them.
    void Clear();
    // "level01", "level_valley": the level file "res/xml/levels/<name>.xml" and the templates
    // file. False when either is missing or broken (after the fatal-error report).
    bool LoadLevelFile(const std::string& name);
    // "level<id>" and the tutorial steps of the level's index.
    bool LoadLevel(int index, const std::string& id);
    // What the board needs at the level's start beyond what the loader checks: the settings, and
    // the background, road and over-image pictures in the loaded resource groups (checked when
    // there is a resource manager). A fault is the level's fatal error and gives false. A
    // "res_section" that names no resource group is logged.
    bool CheckBoardStart();
    // Rebuilds the template map from the templates that apply to the episode.
    void LoadTemplates(const pugi::xml_node& root, const std::string& episode);
    // Adds the decoration templates of the first episode for the episode map.
    bool LoadMapTemplates();
    void ParseTemplateGroup(const pugi::xml_node& group);
    // Appends the steps of the level's index from "res/xml/tutorial.xml".
    void LoadTutorial(int index);
    static std::string GetAttributeValue(const pugi::xml_node& element, const std::string& attributeName);

    // Null when the map has no such name.
    ptr::CountedPointer<ItemTemplate> GetTemplate(const std::string& name) const;
    // The template one upgrade level below (not a ruin), null at the start of the chain.
    ptr::CountedPointer<ItemTemplate> FindPreviousLevelTemplate(const std::string& name) const;
    ptr::CountedPointer<ItemTemplate> FindFirstLevelTemplate(const std::string& name) const;
    // The item's own point attribute, else the first one down its upgrade chain; (0, 0) when none.
    Pine::Point GetInheritedPoint(const Pine::LevelItem& item, const std::string& pointName) const;
    // The goals' texts, each behind the star image code, one a line.
    std::wstring GetTasksText() const;
    void SetupAnimals(const ptr::CountedPointer<Pine::AnimalsManager>& manager) const;
    // Builds the board's road from the road's points and textures.
    void SetupRoad(Pine::Road* road, Pine::LevelBoard* board) const;

    // The item factory: an item of the class the template's type and subtype name, given the
    // board and the interactive flag, set up from the record. Null for a type or subtype no class
    // serves; a record naming no template is fatal.
    ptr::CountedPointer<Pine::LevelItem> CreateItem(Pine::LevelBoard* board, bool interactive,
                                                    const ptr::CountedPointer<ItemTemplate>& record) const;
    // The template itself as the record; a name the map lacks is fatal.
    ptr::CountedPointer<Pine::LevelItem> CreateItemByTemplateName(Pine::LevelBoard* board, bool interactive,
                                                                  const std::string& name) const;

    const SettingsMap& GetSettings() const { return settings; }
    // The setting's typed view; null when the level has no such setting.
    ptr::CountedPointer<Pine::XmlAttribute> GetSetting(const std::string& key) const;
    const TemplateMap& GetTemplates() const { return templates; }
    const std::vector<ptr::CountedPointer<ItemTemplate>>& GetItems() const { return items; }
    // The level file last read, as "res/xml/levels/<name>.xml".
    const std::string& GetFileName() const { return currentFile; }
    const std::string& GetResSection() const { return resSection; }
    const std::string& GetEpisodeSection() const { return episodeSection; }
    const std::string& GetBackgroundImageId() const { return backgroundImageId; }
    const std::string& GetBackgroundAlphaId() const { return backgroundAlphaId; }
    const std::vector<RoadPoint>& GetRoadPoints() const { return roadPoints; }
    const std::string& GetRoadTextureEmpty() const { return roadTextureEmpty; }
    const std::string& GetRoadTextureNormal() const { return roadTextureNormal; }
    const std::string& GetRoadTextureDelimiter() const { return roadTextureDelimiter; }
    const std::string& GetRoadTextureHeight() const { return roadTextureHeight; }
    const std::string& GetRoadTag() const { return roadTag; }
    const std::vector<std::string>& GetPassabilityRows() const { return passabilityRows; }
    int GetColumns() const { return passabilityColumns; }
    int GetRows() const { return passabilityRowCount; }
    const std::vector<std::string>& GetFogRows() const { return fogRows; }
    const std::vector<ptr::CountedPointer<Pine::OverImage>>& GetOverImages() const { return overImages; }
    const std::vector<ptr::CountedPointer<LevelGoal>>& GetGoals() const { return goals; }
    const std::vector<std::string>& GetHelpTags() const { return helpTags; }
    // (row, column) pairs.
    const std::vector<Cell>& GetAnimalCells() const { return animalCells; }
    const std::string& GetAnimal() const { return animal; }
    int GetAnimalMinInterval() const { return animalMinInterval; }
    int GetAnimalMaxInterval() const { return animalMaxInterval; }
    int GetAnimalLatency() const { return animalLatency; }
    const std::string& GetAnimalTooltip() const { return animalTooltip; }
    int GetAnimalShots() const { return animalShots; }
    const std::vector<ptr::CountedPointer<Pine::TutorialTask>>& GetTutorialSteps() const {
        return tutorialSteps;
    }

  private:
    void ReadSettings(const pugi::xml_node& root);
    void ReadItems(const pugi::xml_node& root);
    void ReadRoad(const pugi::xml_node& root);
    void ReadGoals(const pugi::xml_node& root);
    void ReadHelp(const pugi::xml_node& root);
    void ReadAnimals(const pugi::xml_node& root);
    void ReadPassabilities(const pugi::xml_node& root);
    void ReadFog(const pugi::xml_node& root);
    void ReadOverImages(const pugi::xml_node& root);
    void CheckLevel();
    // Items on cells outside the grid, and ladders and ropes whose ends lie outside it.
    void CheckItemCells();
    void CheckTransferEnds(const ItemTemplate& record);
    // Mistakes that leave the level playable, one log line each: items overlapping or on blocked
    // cells, road point types misspelt or points repeated, stock goals beyond the stock's cap.
    void LogMistakes(const pugi::xml_node& root) const;
    void LogItemPlaces() const;
    void LogRoadMistakes(const pugi::xml_node& road) const;
    void Warn(const std::string& what) const;
    // The cells the item record covers: its own and its template's tiles, as (row, column).
    std::vector<Cell> CoveredCells(const ItemTemplate& record) const;
    void CheckUpgradeChains();
    // An int attribute read as the C library's strtol with base 0; numbers outside [low, high]
    // are refused.
    int ReadInt(const pugi::xml_node& element, const char* attribute, int low, int high);
    // A float attribute; absent, not a number or beyond the board's reach are refused.
    float ReadFloat(const pugi::xml_node& element, const char* attribute);
    // The item's "x" and "y": present and whole decimal ints, else refused.
    void CheckItemPosition(const pugi::xml_node& element, const ItemTemplate& record);
    // Remembers the first fault of the file being read.
    void Refuse(const std::string& file, const std::string& what);
    // Reports a remembered fault as a fatal error; true when there was none.
    bool ReportFault();
    ptr::CountedPointer<ItemTemplate> WalkToFirst(const std::string& name, bool& looped) const;
    // The point attribute of the first template down the upgrade chain below the named one that
    // has it; (0, 0) when the chain ends first.
    Pine::Point FindInheritedTemplatePoint(const std::string& name, const std::string& pointName) const;

    SettingsMap settings;
    TemplateMap templates;
    std::vector<ptr::CountedPointer<ItemTemplate>> items;
    ptr::CountedPointer<pugi::xml_document> levelDocument;
    ptr::CountedPointer<pugi::xml_document> templatesDocument;
    std::string resSection;
    std::string episodeSection;
    std::string backgroundImageId;
    std::string backgroundAlphaId;
    std::vector<RoadPoint> roadPoints;
    std::string roadTextureEmpty;
    std::string roadTextureNormal;
    std::string roadTextureDelimiter;
    std::string roadTextureHeight;
    std::string roadTag;
    std::vector<std::string> passabilityRows;
    int passabilityColumns = kDefaultColumns;
    int passabilityRowCount = kDefaultRows;
    std::vector<std::string> fogRows;
    std::vector<ptr::CountedPointer<Pine::OverImage>> overImages;
    std::vector<ptr::CountedPointer<LevelGoal>> goals;
    std::vector<std::string> helpTags;
    std::vector<Cell> animalCells;
    std::string animal;
    int animalMinInterval = 0;
    int animalMaxInterval = 0;
    int animalLatency = 0;
    std::string animalTooltip;
    int animalShots = 0;
    std::vector<ptr::CountedPointer<Pine::TutorialTask>> tutorialSteps;

    // The file being read and the first fault found in it.
    std::string currentFile;
    std::string faultFile;
    std::string fault;
};
