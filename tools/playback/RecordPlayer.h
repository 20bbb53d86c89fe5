#pragma once

#include "engine/graphics/KGraphic.h"
#include "engine/image/KImage.h"
#include "engine/window/KWindow.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/levelscreen/Game.h"
#include "game/board/LevelBoard.h"
#include "game/resources/Resources.h"
#include "game/road/Road.h"
#include "game/road/RoadSection.h"
#include "game/items/LevelItem.h"
#include "platform/system/Clock.h"
#include "tools/playback/InputRecord.h"
#include "tools/playback/PlayerInput.h"
#include "tools/playback/ProgramScript.h"
#include "tools/playback/VisibleParts.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <set>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace playtest {

// The real program from start-up, played by records: each record's events go into the window's
// input queue at their ticks, before that tick's update pumps the queue, and the next record
// starts where the one before ends. The program's clock is the script's: every pause of the
// main loop moves it on, so the game runs as fast as the machine can update and draw it, and
// the same records give the same game on every run.
class RecordPlayer : public programtest::ProgramScript {
  public:
    RecordPlayer() {
        // The fireworks' shuffle is the one draw the program makes from the C library.
        std::srand(1);
        mainThread = std::this_thread::get_id();
        now = RealNanoseconds();
        platform::setClockSource(&Now);
        tickLimit = 60 * 60 * 100;
    }
    ~RecordPlayer() override { platform::setClockSource(nullptr); }

    // Adds a record after those added before; false when it had errors (in errors).
    bool Add(const InputRecord& record, const std::string& name) {
        for (const std::string& error : record.errors)
            errors.push_back(name + " " + error);
        starts.push_back(recordEnd);
        for (const InputEvent& event : record.events) {
            timeline.push_back(event);
            timeline.back().tick += recordEnd;
        }
        recordEnd += record.length;
        return record.errors.empty();
    }
    // The tick at which the record added as number index (from 0) begins.
    int StartOf(size_t index) const { return index < starts.size() ? starts[index] : -1; }
    int End() const { return recordEnd; }

    bool Init() override {
        const bool ready = ProgramScript::Init();
        Deliver();
        return ready;
    }

    void UpdateTick() override {
        // The loader's work takes no game time: an update waits for it, so the first update
        // that sees it done is the same on every run.
        for (int waited = 0; loaderStarted && !loaderDone && waited < 300000; ++waited)
            platform::sleepMilliseconds(1);
        ProgramScript::UpdateTick();
        Deliver();
        if (trace.is_open())
            Trace();
    }

    // With KELVARA_PLAY_TRACE naming a folder, what a record's writer needs goes into its
    // trace.txt (see records/README.md), and with KELVARA_PLAY_PICTURES=n a picture of the
    // window every n ticks into the same folder.
    void TraceInto(const std::string& folder, int pictureTicks) {
        traceFolder = folder;
        trace.open(folder + "/trace.txt");
        pictureEvery = pictureTicks;
    }
    void DrawFrame(Pine::Graphics* g) override {
        const bool picture = pictureEvery > 0 && ticks >= nextPicture;
        // On the script's clock the main loop draws after every update; frames between two of
        // ours are left out, with their presenting.
        skipped = !picture && ticks < nextDraw;
        if (skipped)
            return;
        nextDraw = ticks + drawEvery;
        if (picture)
            widgetManager->MarkAllDirty();
        ProgramScript::DrawFrame(g);
        if (!picture)
            return;
        nextPicture = ticks + pictureEvery;
        Pine::Graphics::EndRenderTarget();
        if (Pine::gUseScreenImage && Pine::gScreenImage)
            if (KGraphic* screen = Pine::gScreenImage->GetKGraphic())
                screen->blitRect(0, 0, float(width), float(height), 0, 0, false, false);
        const std::string path = traceFolder + "/tick" + std::to_string(ticks) + ".png";
        window->saveBackBuffer(path.c_str(), KImage::kTypePng, 0, 0);
        if (Pine::gUseScreenImage && Pine::gScreenImage && graphics)
            graphics->PrepareForDraw();
    }

