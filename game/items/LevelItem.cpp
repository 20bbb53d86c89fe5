/*
 * Implements the common behaviour of items on a level: values read from a template and overlaid by
 * a placement record, drawing, the timed action, blinking, sway and tooltips. Init comes first; it
 * sets the cell and calls ReadTemplateValues, which fills the attribute and game value maps and
 * parses fields from them. Update then advances the action, the effect and the blink,
 * UpdateVisuals advances the sway and the animation clock, and the drawing methods read the
 * results. StartAction and FinishAction switch the busy and done flags, on which the progress bar
 * and check mark depend.
 */
#include "game/items/LevelItem.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/PineTriVertex.h"
#include "framework/graphics/Transform.h"
#include "framework/util/GraphicsStateGuard.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/Utils.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/managers/LevelManager.h"
#include "game/board/NPlayer.h"
#include "game/resources/Resources.h"
#include "game/workers/UnitsManager.h"
#include "game/level/LevelNumbers.h"

#include <algorithm>
#include <cstdint>

namespace Pine {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kBlinkSpeed = 4.5f * kPi;
constexpr float kInitialSwayMaximum = 5.0f;

const Color kWhite(255, 255, 255, 255);

// The argument order is food, wood, stones, gold. The board's text methods used by the tooltip
// take gold before stones, so the two kinds of call must not be copied from one another.
bool CanAfford(const ResourceAmounts& amounts) {
    return Resources::GetInstance()->CanAfford(amounts.food, amounts.wood, amounts.stones, amounts.gold);
}

// The cell and pixel arithmetic saturates: a level file's numbers may be anything, and an item
// placed absurdly far away must stay there rather than wrap around.
int Saturate(int64_t value) {
    return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
// The sum is formed in 64 bits before it is clamped: 2000000000 + 2000000000 gives 2147483647
// instead of a negative number.
int Add(int a, int b) {
    return Saturate(int64_t(a) + int64_t(b));
}

// Cells are kept within a range no board comes near, so that cell sums and the pixel arithmetic
// built on them (a few cells times the cell size) stay inside int.
constexpr int kCellRange = 1 << 20;
// The range is 1048576 to either side, so a level's x of 5000000 becomes 1048576.
int BoundCell(int value) {
    return std::clamp(value, -kCellRange, kCellRange);
}

// A picture without a sequence length counts as one sequence holding all its cels.
int FramesPerSequence(const PineImage* picture) {
    int perSequence = picture->GetAnimInfo().framesPerSequence;
    return perSequence > 0 ? perSequence : picture->GetNumCels();
}

} // namespace

// Text that does not parse reads as 0. A caller that has to tell a missing value from a real 0
// must ask HasAttribute or HasGameValue first.
int ParseItemInt(const std::string& text) {
    int value = 0;
    if (!ParseDecimalInt(text.c_str(), value))
        return 0;
    return value;
}

// Reads "x;y", so "12;34" gives x 12 and y 34. Text without a separator gives 0;0.
Point ParseItemPoint(const std::string& text) {
    size_t separator = text.find(';');
    if (separator == std::string::npos)
        return Point{0, 0};
    return Point{ParseItemInt(text.substr(0, separator)), ParseItemInt(text.substr(separator + 1))};
}

// The text holds the column first, but the pair is returned row first: "7;3" gives {3, 7}. Text
// without a separator gives kNoCell twice, which callers can tell from a real cell 0;0.
std::pair<int, int> ParseItemCell(const std::string& text) {
    size_t separator = text.find(';');
    if (separator == std::string::npos)
        return {LevelItem::kNoCell, LevelItem::kNoCell};
    return {BoundCell(ParseItemInt(text.substr(separator + 1))),
            BoundCell(ParseItemInt(text.substr(0, separator)))};
}

LevelItem::LevelItem() {
    kindCode = KindCode::kNone;
    blink.speed = kBlinkSpeed;
    skew = RandomFloat(0.0f, kInitialSwayMaximum);
    // The speed varies by item between about 5.28 and 7.28 units a second, so swaying neighbours
    // drift out of step. Falling back runs at half that speed.
    riseSpeed = 2.0f * kPi + RandomFloat(-1.0f, 1.0f);
    skewSpeed = riseSpeed;
    fallSpeed = riseSpeed / 2.0f;
    effect.listener = this;
}

LevelItem::~LevelItem() {
    // The effect holds a plain pointer back to this item. It is cleared before the members are
    // destroyed, so the effect cannot call into an item that is already going away.
    effect.listener = nullptr;
}

std::string LevelItem::GetName() const {
    return "LevelItem";
}

// Moves the item and carries its hit centre along. With the position at 100 and the centre at 130,
// the distance of 30 is kept, so a move to 200 puts the centre at 230.
void LevelItem::SetCell(int column, int row) {
    // Both distances have to be taken before the position changes below.
    int centreX = Saturate(int64_t(hitCenterX) - positionX);
    int centreY = Saturate(int64_t(hitCenterY) - positionY);
    BaseElement::SetCell(column, row);
    positionX = Saturate(int64_t(column) * kCellSize);
    positionY = Saturate(int64_t(row) * kCellSize);
    hitCenterX = Add(centreX, positionX);
    hitCenterY = Add(centreY, positionY);
    // Starting from 0 means that tiles above the item's own row never reduce the depth. In row 5,
    // row offsets of 0 and 2 give a depth row of 7.
    int deepest = 0;
    for (const auto& offset : cellOffsets)
        deepest = std::max(deepest, offset.second);
    depthRow = Add(row, deepest);
    // A floor_y attribute replaces the depth found from the tiles for these kinds: row 5 with
    // floor_y 1 gives 6.
    if ((type == "building" || type == "obstacle" || subtype == "cave") && HasAttribute("floor_y"))
        depthRow = Add(row, GetAttributeInt("floor_y"));
    // The centre comes back row first, while SetCenterOffset takes the column first.
    auto [centreRow, centreColumn] = GetCellsCenter();
    SetCenterOffset(centreColumn, centreRow);
}

// With the flag set, the board's shade colour goes to shaded items alone; without it, any item on
// a board gets that colour. An item without a board is white.
Color LevelItem::GetTint(bool onlyWhenShaded) const {
    if (board && (shaded || !onlyWhenShaded))
        return board->GetShadeColor();
    return kWhite;
}

void LevelItem::Draw(Graphics& g) {
    if (!image || !visible)
        return;
    bool boardTint = board && shaded;
    Color tint = GetTint(true);
    g.PushState();
    // No path below pops the state itself, early returns included; that is left to the guard.
    GraphicsStateGuard guard(&g);
    // The alpha already set on the graphics is kept, so fading chosen by the caller carries
    // through.
    g.SetColor(Color(tint.red, tint.green, tint.blue, g.GetAlpha()));
    if (boardTint)
        g.SetColorizeImages(true);
    if (invisible) {
        DrawInvisible(g);
        return;
    }
    DrawImage(g, false);
    // The hover highlight is a second pass over the picture just drawn, and it returns before the
    // blink so the two do not add up.
    if (interactive && board && board->IsHoveredItem(this) && board->IsItemClickable(this)) {
        g.SetAlpha(int(blink.maxAlpha * hoverFactor));
        g.SetColorizeImages(true);
        g.SetDrawMode(0);
        DrawImage(g, true);
        return;
    }
    // Either a running burst of blinks or the blink for accessible items draws the second pass.
    if (blinkPeriodsDone < blinkPeriodsWanted || (blinkOnAccess && blink.IsVisible())) {
        blink.PreDraw(g);
        g.SetColorizeImages(true);
        DrawImage(g, true);
        g.SetColorizeImages(false);
        blink.PostDraw(g);
    }
}

// Shows an invisible item solely by its hover or blink highlight, and otherwise draws nothing. The
// image is not tested here; Draw has done that before it calls.
void LevelItem::DrawInvisible(Graphics& g) {
    if (!visible)
        return;
    Color tint = GetTint(false);
    g.PushState();
    GraphicsStateGuard guard(&g);
    int cel = frame < 0 ? 0 : frame;
    int x = positionX + imageOffset.x;
    int y = positionY + imageOffset.y;
    if (board && board->IsHoveredItem(this)) {
        g.SetColor(Color(tint.red, tint.green, tint.blue, int(blink.maxAlpha)));
        g.SetColorizeImages(true);
        g.DrawImageCel(image, x, y, cel);
    } else if (blinkOnAccess && blink.IsVisible()) {
        blink.PreDraw(g);
        g.SetColorizeImages(true);
        g.DrawImageCel(image, x, y, cel);
        g.SetColorizeImages(false);
        blink.PostDraw(g);
    }
}

// Draws once without sway. The flag is restored afterwards, and the skew value is untouched, so
// the movement goes on from where it was.
void LevelItem::DrawPlain(Graphics& g) {
    bool sway = swayEnabled;
    swayEnabled = false;
    Draw(g);
    swayEnabled = sway;
}

// Takes one of three ways: a swaying quad, a still cel, or a running animation. The swaying way
// returns without overlays or doors. The highlight flag marks the second pass, whose alpha was set
// by the caller and must not be replaced by that of the effect.
void LevelItem::DrawImage(Graphics& g, bool highlight) {
    int cel = frame < 0 ? 0 : frame;
    Color tint = GetTint(true);
    g.PushState();
    GraphicsStateGuard guard(&g);
    g.SetColor(Color(tint.red, tint.green, tint.blue, g.GetAlpha()));
    if (board && shaded)
        g.SetColorizeImages(true);
    if (swayEnabled) {
        DrawSkewedImage(g, image, float(positionX) + float(imageOffset.x) * drawScale,
                        float(positionY) + float(imageOffset.y) * drawScale, cel, skew, shaded);
        return;
    }
    if (!animateImage) {
        if (effect.active && !highlight)
            g.SetAlpha(int(effect.alpha));
        // The cel index counts through whole sequences: sequence 2 of 8 frames with cel 3 is index
        // 19.
        DrawImageTransformed(g, frameSequence * FramesPerSequence(image) + cel);
        DrawOverlayImages(g);
        DrawDoors(g);
        return;
    }
    Transform transform;
    transform.Scale(effect.scaleX, effect.scaleY);
    transform.RotateDeg(effect.angle);
    if (!highlight)
        g.SetAlpha(int(effect.alpha));
    // The transformed draw is placed by its centre, so half the cel size is added: position 100,
    // offset 10 and width 40 give 130 before the effect's shift.
    float centreX = float(positionX + imageOffset.x) + float(image->GetCelWidth()) / 2.0f + effect.x;
    float centreY = float(positionY + imageOffset.y) + float(image->GetCelHeight()) / 2.0f + effect.y;
    g.DrawImageCelTransform(image, transform, centreX, centreY, animationTime);
    DrawOverlayImages(g);
    DrawDoors(g);
}

void LevelItem::DrawImageTransformed(Graphics& g, int cel) {
    // An item that is neither scaled nor turned takes the plain draw at whole pixels.
    if (effect.scaleX == 1.0f && effect.scaleY == 1.0f && effect.angle == 0.0f) {
        g.DrawImageCel(image, positionX + imageOffset.x, positionY + imageOffset.y, cel);
        return;
    }
    // Rotation is added before scale here, the reverse of the animated way in DrawImage. The
    // results agree when both scales are equal or the angle is 0.
    Transform transform;
    transform.RotateDeg(effect.angle);
    transform.Scale(effect.scaleX, effect.scaleY);
    float centreX = float(positionX + imageOffset.x) + float(image->GetCelWidth()) / 2.0f + effect.x;
    float centreY = float(positionY + imageOffset.y) + float(image->GetCelHeight()) / 2.0f + effect.y;
    g.DrawImageCelTransformRowCol(image, transform, cel, 0, centreX, centreY);
}

// Leans the picture by shifting the top and bottom edges of a quad sideways in opposite
// directions, so that the line swayHeight below the top stays in place. With height 100, sway
// height 80 and a top shift of 4, the bottom moves by -(100 - 80) * 4 / 80 = -1.
void LevelItem::DrawSkewedImage(Graphics& g, PineImage* picture, float x, float y, int cel, float skewValue,
                                bool shadedPass) {
    if (!picture)
        return;
    Color tint = GetTint(false);
    g.PushState();
    GraphicsStateGuard guard(&g);
    float width = float(picture->GetCelWidth()) * drawScale;
    float height = float(picture->GetCelHeight()) * drawScale;
    float bend = swayHeight * drawScale;
    float top = skewValue * drawScale;
    // A sway height of 0 bends nothing rather than dividing by it.
    float bottom = bend != 0.0f ? -(height - bend) * top / bend : 0.0f;
    float imageHeight = float(picture->GetHeight());
    float celHeight = float(picture->GetCelHeight());
    // Cels are taken as stacked in one column: cel 2 of height 50 in a picture 200 high spans 0.5
    // to 0.75. The horizontal range is the full width, so a picture with several columns would
    // show them all at once.
    float vTop = imageHeight > 0 ? float(cel) * celHeight / imageHeight : 0.0f;
    float vBottom = imageHeight > 0 ? float(cel + 1) * celHeight / imageHeight : 1.0f;
    const uint32_t white = 0xFFFFFFFFu;
    PineTriVertex topLeft{x + top, y, 0.0f, vTop, white};
    PineTriVertex topRight{x + width + top, y, 1.0f, vTop, white};
    PineTriVertex bottomLeft{x + bottom, y + height, 0.0f, vBottom, white};
    PineTriVertex bottomRight{x + width + bottom, y + height, 1.0f, vBottom, white};
    // Two triangles that share the edge from bottom left to top right.
    PineTriVertex triangles[6] = {topLeft, topRight, bottomLeft, bottomLeft, bottomRight, topRight};
    Color colour = shadedPass ? tint : kWhite;
    g.SetColor(Color(colour.red, colour.green, colour.blue, g.GetAlpha()));
    g.SetColorizeImages(true);
    g.DrawTrianglesTex(picture, triangles, 2);
}

// Both offsets name the centre of their picture, hence the half cel taken off. The unit animation
// is drawn first and lies beneath the other one.
void LevelItem::DrawOverlayImages(Graphics& g) {
    if (unitAnimation)
        g.DrawImageAnim(unitAnimation, positionX + unitAnimationOffset.x - unitAnimation->GetCelWidth() / 2,
                        positionY + unitAnimationOffset.y - unitAnimation->GetCelHeight() / 2, animationTime);
    if (animation)
        g.DrawImageAnim(animation, positionX + animationOffset.x - animation->GetCelWidth() / 2,
                        positionY + animationOffset.y - animation->GetCelHeight() / 2, animationTime);
}

void LevelItem::DrawTopLayer(Graphics& g) {
    if (image && visible && busy && !noProgressBar)
        // An action without a length shows as complete rather than as a fraction of nothing.
        DrawProgressBar(g, actionTime > 0 ? float(actionElapsed) / float(actionTime) : 1.0f);
    DrawCheckMark(g);
}

void LevelItem::DrawProgressBar(Graphics& g, float fraction) {
    actionBar.progress = fraction;
    actionBar.Draw(&g, hitCenterX, hitCenterY);
}

// The mark shows while the item is not checked; being busy or done hides it.
bool LevelItem::NeedsCheckMark() const {
    return checkImage && !checked && visible && !busy && !done;
}

void LevelItem::DrawCheckMark(Graphics& g) {
    if (!NeedsCheckMark())
        return;
    g.DrawImage(checkImage, positionX + checkOffset.x - checkImage->GetCelWidth() / 2,
                positionY + checkOffset.y - checkImage->GetCelHeight() / 2);
}

void LevelItem::DrawDoors(Graphics&) {}

void LevelItem::ResetTransfer() {}

// Sets the starting state from the placement and its template. The order matters: record and
// template are stored first, then the cell, then the values that are built on both.
void LevelItem::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    const ItemTemplate& placement = *record;
    // Looked up without entering the missing name: an empty entry in the shared map would trip
    // every later walk over the templates.
    auto found = templateMap.find(placement.GetName());
    itemRecord = record;
    itemTemplate = found == templateMap.end() ? ptr::CountedPointer<ItemTemplate>() : found->second;
    // The cell is read from the placement alone. It has to be set before ReadTemplateValues, which
    // adds the item's position to the template's hit centre.
    SetCell(BoundCell(ParseItemInt(placement.GetAttribute("x"))),
            BoundCell(ParseItemInt(placement.GetAttribute("y"))));
    ReadTemplateValues(itemTemplate, true);

