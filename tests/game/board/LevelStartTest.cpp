#include "engine/system/KMiscTools.h"
#include "game/creatures/AnimalsManager.h"
#include "game/creatures/BirdManager.h"
#include "game/managers/BonusManager.h"
#include "game/managers/BrokeManager.h"
#include "game/managers/BuildingsManager.h"
#include "game/creatures/FishManager.h"
#include "game/board/GameEventId.h"
#include "game/tutorials/HelpManager.h"
#include "game/managers/InteractionManager.h"
#include "game/managers/LevelManager.h"
#include "game/resources/Resources.h"
#include "game/resources/ResourcesManager.h"
#include "game/tutorials/TutorialsManager.h"
#include "game/workers/UnitsManager.h"
#include "game/scenery/Weather.h"
#include "tests/framework/graphics/GLTestWindow.h"
#include "tests/game/board/LevelTestSupport.h"

#include <algorithm>
#include <set>

// A level started on the game screen over the real loader and the real board: the managers in
// their order, every item placed and sorted, the start handshake, and what a level leaves behind.

namespace {

using leveltest::EventLog;
using leveltest::FixtureTree;
using leveltest::LevelApp;
using leveltest::ManualClock;
using Strings = std::vector<std::string>;

// A manager of the board's own class that writes its calls to the log.
template <typename Manager> class Logged : public Manager {
  public:
    Logged(Strings& log, std::string name) : log(log), name(std::move(name)) {}
    void Init(Pine::LevelBoard* board) override {
        log.push_back("init " + name);
        Manager::Init(board);
    }
    void Update(int elapsedMs) override {
        log.push_back("update " + name + " " + std::to_string(elapsedMs));
        Manager::Update(elapsedMs);
    }
    Strings& log;
    std::string name;
};

// A board whose managers say when they are made, set up and updated.
class RecordingBoard : public Pine::LevelBoard {
  public:
    explicit RecordingBoard(Strings& log, bool valleyBoard = false) : log(log) { valley = valleyBoard; }

  protected:
    Pine::BaseManager* MakeManager(Pine::enManager slot) override {
        switch (slot) {
        case Pine::MANAGER_ANIMALS:
            return Make<Pine::AnimalsManager>("animals");
        case Pine::MANAGER_INTERACTION:
            return Make<Pine::InteractionManager>("interaction");
        case Pine::MANAGER_BONUS:
            return Make<Pine::BonusManager>("bonus");
        case Pine::MANAGER_BUILDINGS:
            return Make<Pine::BuildingsManager>("buildings");
        case Pine::MANAGER_UNITS:
            return Make<Pine::UnitsManager>("units");
        case Pine::MANAGER_LEVEL:
            return Make<Pine::LevelManager>("level");
        case Pine::MANAGER_RESOURCES:
            return Make<Pine::ResourcesManager>("resources");
        case Pine::MANAGER_HELP:
            return Make<Pine::HelpManager>("help");
        case Pine::MANAGER_TUTORIALS:
            return Make<Pine::TutorialsManager>("tutorials");
        case Pine::MANAGER_BROKE:
            return Make<Pine::BrokeManager>("broke");
        case Pine::MANAGER_FISH:
            return Make<Pine::FishManager>("fish");
        case Pine::MANAGER_BIRD:
            return Make<Pine::BirdManager>("bird");
        default:
            return nullptr;
        }
    }

  private:
    template <typename Manager> Pine::BaseManager* Make(const std::string& name) {
        log.push_back("make " + name);
        return new Logged<Manager>(log, name);
    }
    Strings& log;
};

class LevelStart : public GLTestWindow {
  protected:
    void SetUp() override {
        GLTestWindow::SetUp();
        app = std::make_unique<LevelApp>(window.get());
        ASSERT_EQ(app->error, "");
    }
    void TearDown() override {
        app.reset();
        GLTestWindow::TearDown();
    }
    void Start(int index, const std::string& id) {
        ASSERT_TRUE(app->Load(index, id));
        app->StartGame(index);
        ASSERT_EQ(app->fatals, Strings());
    }

