/*
 * Builds the level map from an XML file and the player's profile, then animates it and handles its
 * input. CreateDots has LoadPoints read the file, then makes one dot for each point; PlaceArrow
 * needs both the points and the dots, so it runs after them. mapPoints stays in level order while
 * dots is sorted by height on the screen, so a dot is matched to its level by levelIndex, not by
 * its position in the list. Mouse moves and presses share DotAt, so hovering, the tooltip and
 * clicks agree on the dot.
 */
#include "game/map/NMapField.h"

#include "engine/system/KMiscTools.h"
#include "framework/effects/NPyroEffect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/FatalError.h"
#include "framework/util/PugiXml.h"
#include "framework/util/Utils.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/creatures/BirdManager.h"
#include "game/creatures/FishManager.h"
#include "game/board/NPlayer.h"
#include "game/scenery/WaterBG.h"
#include "game/level/LevelData.h"
#include "game/level/LevelNumbers.h"
#include "game/items/LevelItem.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/CheatKeys.h"
#include "game/map/Dot.h"
#include "game/screens/NDialog.h"
#include "game/map/NTooltipField.h"

#include <algorithm>
#include <cmath>

namespace Pine {

namespace {

constexpr int kMapFieldStepMs = 10;
constexpr int kMapFieldLevelsPerEpisode = 10;
constexpr int kRegularLevels = 40;
constexpr int kMapFieldBonusLevel = 41;
// The decorations' small form on the map.
constexpr float kMapItemScale = 0.5f;
// Far beyond any screen, and small enough that the dot's integer geometry cannot overflow.
constexpr float kCoordinateLimit = 100000.0f;
constexpr int kCellLimit = 10000;

// Skips comments and text between elements. At the end it returns an empty node, which ends the
// caller's loop.
pugi::xml_node NextElement(const pugi::xml_node& node) {
    pugi::xml_node next = node.next_sibling();
    while (next && next.type() != pugi::node_element)
        next = next.next_sibling();
    return next;
}

float Coordinate(const pugi::xml_node& element, const char* name) {
    // NaN would pass through the clamp unchanged, and converting it to int later is undefined, so
    // it becomes 0 here. Infinite values also become 0 and not the limit.
    const float value = XmlAttributeAsFloat(element.attribute(name));
    if (!std::isfinite(value))
        return 0.0f;
    return std::clamp(value, -kCoordinateLimit, kCoordinateLimit);
}

int Cell(const pugi::xml_node& element, const char* name) {
    int value = 0;
    ParseDecimalInt(element.attribute(name).value(), value);
    return std::clamp(value, -kCellLimit, kCellLimit);
}

std::wstring Text(const char* id) {
    return GetResString(id);
}

} // namespace

// If gApp is not an IGameApp, application stays null. The methods then work without a profile:
// normal mode, level 1 as the next level and none won.
NMapField::NMapField(NDialog* owner, const std::string& id)
    : NControl(nullptr, owner), application(dynamic_cast<IGameApp*>(gApp)), ownerDialog(owner),
      water(std::make_unique<WaterBG>()) {
    name = id;
    arrow.SetImage(GetResImage("IMAGE_MAP_ARROW"));
    arrow.blinkEnabled = true;
    arrow.shown = true;

    Resize(0, 0, 1024, 768);
    fieldWidth = width;
    fieldHeight = height;
    water->Init(GetResImage("IMAGE_MAP_ALPHA"), GetResImage("IMG_SH_WATER"), GetResImage("IMAGE_MAP_BG"));
    water->meshAlpha = 60;

    // Reading the dots reads the map file with them.
    CreateDots();
    PlaceArrow();

    volcano = std::make_unique<NPyroEffect>();
    volcano->Init("Volcano", 920.0f, 406.0f);
    if (!volcano->loaded)
        volcano->Load();
    // The loop below then advances the effect by 100 steps of 100 ms, ten seconds in all, in the
    // same unit as the 10 ms steps of Update.
    volcano->Start();
    // The plume is fully grown when the map appears.
    for (int step = 0; step < 100; ++step)
        volcano->Advance(100.0f);

    // The tooltip field goes into the owner's control list, not this field's own; the plain
    // pointer is kept for showing and hiding it.
    tooltipField = new NTooltipField(owner, "idTipsField");
    owner->AddControl(ControlPtr(tooltipField), "idTipsField");

    topFrame = GetResImage("IMAGE_MAIN_UNDER_UP_DOUBLE");
    ribbonFont = GetResFont("FONT_MENU_BROWN_14");

    ProfileManager* profiles = application ? application->GetProfileManager() : nullptr;
    const int won = profiles ? profiles->CountWonLevels() : 0;
    const bool normal = !profiles || profiles->IsNormalMode();
    // As many levels as the map has points; the relax mode never offers the bonus level.
    const int pointCount = int(mapPoints.size());
    // With 41 points the ribbon counts up to 41 in the normal mode and to 40 in the relax mode.
    const int levels = normal ? pointCount : std::min(pointCount, kRegularLevels);
    ribbon.font = ribbonFont;
    ribbon.Show(RibbonTip::MODE_STILL, 512, 40,
                FormatTableText(Text("MAP_LEVELNUMBER_RIBBON"), {won, levels}));

    // mapLevel exists by now even if the map file could not be used, because LoadPoints creates it
    // before reading the file.
    birds.reset(new BirdManager());
    birds->InitFromLevelData(mapLevel);

    if (won == 0)
        ribbon.visible = false;
}

// Defined here, where the types held by unique_ptr, such as WaterBG, are complete, as deleting
// them requires.
NMapField::~NMapField() = default;

bool NMapField::OwnerShown() const {
    return ownerDialog && ownerDialog->visible;
}

// Returns an empty string on success and otherwise the reason for the log. contents is reset
// first, so a failure leaves nothing from an earlier read. Missing items or points are not an
// error here; LoadPoints logs a map with no points.
std::string NMapField::ReadMap(const pugi::xml_document& document, const pugi::xml_parse_result& parsed,
                               MapContents& contents) {
    contents = MapContents();
    if (!parsed)
        return parsed.status == pugi::status_file_not_found
                   ? "the file was not found"
                   : std::string("it is not XML: ") + parsed.description();
    pugi::xml_node map = document.child("map");
    if (!map)
        return "it has no \"map\" element";
    for (pugi::xml_node item = map.child("items").first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element)
            continue;
        contents.items.push_back(ItemPlace{Cell(item, "x"), Cell(item, "y"), item.attribute("name").value()});
    }
    // The first element must be named "point"; after it, each following sibling element is taken,
    // whatever its name.
    for (pugi::xml_node point = map.child("dots").child("point"); point; point = NextElement(point)) {
        // Further points are dropped without a message. CreateDots uses the index of a point to
        // reach into the level table, so their number needs an upper bound.
        if (contents.points.size() == size_t(kMaxPoints))
            break;
        contents.points.push_back(MapPoint{Coordinate(point, "x"), Coordinate(point, "y"), 0});
    }
    return std::string();
}

