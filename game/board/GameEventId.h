#pragma once

namespace Pine {

// The program-wide list of event ids carried by the event bus. Ids 1, 4, 6, 38 and 74 are free.
enum class GameEventId : int {
    item_delivered = 2,
    worker_home_empty = 3,
    worker_home = 5,
    resource_food = 7,
    resource_gold = 8,
    resource_wood = 9,
    resource_stones = 10,
    bonus_activated = 11,
    bonus_expired = 12,
    bonus_collected = 13,
    level_counter_reached = 14,
    time_over = 15,
    time_low = 16,
    evening = 17,
    first_click = 18,
    is_accessible = 19,
    resource_taken = 20,
    bonus_taken = 21,
    key_taken = 22,
    obstacle_work_started = 23,
    obstacle_hacked = 24,
    obstacle_wood_cleared = 25,
    bridge_work_started = 26,
    bridge_built = 27,
    repair_work_started = 28,
    building_repaired = 29,
    construction_work_started = 30,
    building_built = 31,
    site_building_finished = 32,
    artefact_work_started = 33,
    artefact_found = 34,
    artefact_delivered = 35,
    res_generator_work_started = 36,
    gather_complete = 37,
    obstacle_dug = 39,
    ladder_work_started = 40,
    ladder_built = 41,
    rope_work_started = 42,
    rope_built = 43,
    teleport_work_started = 44,
    teleport_key_delivered = 45,
    guard_work_started = 46,
    teleport_unlocked = 47,
    board_items_changed = 48,
    bonus_generated = 49,
    road_section_unreachable = 50,
    road = 51,
    road_segment_complete = 52,
    road_segment_busy = 53,
    road_worker_sent = 54,
    workers_granted = 55,
    building_complete = 56,
    building_work_started = 57,
    earthquake = 58,
    on_break = 59,
    task_delivered = 60,
    task_progress = 61,
    clicks_action_complete = 62,
    tag_action = 63,
    action_accepted = 64,
    hud_shown = 65,
    click_to_start = 66,
    win_effect_done = 67,
    township_done = 68,
    fence_done = 69,
    item_info_closed = 70,
    on_animal = 71,
    animal = 72,
    animal_gone = 73,
    level_loaded = 75,
    on_start = 76,
    goals_complete = 77,
    level_won = 78,
    level_lost = 79,
    level_stopped = 80,
    res_generator_produced = 81,
    resource_item_appeared = 82,
};

// The event id as the bus carries it.
constexpr int ToInt(GameEventId id) {
    return static_cast<int>(id);
}

// Which event object carries an id: a plain event, a complete event (a text) or a tag event.
enum class GameEventKind { plain, complete, tag };

struct GameEventInfo {
    GameEventId id;
    const char* name;
    GameEventKind kind;
};

// Every id in ascending order.
const GameEventInfo* GetGameEvents(int* count);
// The id's entry, or null for a free or unknown id.
const GameEventInfo* FindGameEvent(int id);
// The id's name, or "" for a free or unknown id (for log lines).
const char* GetGameEventName(int id);

} // namespace Pine
