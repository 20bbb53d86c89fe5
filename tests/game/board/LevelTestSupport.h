#pragma once

#include "framework/events/EventsManager.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/ImageManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/levelscreen/Game.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"
#include "game/effects/CrossEffect.h"
#include "game/resources/Resources.h"
#include "game/workers/UnitsManager.h"
#include "game/level/LevelData.h"
#include "game/items/LevelItem.h"
#include "game/profiles/ProfileManager.h"
#include "platform/system/Clock.h"
#include "tests/framework/graphics/GLTestWindow.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace leveltest {

// The engine's clock, moved by hand 10 ms at a time.
class ManualClock {
  public:
    ManualClock() { platform::setClockSource(&Now); }
    ~ManualClock() { platform::setClockSource(nullptr); }
    void Advance(int milliseconds) { nanoseconds += int64_t(milliseconds) * 1000000; }

  private:
    static int64_t Now() { return nanoseconds; }
    static inline int64_t nanoseconds = int64_t(1000) * 1000000;
};

// A data tree of its own: the demo data's res/ with the level files of the test added beside
// the demo levels; the folder becomes the working folder the game reads relative paths from.
class FixtureTree {
  public:
    explicit FixtureTree(const std::vector<std::string>& fixtureLevels) {
        namespace fs = std::filesystem;
        previousFolder = fs::current_path();
        const fs::path demo = fs::path(testsupport::binDir()) / "res";
        const fs::path res = fs::path(dir.path()) / "res";
        // Linked or copied, not a symbolic link: the data folder refuses links that lead out of it.
        testsupport::shareTree(demo.string(), res.string());
        for (const std::string& name : fixtureLevels)
            fs::copy_file(fs::path(testsupport::sourceDir()) / "tests/game/board/fixtures" / (name + ".xml"),
                          res / "xml" / "levels" / (name + ".xml"));
        fs::current_path(dir.path());
    }
    ~FixtureTree() { std::filesystem::current_path(previousFolder); }

  private:
    testsupport::TempDir dir;
    std::filesystem::path previousFolder;
};

// The game's application over the demo data with what a level needs loaded: the panel's and
// the levels' pictures, the first episode and level, the string table, the sounds, a widget tree
// and the event bus. Fatal errors are recorded instead of ending the program.
class LevelApp : public Pine::GameApp {
  public:
    explicit LevelApp(KWindow* openWindow) {
        window = openWindow;
        previousHandler =
            Pine::SetFatalErrorHandler([this](const std::string& text) { fatals.push_back(text); });
        imageManager = new Pine::ImageManager();
        fontManager = new Pine::FontManager();
        soundManager = new Pine::SoundManager();
        musicManager = new Pine::MusicManager();
        resourceManager = new Pine::ResourceManager();
        resourceManager->ParseResourcesFile(L"res/xml/resources.xml");
        for (const wchar_t* group :
             {L"INIT", L"INGAME_INTERFACE", L"LEVELS_SHARED", L"EP01", L"LEVEL01", L"TUTORIAL", L"SOUNDS"})
            if (!resourceManager->LoadGroup(group))
                error += NarrowString(resourceManager->GetErrorText());
        if (!LoadStringTable())
            error += "no string table";
        widgetManager = new Pine::WidgetManager(this);
        widgetManager->Resize(Pine::Rect(0, 0, 1024, 768), Pine::Rect(0, 0, 1024, 768));
        profileManager = new Pine::ProfileManager();
        RandomGenerator::Instance().Seed(29);
        std::srand(29);
    }
    ~LevelApp() override {
        Pine::SetFatalErrorHandler(previousHandler);
        ShutdownHook();
        ReleaseManagers();
        window = nullptr; // the test's own
    }