    imageOffset = GetAttributePoint("image_spnt");
    // The placement's tag replaces the template's. It also survives later template reads, which
    // fill the tag only when it is empty.
    std::string ownTag = placement.GetAttribute("tag");
    if (!ownTag.empty())
        tag = ownTag;
    hidden = GetGameValue("hidden") == "true";
    selectionOver = GetAttribute("selection_over") == "true";
    if (GetGameValue("visible") == "false")
        SetVisible(false);
    animateImage = GetAttribute("animate_image") == "true";
    // ReadTemplateValues has just stopped the clock, so it is started here for items with an
    // animated picture.
    clockOn = animateImage;
    noActionSound = GetGameValue("no_action_sound") == "true";
    checkOffset = GetAttributePoint("check_pnt");
    checkImage = GetAttribute("has_check") == "true" ? GetImageByName("IMAGE_II_RES_CHECK", true) : nullptr;
    actionBar.state = RoundBar::STATE_NONE;
    done = GetGameValue("action_complete") == "true";
    animationClock = 0;
    animationTime = 0;
    invisible = false;
    // Depends on done, which has to be read above: an item that starts finished does not blink.
    blinkOnAccess = !done && GetGameValue("blink_on_access") == "true";
    overItem = GetGameValue("over_item") == "true";
    busy = false;
    noProgressBar = false;
    swayEnabled = false;
    // With the full cel height as sway height, the bottom edge holds still while the top moves.
    swayHeight = image ? float(image->GetCelHeight()) : 0.0f;
    swayMaximum = kInitialSwayMaximum;
    skew = RandomFloat(0.0f, kInitialSwayMaximum);
    skewSpeed = riseSpeed;
    idleBlinkTimer = 0;
    taskNotified = false;
    invisible = GetGameValue("is_invisible") == "true";
    shaded = GetGameValue("shaded") == "true";
    std::string method = GetGameValue("remove_method");
    // Any other word means no change of picture when the action finishes.
    removeMethod = method == "bottom" ? REMOVE_BOTTOM : method == "visible" ? REMOVE_VISIBLE : REMOVE_NONE;
}