// Gives an empty pointer when the level data has no template of that name, which LoadPoints treats
// as a fatal error.
NMapField::ItemPtr NMapField::CreateMapItem(const ItemPlace& place) {
    ptr::CountedPointer<ItemTemplate> found = mapLevel->GetTemplate(place.name);
    if (!found)
        return ItemPtr();
    // A decoration on no board: it neither takes clicks nor occupies cells.
    return mapLevel->CreateItem(nullptr, false, found);
}

void NMapField::LoadPoints() {
    // The lists are emptied before anything can fail, so each early return leaves a map without
    // points. The templates are loaded first because CreateMapItem looks names up in them.
    mapItems.clear();
    mapPoints.clear();
    mapLevel.reset(new LevelData());
    mapLevel->LoadMapTemplates();

    pugi::xml_document document;
    const pugi::xml_parse_result parsed = LoadXmlDocument(document, kMapPath);
    MapContents contents;
    const std::string problem = ReadMap(document, parsed, contents);
    if (!problem.empty()) {
        // The map then shows no level to play; the player can still go back.
        KMiscTools::logMessage("NMapField::LoadPoints : ERROR : %s cannot be used: %s", kMapPath,
                               problem.c_str());
        // This return comes before fish is created, which is why Update and Draw test it for null.
        return;
    }
    if (contents.points.empty())
        KMiscTools::logMessage("NMapField::LoadPoints : ERROR : %s has no level points", kMapPath);

    for (const ItemPlace& place : contents.items) {
        ItemPtr item = CreateMapItem(place);
        // The code after the error call still matters if that call returns: the items made so far
        // are dropped and no points are added.
        if (!item) {
            ShowFatalErrorAndStop("NMapField::LoadPoints Invalid LevelItem in XML");
            mapItems.clear();
            return;
        }
        item->SetCell(place.column, place.row);
        item->drawScale = kMapItemScale;
        item->fullSize = false;
        mapItems.push_back(item);
    }
    // Items in lower rows are drawn later and so cover those above them. The stable sort keeps the
    // file's order within a row.
    std::stable_sort(mapItems.begin(), mapItems.end(),
                     [](const ItemPtr& a, const ItemPtr& b) { return a->cellRow < b->cellRow; });

    fish.reset(new FishManager());
    fish->InitFromItems(mapLevel, mapItems);

    // The points are moved down by the top offset here, once, because dots and arrow are drawn
    // without the translation that Draw applies to the water and the items.
    for (const MapPoint& point : contents.points)
        mapPoints.push_back(MapPoint{point.x, point.y + float(kTopOffset), 0});
}