    FixtureTree tree{{"level90"}};
    ManualClock clock;
    std::unique_ptr<LevelApp> app;
};

// The managers are made in their order, each set up before the next, with their level data;
// a valley board makes all but the animals manager.
TEST_F(LevelStart, MakesTheManagersInTheirOrder) {
    ASSERT_TRUE(app->Load(90, "90"));
    for (bool valley : {false, true}) {
        Strings log;
        RecordingBoard board(log, valley);
        board.Init(90, app->GetLevelData());
        ASSERT_EQ(app->fatals, Strings());
        Strings expected;
        for (const char* name : {"animals", "interaction", "bonus", "buildings", "units", "level",
                                 "resources", "help", "tutorials", "broke", "fish", "bird"}) {
            if (valley && std::string(name) == "animals")
                continue;
            expected.push_back(std::string("make ") + name);
            // The tutorials and the breakdowns are set up by their own level loading.
            if (std::string(name) != "tutorials" && std::string(name) != "broke")
                expected.push_back(std::string("init ") + name);
        }
        EXPECT_EQ(log, expected) << "valley " << valley;
        EXPECT_EQ(bool(board.GetAnimalsManager()), !valley);
        for (int slot = valley ? 1 : 0; slot < Pine::MANAGER_COUNT; ++slot)
            EXPECT_EQ(board.GetManager(Pine::enManager(slot))->GetBoard(), &board) << slot;
        EXPECT_EQ(board.GetLevelManager()->goals.size(), 1u);
        EXPECT_EQ(board.GetManager(Pine::MANAGER_HELP).staticCast<Pine::HelpManager>()->helpTags,
                  Strings{"t_tree"});
        EXPECT_EQ(board.GetManager(Pine::MANAGER_TUTORIALS).staticCast<Pine::TutorialsManager>()->GetTasks(),
                  app->GetLevelData()->GetTutorialSteps());
        // The demo schedule has nothing for this level.
        EXPECT_TRUE(
            board.GetManager(Pine::MANAGER_BROKE).staticCast<Pine::BrokeManager>()->GetTasks().empty());
        // The generators of the board, none on this one.
        EXPECT_TRUE(board.GetManager(Pine::MANAGER_RESOURCES)
                        .staticCast<Pine::ResourcesManager>()
                        ->GetGenerators()
                        .empty());
        Pine::EventsManager::GetInstance()->Clear();
    }
    // The demo level makes the same managers in the same order.
    ASSERT_TRUE(app->Load(1, "01"));
    Strings log;
    RecordingBoard board(log);
    board.Init(1, app->GetLevelData());
    ASSERT_EQ(app->fatals, Strings());
    Strings made;
    for (const std::string& entry : log)
        if (entry.rfind("make ", 0) == 0)
            made.push_back(entry.substr(5));
    EXPECT_EQ(made, (Strings{"animals", "interaction", "bonus", "buildings", "units", "level", "resources",
                             "help", "tutorials", "broke", "fish", "bird"}));
    // The demo schedule's farm of the first level.
    ASSERT_EQ(board.GetManager(Pine::MANAGER_BROKE).staticCast<Pine::BrokeManager>()->GetTasks().size(), 1u);
    EXPECT_EQ(
        board.GetManager(Pine::MANAGER_BROKE).staticCast<Pine::BrokeManager>()->GetTasks()[0]->buildingTag,
        "farm");
    Pine::EventsManager::GetInstance()->Clear();
}

// Every record of the file becomes one item on the board: the fishes apart, the rest in the
// main list sorted by row (equal rows keep the file's order), each visible item on its cells, a
// hidden one listed but off its cells, the landing on free ground.
TEST_F(LevelStart, PlacesEveryItemAndSortsThemByRow) {
    for (int level : {90, 1}) {
        SCOPED_TRACE(level);
        Start(level, level == 1 ? "01" : "90");
        Pine::LevelBoard& board = app->Board();
        const auto& records = app->GetLevelData()->GetItems();
        EXPECT_EQ(board.GetItems().size() + board.GetAmbientItems().size(), records.size());
        for (const auto& fishes : board.GetAmbientItems())
            EXPECT_TRUE(fishes->IsTypeAndSubtype("animation", "fishes"));
        int previousRow = -1;
        std::vector<const ItemTemplate*> order;
        for (const auto& item : board.GetItems()) {
            EXPECT_GE(item->GetDepthCell().first, previousRow) << item->templateName;
            previousRow = item->GetDepthCell().first;
            order.push_back(item->GetItemRecord().get());
            // Hidden items and items already done stand on no cell.
            if (!item->IsVisible() || item->IsDone())
                continue;
            EXPECT_EQ(board.GetItemAtCell(item->cellRow, item->cellColumn).get(), item.get())
                << item->templateName;
            for (const auto& [columnOffset, rowOffset] : item->GetCellOffsets())
                EXPECT_EQ(
                    board.GetItemAtCell(item->cellRow + rowOffset, item->cellColumn + columnOffset).get(),
                    item.get())
                    << item->templateName;
        }
        // Within a row the file's order stays.
        for (size_t i = 1; i < order.size(); ++i) {
            const auto& a = board.GetItems()[i - 1];
            const auto& b = board.GetItems()[i];
            if (a->GetDepthCell().first != b->GetDepthCell().first)
                continue;
            auto indexOf = [&](const ItemTemplate* record) {
                return std::find_if(records.begin(), records.end(),
                                    [&](const auto& entry) { return entry.get() == record; }) -
                       records.begin();
            };
            EXPECT_LT(indexOf(order[i - 1]), indexOf(order[i]));
        }
        app->EndGame(false);
    }
    // The fixture's hidden tree and landing.
    Start(90, "90");
    Pine::LevelBoard& board = app->Board();
    auto hiddenTree = std::find_if(board.GetItems().begin(), board.GetItems().end(), [](const auto& item) {
        return item->cellColumn == 12 && item->cellRow == 9;
    });
    ASSERT_NE(hiddenTree, board.GetItems().end());
    EXPECT_FALSE((*hiddenTree)->IsVisible());
    // It stood on its cells before it was hidden, and keeps them.
    EXPECT_EQ(board.GetItemAtCell(9, 12).get(), hiddenTree->get());
}

// The start handshake: the level is loaded (75), the panel shows the click-to-start overlay
// (65), the click (66) makes the board post 76, and the next update starts play.
TEST_F(LevelStart, ReachesTheRunningStateAfterTheHandshake) {
    // The start clears the bus, so the log listens anew each time.
    EventLog events;
    for (const std::pair<int, std::string>& level : {std::pair<int, std::string>{90, "90"}, {1, "01"}}) {
        SCOPED_TRACE(level.second);
        Start(level.first, level.second);
        Pine::LevelBoard& board = app->Board();
        events.entries.clear();
        Pine::EventsManager::GetInstance()->AddListener(&events);
        app->Ticks(clock, 3);
        auto handshake = [&] {
            Strings found;
            for (int id : {75, 65, 66, 76})
                for (const std::string& entry : events.Of(id))
                    found.push_back(entry);
            return found;
        };
        EXPECT_EQ(handshake(), Strings{"75"});
        EXPECT_FALSE(board.IsRunning());
        auto post = [](Pine::GameEventId id) {
            Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(id), nullptr, 0, 0);
        };
        post(Pine::GameEventId::hud_shown);
        app->Tick(clock);
        ASSERT_EQ(board.children.size(), 1u);
        EXPECT_FALSE(board.IsRunning());
        post(Pine::GameEventId::click_to_start);
        app->Tick(clock);
        EXPECT_TRUE(board.children.empty());
        EXPECT_FALSE(board.IsRunning());
        EXPECT_EQ(app->GetWidgetManager()->focusWidget, &board);
        app->Tick(clock);
        EXPECT_TRUE(board.IsRunning());
        EXPECT_EQ(handshake(), (Strings{"75", "65", "66", "76"}));
        // The end of play by loss, stop or a new start.
        for (Pine::GameEventId id : {Pine::GameEventId::level_lost, Pine::GameEventId::level_stopped,
                                     Pine::GameEventId::level_loaded}) {
            post(Pine::GameEventId::on_start);
            app->Tick(clock);
            ASSERT_TRUE(board.IsRunning());
            post(id);
            app->Tick(clock);
            EXPECT_FALSE(board.IsRunning()) << Pine::ToInt(id);
        }
    }
}