// Serves both the first set-up and a later change to another template. The first read rebuilds the
// value maps, while a later one lays the new template over the current values. Amounts, action
// time and frames are parsed anew either way.
void LevelItem::ReadTemplateValues(const ptr::CountedPointer<ItemTemplate>& newTemplate, bool firstRead) {
    const ItemTemplate& source = *newTemplate;
    if (firstRead || tag.empty())
        tag = source.GetAttribute("tag");
    SetNames(source.GetType(), source.GetName(), source.GetAttribute("subtype"));
    // The maps have to be filled before anything below, since the getters read from them and not
    // from the template.
    if (firstRead) {
        ResetGameValues();
        ResetAttributes();
    } else {
        MergeValues(newTemplate);
    }
    SetTiles(source.tiles);
    static const char* const kPictures[] = {"image", "image2", "animation", "unit_animation"};
    PineImage** targets[] = {&image, &image2, &animation, &unitAnimation};
    for (size_t i = 0; i < 4; ++i) {
        std::string id = GetAttribute(kPictures[i]);
        // A missing id leaves the present picture in place, so a later template can change one
        // picture and keep the others.
        if (!id.empty())
            *targets[i] = GetImageByName(id, true);
    }
    SetHitBounds(Add(source.centerX, positionX), Add(source.centerY, positionY), source.halfWidth,
                 source.halfHeight);
    if (HasAttribute("sel_pnt"))
        selectionPoint = GetAttributePoint("sel_pnt");
    ClearAmounts();
    // The amounts are kept twice. Tooltips use the original to decide whether a section appears
    // and the working copy for the numbers, and affordability is tested on the working copy.
    gives = {GetGameValueInt("gives_food"), GetGameValueInt("gives_wood"), GetGameValueInt("gives_stones"),
             GetGameValueInt("gives_gold")};
    workingGives = gives;
    needs = {GetGameValueInt("need_food"), GetGameValueInt("need_wood"), GetGameValueInt("need_stones"),
             GetGameValueInt("need_gold")};
    workingNeeds = needs;
    actionTime = GetGameValueInt("time_for_action_ms");
    std::string selection = GetAttribute("selection");
    selectionSize = selection == "middle" ? SELECTION_MIDDLE
                    : selection == "big"  ? SELECTION_BIG
                    : selection == "none" ? SELECTION_NONE
                                          : SELECTION_SMALL;
    frameSequence = GetAttributeInt("frames_seq");
    frame = GetAttributeInt("frame");
    frame2 = GetAttributeInt("frame2");
    animationClock = 0;
    animationTime = 0;
    clockOn = false;
    auto [centreRow, centreColumn] = GetCellsCenter();
    SetCenterOffset(centreColumn, centreRow);
}

