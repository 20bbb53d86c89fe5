#pragma once

#include "framework/effects/Blink.h"
#include "framework/effects/IWaveItem.h"
#include "framework/effects/IXmlEffectListener.h"
#include "framework/effects/XmlEffect.h"
#include "framework/util/CountedPointer.h"
#include "framework/widgets/Rect.h"
#include "game/items/RoundBar.h"
#include "game/level/BaseElement.h"
#include "game/level/ItemTemplate.h"
#include "game/level/KindCodes.h"
#include "game/level/ResourceAmounts.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Pine {

class Graphics;
class LevelBoard;
class PineImage;

// What an item's tooltip says: text with the drawing context's colour codes, and whether it
// tells why the item cannot be ordered now.
struct ItemTooltip {
    std::wstring text;
    int blocked = 0;
};

// A signed decimal number at the start of the text; 0 when none can be read.
int ParseItemInt(const std::string& text);
// "x;y"; (0, 0) without a ';'.
Point ParseItemPoint(const std::string& text);
// A cell written "column;row", returned as (row, column); (-10000, -10000) without a ';'.
std::pair<int, int> ParseItemCell(const std::string& text);

// One object on a level board: trees, piles, buildings, transports, animals, bonuses and the
// rest derive from it. It joins the element's names and cells, what the item's template and its
// record in the level file say, and the run-time state the board, the workers and the
// interaction code read and change.
class LevelItem : public BaseElement, public IXmlEffectListener, public IWaveItem {
  public:
    enum RemoveMethod { REMOVE_NONE = 0, REMOVE_BOTTOM = 1, REMOVE_VISIBLE = 2 };
    enum SelectionSize { SELECTION_NONE = -1, SELECTION_SMALL = 0, SELECTION_MIDDLE = 1, SELECTION_BIG = 2 };
    static constexpr int kCellSize = 16;
    static constexpr int kNoCell = -10000;
    static constexpr float kHoverFactor = 0.44f;
    static constexpr int kIdleBlinkDelayMs = 10000;
    static constexpr int kBlinkPeriods = 2;

    LevelItem();
    LevelItem(const LevelItem&) = delete;
    LevelItem& operator=(const LevelItem&) = delete;