void NMapField::CreateDots() {
    ProfileManager* profiles = application ? application->GetProfileManager() : nullptr;
    int next = 1;
    if (profiles) {
        // The profile is loaded before the next level is asked for. Without a profile, next stays
        // 1 and only the first level and the bonus level are visible.
        profiles->LoadProfile();
        next = profiles->GetNextLevel();
    }
    LoadPoints();

    const bool normal = !profiles || profiles->IsNormalMode();
    dots.clear();
    for (size_t i = 0; i < mapPoints.size(); ++i) {
        const int index = int(i);
        DotPtr dot(new Dot(index, int(mapPoints[i].x), int(mapPoints[i].y)));
        // If the next level is 5, indexes 0 to 4 show, which are levels 1 to 5. The bonus dot
        // shows from the start in the normal mode, even while it is blocked.
        dot->visible = index < next || index == Dot::kBonusIndex;
        if (!normal && index == Dot::kBonusIndex)
            dot->visible = false;
        // The level table is numbered by level, so index 0 reads record 1.
        dot->SetState(profiles ? profiles->GetLevelTable().levels[index + 1].state : 0);
        dots.push_back(dot);
    }
    // Lower dots come later, so they are painted over higher ones, and DotAt searches from the end
    // to match.
    std::stable_sort(dots.begin(), dots.end(), [](const DotPtr& a, const DotPtr& b) { return a->y < b->y; });
}

void NMapField::PlaceArrow() {
    ProfileManager* profiles = application ? application->GetProfileManager() : nullptr;
    const int next = profiles ? profiles->GetNextLevel() : 1;
    const int pointCount = int(mapPoints.size());
    if (pointCount == 0) {
        // No level on the map: nothing to point at.
        arrow.Hide();
        arrow.shown = false;
        return;
    }
    int k = next - 1;
    // As an unsigned number a negative k is very large, so one test catches both ends. With 41
    // points, a next level of 42 gives k = 41 and one of 0 gives k = -1; both become 40, the last
    // point.
    if (unsigned(k) >= unsigned(pointCount))
        k = pointCount - 1;
    arrowX = int(mapPoints[size_t(k)].x) + 1;
    arrowY = int(mapPoints[size_t(k)].y) - 1;

    const bool normal = !profiles || profiles->IsNormalMode();
    int limit = kMapFieldBonusLevel;
    if (!normal) {
        limit = kRegularLevels;
        k = std::min(k, kRegularLevels);
    }
    const int won = std::min(profiles ? profiles->CountWonLevels() : 0, pointCount);
    // The arrow stays while there is something left to win: in the relax mode it shows at 39 won
    // levels and is gone at 40.
    if (won < limit && won < pointCount) {
        arrow.ShowIfInactive();
        arrow.shown = true;
    } else {
        arrow.Hide();
        arrow.shown = false;
        arrow.SetLastCel();
    }
    // Compares levelIndex because the position in dots follows y. This also clears the flag on the
    // other dots.
    for (const DotPtr& dot : dots)
        dot->selected = dot->levelIndex == k;
}

NMapField::DotPtr NMapField::GetDot(int levelIndex) const {
    for (const DotPtr& dot : dots)
        if (dot->levelIndex == levelIndex)
            return dot;
    return DotPtr();
}

NMapField::DotPtr NMapField::DotAt(int pointX, int pointY) {
    // Searches backwards through the drawing order, so where hit boxes overlap the dot painted on
    // top wins. Hidden dots cannot be hit.
    for (auto it = dots.rbegin(); it != dots.rend(); ++it) {
        if ((*it)->visible && (*it)->Contains(pointX, pointY))
            return *it;
    }
    return DotPtr();
}

NMapField::DotPtr NMapField::GetSelectedDot() {
    ProfileManager* profiles = application ? application->GetProfileManager() : nullptr;
    const bool normal = !profiles || profiles->IsNormalMode();
    for (const DotPtr& dot : dots) {
        if (!dot->selected)
            continue;
        // The bonus level cannot be played in the relax mode, so a selection on it counts as none.
        if (!normal && dot->levelIndex >= Dot::kBonusIndex)
            return DotPtr();
        return dot;
    }
    return DotPtr();
}

