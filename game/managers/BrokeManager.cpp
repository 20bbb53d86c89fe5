/*
 * Runs a level's breakdown schedule as a cycle between a clock and the board's earthquake.
 * LoadLevel reads the tasks and links them to buildings, and a building event arms a task and
 * starts the clock. Update counts up to the current task's time and then starts the quake with the
 * clock stopped. The earthquake event breaks the building, restarts the clock if another break is
 * due and picks the next task.
 */
#include "game/managers/BrokeManager.h"

#include "framework/events/Event.h"
#include "framework/events/EventsManager.h"
#include "framework/util/Utils.h"
#include "framework/util/PugiXml.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/buildings/Building.h"

#include <pugixml.hpp>

namespace Pine {

namespace {

const char kSchedulePath[] = "res/xml/broken.xml";

// A building in any other status passes neither this test nor IsBroken, which is why Restart and
// IsPending can differ about the same task.
bool IsStanding(const Building& building) {
    return building.status == BUILDING_STATUS_NORMAL;
}

bool IsBroken(const Building& building) {
    return building.status == BUILDING_STATUS_BROKEN;
}

// The text a tag or completion event carries; empty for a plain event.
std::string EventText(const Event& event) {
    if (auto* tagged = dynamic_cast<const TagEvent*>(&event))
        return tagged->tag;
    if (auto* complete = dynamic_cast<const CompleteEvent*>(&event))
        return complete->text;
    return std::string();
}

} // namespace

BrokeManager::BrokeManager() = default;

BrokeManager::~BrokeManager() = default;

void BrokeManager::LoadLevel(LevelBoard* levelBoard, int level) {
    board = levelBoard;
    active = false;
    delayed = false;
    elapsed = 0;
    current = -1;
    EventsManager::GetInstance()->AddListener(this);
    tasks.clear();
    ReadSchedule(level);
    std::vector<ptr::CountedPointer<BrokeTask>> linked;
    // Tasks without a matching building are dropped here, so the rest of the class can use
    // task->building without a null check.
    for (const ptr::CountedPointer<BrokeTask>& task : tasks) {
        task->building = FindItemByName(task->buildingTag).dynamicCast<Building>();
        if (task->building)
            linked.push_back(task);
    }
    tasks = std::move(linked);
}

void BrokeManager::ReadSchedule(int level) {
    pugi::xml_document document;
    if (!LoadXmlDocument(document, kSchedulePath))
        return;
    // The index is compared as text, so level 5 matches "5" but not "05".
    const std::string index = FormatString("%d", level);
    for (pugi::xml_node entry : document.child("broken").children("level")) {
        if (index != entry.attribute("index").value())
            continue;
        for (pugi::xml_node breakdown : entry.children("b")) {
            ptr::CountedPointer<BrokeTask> task(new BrokeTask());
            pugi::xml_attribute count = breakdown.attribute("count");
            // An absent count gives 10000 breaks, while an absent time_ms reads as 0 and the
            // building is due at the first update that counts.
            task->count = count ? count.as_int() : kDefaultCount;
            task->time = breakdown.attribute("time_ms").as_int();
            task->buildingTag = breakdown.attribute("building_tag").value();
            tasks.push_back(task);
        }
    }
}

BrokeTask* BrokeManager::CurrentTask() const {
    if (current < 0 || current >= int(tasks.size()))
        return nullptr;
    return tasks[size_t(current)].get();
}

void BrokeManager::OnEvent(Event& event) {
    switch (event.id) {
    case ToInt(GameEventId::building_built):
    case ToInt(GameEventId::building_complete):
        if (!tasks.empty())
            Arm(EventText(event));
        break;
    case ToInt(GameEventId::earthquake):
        OnEarthquake();
        break;
    default:
        break;
    }
}

// An empty tag arms nothing but can still restart a stopped clock. The first task armed becomes
// the current one; later ones wait for SelectNext.
void BrokeManager::Arm(const std::string& tag) {
    if (!tag.empty())
        for (size_t i = 0; i < tasks.size(); ++i)
            if (tasks[i]->buildingTag == tag) {
                tasks[i]->armed = true;
                if (current == -1)
                    current = int(i);
                break;
            }
    if (!active)
        Restart();
}

// Starts the clock from 0 if an armed task has breaks left and its building is not broken.
// Otherwise nothing changes, so a stopped clock stays stopped.
void BrokeManager::Restart() {
    for (const ptr::CountedPointer<BrokeTask>& task : tasks)
        if (task->armed && task->count > 0 && !IsBroken(*task->building)) {
            active = true;
            elapsed = 0;
            delayed = false;
            return;
        }
}

// Stricter than Restart: the building has to be standing, so Update holds the elapsed time while
// no armed building is.
bool BrokeManager::IsPending() const {
    for (const ptr::CountedPointer<BrokeTask>& task : tasks)
        if (task->armed && IsStanding(*task->building) && task->count > 0)
            return true;
    return false;
}

void BrokeManager::SelectNext() {
    const int taskCount = int(tasks.size());
    if (taskCount < 2)
        return;
    // Walks round the list, the present task coming last: with 3 tasks and current 1 it tries 2, 0
    // and then 1. If none fits, it ends on 1 again.
    for (int step = 0; step < taskCount; ++step) {
        current = current + 1 >= taskCount ? 0 : current + 1;
        const BrokeTask& task = *tasks[size_t(current)];
        if (task.armed && IsStanding(*task.building) && task.count >= 1)
            return;
    }
}

void BrokeManager::Update(int elapsedMs) {
    if (!active || !IsPending())
        return;
    elapsed += elapsedMs;
    BrokeTask* task = CurrentTask();
    if (!task)
        return;
    // The current task is used up or broken while another is pending, so the clock starts afresh
    // and the turn passes on.
    if (task->count <= 0 || IsBroken(*task->building)) {
        Restart();
        SelectNext();
        return;
    }
    if (elapsed < task->time)
        return;
    // While the building cannot break it is asked again every 50 ms of level time, and once free
    // it gets 5000 ms more. Due at 60000 and free at 60050, it is tried again at 65050.
    if (!task->building->CanBreak()) {
        delayed = true;
        task->time = elapsed + kRetryMs;
    } else if (delayed) {
        task->time = elapsed + kDelayAfterFreeMs;
        delayed = false;
    } else {
        // The clock stops before the quake, so no second one is started while this one is running.
        active = false;
        StartBreak();
    }
}

void BrokeManager::StartBreak() {
    BrokeTask* task = CurrentTask();
    ptr::CountedPointer<LevelItem> item = task ? FindItemByName(task->buildingTag) : nullptr;
    if (!item)
        return;
    item->aboutToBreak = true;
    board->StartEarthQuake(kQuakeStrength);
}

// Breaks the building of the current task, which is why nothing may move current between
// StartBreak and this event.
void BrokeManager::OnEarthquake() {
    BrokeTask* task = CurrentTask();
    if (!task)
        return;
    if (ptr::CountedPointer<LevelItem> item = FindItemByName(task->buildingTag)) {
        item->aboutToBreak = false;
        if (ptr::CountedPointer<Building> building = item.dynamicCast<Building>())
            building->Break();
    }
    if (task->count > 0)
        --task->count;
    Restart();
    SelectNext();
}

} // namespace Pine