    std::string GetName() const override;
    ~LevelItem() override;
    void SetCell(int column, int row) override;
    void Draw(Graphics& g) override;
    // Draw with the sway switched off for the call.
    void DrawPlain(Graphics& g) override;
    // The action bar while busy, then the check mark.
    void DrawTopLayer(Graphics& g) override;
    bool IsSelectionOver() const override { return selectionOver; }
    virtual void DrawImage(Graphics& g, bool highlight);
    virtual void DrawImageTransformed(Graphics& g, int cel);
    virtual void DrawSkewedImage(Graphics& g, PineImage* picture, float x, float y, int cel, float skewValue,
                                 bool shadedPass);
    virtual void DrawOverlayImages(Graphics& g);
    virtual void DrawCheckMark(Graphics& g);
    virtual void DrawDoors(Graphics& g);
    virtual void DrawProgressBar(Graphics& g, float fraction);
    void ResetTransfer() override;
    // Set-up from the level's templates and the item's own record; the record's name picks the
    // template. A null record, or one naming no template, raises ptr::NullPointerException.
    virtual void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record);
    virtual void LinkTransferCells();
    virtual void Update(int elapsedMs);
    virtual void ReservedHook();
    // Sway and animation clock; runs every frame, before the level starts too.
    virtual void UpdateVisuals(int elapsedMs);
    // (row, column) of the middle of the covered cells.
    virtual std::pair<int, int> GetCellsCenter() const;
    // {row, column} of the cell this far from the item's own, saturating like the rest of the
    // cell arithmetic: a level file's offsets may be anything.
    std::pair<int, int> CellAtOffset(int rowOffset, int columnOffset) const;
    virtual void SetVisible(bool visibleFlag);
    virtual bool IsDone() const { return done; }
    virtual bool NeedsCheckMark() const;
    virtual void SetChecked(bool checkedFlag);
    virtual bool IsChecked() const { return checked; }
    virtual bool IsFree() const { return !busy && !done; }
    virtual bool IsBusyOrDone() const { return busy || done; }
    virtual void StartAction();
    virtual void FinishAction();
    virtual ItemTooltip GetTooltip(bool checkState);
    virtual void OnBuildComplete();
    virtual void ReadEffectPoint();
    // Called once, when the board enters the item in its lists.
    virtual void OnAddedToBoard();
    virtual void PlayAppearEffect();
    virtual void StartItemParticle();
    virtual void SetTooltip(const std::wstring& text);
    // Marks the item's cells on its board (nothing once done).
    virtual void OccupyCells(const ptr::CountedPointer<LevelItem>& self);
    virtual void SetBoard(LevelBoard* levelBoard);

    void OnCommandComplete(std::string effectName, std::string completion, std::string actionId) override;
    // Event 19 for a tagged item that becomes reachable.
    void SetAccessible(bool accessibleFlag) override;

    // The two string maps: template values overlaid by the item's own.
    std::string GetAttribute(const std::string& name) const;
    int GetAttributeInt(const std::string& name) const;
    // The cel after the level's "frame": the look of a bridge, ladder, rope or teleport once done.
    int GetDoneFrame() const;
    Point GetAttributePoint(const std::string& name) const;
    bool HasAttribute(const std::string& name) const;
    void SetAttribute(const std::string& name, const std::string& value);
    void EraseAttribute(const std::string& name);
    std::string GetGameValue(const std::string& name) const;
    int GetGameValueInt(const std::string& name) const;
    std::pair<int, int> GetGameValueCell(const std::string& name) const;
    bool HasGameValue(const std::string& name) const;
    void EraseGameValue(const std::string& name);

    // Reads a template; first read on Init, later reads (a building's next level) merge.
    void ReadTemplateValues(const ptr::CountedPointer<ItemTemplate>& newTemplate, bool firstRead);
    void SetNames(const std::string& typeName, const std::string& name, const std::string& subtypeName);
    void ResetGameValues();
    void ResetAttributes();
    void MergeValues(const ptr::CountedPointer<ItemTemplate>& source);
    void SetTiles(const std::vector<std::pair<int, int>>& tiles);
    void ClearAmounts();

    ResourceAmounts GetNeeds() const { return needs; }
    // The localized name: the string-table text of the attribute "text".
    std::wstring GetText() const;
    int GetImageCenterX() const;
    int GetImageCenterY() const;
    // Event 61 and the goal's comet, once per tagged item.
    void NotifyTaskProgress();
    void RestartBlink();
    std::wstring GetMissingResourcesText() const;
    void DrawInvisible(Graphics& g);

    LevelBoard* GetBoard() const { return board; }
    const std::string& GetTag() const { return tag; }
    bool IsVisible() const { return visible; }
    bool IsBusy() const { return busy; }
    bool IsInteractive() const { return interactive; }
    void SetInteractive(bool on) { interactive = on; }
    // The cel drawn, for items whose picture shows a stage (the valley's sculptures).
    void SetFrame(int cel) { frame = cel; }
    const ptr::CountedPointer<ItemTemplate>& GetItemRecord() const { return itemRecord; }
    const ptr::CountedPointer<ItemTemplate>& GetTemplate() const { return itemTemplate; }
    const std::vector<std::pair<int, int>>& GetCellOffsets() const { return cellOffsets; }
    const std::unordered_map<std::string, std::string>& GetAttributes() const { return attributes; }
    const std::unordered_map<std::string, std::string>& GetGameValues() const { return gameValues; }

    ResourceAmounts gives;
    ResourceAmounts needs;
    ResourceAmounts workingGives;
    ResourceAmounts workingNeeds;
    int actionTime = 0;
    float hoverFactor = kHoverFactor;
    bool noActionSound = false;
    bool hasCustomTooltip = false;
    std::wstring customTooltip;
    bool selectionOver = false;
    RoundBar actionBar;
    PineImage* image = nullptr;
    PineImage* image2 = nullptr;
    PineImage* unitAnimation = nullptr;
    PineImage* animation = nullptr;
    int positionX = 0;
    int positionY = 0;
    Point imageOffset;
    Point animationOffset;
    Point unitAnimationOffset;
    Point selectionPoint;
    std::string tag;
    // (column offset, row offset) of every covered cell.
    std::vector<std::pair<int, int>> cellOffsets;
    ptr::CountedPointer<ItemTemplate> itemRecord;
    ptr::CountedPointer<ItemTemplate> itemTemplate;
    std::unordered_map<std::string, std::string> attributes;
    std::unordered_map<std::string, std::string> gameValues;
    int frameSequence = 0;
    int frame = 0;
    int frame2 = 0;
    bool visible = true;
    bool checked = true;
    bool animateImage = false;
    bool invisible = false;
    int selectionSize = SELECTION_SMALL;
    int removeMethod = REMOVE_NONE;
    bool done = false;
    bool busy = false;
    int actionElapsed = 0;
    bool noProgressBar = false;
    Blink blink;
    bool blinkOnAccess = false;
    int blinkPeriodsWanted = kBlinkPeriods;
    int blinkPeriodsDone = kBlinkPeriods;
    int idleBlinkTimer = 0;
    Point checkOffset;
    PineImage* checkImage = nullptr;
    bool swayEnabled = false;
    float swayHeight = 0.0f;
    float swayMaximum = 5.0f;
    float skew = 0.0f;
    float skewSpeed = 0.0f;
    float riseSpeed = 0.0f;
    float fallSpeed = 0.0f;
    float drawScale = 1.0f;
    // Off for the episode map's decorations, which are drawn in their small form.
    bool fullSize = true;
    bool shaded = false;
    bool taskNotified = false;
    // Set by the breakdowns while the quake before the item's break runs.
    bool aboutToBreak = false;
    bool interactive = true;
    int animationClock = 0;
    int animationTime = 0;
    bool clockOn = false;
    XmlEffect effect;
    LevelBoard* board = nullptr;

  protected:
    // The tint of the board's shaded items, or opaque white.
    Color GetTint(bool onlyWhenShaded) const;
    void PostTagEvent(int id);
};

} // namespace Pine