// Before the click to start only the visuals, the ambient items, the fish and the animals move:
// no manager of play, no item's action clock. Once running, the managers run in their order
// with the frame's milliseconds; a paused board only repaints.
TEST_F(LevelStart, PreStartFreezesTheClock) {
    ASSERT_TRUE(app->Load(90, "90"));
    // The stock the game screen would make.
    Pine::Resources::CreateInstance();
    Strings log;
    RecordingBoard board(log);
    board.Init(90, app->GetLevelData());
    log.clear();
    auto tree = board.FindItemByTag("t_tree");
    ASSERT_TRUE(tree);
    tree->StartAction();
    tree->clockOn = true;
    for (int i = 0; i < 5; ++i) {
        clock.Advance(10);
        board.Update();
    }
    Strings ambient;
    for (int i = 0; i < 5; ++i) {
        ambient.push_back("update fish 10");
        ambient.push_back("update animals 10");
    }
    EXPECT_EQ(log, ambient);
    EXPECT_EQ(tree->actionElapsed, 0);
    EXPECT_EQ(tree->animationClock, 50);

    log.clear();
    board.SetPaused(true);
    clock.Advance(10);
    board.Update();
    EXPECT_EQ(log, Strings());
    EXPECT_EQ(tree->animationClock, 50);
    board.SetPaused(false);

    Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::on_start), nullptr, 0, 0);
    clock.Advance(10);
    board.Update();
    EXPECT_TRUE(board.IsRunning());
    log.clear();
    clock.Advance(10);
    board.Update();
    EXPECT_EQ(log,
              (Strings{"update fish 10", "update animals 10", "update interaction 10", "update buildings 10",
                       "update units 10", "update level 10", "update resources 10", "update tutorials 10",
                       "update help 10", "update bonus 10", "update broke 10"}));
    EXPECT_EQ(tree->actionElapsed, 20);
    // A stall counts as 200 ms at most.
    log.clear();
    clock.Advance(5000);
    board.Update();
    EXPECT_EQ(log.front(), "update fish 200");
    Pine::EventsManager::GetInstance()->Clear();
    Pine::Resources::ReleaseInstance();
}

