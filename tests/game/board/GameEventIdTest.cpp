/*
 * Checks the table of game events against a list written out by hand, then sends the same ids over
 * an event bus. Both tests walk kTable: the first compares it row by row with what GetGameEvents
 * returns, and the second uses the row's kind to choose a post call and builds the line a listener
 * should record. Two Recorder objects write to one shared vector, so the order of its lines shows
 * both posting order and listener order. Delivery happens in DispatchEvents, so the expected lines
 * are complete before the first one is recorded.
 */
#include "game/board/GameEventId.h"

#include "framework/events/EventsManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Pine::GameEventId;
using Pine::GameEventKind;

constexpr GameEventKind P = GameEventKind::plain;
constexpr GameEventKind C = GameEventKind::complete;
constexpr GameEventKind T = GameEventKind::tag;

// The kind decides which post call the bus test makes for the row, and so which event class the
// listener has to receive.
struct Row {
    int id;
    const char* name;
    GameEventKind kind;
};

// The published list: every id, its name and the event object that carries it.
const Row kTable[] = {
    {2, "item_delivered", P},
    {3, "worker_home_empty", P},
    {5, "worker_home", P},
    {7, "resource_food", P},
    {8, "resource_gold", P},
    {9, "resource_wood", P},
    {10, "resource_stones", P},
    {11, "bonus_activated", P},
    {12, "bonus_expired", P},
    {13, "bonus_collected", P},
    {14, "level_counter_reached", P},
    {15, "time_over", P},
    {16, "time_low", P},
    {17, "evening", P},
    {18, "first_click", C},
    {19, "is_accessible", T},
    {20, "resource_taken", P},
    {21, "bonus_taken", P},
    {22, "key_taken", P},
    {23, "obstacle_work_started", P},
    {24, "obstacle_hacked", P},
    {25, "obstacle_wood_cleared", P},
    {26, "bridge_work_started", P},
    {27, "bridge_built", P},
    {28, "repair_work_started", P},
    {29, "building_repaired", T},
    {30, "construction_work_started", P},
    {31, "building_built", T},
    {32, "site_building_finished", P},
    {33, "artefact_work_started", P},
    {34, "artefact_found", P},
    {35, "artefact_delivered", P},
    {36, "res_generator_work_started", P},
    {37, "gather_complete", P},
    {39, "obstacle_dug", P},
    {40, "ladder_work_started", P},
    {41, "ladder_built", P},
    {42, "rope_work_started", P},
    {43, "rope_built", P},
    {44, "teleport_work_started", P},
    {45, "teleport_key_delivered", P},
    {46, "guard_work_started", P},
    {47, "teleport_unlocked", P},
    {48, "board_items_changed", P},
    {49, "bonus_generated", T},
    {50, "road_section_unreachable", P},
    {51, "road", P},
    {52, "road_segment_complete", P},
    {53, "road_segment_busy", T},
    {54, "road_worker_sent", P},
    {55, "workers_granted", P},
    {56, "building_complete", C},
    {57, "building_work_started", P},
    {58, "earthquake", P},
    {59, "on_break", T},
    {60, "task_delivered", C},
    {61, "task_progress", C},
    {62, "clicks_action_complete", P},
    {63, "tag_action", T},
    {64, "action_accepted", P},
    {65, "hud_shown", P},
    {66, "click_to_start", P},
    {67, "win_effect_done", P},
    {68, "township_done", P},
    {69, "fence_done", P},
    {70, "item_info_closed", P},
    {71, "on_animal", P},
    {72, "animal", P},
    {73, "animal_gone", P},
    {75, "level_loaded", P},
    {76, "on_start", P},
    {77, "goals_complete", P},
    {78, "level_won", P},
    {79, "level_lost", P},
    {80, "level_stopped", P},
    {81, "res_generator_produced", P},
    {82, "resource_item_appeared", P},
};

// Rows are matched by position, so kTable has to keep the order in which GetGameEvents returns its
// entries, not merely hold the same ids.
TEST(GameEventIds, EveryIdHasItsNameAndKindAndTheFreeIdsHaveNone) {
    int count = 0;
    const Pine::GameEventInfo* events = Pine::GetGameEvents(&count);
    // A fatal assertion, because the loop indexes kTable up to count and a longer event list would
    // run past its end.
    ASSERT_EQ(count, int(std::size(kTable)));
    for (int i = 0; i < count; ++i) {
        const Row& row = kTable[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Pine::ToInt(events[i].id), row.id);
        EXPECT_STREQ(events[i].name, row.name);
        EXPECT_EQ(events[i].kind, row.kind);
        ASSERT_NE(Pine::FindGameEvent(row.id), nullptr);
        EXPECT_STREQ(Pine::GetGameEventName(row.id), row.name);
    }
    // 4, 6, 38 and 74 are gaps inside the range 2 to 82, while the others lie outside it. An
    // unknown id gives a null entry but an empty name, not a null one.
    for (int id : {0, 1, 4, 6, 38, 74, 83, -1}) {
        EXPECT_EQ(Pine::FindGameEvent(id), nullptr) << id;
        EXPECT_STREQ(Pine::GetGameEventName(id), "") << id;
    }
    // The table ties numbers to names held as strings; these lines tie two enumerators to their
    // numbers directly.
    EXPECT_EQ(Pine::ToInt(GameEventId::win_effect_done), 67);
    EXPECT_EQ(Pine::ToInt(GameEventId::goals_complete), 77);
}