    void PresentFrame(int32_t& lastReading, double& owedTime) override {
        if (!skipped)
            ProgramScript::PresentFrame(lastReading, owedTime);
    }

    // Draws the whole window at once and reads it back, top row first, red in the low byte: a
    // look at what the player sees between two updates, which leaves the game's own frames as
    // they were.
    std::vector<uint32_t> DrawAndRead(const std::string& scratchPath) {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
        if (!graphics || !window)
            return pixels;
        widgetManager->MarkAllDirty();
        ProgramScript::DrawFrame(graphics);
        Pine::Graphics::EndRenderTarget();
        if (Pine::gUseScreenImage && Pine::gScreenImage)
            if (KGraphic* screen = Pine::gScreenImage->GetKGraphic())
                screen->blitRect(0, 0, float(width), float(height), 0, 0, false, false);
        const bool saved = window->saveBackBuffer(scratchPath.c_str(), KImage::kTypeTga, 0, 0);
        if (Pine::gUseScreenImage && Pine::gScreenImage)
            graphics->PrepareForDraw();
        std::ifstream file(scratchPath, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        KImage image;
        if (saved &&
            image.decodeImage(KImage::kTypeTga, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) &&
            image.getPixels() && image.getWidth() == width && image.getHeight() == height)
            pixels.assign(image.getPixels(), image.getPixels() + pixels.size());
        return pixels;
    }

    // Whether the last DrawFrame drew, or left the frame out.
    bool LastFrameDrawn() const { return !skipped; }

    // Updates between two drawn frames (1 draws every frame).
    int drawEvery = 10;
    std::vector<std::string> errors;

  protected:
    void Sleep(int32_t milliseconds) override {
        // Exactly the pause asked for: the loop pauses one 10 ms step before each update, so the
        // board moves 10 ms every update however often frames are drawn.
        now += int64_t(std::max(milliseconds, 0)) * 1000000;
    }

  private:
    void Trace() {
        std::string shown;
        for (const auto& [name, dialog] : widgetManager->namedDialogs)
            if (dialog && dialog->visible)
                shown += " " + name;
        if (dialogManager->IsFading() || widgetManager->fadeLevel != 0.0f)
            shown += " (fading)";
        Line("dialogs" + shown, lastDialogs);
        Pine::Game* level = GetGameScreen();
        const Pine::LevelBoard* board = level ? level->GetBoard().get() : nullptr;
        if (!board) {
            listed = false;
            things.clear();
            described.clear();
            return;
        }
        const Pine::Resources& stock = *Pine::Resources::GetInstance();
        Line("level " + std::to_string(level->GetLevel()) + (level->IsPaused() ? " paused" : "") +
                 (board->IsRunning() ? " running" : "") + " food " + std::to_string(stock.GetFood()) +
                 " wood " + std::to_string(stock.GetWood()) + " stones " + std::to_string(stock.GetStones()) +
                 " gold " + std::to_string(stock.GetGold()),
             lastLevel);
        if (!board->IsRunning())
            return;
        if (!listed)
            trace << ticks << ": board at " << board->x << "," << board->y << "\n";
        // Items as they come, go and come within reach; the road's sections as they change.
        std::vector<std::string> now;
        for (const auto& item : board->GetItems())
            now.push_back(item->templateName + " [" + item->GetTag() + "] at " +
                          std::to_string(board->x + item->hitCenterX) + "," +
                          std::to_string(board->y + item->hitCenterY) +
                          (item->IsAccessible() ? "" : " (out of reach)"));
        Pine::Road& road = const_cast<Pine::LevelBoard*>(board)->GetRoad();
        for (int i = 0; i < road.GetSectionCount(); ++i) {
            const auto section = road.GetSection(i);
            now.push_back("road " + std::to_string(i) + " at " +
                          std::to_string(board->x + int(section->middle.x)) + "," +
                          std::to_string(board->y + int(section->middle.y)) + " state " +
                          std::to_string(section->state) + (section->busy ? " busy" : ""));
        }
        std::sort(now.begin(), now.end());
        std::vector<std::string> gone, came;
        std::set_difference(things.begin(), things.end(), now.begin(), now.end(), std::back_inserter(gone));
        std::set_difference(now.begin(), now.end(), things.begin(), things.end(), std::back_inserter(came));
        for (const std::string& thing : gone)
            trace << ticks << ":   - " << thing << "\n";
        for (const std::string& thing : came)
            trace << ticks << ":   + " << thing << "\n";
        things = std::move(now);
        listed = true;
        // Where a player clicks the items that came: the middle of what the frame shows of each.
        auto* drawn = const_cast<Pine::LevelBoard*>(board);
        std::vector<ptr::CountedPointer<Pine::LevelItem>> fresh;
        for (const auto& item : board->GetItems())
            if (visibleparts::PlayerCanClick(*drawn, *item) && described.insert(item.get()).second)
                fresh.push_back(item);
        if (fresh.empty())
            return;
        const visibleparts::DrawFrame draw = [this] { return DrawAndRead(traceFolder + "/frame.tga"); };
        const visibleparts::Frame frame = draw();
        for (const auto& item : fresh) {
            const visibleparts::Part part = visibleparts::ShownPart(*item, frame, draw);
            trace << ticks << ":   shows " << item->templateName << " [" << item->GetTag() << "] " << part.pixels
                  << " pixels, centre " << part.x << "," << part.y << "\n";
        }
    }
    // A line when what it says changed.
    void Line(const std::string& text, std::string& last) {
        if (text == last)
            return;
        last = text;
        trace << ticks << ": " << text << "\n";
        trace.flush();
    }

    static int64_t RealNanoseconds() {
        timespec real{};
        clock_gettime(CLOCK_MONOTONIC, &real);
        return int64_t(real.tv_sec) * 1000000000LL + real.tv_nsec;
    }
    // Only the main loop runs on the script's time; the loader paces itself by the real clock.
    static int64_t Now() { return std::this_thread::get_id() == mainThread ? now.load() : RealNanoseconds(); }

    // Sends the events due by now: those of tick t after t updates.
    void Deliver() {
        while (delivered < timeline.size() && timeline[delivered].tick <= ticks)
            Send(timeline[delivered++]);
    }

    static void Send(const InputEvent& event) {
        switch (event.kind) {
        case InputKind::Move:
            playback::PointerMove(event.x, event.y);
            break;
        case InputKind::Down:
        case InputKind::Up:
            playback::PointerMove(event.x, event.y);
            playback::Button(event.kind == InputKind::Down, event.right, 1, event.x, event.y);
            break;
        case InputKind::Click:
            playback::PointerMove(event.x, event.y);
            playback::Button(true, event.right, 1, event.x, event.y);
            playback::Button(false, event.right, 1, event.x, event.y);
            break;
        case InputKind::DoubleClick:
            playback::PointerMove(event.x, event.y);
            for (int clicks : {1, 2}) {
                playback::Button(true, event.right, clicks, event.x, event.y);
                playback::Button(false, event.right, clicks, event.x, event.y);
            }
            break;
        case InputKind::Key:
        case InputKind::KeyDown:
        case InputKind::KeyUp:
            if (event.kind != InputKind::KeyUp)
                playback::Key(true, event.name);
            if (event.kind != InputKind::KeyDown)
                playback::Key(false, event.name);
            break;
        case InputKind::Text:
            // A character an event, as a keyboard sends it.
            for (size_t i = 0; i < event.name.size();) {
                size_t length = 1;
                while (i + length < event.name.size() &&
                       (static_cast<unsigned char>(event.name[i + length]) & 0xC0) == 0x80)
                    ++length;
                playback::Typed(event.name.substr(i, length));
                i += length;
            }
            break;
        case InputKind::End:
            break;
        }
    }

    static inline std::atomic<int64_t> now{0};
    static inline std::thread::id mainThread;
    std::vector<InputEvent> timeline;
    std::vector<int> starts;
    int recordEnd = 0;
    size_t delivered = 0;
    std::ofstream trace;
    std::string traceFolder;
    std::string lastDialogs;
    std::string lastLevel;
    bool listed = false;
    std::vector<std::string> things;
    std::set<const void*> described;
    int pictureEvery = 0;
    int nextPicture = 0;
    int nextDraw = 0;
    bool skipped = false;
};

} // namespace playtest
