/*
 * Starts and ends the levels played on one long-lived board. The constructor makes the lasting
 * parts once, such as the effects, the weather and the fireworks. Init empties the board through
 * ClearLevel and then fills it in a fixed order: record, backgrounds, grid, items, road, managers,
 * first flood, clocks. Later steps read what earlier ones left, so the order matters: the
 * resources manager collects from items already placed, and the flood runs over the finished grid.
 * ClearLevel releases the items, the record and the managers, and the destructor goes through it
 * as well.
 */
#include "game/board/LevelBoard.h"

#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/Utils.h"
#include "game/creatures/AnimalsManager.h"
#include "game/creatures/BirdManager.h"
#include "game/managers/BonusManager.h"
#include "game/managers/BrokeManager.h"
#include "game/managers/BuildingsManager.h"
#include "game/creatures/FishManager.h"
#include "game/tutorials/HelpManager.h"
#include "game/managers/InteractionManager.h"
#include "game/managers/LevelManager.h"
#include "game/board/NPlayer.h"
#include "game/resources/ResourcesManager.h"
#include "game/tutorials/TutorialsManager.h"
#include "game/workers/UnitsManager.h"
#include "game/level/LevelData.h"
#include "game/items/LevelItem.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Pine {

LevelBoard* gCurrentBoard = nullptr;

namespace {

constexpr float kSignAmplitude = 5.0f;
// The time in milliseconds for the dim factor to reach 1: ten seconds for the evening, three for a
// win.
constexpr int kEveningDimMs = 10000;
constexpr int kWinDimMs = 3000;
// A level speed at or below this counts as not set and is replaced by the default of 32.
constexpr float kMinWorkerSpeed = 0.1f;
constexpr float kDefaultWorkerSpeed = 32.0f;
const char kFireworkEffect[] = "SaluteVictoryBlue";

} // namespace

// The episode decides first, then the level number where an episode varies. An empty list and a
// list holding WEATHER_NONE are different answers: in EP03 level 26 gives the second, while a
// level outside 21 to 30 gives the first. An unknown episode gives an empty list too.
std::vector<enWeather> LevelBoard::GetWeatherKinds(const std::string& episode, int level) {
    if (episode == "EP01")
        return level != 0 ? std::vector<enWeather>{WEATHER_RAIN, WEATHER_CLOUDS}
                          : std::vector<enWeather>{WEATHER_VOLCANO};
    if (episode == "EP02")
        return {WEATHER_SNOW};
    if (episode == "EP03") {
        switch (level) {
        case 21:
        case 22:
        case 23:
            return {WEATHER_SNOW};
        case 24:
        case 25:
        case 27:
            return {WEATHER_RAIN};
        case 26:
            return {WEATHER_NONE};
        case 28:
        case 29:
        case 30:
            return {WEATHER_SANDSTORM};
        default:
            return {};
        }
    }
    if (episode == "EP04")
        return {WEATHER_VOLCANO};
    if (episode == "EPV" && level == 41)
        return {WEATHER_CLOUDS_UPPER};
    return {};
}

LevelBoard::LevelBoard()
    : fog(MakeBoardFog()), tooltip(MakeBoardTooltip()), ribbonTip(MakeBoardRibbonTip()),
      effectsLayer(MakeBoardEffectsLayer(this)), clickWidget(MakeBoardClickWidget()),
      winEffect(MakeBoardWinEffect()), crossEffects(MakeBoardCrossEffects()), arrowSign(kSignAmplitude),
      attentionSign(kSignAmplitude), eveningDim(float(kEveningDimMs), tween::SINE, tween::EASE_OUT),
      winDim(float(kWinDimMs), tween::SINE, tween::EASE_OUT), solver(this, 1, 6) {
    waterBackground = MakeBoardWater();
    earthQuake = MakeBoardEarthQuake();
    weather = MakeBoardWeather();
    // Without an application object the board takes a 1024 x 768 screen; the click area then is
    // 1024 x 714, since the 54 pixels of the panel are left out.
    int screenWidth = gApp ? gApp->GetScreenWidth() : 1024;
    int screenHeight = gApp ? gApp->GetScreenHeight() : 768;
    clickWidget->GetWidget().Resize(0, 0, screenWidth, screenHeight - kPanelHeight);
    arrowSign.blinkEnabled = true;
    arrowSign.SetImage(GetImageByName("IMAGE_II_SIGN_ARROW", false));
    attentionSign.SetImage(GetImageByName("IMAGE_II_SIGN_ATTENTION", false));
    inaccessibleHighlight = GetImageByName("IMAGE_II_INAC_HIGHLIGHT", false);
    // Both tweens write the same dimFactor through its address, so they share one darkness value,
    // and the board must stay at its address while they live.
    eveningDim.addProperty(&dimFactor, 1.0f);
    winDim.addProperty(&dimFactor, 1.0f);
    tweener.addListener(this);
    // The fireworks are made once and reused by every level. AddFireworks indexes exactly
    // kFireworks of them, so the list must keep this length.
    for (int i = 0; i < kFireworks; ++i)
        fireworks.emplace_back(new NPyroEffect());
    signals.Init("default", 0, 0);
    signals.listener = this;
    lastUpdateTick = KMiscTools::getMilliseconds();
    lastRepaintTick = lastUpdateTick;
    // One number serves as red, green and blue, which gives a grey; without an application it is
    // 0, black.
    int shade = gApp ? gApp->GetGlobalInt("SHADE_COLOR_VALUE") : 0;
    shadeColor = Color(shade, shade, shade);
}