// The dot must not be null; MouseDown checks that. The arrow blinks only while the next level is
// the selected one: for next level 5 that is the dot with index 4. All flags are cleared before
// the new one is set, so one dot at most is selected.
void NMapField::SelectDot(const DotPtr& dot) {
    ProfileManager* profiles = application ? application->GetProfileManager() : nullptr;
    const int next = profiles ? profiles->GetNextLevel() : 1;
    const bool onNext = dot->levelIndex == next - 1;
    arrow.blinkEnabled = onNext;
    arrow.shown = onNext;
    if (!onNext)
        arrow.SetLastCel();
    for (const DotPtr& each : dots)
        each->selected = false;
    dot->selected = true;
    NPlayer::GetInstance()->PlaySound("SND_MAP_POINT_CLICK");
}

// Remembers the dot that was hovered before clearing the flags, so the sound plays on entering a
// dot and not on each move inside it. An empty pointer just clears the hover.
void NMapField::SetHoverDot(const DotPtr& dot) {
    Dot* before = nullptr;
    for (const DotPtr& each : dots) {
        if (each->hovered && !before)
            before = each.get();
        each->hovered = false;
    }
    if (!dot)
        return;
    if (dot.get() != before)
        NPlayer::GetInstance()->PlaySound("SND_MAP_POINT_SEL");
    dot->hovered = true;
}

std::wstring NMapField::LevelTooltip(const Dot& dot) const {
    // Each line after the first starts with the LINES_COLOR text, so it is joined to the line
    // break once here.
    const std::wstring lineBreak = L"\r\n" + Text("LINES_COLOR");
    const int level = dot.levelIndex + 1;
    std::wstring text = Text("HEAD_COLOR");
    if (level <= kRegularLevels) {
        // Level 23 gives episode 3, level 3, and level 30 gives episode 3, level 10.
        text += FormatTableText(Text("TOOLTIP_EPISODE_INDEX"), {(level - 1) / kMapFieldLevelsPerEpisode + 1});
        text += lineBreak;
        text += FormatTableText(Text("TOOLTIP_LEVEL_INDEX"), {(level - 1) % kMapFieldLevelsPerEpisode + 1});
    } else {
        text += Text("TOOLTIP_LEVEL_BONUS");
    }
    ProfileManager* profiles = application ? application->GetProfileManager() : nullptr;
    LevelProgress record;
    // The range test keeps the index inside the table; beyond it, or without a profile, the
    // default record is used.
    if (profiles && level <= LevelTable::kLastLevel)
        record = profiles->GetLevelTable().levels[level];
    if (record.state == LevelProgress::kWonExpert) {
        text += lineBreak + Text("TOOLTIP_LEVEL_EXPERT");
    } else if (record.state == LevelProgress::kNotWon) {
        // A bonus level that is open but not yet won gets no state line.
        if (level <= kRegularLevels)
            text += lineBreak + Text("TOOLTIP_LEVEL_INCOMPLETE");
        else if (dot.IsBlockedBonus())
            text += lineBreak + Text("TOOLTIP_LEVEL_BLOCKED");
    }
    if (record.state == LevelProgress::kWon || record.state == LevelProgress::kWonExpert) {
        // 125000 ms gives 2 minutes and 125 - 120 = 5 seconds. A part that is zero is left out, so
        // 120000 ms shows minutes alone.
        const int minutes = record.elapsedMs / 60000;
        const int seconds = record.elapsedMs / 1000 - minutes * 60;
        std::wstring time;
        if (minutes != 0)
            time += std::to_wstring(minutes) + L" " + Text("TIP_TIME_MINUTES") + L" ";
        if (seconds != 0)
            time += std::to_wstring(seconds) + L" " + Text("TIP_TIME_SECONDS");
        text += lineBreak + Text("TIP_TIME") + L" " + time;
        text += lineBreak + Text("TIP_SCORE") + L" " + std::to_wstring(record.score);
    }
    return text;
}

void NMapField::ShowDotTooltip(const DotPtr& dot) {
    // MouseMove calls this on every move over a dot, so the usual case ends here before the text
    // is built again.
    if (tooltipDot.get() == dot.get())
        return;
    const std::wstring text = LevelTooltip(*dot);
    if (text == tooltipText)
        return;
    tooltipText = text;
    tooltipDot = dot;
    tooltipField->Show(text, Rect(dot->centreX, dot->centreY, dot->halfWidth, dot->halfHeight));
}

