/*
 * Passes keyboard and mouse input on to the cheats, the menu and the interaction manager, and
 * draws the mark that tells what can be done with the thing under the cursor. DrawSelection takes
 * the hovered item, or else the highlighted road section, and asks GetItemMarkColor or
 * GetSectionMarkColor for the colour. The remaining methods build the lines of text that list
 * amounts of resources or what is missing from the stock.
 */
#include "game/board/LevelBoard.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/Utils.h"
#include "game/board/IBoardDialogs.h"
#include "game/board/IBoardHost.h"
#include "game/managers/InteractionManager.h"
#include "game/resources/Resources.h"
#include "game/workers/UnitsManager.h"
#include "game/items/LevelItem.h"
#include "game/resources/ResGenerator.h"
#include "game/transports/Rope.h"

namespace Pine {

namespace {

constexpr int kKeyEscape = 24;
// The order food, wood, gold, stones must match the arrays given to AmountsText, which pairs them
// by index.
const wchar_t* const kIcons[] = {L"|IMG_II_FOOD|", L"|IMG_II_WOOD|", L"|IMG_II_GOLD|", L"|IMG_II_STONES|"};

// "   %d%s" per amount, a comma between them.
std::wstring AmountsText(const int (&amounts)[4]) {
    std::wstring text;
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        // Amounts of zero or less are left out along with their comma: {5, 0, 3, 0} gives "
        // 5|IMG_II_FOOD|,   3|IMG_II_GOLD|".
        if (amounts[i] <= 0)
            continue;
        if (!first)
            text += L",";
        first = false;
        text += FormatWideString(L"   %d%ls", amounts[i], kIcons[i]);
    }
    return text;
}

} // namespace

void LevelBoard::KeyChar(wchar_t character) {
    HandleCheatKey(character);
}

void LevelBoard::KeyDown(int key) {
    // Also while a popup has paused the board.
    if (key != kKeyEscape)
        return;
    if (IBoardDialogs* dialogs = GetBoardDialogs())
        dialogs->OpenGameMenu();
}

void LevelBoard::OpenGameMenu() {
    // Here a paused board refuses the menu, whereas the key in KeyDown opens it even then.
    if (paused)
        return;
    if (IBoardDialogs* dialogs = GetBoardDialogs())
        dialogs->OpenGameMenu();
}

void LevelBoard::MouseMove(int mouseX, int mouseY) {
    Widget::MouseMove(mouseX, mouseY);
    if (paused || !running || won)
        return;
    lastMouseY = mouseY;
    // The slot may be empty. The static cast is unchecked and relies on this slot holding nothing
    // but an InteractionManager.
    if (const ptr::CountedPointer<BaseManager>& interaction = managers.Get(MANAGER_INTERACTION))
        interaction.staticCast<InteractionManager>()->OnMouseMove(mouseX, mouseY);
}

void LevelBoard::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseDown(mouseX, mouseY, button, clickCount);
    // Does not test running as MouseMove does: OnLevelWon has already cleared it when the win
    // banner waits for its click.
    if (paused)
        return;
    // A click ends the win banner early; the statistics follow at once.
    if (winEffect->WaitsForClick())
        OnWinEffectClicked();
    if (const ptr::CountedPointer<BaseManager>& interaction = managers.Get(MANAGER_INTERACTION))
        interaction.staticCast<InteractionManager>()->OnClick(mouseX, mouseY);
}

void LevelBoard::MouseUp(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseUp(mouseX, mouseY, button, clickCount);
}

bool LevelBoard::IsHoveredItem(const LevelItem* item) const {
    return hoveredItem && hoveredItem.get() == item;
}

void LevelBoard::SetHighlight(bool show, const ptr::CountedPointer<RoadSection>& section) {
    showHighlight = show;
    highlightedSection = section;
}

// An animal on the map overrides whatever the section's state says, so the state only matters
// while there is none.
int LevelBoard::GetSectionMarkColor(const ptr::CountedPointer<RoadSection>& section) {
    int color = kMarkPossible;
    switch (GetSectionState(section)) {
    case 2:
        color = kMarkNoWorker;
        break;
    case 1:
    case 3:
    case 4:
        color = kMarkImpossible;
        break;
    default:
        break;
    }
    return IsAnimalOnMap() ? kMarkImpossible : color;
}