LevelBoard::~LevelBoard() {
    ClearLevel();
    managers.Clear();
    // The click widget is owned by the board but may hang under another parent. It must be taken
    // out before the board's members are destroyed, or the parent would keep a pointer to a
    // deleted widget.
    Widget& click = clickWidget->GetWidget();
    if (click.parent)
        click.parent->RemoveWidget(&click);
    // Another board may have become the current one meanwhile, so the global is emptied only when
    // it still points here.
    if (gCurrentBoard == this)
        gCurrentBoard = nullptr;
}

void LevelBoard::Init(int level, const ptr::CountedPointer<LevelData>& record) {
    // The caller must hold the record through a pointer of its own. ClearLevel releases levelData,
    // so a reference to that very member would be empty by the time the later steps read it.
    const LevelData& data = *record;

    // 1. A clean board.
    ClearLevel();
    // What would otherwise stop the start half-way is the level's fatal error, before anything.
    if (!record->CheckBoardStart())
        return;
    // The panel layer is not owned and stays null until the game screen sets it.
    if (hudLayer)
        hudLayer->ClearEffects();
    effectsLayer->ClearEffects();
    ribbonTip->Vanish();
    if (gApp && gApp->IsCustomCursorsEnabled())
        gApp->SetCursorKind(0);

    // 2. The level's identity.
    episode = data.GetEpisodeSection();
    levelNumber = level;
    columnCount = kDefaultColumns;
    rowCount = kDefaultRows;
    cellCount = columnCount * rowCount;
    passResourcesMode = false;
    passUnblockedMode = false;
    evening = false;
    paused = false;
    dim = false;
    showHighlight = false;
    running = false;
    levelWon = false;

    // 3. The tooltip.
    PineFont* tipFont = GetFontByName("FONT_INGAME_TASK_10");
    PineImage* tipBackground = GetImageByName("IMG_II_TIPS_BG", true);
    PineImage* tipRedBackground = GetImageByName("IMG_II_TIPS_RED_BG", true);
    tooltip->SetLook(width, height, tipFont, tipBackground, tipRedBackground);

    // 4. The flood, the overlays and the event bus.
    waveChecker.Resize(kDefaultRows, kDefaultColumns, this);
    // These overlays outlast a level, so whatever the last one left showing is hidden here.
    clickWidget->HideEffect();
    winEffect->Hide();
    EventsManager::GetInstance()->AddListener(this);

    // 5. The record and the pictures of the marks.
    levelData = record;
    defaultFont = GetFontByName("FONT_DEFAULT");
    selectionImages[0] = GetImageByName("IMAGE_II_SEL_SMALL", true);
    selectionImages[1] = GetImageByName("IMAGE_II_SEL_MIDDLE", true);
    selectionImages[2] = GetImageByName("IMAGE_II_SEL_BIG", true);

    // 6. Backgrounds.
    backgroundImage = GetImageByName(data.GetBackgroundImageId(), true);
    secondImage = GetImageByName(data.GetBackgroundAlphaId(), false);
    // A valley board never takes the clouds picture: it falls to the water branch, or to lava when
    // its episode is EP04.
    if (episode == "EP01" && !valley) {
        waterBackground->Init(secondImage, GetImageByName("IMG_SH_CLOUDS", false), backgroundImage);
        waterBackground->SetDrift(20.0f, 128);
    } else if (episode == "EP04") {
        waterBackground->Init(secondImage, GetImageByName("IMG_SH_LAVA", false), backgroundImage);
        waterBackground->SetLava();
    } else {
        waterBackground->Init(secondImage, GetImageByName("IMG_SH_WATER", false), backgroundImage);
    }

    // 7. Weather.
    weather->Init(GetWeatherKinds(episode, level), GetSettingInt("weather_duration_ms"),
                  GetSettingInt("weather_pause_min_ms"), GetSettingInt("weather_pause_max_ms"),
                  GetSettingInt("weather_latency_ms"));

    // 8. The wandering animals.
    if (!valley) {
        earthQuake->Reset();
        // This manager is made apart from CreateManagers, because a valley board goes without it.
        // It is set up with the board before the record's SetupAnimals receives it.
        managers.Set(MANAGER_ANIMALS, ptr::CountedPointer<BaseManager>(MakeManager(MANAGER_ANIMALS)));
        managers.Get(MANAGER_ANIMALS)->Init(this);
        data.SetupAnimals(GetAnimalsManager());
    }

    // 9. The grid and the items.
    InitGrid(record);
    LoadOverImages(record);
    LoadItems(record);

    // 10. Debug views from the level file.
    showTiles = GetSettingBool("show_tiles");
    showBounds = GetSettingBool("show_bounds");
    drawItems = true;
    showWave = false;

    // 11. The road and the tiles picture.
    if (!road)
        road.reset(new Road());
    // The road object is kept from level to level, as ClearLevel leaves it alone; the record sets
    // it up anew each time.
    data.SetupRoad(road.get(), this);
    if (!valley)
        BuildTilesImage();

    // 12. The managers, each set up before the next is made.
    CreateManagers(record);

    // 13. The first flood and the clocks.
    frameTime = 0;
    frameCounter = 0;
    // Placing the items left the floods waiting, so this is the one that first decides which items
    // can be reached. It must come before the homes are refreshed below.
    ResetWave();
    // The units manager took its homes before anything was reached: a storehouse standing from
    // the start is a home from the start.
    if (const ptr::CountedPointer<UnitsManager> units = GetUnitsManager())
        units->RefreshHomes();
    running = false;
    won = false;
    // The tweens go first, so that none of them can write to dimFactor after it is set back to 0.
    tweener.removeAllTweens();
    dimFactor = 0.0f;
    // The clocks are read again after the loading, so a time step measured from them leaves the
    // loading out.
    lastUpdateTick = KMiscTools::getMilliseconds();
    lastRepaintTick = lastUpdateTick;

    // 14. The workers' speed.
    workerBaseSpeed = GetSettingFloat("worker_speed");
    // An absent setting reads as 0.0 and so ends here with the default. The bound itself is
    // replaced too: 0.1 becomes 32, while 0.2 stays.
    if (double(workerBaseSpeed) <= double(kMinWorkerSpeed))
        workerBaseSpeed = kDefaultWorkerSpeed;

    // 15. Fireworks, music and the ambient loop.
    if (!valley) {
        AddFireworks();
        NPlayer* player = NPlayer::GetInstance();
        player->gameRotation = true;
        player->PlayNextGameMusic();
        StartAmbientSound();
    }

    // 16. The cell pictures of the debug views.
    tileImage = GetImageByName("IMG_SH_TILE16", false);
    tileRedImage = GetImageByName("IMG_SH_TILE16RED", false);
}