    bool HasFocus() override { return true; }
    // Records the samples played among the names the test watches.
    void PlaySample(int sampleId, bool loop, unsigned argument) override {
        for (const std::string& name : watchedSounds)
            if (GetSoundByName(name, false) == sampleId)
                sounds.push_back(name);
        Pine::GameApp::PlaySample(sampleId, loop, argument);
    }
    Pine::PineImage* CursorImage(int kind) const { return cursorImages[kind]; }
    // Loads "level<id>" into the application's level record.
    bool Load(int index, const std::string& id) { return levelData->LoadLevel(index, id); }
    Pine::LevelBoard& Board() { return *gameScreen->GetBoard(); }

    // One 10 ms step of the main loop's update, on the manual clock.
    void Tick(ManualClock& clock) {
        clock.Advance(10);
        UpdateTick();
        UpdateFraction(1.0f);
        FlushDeferredDeletes();
    }
    void Ticks(ManualClock& clock, int count) {
        for (int i = 0; i < count; ++i)
            Tick(clock);
    }

    std::string error;
    std::vector<std::string> fatals;
    std::vector<std::string> watchedSounds;
    std::vector<std::string> sounds;

  private:
    Pine::FatalErrorHandler previousHandler;
};

// Records the bus's events as "id" or "id:tag", in delivery order.
class EventLog : public Pine::EventListener {
  public:
    void OnEvent(Pine::Event& event) override {
        std::string entry = std::to_string(event.id);
        if (auto* tagged = dynamic_cast<Pine::TagEvent*>(&event))
            entry += ":" + tagged->tag;
        else if (auto* complete = dynamic_cast<Pine::CompleteEvent*>(&event))
            entry += ":" + complete->text;
        entries.push_back(entry);
    }
    // Only the entries of one id.
    std::vector<std::string> Of(int id) const {
        std::vector<std::string> found;
        for (const std::string& entry : entries)
            if (entry == std::to_string(id) || entry.rfind(std::to_string(id) + ":", 0) == 0)
                found.push_back(entry);
        return found;
    }
    std::vector<std::string> entries;
};

// The level board with a units manager that reports a chosen number of idle workers.
class WorkersBoard : public Pine::LevelBoard {
  public:
    class Units : public Pine::UnitsManager {
      public:
        int CountIdleWorkers() const override { return idle; }
        int GetWorkerCount() const override { return workers; }
        bool CanSendWorker() const override { return canSend; }
        int idle = 1;
        int workers = 1;
        bool canSend = false;
    };
    Units& GetUnits() { return *GetUnitsManager().staticCast<Units>(); }
    // What the tests look at and set of the board's own state.
    void SetEpisode(const std::string& code, int level) {
        episode = code;
        levelNumber = level;
    }
    void SetValley(bool on) { valley = on; }
    Pine::PineImage* GetTilesImage() const { return tilesImage.get(); }
    Pine::MultiEffects<Pine::CrossEffect>& GetCrossEffects() {
        return dynamic_cast<Pine::CrossEffects&>(*crossEffects).effects;
    }

  protected:
    Pine::BaseManager* MakeManager(Pine::enManager slot) override {
        return slot == Pine::MANAGER_UNITS ? new Units() : Pine::LevelBoard::MakeManager(slot);
    }
};

// Real levels (the demo data and the small fixture levels of the board tests) on the real board,
// either on the game screen as the level loading dialog starts a level, or on a board of the
// test's own with its stock.
class BoardFixture : public GLTestWindow {
  protected:
    using Strings = std::vector<std::string>;
    using ItemPtr = ptr::CountedPointer<Pine::LevelItem>;

    explicit BoardFixture(std::vector<std::string> fixtureLevels = {"level90", "level91"})
        : tree(fixtureLevels) {}

