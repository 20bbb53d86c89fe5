#pragma once

#include "framework/controls/NControl.h"
#include "framework/effects/SignEffect.h"
#include "framework/util/CountedPointer.h"
#include "framework/widgets/Widget.h"
#include "game/hud/RibbonTip.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

class LevelData;

namespace Pine {

class BirdManager;
class Dot;
class FishManager;
class IGameApp;
class LevelItem;
class NDialog;
class NPyroEffect;
class NTooltipField;
class PineFont;
class PineImage;
class WaterBG;

// The episode map's landscape and level points: water, a smoking volcano, decorations, birds and
// fish, one dot per level coloured by the player's progress, an arrow over the next level, a
// ribbon counting the finished levels and a tooltip per dot. A click selects a level, a double
// click asks the owner dialog to load it. Typed characters feed the cheat keys.
class NMapField : public Widget, public NControl {
  public:
    static constexpr const char* kMapPath = "res/xml/levels/map.xml";
    // Below the map's top frame: the map file's y values start here on the screen.
    static constexpr int kTopOffset = 54;
    // Records 1 to 41 of the progress tables: the map has at most this many levels.
    static constexpr int kMaxPoints = 41;

    struct MapPoint {
        float x = 0.0f;
        float y = 0.0f;
        int spare = 0;
    };
    struct ItemPlace {
        int column = 0;
        int row = 0;
        std::string name;
    };
    // What the map file says, y not yet moved below the top frame.
    struct MapContents {
        std::vector<MapPoint> points;
        std::vector<ItemPlace> items;
    };
    using DotPtr = ptr::CountedPointer<Dot>;
    using ItemPtr = ptr::CountedPointer<LevelItem>;

    NMapField(NDialog* owner, const std::string& id);
    ~NMapField() override;
    NMapField(const NMapField&) = delete;
    NMapField& operator=(const NMapField&) = delete;

    // Reads a parsed map file; "" when it could be used, otherwise why not (then nothing is
    // read). Points beyond the last level are left out.
    static std::string ReadMap(const pugi::xml_document& document, const pugi::xml_parse_result& parsed,
                               MapContents& contents);

    void Update() override;
    void Draw(Graphics* g) override;
    void KeyChar(wchar_t character) override;
    void MouseMove(int mouseX, int mouseY) override;
    void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;

    // The decorations, the fish and the level points from the map file.
    void LoadPoints();
    // The dots by the current player's progress.
    void CreateDots();
    // The arrow over the next level to play, which is selected.
    void PlaceArrow();
    // The visible dot whose hit box holds the point; the lowest one on the screen wins.
    DotPtr DotAt(int pointX, int pointY);
    void SelectDot(const DotPtr& dot);
    void SetHoverDot(const DotPtr& dot);
    DotPtr GetSelectedDot();
    void ShowDotTooltip(const DotPtr& dot);
    void HideDotTooltip();

    const std::vector<MapPoint>& GetMapPoints() const { return mapPoints; }
    const std::vector<DotPtr>& GetDots() const { return dots; }
    // The dot of that level index, empty when there is none.
    DotPtr GetDot(int levelIndex) const;
    const std::vector<ItemPtr>& GetMapItems() const { return mapItems; }
    SignEffect& GetArrow() { return arrow; }
    int GetArrowX() const { return arrowX; }
    int GetArrowY() const { return arrowY; }
    RibbonTip& GetRibbon() { return ribbon; }
    NTooltipField* GetTooltipField() const { return tooltipField; }
    const std::wstring& GetTooltipText() const { return tooltipText; }
    NPyroEffect* GetVolcano() const { return volcano.get(); }
    WaterBG* GetWater() const { return water.get(); }

  private:
    bool OwnerShown() const;
    ItemPtr CreateMapItem(const ItemPlace& place);
    std::wstring LevelTooltip(const Dot& dot) const;

    IGameApp* application;
    NDialog* ownerDialog;
    std::vector<MapPoint> mapPoints;
    std::vector<DotPtr> dots;
    std::vector<ItemPtr> mapItems;
    SignEffect arrow{0.0f};
    int arrowX = 0;
    int arrowY = 0;
    ptr::CountedPointer<BirdManager> birds;
    ptr::CountedPointer<FishManager> fish;
    NTooltipField* tooltipField = nullptr; // held by the owner's control list
    std::wstring tooltipText;
    DotPtr tooltipDot;
    ptr::CountedPointer<LevelData> mapLevel;
    PineImage* topFrame = nullptr;
    std::unique_ptr<WaterBG> water;
    std::unique_ptr<NPyroEffect> volcano;
    RibbonTip ribbon;
    PineFont* ribbonFont = nullptr;
    int fieldWidth = 1024;
    int fieldHeight = 768;
};

} // namespace Pine