// Gives a bare new object that the caller must wrap in a counted pointer at once. Being virtual,
// it lets a derived board supply its own manager for a slot; a slot without a class here gives
// null.
BaseManager* LevelBoard::MakeManager(enManager slot) {
    switch (slot) {
    case MANAGER_ANIMALS:
        return new AnimalsManager();
    case MANAGER_INTERACTION:
        return new InteractionManager();
    case MANAGER_BONUS:
        return new BonusManager();
    case MANAGER_BUILDINGS:
        return new BuildingsManager();
    case MANAGER_UNITS:
        return new UnitsManager();
    case MANAGER_LEVEL:
        return new LevelManager();
    case MANAGER_RESOURCES:
        return new ResourcesManager();
    case MANAGER_HELP:
        return new HelpManager();
    case MANAGER_TUTORIALS:
        return new TutorialsManager();
    case MANAGER_BROKE:
        return new BrokeManager();
    case MANAGER_FISH:
        return new FishManager();
    case MANAGER_BIRD:
        return new BirdManager();
    default:
        return nullptr;
    }
}

// Needs the items already placed and levelNumber already set. The slots are filled one after
// another, so a manager being set up finds only those made before it, and the animals manager
// where the board has one.
void LevelBoard::CreateManagers(const ptr::CountedPointer<LevelData>& record) {
    // Each is set up before the next is made; a slot left empty throws at its first use.
    auto make = [this](enManager slot) -> BaseManager& {
        managers.Set(slot, ptr::CountedPointer<BaseManager>(MakeManager(slot)));
        return *managers.Get(slot);
    };
    make(MANAGER_INTERACTION).Init(this);
    make(MANAGER_BONUS).Init(this);
    make(MANAGER_BUILDINGS).Init(this);
    make(MANAGER_UNITS).Init(this);
    make(MANAGER_LEVEL).Init(this);
    // The goals are handed over after Init, once the manager knows its board.
    managers.GetAs<LevelManager>(MANAGER_LEVEL)->SetGoals(record->GetGoals());
    make(MANAGER_RESOURCES).Init(this);
    // Works from the board's main item list, which is why LoadItems has to run before the managers
    // are made.
    managers.GetAs<ResourcesManager>(MANAGER_RESOURCES)->Collect(items);
    make(MANAGER_HELP).Init(this);
    managers.GetAs<HelpManager>(MANAGER_HELP)->SetHelpList(record->GetHelpTags());
    // The tutorials and broke managers have no Init call here; their LoadLevel takes the board
    // instead.
    make(MANAGER_TUTORIALS);
    managers.GetAs<TutorialsManager>(MANAGER_TUTORIALS)->LoadLevel(this, record);
    make(MANAGER_BROKE);
    managers.GetAs<BrokeManager>(MANAGER_BROKE)->LoadLevel(this, levelNumber);
    // The earthquake only needs to know whether there are any broke tasks, so it waits until that
    // manager has loaded them.
    earthQuake->PrepareForLevel(!managers.GetAs<BrokeManager>(MANAGER_BROKE)->GetTasks().empty());
    make(MANAGER_FISH).Init(this);
    make(MANAGER_BIRD).Init(this);
}