void LevelItem::SetNames(const std::string& typeName, const std::string& name,
                         const std::string& subtypeName) {
    type = typeName;
    templateName = name;
    subtype = subtypeName;
}

// The template's values go in first and the placement's over them, so a template time of 3000 with
// a placement time of 5000 gives 5000.
void LevelItem::ResetGameValues() {
    gameValues = itemTemplate ? itemTemplate->gameValues : std::unordered_map<std::string, std::string>();
    if (itemRecord)
        for (const auto& [key, value] : itemRecord->gameValues)
            gameValues[key] = value;
}

void LevelItem::ResetAttributes() {
    attributes = itemTemplate ? itemTemplate->attributes : std::unordered_map<std::string, std::string>();
    if (itemRecord)
        for (const auto& [key, value] : itemRecord->attributes)
            attributes[key] = value;
}

// The new template wins over present values, those from the placement included. Keys it does not
// have stay as they were.
void LevelItem::MergeValues(const ptr::CountedPointer<ItemTemplate>& source) {
    for (const auto& [key, value] : source->gameValues)
        gameValues[key] = value;
    for (const auto& [key, value] : source->attributes)
        attributes[key] = value;
}

// Repeats the depth rule of SetCell, because during Init the cell is set before the tiles and
// attributes of the template are known. A change to one has to be made in both.
void LevelItem::SetTiles(const std::vector<std::pair<int, int>>& tiles) {
    cellOffsets = tiles;
    int deepest = 0;
    for (const auto& offset : cellOffsets)
        deepest = std::max(deepest, offset.second);
    depthRow = Add(cellRow, deepest);
    if ((type == "building" || type == "obstacle" || subtype == "cave") && HasAttribute("floor_y"))
        depthRow = Add(cellRow, GetAttributeInt("floor_y"));
}