// Leaving a level empties the board, and starting the same level twenty times in a row gives
// the same items each time while the items of the earlier starts are gone.
TEST_F(LevelStart, LeavingALevelClearsEverything) {
    std::vector<ptr::CountedPointer<Pine::LevelItem>> first;
    size_t count = 0;
    for (int round = 0; round < 20; ++round) {
        Start(1, "01");
        Pine::LevelBoard& board = app->Board();
        if (round == 0) {
            first = board.GetItems();
            count = board.GetItems().size();
        }
        EXPECT_EQ(board.GetItems().size(), count);
        EXPECT_EQ(board.GetAmbientItems().size(), 1u);
        app->Ticks(clock, 2);
        app->EndGame(false);
        EXPECT_TRUE(board.GetItems().empty());
        EXPECT_TRUE(board.GetAmbientItems().empty());
        EXPECT_TRUE(board.GetRemains().empty());
        EXPECT_TRUE(board.GetPendingAdditions().empty());
        EXPECT_TRUE(board.GetOverImages().GetImages().empty());
        EXPECT_FALSE(board.GetLevelData());
        EXPECT_FALSE(board.GetLevelManager());
        EXPECT_FALSE(board.GetHoveredItem());
        for (int layer = 0; layer < board.GetItemsContainer().GetLayerCount(); ++layer)
            EXPECT_TRUE(board.GetItemsContainer().GetLayer(layer).empty());
        for (const auto& cell : board.GetCells())
            EXPECT_FALSE(cell->item);
    }
    // Nothing of the game holds the first start's items any more.
    for (const auto& item : first)
        EXPECT_EQ(item.useCount(), 1) << item->templateName;
}