void LevelBoard::AddFireworks() {
    signals.ClearSignals();
    for (int i = 0; i < kFireworks; ++i) {
        // Spreads the ten fireworks over a width of 1024, one to each strip of 102.4 pixels, and
        // shifts each by up to 120. The one with index 3 starts from 3 x 102.4 + 51.2 = 358.4 and
        // lands between 238.4 and 478.4.
        float fireworkX = float(RandomInt(-120, 120)) + float(i) * 102.4f + 51.2f;
        float fireworkY = float(RandomInt(-300, 300) + 350);
        fireworks[size_t(i)]->Init(kFireworkEffect, fireworkX, fireworkY);
        // The signal's name is the slot's index as text, "0" to "9", and its number falls between
        // 100 and 300.
        signals.AddSignal(FormatString("%d", i), RandomInt(-100, 100) + 200);
    }
    // Shuffles the slots in place: each one from the second on swaps with a random slot up to and
    // including itself. The signals were named before this, so a slot's number no longer tells
    // where on the screen its firework stands.
    for (int i = 1; i < kFireworks; ++i)
        std::swap(fireworks[size_t(i)], fireworks[size_t(std::rand() % (i + 1))]);
}

void LevelBoard::StartAmbientSound() {
    // The level's own setting wins; the episode's sound is only the fallback, and episodes not
    // listed share SND_FON.
    std::string name = GetSettingString("fon_sound");
    if (name.empty()) {
        if (episode == "EP02")
            name = "SND_CAVE_FON";
        else if (episode == "EP04")
            name = "SND_FON_DESERT";
        else if (episode == "EP03")
            name = "SND_FON_MOUNTAINS";
        else
            name = "SND_FON";
    }
    NPlayer::GetInstance()->PlayAmbient(name);
}

// Runs at the start of Init and from the destructor, so it must also work on a board that has
// never held a level. The signals are cleared before the fireworks are stopped.
void LevelBoard::ClearLevel() {
    signals.ClearSignals();
    for (const auto& firework : fireworks) {
        firework->x = 0.0f;
        firework->y = 0.0f;
        firework->z = 0.0f;
        firework->Stop();
    }
    particles.Clear();
    // The pointer is empty before the first level and after a clear, hence the test. The goals are
    // cleared while their manager still exists, since the managers go last.
    if (ptr::CountedPointer<LevelManager> levelManager = GetLevelManager())
        levelManager->ClearGoals();
    overImages.Clear();
    crossEffects->Hide();
    crossEffects->Clear();
    pendingAdditions.clear();
    pendingRemovals.clear();
    remains.clear();
    ambientItems.clear();
    items.clear();
    // Every cell reset, the fog and its grid, the flood, the record, the path target and the
    // hovered item.
    ClearGrid();
    itemsContainer.Clear();
    highlightedItem.reset();
    highlightedSection.reset();
    weather->Clear();
    tweener.removeAllTweens();
    winEffect->Hide();
    running = false;
    won = false;
    waitingForIdleWorkers = false;
    mainCastle.reset();
    // The managers serve one level; none outlives it.
    managers.Clear();
}