// Later tests overrule earlier ones. An unchecked building starts with no mark, other items are
// tested for resources and then workers, and an item out of reach ends as impossible whatever came
// before, even an unchecked building.
int LevelBoard::GetItemMarkColor(LevelItem& item) {
    int color = kMarkPossible;
    const bool building = item.IsType("building");
    // Returns before the animal test at the end, which would otherwise mark the animal itself as
    // impossible.
    if (item.IsType("animal"))
        return kMarkPossible;
    if (building && !item.IsChecked()) {
        color = kMarkNone;
    } else {
        const Resources& stock = *Resources::GetInstance();
        const ResourceAmounts needs = item.GetNeeds();
        ptr::CountedPointer<UnitsManager> units = GetUnitsManager();
        if (!units)
            throw ptr::NullPointerException();
        // Food is compared by itself because HasEnough covers only gold, wood and stones. A
        // shortage comes before a lack of workers: with too little wood and nobody idle the mark
        // is kMarkShort.
        if (needs.food > stock.GetFood() || !stock.HasEnough(needs.gold, needs.wood, needs.stones))
            color = kMarkShort;
        else if (units->CountIdleWorkers() < 1)
            color = kMarkNoWorker;
    }
    // Unreachable, or an animal keeps the workers in: nothing can be done now.
    if (!item.IsAccessible() || IsAnimalOnMap())
        color = kMarkImpossible;
    return color;
}

void LevelBoard::DrawSelection(Graphics* g) {
    g->SetColorizeImages(false);
    // Forces full opacity, so an alpha left over from earlier drawing does not fade the mark.
    Color opaque = g->GetColor();
    opaque.alpha = 255;
    g->SetColor(opaque);
    // Centres the mark on the point: a cel 40 wide at x 100 is drawn from 80. The colour value
    // doubles as the cel number, so the kMark values that get drawn must match the order of cels
    // in the images.
    auto drawMark = [g](PineImage* mark, int pointX, int pointY, int color) {
        if (mark)
            g->DrawImageCel(mark, pointX - mark->GetCelWidth() / 2, pointY - mark->GetCelHeight() / 2, color);
    };
    if (!hoveredItem) {
        // The section's mark appears only while no item is hovered; an item always takes
        // precedence.
        if (showHighlight && highlightedSection) {
            const int color = GetSectionMarkColor(highlightedSection);
            drawMark(selectionImages[LevelItem::SELECTION_MIDDLE], int(highlightedSection->middle.x),
                     int(highlightedSection->middle.y), color);
        }
        return;
    }
    LevelItem& item = *hoveredItem;
    if (!item.IsChecked() && !item.IsType("building"))
        return;
    // The size is used below as an index into selectionImages, so a value outside the known sizes
    // must stop here.
    if (item.selectionSize < LevelItem::SELECTION_SMALL || item.selectionSize > LevelItem::SELECTION_BIG)
        return;
    // A generator still growing its produce offers nothing yet, not even a refusal.
    if (item.IsType("res_generator"))
        if (const auto* generator = dynamic_cast<const ResGenerator*>(&item);
            generator && generator->IsProducing())
            return;
    const int color = GetItemMarkColor(item);
    // Stored before the kMarkNone return, so hovering an unchecked building also clears the flag.
    actionableHover = color == kMarkPossible;
    if (color == kMarkNone)
        return;
    PineImage* mark = selectionImages[item.selectionSize];
    drawMark(mark, item.positionX + item.selectionPoint.x, item.positionY + item.selectionPoint.y, color);
    // A rope is worked from either end: its upper end shows the same mark.
    if (item.IsType("rope"))
        if (const auto* rope = dynamic_cast<const Rope*>(&item)) {
            // The selection point goes in as an offset, and the result is used as a board position
            // without adding the item's own.
            const Point top = rope->GetTopEndPos(item.selectionPoint.x, item.selectionPoint.y);
            drawMark(mark, top.x, top.y, color);
        }
}

std::wstring LevelBoard::FormatResourcesText(int food, int wood, int gold, int stones,
                                             const std::wstring& heading) const {
    const int amounts[4] = {food, wood, gold, stones};
    // Begins with a line break so that it can be appended to other text. If no amount is above
    // zero, the heading still appears, unlike in FormatMissingResources.
    return L"\n" + GetStringByName("LINES_COLOR") + heading + AmountsText(amounts);
}

std::wstring LevelBoard::GetResourcesText(int food, int wood, int gold, int stones,
                                          const std::wstring& heading) const {
    return FormatResourcesText(food, wood, gold, stones, heading);
}

std::wstring LevelBoard::FormatMissingResources(int food, int wood, int gold, int stones,
                                                const std::wstring& heading) const {
    int shortFood = 0, shortWood = 0, shortGold = 0, shortStones = 0;
    Resources::GetInstance()->GetShortfall(food, wood, gold, stones, shortFood, shortWood, shortGold,
                                           shortStones);
    const int missing[4] = {shortFood, shortWood, shortGold, shortStones};
    // With nothing missing the text is empty, without even a heading, so a caller can append the
    // result unconditionally.
    if (shortFood <= 0 && shortWood <= 0 && shortGold <= 0 && shortStones <= 0)
        return std::wstring();
    // The ^ff0000^ prefix colours the line red, in place of the LINES_COLOR string used for
    // ordinary amounts.
    return L"\n^ff0000^" + heading + AmountsText(missing);
}

} // namespace Pine