void LevelItem::ClearAmounts() {
    gives = ResourceAmounts();
    needs = ResourceAmounts();
    workingGives = ResourceAmounts();
    workingNeeds = ResourceAmounts();
    actionTime = 0;
}

void LevelItem::LinkTransferCells() {}

// The elapsed time stops at the action's length, so the bar stays full. Reaching it does not end
// the action; that takes a call to FinishAction.
void LevelItem::Update(int elapsedMs) {
    if (busy)
        actionElapsed = std::min(actionElapsed + elapsedMs, actionTime);
    effect.Update(elapsedMs);
    // Items that are not interactive still run their action and effect, but do not blink.
    if (!interactive)
        return;
    bool burstRunning = false;
    // Takes over the count of periods the blink has completed, which ends the burst once the
    // wanted number is reached.
    if (blinkPeriodsDone < blinkPeriodsWanted) {
        blinkPeriodsDone = blink.periods;
        burstRunning = blinkPeriodsDone < blinkPeriodsWanted;
    }
    // The idle timer runs between bursts while the item could be used and paid for. When a
    // condition fails it pauses and keeps its value.
    if (!burstRunning && accessible && checked && blinkOnAccess && CanAfford(workingNeeds)) {
        idleBlinkTimer += elapsedMs;
        if (idleBlinkTimer >= kIdleBlinkDelayMs)
            RestartBlink();
    }
    blink.Update(elapsedMs, blinkPeriodsDone < blinkPeriodsWanted);
}