void LevelBoard::LoadOverImages(const ptr::CountedPointer<LevelData>& record) {
    overImages.Clear();
    overImages.Load(record->GetOverImages());
}

void LevelBoard::BuildTilesImage() {
    // The picture is a render target of the board's size, 4 MiB on the demo levels, and only the
    // debug view shows it: a level that starts with the view off holds the cells alone.
    tilesImage.reset();
    // One flag per cell, at the same index as in cells. A cell is left out when its kind is not
    // set or blocked.
    tiledCells.assign(cells.size(), false);
    for (size_t i = 0; i < cells.size(); i++)
        tiledCells[i] = cells[i]->kind != LevelCell::KIND_NOT_SET && cells[i]->kind != LevelCell::KIND_BLOCKED;
    if (showTiles)
        MakeTilesImage();
}

void LevelBoard::MakeTilesImage() {
    // The picture covers the whole grid, 1024 x 704 pixels for 64 x 44 cells. When the tile
    // picture is missing it stays without tiles, and the return comes before any render target is
    // opened.
    tilesImage.reset(new PineImage());
    tilesImage->Create(columnCount * kCellSize, rowCount * kCellSize);
    PineImage* tile = GetImageByName("IMG_SH_TILE16", false);
    if (!tile)
        return;
    Graphics g(tilesImage.get(), true, true);
    // Bounded by both lists, because the flags date from the level's start. The cell in row 2,
    // column 3 is drawn at x 48, y 32.
    for (size_t i = 0; i < cells.size() && i < tiledCells.size(); i++)
        if (tiledCells[i])
            g.DrawImage(tile, cells[i]->column * kCellSize, cells[i]->row * kCellSize);
    Graphics::EndRenderTarget();
}

void LevelBoard::onComplete(tween::TweenerParam& param) {
    OnTweenFinished(param);
}

void LevelBoard::OnTweenFinished(tween::TweenerParam& param) {
    // Sets the factor to exactly 1 at the end, whatever the last eased step left in it. Other
    // tweens do not touch it.
    if (param == eveningDim || param == winDim)
        dimFactor = 1.0f;
}

// Empty between ClearLevel and the making of the managers, so code that may run then has to test
// the result.
ptr::CountedPointer<LevelManager> LevelBoard::GetLevelManager() const {
    return managers.GetAs<LevelManager>(MANAGER_LEVEL);
}

ptr::CountedPointer<AnimalsManager> LevelBoard::GetAnimalsManager() const {
    return managers.GetAs<AnimalsManager>(MANAGER_ANIMALS);
}

ptr::CountedPointer<UnitsManager> LevelBoard::GetUnitsManager() const {
    return managers.GetAs<UnitsManager>(MANAGER_UNITS);
}

bool LevelBoard::IsBalloonStationBuilt() {
    return false;
}

void LevelBoard::InitGrid(const ptr::CountedPointer<LevelData>& level) {
    const LevelData& record = *level;
    columnCount = kDefaultColumns;
    rowCount = kDefaultRows;
    cellCount = kDefaultColumns * kDefaultRows;
    passResourcesMode = false;
    passUnblockedMode = false;
    levelData = level;

    // The record's own counts replace the defaults set above, and cellCount must follow both,
    // since the cells are made from it.
    columnCount = record.GetColumns();
    rowCount = record.GetRows();
    cellCount = columnCount * rowCount;
    // The wave covers the default 64 x 44 grid, or a larger level whole.
    waveChecker.Resize(std::max(rowCount, int(kDefaultRows)), std::max(columnCount, int(kDefaultColumns)),
                       this);
    // The cells have to exist before the passability rows give them their kinds.
    CreateCells(cellCount);
    LoadPassabilities(record);
    LoadFog(record);
}

void LevelBoard::ClearGrid() {
    // The cells are reset but stay in the list; CreateCells drops them when the next grid is made.
    for (const CellPtr& cell : cells)
        cell->Reset();
    fog->Reset();
    fogGrid.clear();
    waveChecker.Clear();
    // Drops the board's hold on the record, so a new level has to set levelData again after this
    // call.
    levelData.reset();
    pathTargetItem.reset();
    hoveredItem.reset();
}

} // namespace Pine