// What a listener saw, one line per event: listener, id, object kind, payload.
class Recorder : public Pine::EventListener {
  public:
    // Both pointers are borrowed, so the name and the vector have to outlive the recorder.
    Recorder(const char* name, std::vector<std::string>* seen) : name(name), seen(seen) {}
    void OnEvent(Pine::Event& event) override {
        std::string line = std::string(name) + " " + std::to_string(event.id);
        // The class of the object, not its id, decides the letter, so an id that arrives as the
        // wrong kind shows up as a different line.
        if (auto* complete = dynamic_cast<Pine::CompleteEvent*>(&event))
            line += " C " + complete->text;
        else if (auto* tag = dynamic_cast<Pine::TagEvent*>(&event))
            line += " T " + tag->tag;
        else
            line += " P";
        line += " " + std::to_string(event.param1) + " " + std::to_string(event.param2);
        seen->push_back(line);
        // The line is stored before the callback runs, so the log already holds the event that
        // causes a new post. An empty std::function would throw when called, hence the test.
        if (onEvent)
            onEvent(event);
    }
    const char* name;
    std::vector<std::string>* seen;
    std::function<void(Pine::Event&)> onEvent;
};

// Each id goes out through the post of its kind; every listener sees every event, in posting
// order, as the object of that kind, and what a listener posts meanwhile waits for the next
// dispatch.
TEST(GameEventIds, EveryIdTravelsTheBusInPostingOrderAsItsKind) {
    auto* bus = new Pine::EventsManager();
    std::vector<std::string> seen;
    Recorder first("a", &seen), second("b", &seen);
    bus->AddListener(&first);
    bus->AddListener(&second);
    std::vector<std::string> expected;
    // Counts from 1 and goes into every payload, so two events that changed places would differ in
    // their numbers too.
    int serial = 0;
    for (const Row& row : kTable) {
        ++serial;
        switch (row.kind) {
        case GameEventKind::plain:
            // The second parameter is the negated serial, which would show up a swap of the two.
            // The first row gives "2 P 1 -1"; the listener's name is left out because both
            // listeners must record the same text.
            bus->PostEvent(row.id, &first, serial, -serial);
            expected.push_back(std::to_string(row.id) + " P " + std::to_string(serial) + " " +
                               std::to_string(-serial));
            break;
        case GameEventKind::complete:
            // One number travels with this kind and param2 is expected to be 0: first_click, the
            // fifteenth row, gives "18 C first_click 15 0".
            bus->PostCompleteEvent(row.id, &first, row.name, serial);
            expected.push_back(std::to_string(row.id) + " C " + row.name + " " + std::to_string(serial) +
                               " 0");
            break;
        case GameEventKind::tag:
            bus->PostTagEvent(row.id, &first, row.name, serial);
            expected.push_back(std::to_string(row.id) + " T " + row.name + " " + std::to_string(serial) +
                               " 0");
            break;
        }
    }
    EXPECT_TRUE(seen.empty()) << "posting never delivers";

    // The board posts on_start while it reacts to click_to_start.
    first.onEvent = [&](Pine::Event& event) {
        // Only the first recorder has this callback, so one extra on_start is posted although two
        // listeners see click_to_start.
        if (event.id == Pine::ToInt(GameEventId::click_to_start))
            bus->PostEvent(Pine::ToInt(GameEventId::on_start), &first, 0, 0);
    };
    bus->DispatchEvents();
    // Two lines for each posted event. An on_start delivered within this same dispatch would add
    // two more and fail here, before the loop indexes the vector.
    ASSERT_EQ(seen.size(), 2 * expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Listeners are served in the order they were added, both for one event before the next:
        // expected[0] is matched with seen[0] and seen[1].
        EXPECT_EQ(seen[2 * i], "a " + expected[i]);
        EXPECT_EQ(seen[2 * i + 1], "b " + expected[i]);
    }
    // Dropping the first round leaves just what the second dispatch brings, the on_start posted
    // from the callback.
    seen.clear();
    bus->DispatchEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{"a 76 P 0 0", "b 76 P 0 0"}));
    Pine::EventsManager::GetInstance()->Clear();
}

} // namespace