void LevelItem::RestartBlink() {
    blink.Reset();
    blinkPeriodsDone = 0;
    idleBlinkTimer = 0;
}

void LevelItem::ReservedHook() {}

// The skew moves between 0 and swayMaximum, turning at either end. At a rise speed of 6 a step of
// 16 ms adds 0.096.
void LevelItem::UpdateVisuals(int elapsedMs) {
    if (swayEnabled) {
        skew += float(elapsedMs) * skewSpeed / 1000.0f;
        if (skew > swayMaximum) {
            skew = swayMaximum;
            skewSpeed = -fallSpeed;
        } else if (skew < 0.0f) {
            skew = 0.0f;
            skewSpeed = riseSpeed;
        }
    }
    if (clockOn)
        animationClock += elapsedMs;
    // The clock keeps milliseconds and is divided as a whole, so no remainder is lost between
    // steps: 1234 ms gives 123. Dividing each 16 ms step by itself would drop 6 ms every time.
    animationTime = animationClock / 10;
}

// Averages the tile offsets and returns the cell row first. Rows have a half added before
// truncation and columns do not: a block of two by two tiles starting at the item's cell gives row
// offset 1 and column offset 0. Without tiles the result is the item's own cell.
std::pair<int, int> LevelItem::GetCellsCenter() const {
    int64_t count = int64_t(cellOffsets.size());
    int64_t rowSum = 0;
    int64_t columnSum = 0;
    for (const auto& [columnOffset, rowOffset] : cellOffsets) {
        columnSum += columnOffset;
        rowSum += rowOffset;
    }
    int64_t row = rowSum;
    int64_t column = columnSum;
    if (count >= 2) {
        row = int64_t(float(rowSum) / float(count) + 0.5f);
        column = int64_t(float(columnSum) / float(count));
    }
    return {Saturate(cellRow + row), Saturate(cellColumn + column)};
}

std::pair<int, int> LevelItem::CellAtOffset(int rowOffset, int columnOffset) const {
    return {Add(cellRow, rowOffset), Add(cellColumn, columnOffset)};
}

void LevelItem::SetVisible(bool visibleFlag) {
    visible = visibleFlag;
}

// Clearing the flag is what brings the check mark out, so the sound plays then, under the same
// conditions as NeedsCheckMark. It plays on each such call, even if the flag was already clear.
void LevelItem::SetChecked(bool checkedFlag) {
    checked = checkedFlag;
    if (!checkedFlag && checkImage && visible && !busy && !done)
        NPlayer::GetInstance()->PlaySound("SND_CHECK");
}

void LevelItem::PostTagEvent(int id) {
    EventsManager::GetInstance()->PostTagEvent(id, this, tag, 0);
}