// The screen made at the first start is reused, from an empty bus and stock, and the level's
// starting values reach the stock and the clock.
TEST_F(LevelStart, ReusesTheBoardAndAppliesTheStartingValues) {
    Start(90, "90");
    EXPECT_TRUE(app->IsInLevel());
    Pine::Game* screen = app->GetGameScreen();
    Pine::LevelBoard* board = &app->Board();
    EXPECT_EQ(Pine::gCurrentBoard, board);
    EXPECT_EQ(board->y, Pine::LevelBoard::kPanelHeight);
    EXPECT_EQ(board->height, 768 - Pine::LevelBoard::kPanelHeight);
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    EXPECT_EQ(stock.GetFood(), 5);
    EXPECT_EQ(stock.GetWood(), 20);
    EXPECT_EQ(stock.GetGold(), 0);
    const Pine::LevelManager& levelClock = *board->GetLevelManager();
    EXPECT_EQ(levelClock.totalTime, 134966);
    EXPECT_EQ(levelClock.remainingTime, 134966);
    EXPECT_EQ(levelClock.hourLength, 4000);
    EXPECT_EQ(levelClock.bonusDuration, 5000);
    app->EndGame(false);
    EXPECT_FALSE(app->IsInLevel());
    EXPECT_EQ(stock.GetFood(), 0);
    EXPECT_EQ(app->GetGameScreen()->GetLevel(), -1);
    size_t children = app->GetGameScreen()->children.size();
    Start(90, "90");
    EXPECT_EQ(app->GetGameScreen(), screen);
    EXPECT_EQ(&app->Board(), board);
    EXPECT_EQ(app->GetGameScreen()->children.size(), children);
    EXPECT_EQ(app->GetGameScreen()->GetLevel(), 90);
}

} // namespace

