/*
 * Keeps one constant table that ties each event id to its name and to the kind of event object
 * that carries it. GetGameEvents hands out the whole table for walking, FindGameEvent searches it
 * for one number, and GetGameEventName goes through FindGameEvent to get just the text. The table
 * lasts as long as the program, so the pointers handed out stay valid and are not the caller's to
 * free. Ids come in as plain ints, so a number outside the enum is an ordinary input with a
 * defined answer.
 */
#include "game/board/GameEventId.h"

#include <iterator>

namespace Pine {

namespace {

// Rows follow the enum's ascending order, so a new id goes in at its numeric place. Nothing ties
// the table to the enum at compile time: an id added only to the enum still compiles, but the
// lookups treat it as unknown. A row's index is not its id, as free numbers have no row: id 2 is
// at index 0, id 7 at index 3 and id 82 at index 76, the last of 77 rows. The kind does not follow
// from the name: building_complete is a complete event, building_built a tag event.
const GameEventInfo kGameEvents[] = {
    {GameEventId::item_delivered, "item_delivered", GameEventKind::plain},
    {GameEventId::worker_home_empty, "worker_home_empty", GameEventKind::plain},
    {GameEventId::worker_home, "worker_home", GameEventKind::plain},
    {GameEventId::resource_food, "resource_food", GameEventKind::plain},
    {GameEventId::resource_gold, "resource_gold", GameEventKind::plain},
    {GameEventId::resource_wood, "resource_wood", GameEventKind::plain},
    {GameEventId::resource_stones, "resource_stones", GameEventKind::plain},
    {GameEventId::bonus_activated, "bonus_activated", GameEventKind::plain},
    {GameEventId::bonus_expired, "bonus_expired", GameEventKind::plain},
    {GameEventId::bonus_collected, "bonus_collected", GameEventKind::plain},
    {GameEventId::level_counter_reached, "level_counter_reached", GameEventKind::plain},
    {GameEventId::time_over, "time_over", GameEventKind::plain},
    {GameEventId::time_low, "time_low", GameEventKind::plain},
    {GameEventId::evening, "evening", GameEventKind::plain},
    {GameEventId::first_click, "first_click", GameEventKind::complete},
    {GameEventId::is_accessible, "is_accessible", GameEventKind::tag},
    {GameEventId::resource_taken, "resource_taken", GameEventKind::plain},
    {GameEventId::bonus_taken, "bonus_taken", GameEventKind::plain},
    {GameEventId::key_taken, "key_taken", GameEventKind::plain},
    {GameEventId::obstacle_work_started, "obstacle_work_started", GameEventKind::plain},
    {GameEventId::obstacle_hacked, "obstacle_hacked", GameEventKind::plain},
    {GameEventId::obstacle_wood_cleared, "obstacle_wood_cleared", GameEventKind::plain},
    {GameEventId::bridge_work_started, "bridge_work_started", GameEventKind::plain},
    {GameEventId::bridge_built, "bridge_built", GameEventKind::plain},
    {GameEventId::repair_work_started, "repair_work_started", GameEventKind::plain},
    {GameEventId::building_repaired, "building_repaired", GameEventKind::tag},
    {GameEventId::construction_work_started, "construction_work_started", GameEventKind::plain},
    {GameEventId::building_built, "building_built", GameEventKind::tag},
    {GameEventId::site_building_finished, "site_building_finished", GameEventKind::plain},
    {GameEventId::artefact_work_started, "artefact_work_started", GameEventKind::plain},
    {GameEventId::artefact_found, "artefact_found", GameEventKind::plain},
    {GameEventId::artefact_delivered, "artefact_delivered", GameEventKind::plain},
    {GameEventId::res_generator_work_started, "res_generator_work_started", GameEventKind::plain},
    {GameEventId::gather_complete, "gather_complete", GameEventKind::plain},
    {GameEventId::obstacle_dug, "obstacle_dug", GameEventKind::plain},
    {GameEventId::ladder_work_started, "ladder_work_started", GameEventKind::plain},
    {GameEventId::ladder_built, "ladder_built", GameEventKind::plain},
    {GameEventId::rope_work_started, "rope_work_started", GameEventKind::plain},
    {GameEventId::rope_built, "rope_built", GameEventKind::plain},
    {GameEventId::teleport_work_started, "teleport_work_started", GameEventKind::plain},
    {GameEventId::teleport_key_delivered, "teleport_key_delivered", GameEventKind::plain},
    {GameEventId::guard_work_started, "guard_work_started", GameEventKind::plain},
    {GameEventId::teleport_unlocked, "teleport_unlocked", GameEventKind::plain},
    {GameEventId::board_items_changed, "board_items_changed", GameEventKind::plain},
    {GameEventId::bonus_generated, "bonus_generated", GameEventKind::tag},
    {GameEventId::road_section_unreachable, "road_section_unreachable", GameEventKind::plain},
    {GameEventId::road, "road", GameEventKind::plain},
    {GameEventId::road_segment_complete, "road_segment_complete", GameEventKind::plain},
    {GameEventId::road_segment_busy, "road_segment_busy", GameEventKind::tag},
    {GameEventId::road_worker_sent, "road_worker_sent", GameEventKind::plain},
    {GameEventId::workers_granted, "workers_granted", GameEventKind::plain},
    {GameEventId::building_complete, "building_complete", GameEventKind::complete},
    {GameEventId::building_work_started, "building_work_started", GameEventKind::plain},
    {GameEventId::earthquake, "earthquake", GameEventKind::plain},
    {GameEventId::on_break, "on_break", GameEventKind::tag},
    {GameEventId::task_delivered, "task_delivered", GameEventKind::complete},
    {GameEventId::task_progress, "task_progress", GameEventKind::complete},
    {GameEventId::clicks_action_complete, "clicks_action_complete", GameEventKind::plain},
    {GameEventId::tag_action, "tag_action", GameEventKind::tag},
    {GameEventId::action_accepted, "action_accepted", GameEventKind::plain},
    {GameEventId::hud_shown, "hud_shown", GameEventKind::plain},
    {GameEventId::click_to_start, "click_to_start", GameEventKind::plain},
    {GameEventId::win_effect_done, "win_effect_done", GameEventKind::plain},
    {GameEventId::township_done, "township_done", GameEventKind::plain},
    {GameEventId::fence_done, "fence_done", GameEventKind::plain},
    {GameEventId::item_info_closed, "item_info_closed", GameEventKind::plain},
    {GameEventId::on_animal, "on_animal", GameEventKind::plain},
    {GameEventId::animal, "animal", GameEventKind::plain},
    {GameEventId::animal_gone, "animal_gone", GameEventKind::plain},
    {GameEventId::level_loaded, "level_loaded", GameEventKind::plain},
    {GameEventId::on_start, "on_start", GameEventKind::plain},
    {GameEventId::goals_complete, "goals_complete", GameEventKind::plain},
    {GameEventId::level_won, "level_won", GameEventKind::plain},
    {GameEventId::level_lost, "level_lost", GameEventKind::plain},
    {GameEventId::level_stopped, "level_stopped", GameEventKind::plain},
    {GameEventId::res_generator_produced, "res_generator_produced", GameEventKind::plain},
    {GameEventId::resource_item_appeared, "resource_item_appeared", GameEventKind::plain},
};

} // namespace

// The count is optional, but the table has no closing entry, so a caller that passes null cannot
// tell from the rows where they end.
const GameEventInfo* GetGameEvents(int* count) {
    if (count)
        *count = int(std::size(kGameEvents));
    // Valid indexes run from 0 to the count less 1, here 0 to 76.
    return kGameEvents;
}

// Compares ids row by row instead of indexing, because the gaps make id and index drift apart: id
// 5 sits at index 2 and id 39 at index 34.
const GameEventInfo* FindGameEvent(int id) {
    for (const GameEventInfo& info : kGameEvents)
        if (ToInt(info.id) == id)
            return &info;
    // Reached for free ids such as 38 and for numbers outside 2 to 82, negative ones included, so
    // the result has to be checked before it is read.
    return nullptr;
}

// Does not return null, so the result can go straight into a log line: 58 gives "earthquake",
// while the free id 74 gives an empty text.
const char* GetGameEventName(int id) {
    const GameEventInfo* info = FindGameEvent(id);
    return info ? info->name : "";
}

} // namespace Pine