void LevelItem::StartAction() {
    actionBar.progress = 0.0f;
    busy = true;
    actionBar.state = RoundBar::STATE_RUNNING;
    actionElapsed = 0;
    // Busy is already set when the event goes out. Items without a tag post nothing.
    if (!tag.empty())
        PostTagEvent(ToInt(GameEventId::tag_action));
    done = false;
}

// The flags and the picture are settled before the event is posted, so a listener finds the item
// finished.
void LevelItem::FinishAction() {
    actionBar.progress = 0.0f;
    busy = false;
    actionElapsed = 0;
    actionBar.state = RoundBar::STATE_NONE;
    done = true;
    // Both methods swap in the second picture and its frame, but this one also makes an invisible
    // item appear. Without a second picture the item stays as it is.
    if (removeMethod == REMOVE_BOTTOM && image2) {
        image = image2;
        frame = frame2;
        invisible = false;
    } else if (removeMethod == REMOVE_VISIBLE && image2) {
        image = image2;
        frame = frame2;
    }
    if (interactive)
        EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::clicks_action_complete), this, 0, 0);
    std::string overTag = GetGameValue("over_tag");
    if (!overTag.empty() && board)
        board->HideOverImage(overTag);
}

// Builds the tooltip and its blocked mark. A custom text replaces everything else. When the state
// is to be checked, the first obstacle found decides the text: path, resources, idle workers, then
// an animal on the map.
ItemTooltip LevelItem::GetTooltip(bool checkState) {
    ItemTooltip tooltip;
    if (hasCustomTooltip) {
        tooltip.text = customTooltip;
        return tooltip;
    }
    const std::wstring head = GetStringByName("HEAD_COLOR");
    const std::wstring lines = GetStringByName("LINES_COLOR");
    if (checkState && checked) {
        // Set ahead of the tests so that each early return below reports the item as blocked; it
        // is cleared once all have passed.
        tooltip.blocked = 1;
        if (!accessible) {
            tooltip.text = lines + GetStringByName("GAME_PATH_BLOCKED");
            return tooltip;
        }
        if (!CanAfford(workingNeeds)) {
            tooltip.text = GetMissingResourcesText();
            return tooltip;
        }
        if (board && board->GetUnitsManager()->CountIdleWorkers() < 1) {
            tooltip.text = lines + GetStringByName("GAME_NOT_ENOUGH_UNITS");
            return tooltip;
        }
        if (board && board->IsAnimalOnMap()) {
            tooltip.text = lines + GetStringByName("GAME_ANIMAL_ON_MAP");
            return tooltip;
        }
        tooltip.blocked = 0;
    }
    std::wstring name = GetText();
    if (GetGameValue("filled_up_cave") == "true")
        name = GetStringByName("GAME_OBSTACLE_CAVE");
    tooltip.text = interactive ? head + name : name;
    if (!interactive || !board)
        return tooltip;
    // The original needs decide whether the line appears, while the working amounts are printed.
    if (!needs.IsZero())
        tooltip.text += board->FormatResourcesText(workingNeeds.food, workingNeeds.wood, workingNeeds.gold,
                                                   workingNeeds.stones, GetStringByName("GAME_TIP_NEED"));
    if (!gives.IsZero() && subtype != "cave")
        tooltip.text += board->GetResourcesText(workingGives.food, workingGives.wood, workingGives.gold,
                                                workingGives.stones, GetStringByName("GAME_TIP_GIVES"));
    if (checked) {
        tooltip.text +=
            board->FormatMissingResources(workingNeeds.food, workingNeeds.wood, workingNeeds.gold,
                                          workingNeeds.stones, GetStringByName("GAME_NOT_ENOUGH_RESOURCES"));
        // Sets the mark again from the resources alone, so a checked item can come back blocked
        // even when the caller did not ask for the state check.
        tooltip.blocked = CanAfford(workingNeeds) ? 0 : 1;
    }
    std::string extraId = GetAttribute("extra_text");
    if (!extraId.empty()) {
        std::wstring extra = GetStringByName(extraId);
        // The stored text marks a line break with a backslash and the letter n, two characters,
        // which are turned here into a colour code and a real line break.
        ReplaceAll(extra, L"\\n", lines + L"\n");
        tooltip.text += L"\n" + lines + extra;
    }
    return tooltip;
}

std::wstring LevelItem::GetMissingResourcesText() const {
    std::wstring text = GetStringByName("LINES_COLOR") + GetStringByName("GAME_NOT_ENOUGH_RESOURCES");
    if (board)
        text += board->FormatMissingResources(workingNeeds.food, workingNeeds.wood, workingNeeds.gold,
                                              workingNeeds.stones, L"");
    return text;
}