namespace {

// A level the board cannot start stops with the level's fatal message, which names the level
// file, the element and what is wrong, instead of a crash part-way through the start.
TEST_F(LevelStart, ABrokenLevelStopsWithTheLevelDataMessage) {
    const std::string small =
        testsupport::readFile(testsupport::sourceDir() + "/tests/game/board/fixtures/level32.xml");
    const std::string prefix = "LevelData: error in res/xml/levels/level95.xml - ";
    const struct Case {
        const char* what;
        std::string from;
        std::string to;
        std::string fatal;
    } cases[] = {
        {"an item past the last column", "x=\"4\" y=\"2\" tag=\"t_tree\"", "x=\"20\" y=\"2\" tag=\"t_tree\"",
         prefix + "item 'tree_1' (x 20, y 2) covers the cell (row 2, column 20) outside the 20 x 12 board"},
        {"an item left of the grid", "x=\"4\" y=\"2\" tag=\"t_tree\"", "x=\"-4\" y=\"2\" tag=\"t_tree\"",
         prefix + "item 'tree_1' (x -4, y 2) covers the cell (row 2, column -4) outside the 20 x 12 board"},
        {"an item past the last row", "x=\"4\" y=\"2\" tag=\"t_tree\"", "x=\"4\" y=\"12\" tag=\"t_tree\"",
         prefix + "item 'tree_1' (x 4, y 12) covers the cell (row 12, column 4) outside the 20 x 12 board"},
        {"no settings", "<settings ", "<setting ", prefix + "no \"settings\""},
        {"a background the manifest lacks", "IMG_EP01_BG", "IMG_EP01_NO_BG",
         prefix + "\"bgimage_id\" of \"settings\" names the picture 'IMG_EP01_NO_BG', which no loaded resource "
                  "group holds"},
        {"a road texture the manifest lacks", "IMG_SH_ROAD_DELIM", "IMG_SH_NO_DELIM",
         prefix + "\"texture_delim\" of \"road\" names the picture 'IMG_SH_NO_DELIM', which no loaded resource "
                  "group holds"},
        {"an over-image the manifest lacks", "</items>",
         "</items><over_images><img image_id=\"IMG_NO_OVER\" tag=\"o\" x=\"0\" y=\"0\"/></over_images>",
         prefix + "\"image_id\" of \"img\" names the picture 'IMG_NO_OVER', which no loaded resource group "
                  "holds"},
        {"no passabilities", "passabilities", "passability",
         "LevelBoard: error in res/xml/levels/level95.xml - no passabilities: 44 rows of 64 columns expected"},
        {"a passability row too few", "<row tiles=\"11111111111111111111\"/>\n  </passabilities>",
         "</passabilities>",
         "LevelBoard: error in res/xml/levels/level95.xml - wrong passabilities rows count: 12 expected, 11 found"},
        {"a short passability row", "<row tiles=\"11111111111111111111\"/>", "<row tiles=\"1111111111111111111\"/>",
         "LevelBoard: error in res/xml/levels/level95.xml - wrong passabilities columns count in line '00': 20 "
         "expected, 19 found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::string text = small;
        ASSERT_NE(text.find(c.from), std::string::npos);
        for (size_t at = text.find(c.from); at != std::string::npos; at = text.find(c.from, at + c.to.size()))
            text.replace(at, c.from.size(), c.to);
        testsupport::writeFile("res/xml/levels/level95.xml", text);
        Pine::Resources::CreateInstance();
        auto board = std::make_unique<Pine::LevelBoard>();
        board->Resize(0, 54, 1024, 714);
        EXPECT_NO_THROW({
            if (app->Load(95, "95"))
                board->Init(95, app->GetLevelData());
        });
        EXPECT_EQ(app->fatals, Strings{c.fatal});
        board.reset();
        Pine::EventsManager::GetInstance()->Clear();
        Pine::Resources::ReleaseInstance();
    }
}

} // namespace

namespace {

// A "res_section" that names no resource group loads nothing of the level's own; the level can
// still start with the pictures other groups hold, so it is one log line naming the file.
TEST_F(LevelStart, AResourceSectionNamingNoGroupIsLogged) {
    std::string text = testsupport::readFile(testsupport::sourceDir() + "/tests/game/board/fixtures/level32.xml");
    const std::string from = "res_section=\"LEVEL01\"";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "res_section=\"LEVEL_O1\"");
    testsupport::writeFile("res/xml/levels/level95.xml", text);
    testsupport::TempDir logFolder;
    // Lines logged before any log is open wait for the first one: they go to a log of their own.
    KMiscTools::enableLog(logFolder.file("before.txt").c_str(), "level", "test", false);
    KMiscTools::closeLog();
    KMiscTools::enableLog(logFolder.file("log.txt").c_str(), "level", "test", false);
    Pine::Resources::CreateInstance();
    auto board = std::make_unique<Pine::LevelBoard>();
    board->Resize(0, 54, 1024, 714);
    ASSERT_TRUE(app->Load(95, "95"));
    board->Init(95, app->GetLevelData());
    KMiscTools::closeLog();
    EXPECT_EQ(app->fatals, Strings());
    const std::string log = testsupport::readFile(logFolder.file("log.txt"));
    EXPECT_NE(log.find("LevelData::CheckBoardStart: WARNING : res/xml/levels/level95.xml - \"res_section\" of "
                       "\"settings\" names 'LEVEL_O1', which is no resource group"),
              std::string::npos)
        << log;
    board.reset();
    Pine::EventsManager::GetInstance()->Clear();
    Pine::Resources::ReleaseInstance();
}

} // namespace