void NMapField::HideDotTooltip() {
    // Both memories are cleared with the tooltip; otherwise ShowDotTooltip would take a return to
    // the same dot as no change and show nothing.
    tooltipText.clear();
    tooltipDot.reset();
    tooltipField->Hide();
}

void NMapField::MouseMove(int mouseX, int mouseY) {
    DotPtr dot = DotAt(mouseX, mouseY);
    SetHoverDot(dot);
    if (dot)
        ShowDotTooltip(dot);
    else
        HideDotTooltip();
}

void NMapField::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
    if (button != 0)
        return;
    DotPtr dot = DotAt(mouseX, mouseY);
    // The blocked bonus level can be hovered, so its tooltip still explains it, but it can be
    // neither selected nor opened by mouse.
    if (!dot || dot->IsBlockedBonus())
        return;
    if (clickCount == 1)
        SelectDot(dot);
    else if (clickCount == 2)
        ownerDialog->OnCommand(this, "dot_doubleclick", std::to_string(dot->levelIndex));
}

void NMapField::KeyChar(wchar_t character) {
    if (!application)
        return;
    // Each character goes to the cheat keys first, so the one that completes the sequence is also
    // tested against the commands below. Those compare with capital letters only.
    if (CheatKeys::GetInstance()->KeyTyped(character))
        application->SetCheatMode(true);
    if (!application->IsCheatMode())
        return;
    ProfileManager* profiles = application->GetProfileManager();
    if (character == L'A') {
        // Only the visibility changes, so a blocked bonus level still ignores clicks.
        for (const DotPtr& dot : dots)
            dot->visible = true;
        KMiscTools::logMessage("CHEAT: show all levels (A)");
    } else if (character == L'Z' && profiles) {
        // The bonus level keeps its state: it still has to be won.
        LevelTable& table = profiles->GetLevelTable();
        for (int record = 0; record <= kRegularLevels; ++record)
            table.levels[record].state = LevelProgress::kWonExpert;
        profiles->SaveProfile();
        NPlayer::GetInstance()->PlaySound("SND_BONUS_ON_PANEL");
        KMiscTools::logMessage("CHEAT: complete all levels except one (Z)");
    } else if (character == L'N' && profiles) {
        profiles->CompleteNextLevel();
        NPlayer::GetInstance()->PlaySound("SND_RES_GENERATED");
        KMiscTools::logMessage("CHEAT: complete one next level (N)");
    }
}

void NMapField::Update() {
    Widget::Update();
    // While the owner is hidden the animations stand still and later go on from where they
    // stopped.
    if (!OwnerShown())
        return;
    for (const DotPtr& dot : dots)
        dot->blink.Update(kMapFieldStepMs, dot->selected && dot->cel != dot->celNotFinished);
    for (const ItemPtr& item : mapItems)
        item->UpdateVisuals(kMapFieldStepMs);
    water->Update(kMapFieldStepMs);
    arrow.Update(kMapFieldStepMs);
    volcano->Advance(float(kMapFieldStepMs));
    birds->Update(kMapFieldStepMs);
    if (fish)
        fish->Update(kMapFieldStepMs);
    ribbon.Update(kMapFieldStepMs);
    MarkDirty();
}

void NMapField::Draw(Graphics* g) {
    if (!OwnerShown())
        return;
    // Water, fish and items use map coordinates below the top frame. The shift has to be undone
    // before the dots are drawn, since their y already contains it and they would move down twice.
    g->Translate(0, kTopOffset);
    water->Draw(g);
    if (fish)
        fish->Draw(g);
    // The fish are among the map's items, but they jump when the fish manager draws them.
    const std::vector<ItemPtr> noFish;
    // noFish is a named local so that jumping can refer to it for the whole loop when there is no
    // fish manager.
    const std::vector<ItemPtr>& jumping = fish ? fish->GetFish() : noFish;
    for (const ItemPtr& item : mapItems)
        if (std::find(jumping.begin(), jumping.end(), item) == jumping.end())
            item->Draw(*g);
    g->Translate(0, -kTopOffset);
    for (const DotPtr& dot : dots)
        dot->Draw(*g);
    if (volcano->loaded && volcano->running)
        volcano->Draw(g);
    arrow.Draw(*g, float(arrowX), float(arrowY));
    birds->Draw(g);
    // Drawn after the map and the birds so that the frame covers whatever reaches into it; the
    // ribbon then goes on top of the frame.
    g->DrawImage(topFrame, 0, 0);
    ribbon.Draw(g);
}

} // namespace Pine