    void SetUp() override {
        GLTestWindow::SetUp();
        app = std::make_unique<LevelApp>(window.get());
        ASSERT_EQ(app->error, "");
    }
    void TearDown() override {
        if (ownBoard) {
            ownBoard.reset();
            Pine::EventsManager::GetInstance()->Clear();
            Pine::Resources::ReleaseInstance();
        }
        app.reset();
        GLTestWindow::TearDown();
    }
    // The level on the game screen, not yet started by the player.
    void Start(int index, const std::string& id) {
        ASSERT_TRUE(app->Load(index, id));
        app->StartGame(index);
        ASSERT_EQ(app->fatals, Strings());
        Pine::EventsManager::GetInstance()->AddListener(&events);
    }
    // A level as the level loading screen leaves it, with its own and its episode's groups
    // loaded, started by the player.
    void StartLoaded(int index) {
        char id[8];
        std::snprintf(id, sizeof id, "%02d", index);
        ASSERT_TRUE(app->Load(index, id));
        Pine::ResourceManager* resources = app->GetResourceManager();
        for (const std::string& group :
             {app->GetLevelData()->GetResSection(), app->GetLevelData()->GetEpisodeSection()})
            ASSERT_TRUE(resources->LoadGroup(WidenString(group))) << group;
        app->StartGame(index);
        ASSERT_EQ(app->fatals, Strings());
        Pine::EventsManager::GetInstance()->AddListener(&events);
        Play();
    }
    // The level on a board of the test's own, with a stock and idle workers.
    void StartOnBoard(int index, const std::string& id) {
        ASSERT_TRUE(app->Load(index, id));
        Pine::Resources::CreateInstance();
        ownBoard = std::make_unique<WorkersBoard>();
        ownBoard->Resize(0, 54, 1024, 714);
        Pine::EventsManager::GetInstance()->Clear();
        ownBoard->Init(index, app->GetLevelData());
        ASSERT_EQ(app->fatals, Strings());
        Pine::EventsManager::GetInstance()->AddListener(&events);
    }
    // The player's start: the board runs from the next update on.
    void Play() {
        Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::on_start), nullptr, 0,
                                                      0);
        Tick();
        ASSERT_TRUE(Board().IsRunning());
    }
    // The player's start of a level on the game screen: the panel's intro has shown it (or, for a
    // level without one, the test says so in its place) and the start overlay is clicked.
    void StartAfterIntro() {
        Ticks(100);
        if (events.Of(Pine::ToInt(Pine::GameEventId::hud_shown)).empty())
            Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::hud_shown), nullptr,
                                                          0, 0);
        Tick();
        EXPECT_FALSE(Board().IsRunning());
        Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::click_to_start), nullptr,
                                                      0, 0);
        Ticks(2);
        ASSERT_TRUE(Board().IsRunning());
    }
    // One 10 ms update of the board.
    void Tick() {
        if (!ownBoard) {
            app->Tick(clock);
            return;
        }
        clock.Advance(10);
        ownBoard->Update();
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i)
            Tick();
    }
    // Ticks until an event of the id was delivered, at most the limit; the ticks taken, or -1.
    int TicksUntil(int id, int limit) {
        for (int tick = 1; tick <= limit; ++tick) {
            Tick();
            if (!events.Of(id).empty())
                return tick;
        }
        return -1;
    }
    Pine::LevelBoard& Board() { return ownBoard ? *ownBoard : app->Board(); }
    ItemPtr Tagged(const std::string& tag) {
        ItemPtr item = Board().FindItemByTag(tag);
        EXPECT_TRUE(item) << tag;
        return item;
    }
    // The events of these ids delivered since the last call, in order.
    Strings Take(std::initializer_list<int> ids) {
        Strings found;
        for (const std::string& entry : events.entries)
            for (int id : ids)
                if (entry == std::to_string(id) || entry.rfind(std::to_string(id) + ":", 0) == 0)
                    found.push_back(entry);
        events.entries.clear();
        return found;
    }

    FixtureTree tree;
    ManualClock clock;
    std::unique_ptr<LevelApp> app;
    std::unique_ptr<WorkersBoard> ownBoard;
    EventLog events;
};

} // namespace leveltest