void LevelItem::OnBuildComplete() {}

void LevelItem::ReadEffectPoint() {}

void LevelItem::OnAddedToBoard() {}

void LevelItem::PlayAppearEffect() {
    effect.Load("res_in");
    effect.Start();
}

void LevelItem::StartItemParticle() {}

// The flag decides, not the text, so even an empty text replaces the built tooltip.
void LevelItem::SetTooltip(const std::wstring& text) {
    customTooltip = text;
    hasCustomTooltip = true;
}

// The pointer passed in must refer to this same item. A finished item marks no cells.
void LevelItem::OccupyCells(const ptr::CountedPointer<LevelItem>& self) {
    // An item made for a screen without a board (the episode map) has no cells to mark.
    if (done || !board)
        return;
    board->OccupyItemCells(false, 0, self);
}

void LevelItem::SetBoard(LevelBoard* levelBoard) {
    board = levelBoard;
}

void LevelItem::OnCommandComplete(std::string, std::string, std::string) {}

// The event is posted on each call with true, also when the item was accessible before. Losing
// access posts nothing.
void LevelItem::SetAccessible(bool accessibleFlag) {
    accessible = accessibleFlag;
    if (accessibleFlag && !tag.empty())
        PostTagEvent(ToInt(GameEventId::is_accessible));
}

// Reports progress once for a tagged item; the flag holds until Init clears it. If the level still
// has an open goal for the tag, a comet is sent from the middle of the item's picture to the
// goal's place on the screen.
void LevelItem::NotifyTaskProgress() {
    if (tag.empty() || taskNotified)
        return;
    EventsManager::GetInstance()->PostCompleteEvent(ToInt(GameEventId::task_progress), this, tag, 0);
    taskNotified = true;
    if (!board)
        return;
    ptr::CountedPointer<LevelManager> levelManager = board->GetLevelManager();
    if (!levelManager || !levelManager->HasOpenGoal(tag))
        return;
    ptr::CountedPointer<LevelGoal> goal = levelManager->FindOpenGoal(tag);
    board->LaunchTaskComet(tag, float(GetImageCenterX()), float(GetImageCenterY()), float(goal->hudX), 10.0f);
    // The goal completes when its comet arrives.
    goal->cometLaunched = true;
}

std::wstring LevelItem::GetText() const {
    return GetStringByName(GetAttribute("text"));
}

// Without a picture this is simply the image's offset point.
int LevelItem::GetImageCenterX() const {
    return Add(Add(positionX, imageOffset.x), image ? image->GetCelWidth() / 2 : 0);
}

int LevelItem::GetImageCenterY() const {
    return Add(Add(positionY, imageOffset.y), image ? image->GetCelHeight() / 2 : 0);
}

// A missing name gives an empty string and adds no entry to the map.
std::string LevelItem::GetAttribute(const std::string& name) const {
    auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

int LevelItem::GetAttributeInt(const std::string& name) const {
    return ParseItemInt(GetAttribute(name));
}

// The frame after the one named in the attributes: frame 3 gives 4, and a missing attribute gives
// 1.
int LevelItem::GetDoneFrame() const {
    return Add(GetAttributeInt("frame"), 1);
}

Point LevelItem::GetAttributePoint(const std::string& name) const {
    return ParseItemPoint(GetAttribute(name));
}

// An attribute that is present but empty counts as missing.
bool LevelItem::HasAttribute(const std::string& name) const {
    return !GetAttribute(name).empty();
}

// Changes the map alone. Fields already parsed from it, such as frame or imageOffset, keep their
// values, and ResetAttributes discards the change.
void LevelItem::SetAttribute(const std::string& name, const std::string& value) {
    attributes[name] = value;
}

void LevelItem::EraseAttribute(const std::string& name) {
    attributes.erase(name);
}

std::string LevelItem::GetGameValue(const std::string& name) const {
    auto found = gameValues.find(name);
    return found == gameValues.end() ? std::string() : found->second;
}

int LevelItem::GetGameValueInt(const std::string& name) const {
    return ParseItemInt(GetGameValue(name));
}

// The pair is row first, and a missing value gives kNoCell twice.
std::pair<int, int> LevelItem::GetGameValueCell(const std::string& name) const {
    return ParseItemCell(GetGameValue(name));
}

bool LevelItem::HasGameValue(const std::string& name) const {
    return !GetGameValue(name).empty();
}

// From here on the value reads as missing: an empty string, or 0 as a number. A later reset or
// merge can bring it back.
void LevelItem::EraseGameValue(const std::string& name) {
    gameValues.erase(name);
}

} // namespace Pine
