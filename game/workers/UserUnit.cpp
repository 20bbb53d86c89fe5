/*
 * Plays a worker's part of an order, from the end of the walk to its return inside. CanChangeState
 * notices that a walk has ended and calls StartAction, which looks up the target's kind in
 * KindActions and runs its start function; that sets a timed state, and when the time is up
 * OnStateFinished runs the matching finish function. The finish functions lead to ReturnHome,
 * after which ArriveHome posts the event UnitsManager credits and EndStay makes the worker
 * available again. A worker without a target is building the road section numbered
 * roadSectionIndex, which has its own start and end outside the table.
 */
#include "game/workers/UserUnit.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "game/board/IBoardDialogs.h"
#include "game/board/IBoardHost.h"
#include "game/board/GameEventId.h"
#include "game/board/ItemEvent.h"
#include "game/board/LevelBoard.h"
#include "game/board/NPlayer.h"
#include "game/workers/UnitsManager.h"
#include "game/items/ItemCast.h"
#include "game/level/KindCodes.h"
#include "game/items/Bonus.h"
#include "game/buildings/Building.h"
#include "game/obstacles/IdolGuard.h"
#include "game/items/LevelItem.h"
#include "game/resources/ResourceItem.h"
#include "game/obstacles/Tree.h"

#include <algorithm>

namespace Pine {

namespace {

// Levels 1 to 10, both included, sound like wooden road; others, and a worker without a board
// (level 0), get the stone sound.
constexpr int kFirstWoodRoadLevel = 1;
constexpr int kLastWoodRoadLevel = 10;
// A tree falls this long after the last stroke.
constexpr int kTreeFallMs = 700;
// States that only show the pick-up.
constexpr int kPickUpMs = 100;

void PlayUserUnitSound(const char* name) {
    NPlayer::GetInstance()->PlaySound(name);
}

// The item leaves the board at once.
void RemoveFromBoard(UserUnit& worker, LevelItem& item) {
    if (!worker.board)
        return;
    // The board removes by counted pointer, so the reference is looked up first. An item that has
    // already left the board is not found, and nothing happens.
    if (LevelBoard::ItemPtr held = worker.board->FindItem(&item))
        worker.board->RemoveItem(held);
}

// An event that carries the item the worker finished: the score looks at it, and it may have
// left the board before the event is dispatched.
void PostAboutItem(UserUnit& worker, GameEventId id, LevelItem& item) {
    // The target is tried first because it still holds an item the board has let go. FinishDig
    // depends on this: it removes the item before it calls here.
    ptr::CountedPointer<LevelItem> held = worker.target;
    if (held.get() != &item && worker.board)
        held = worker.board->FindItem(&item);
    PostItemEvent(ToInt(id), &worker, 0, held);
}

// Decides whether the worker walks home loaded. An obstacle that gives nothing sends it back with
// empty hands.
bool YieldsSomething(const LevelItem& item) {
    return item.gives.food + item.gives.wood + item.gives.stones + item.gives.gold > 0;
}

// Chopping and hacking.

void StartTree(UserUnit& worker, LevelItem& tree) {
    // The scaled time is read once and written back. With an action time of 3000 and a factor of
    // 1.5 the work is 2000 and the chopping 1300; calling GetWorkTime again after the write would
    // scale 2000 down to 1333.
    const int work = worker.GetWorkTime();
    tree.actionTime = work;
    worker.SetStateSound(BaseUnit::STATE_CHOP, "SND_AXE", 4, 14);
    // A work time under the fall time would leave nothing to chop, and a state of no length
    // holds forever: the stroke lasts at least a millisecond.
    worker.SetState(BaseUnit::STATE_CHOP, std::max(1, work - kTreeFallMs));
    tree.StartAction();
    // CanChangeState has turned the worker towards the tree just before this, so direction is
    // current. Directions 0 to 3 make the tree fall to the other side.
    if (auto* standing = dynamic_cast<Tree*>(&tree))
        standing->SetFallToOtherSide(worker.direction >= 0 && worker.direction <= 3);
}

void FinishChop(UserUnit& worker, LevelItem& item, int) {
    // The tree gets neither FinishAction nor a removal here; the worker just leaves with the wood.
    if (item.IsKind(KindCode::kTree)) {
        PlayUserUnitSound("SND_TREE_FALL");
        worker.ReturnHome(true);
        return;
    }
    // Cleared wood is finished but not taken off the board by this function. UnitsManager
    // refreshes the road on the event posted here.
    if (item.IsKind(KindCode::kObstacle) && item.IsSubtype("wood")) {
        worker.Post(ToInt(GameEventId::obstacle_wood_cleared), 0, 0);
        item.FinishAction();
        worker.ReturnHome(true);
        return;
    }
    if (worker.board)
        worker.board->QueueItemRemove(&item);
    item.FinishAction();
    worker.ReturnHome(true);
}

// The subtype picks the state, and through FinishByState the state picks the ending: stones and
// ice are hacked, wood is chopped, and swamp, crack and sands are dug. A new subtype therefore
// needs a state whose ending suits it.
void StartObstacle(UserUnit& worker, LevelItem& obstacle) {
    worker.Post(ToInt(GameEventId::obstacle_work_started), 0, 0);
    const int work = worker.GetWorkTime();
    // The scaled time is stored in the obstacle before its StartAction, so that item and worker go
    // by the same duration.
    obstacle.actionTime = work;
    int state = 0;
    if (obstacle.IsSubtype("stones") || obstacle.IsSubtype("res_stones")) {
        worker.SetStateSound(BaseUnit::STATE_HACK, "SND_HACK_STONES", 6, 16);
        state = BaseUnit::STATE_HACK;
    } else if (obstacle.IsSubtype("ice")) {
        worker.SetStateSound(BaseUnit::STATE_HACK, "SND_HACK_ICE", 4, 14);
        state = BaseUnit::STATE_HACK;
    } else if (obstacle.IsSubtype("wood")) {
        worker.SetStateSound(BaseUnit::STATE_CHOP, "SND_HACK_WOOD", 4, 14);
        state = BaseUnit::STATE_CHOP;
    } else if (obstacle.IsSubtype("swamp")) {
        worker.SetStateSound(BaseUnit::STATE_DIG, "SND_DIG_BOG", 5, -1);
        state = BaseUnit::STATE_DIG;
    } else if (obstacle.IsSubtype("crack") || obstacle.IsSubtype("sands")) {
        worker.SetStateSound(BaseUnit::STATE_DIG, "SND_DIG_CRACK", 5, -1);
        state = BaseUnit::STATE_DIG;
    }
    if (state != 0)
        worker.SetState(state, work);
    obstacle.StartAction();
}

void FinishHack(UserUnit& worker, LevelItem& item, int) {
    if (item.IsKind(KindCode::kObstacle)) {
        item.FinishAction();
        // These four subtypes are not removed from here; other obstacles are queued for removal
        // instead of being taken off at once.
        if (!item.IsSubtypeIn({"ice", "res_stones", "wood", "stones"}) && worker.board)
            worker.board->QueueItemRemove(&item);
        PostAboutItem(worker, GameEventId::obstacle_hacked, item);
        worker.ReturnHome(YieldsSomething(item));
        return;
    }
    if (item.IsKind(KindCode::kArtefakt)) {
        item.FinishAction();
        worker.Post(ToInt(GameEventId::artefact_found), 0, 0);
        worker.ReturnHome(true);
    }
}

// The item leaves the board before its event is posted, and the worker goes home with empty hands,
// whatever the item gives.
void FinishDig(UserUnit& worker, LevelItem& item, int) {
    item.FinishAction();
    RemoveFromBoard(worker, item);
    PostAboutItem(worker, GameEventId::obstacle_dug, item);
    worker.ReturnHome(false);
}

// Picking up.

void StartResource(UserUnit& worker, LevelItem& resource) {
    PlayUserUnitSound("SND_TAKE_RES");
    // A cave is entered, which opens its dialog through OnStateEnter. A floating resource takes
    // real work time, stored in the item as well, while others are picked up in 100 ms.
    if (resource.IsSubtype("cave")) {
        worker.SetState(BaseUnit::STATE_ENTER_CAVE, kPickUpMs);
    } else if (resource.IsSubtype("floating")) {
        resource.actionTime = worker.GetWorkTime();
        worker.SetState(BaseUnit::STATE_GATHER_FLOATING, resource.actionTime);
    } else {
        worker.SetState(BaseUnit::STATE_TAKE_RESOURCE, kPickUpMs);
    }
    resource.StartAction();
}

void FinishResource(UserUnit& worker, LevelItem& resource, int state) {
    // The state that ended tells the two endings apart: a floating resource finishes its action
    // while still on the board, others are taken off first. Both send the worker home loaded, so
    // the delivery is credited on arrival.
    if (state == BaseUnit::STATE_GATHER_FLOATING) {
        resource.FinishAction();
        RemoveFromBoard(worker, resource);
        worker.Post(ToInt(GameEventId::resource_taken), 0, 0);
        worker.ReturnHome(true);
        return;
    }
    RemoveFromBoard(worker, resource);
    worker.Post(ToInt(GameEventId::resource_taken), 0, 0);
    resource.FinishAction();
    worker.ReturnHome(true);
}

void StartBonus(UserUnit& worker, LevelItem& bonus) {
    PlayUserUnitSound("SND_TAKE_RES");
    worker.SetState(BaseUnit::STATE_TAKE_BONUS, kPickUpMs);
    bonus.StartAction();
}

// The bonus goes to the panel right away, before it leaves the board. Nothing is carried home, so
// the arrival counts as an empty one.
void FinishBonus(UserUnit& worker, LevelItem& bonus, int) {
    if (auto* pickup = dynamic_cast<Bonus*>(&bonus))
        pickup->SendToPanel();
    RemoveFromBoard(worker, bonus);
    worker.Post(ToInt(GameEventId::bonus_taken), 0, 0);
    worker.ReturnHome(false);
}

void StartKey(UserUnit& worker, LevelItem& key) {
    PlayUserUnitSound("SND_TAKE_RES");
    worker.SetState(BaseUnit::STATE_TAKE_KEY, kPickUpMs);
    key.StartAction();
}

void FinishKey(UserUnit& worker, LevelItem& key, int) {
    RemoveFromBoard(worker, key);
    worker.Post(ToInt(GameEventId::key_taken), 0, 0);
    key.FinishAction();
    // The key is carried home, so arrival posts item_delivered; OnDelivery adds no resources for
    // this kind.
    worker.ReturnHome(true);
}

// Building things.

void StartBridge(UserUnit& worker, LevelItem& bridge) {
    worker.Post(ToInt(GameEventId::bridge_work_started), 0, 0);
    // Read before bridge.actionTime is overwritten below, because GetBuildTime works from the
    // target's own action time and a second call would apply the speed factor twice.
    const int build = worker.GetBuildTime();
    worker.SetState(BaseUnit::STATE_BUILD_BRIDGE, build);
    bridge.actionTime = build;
    bridge.StartAction();
}

// The bridge item is off the board before bridge_built goes out; UnitsManager refreshes the road
// on that event.
void FinishBridge(UserUnit& worker, LevelItem& bridge, int) {
    bridge.FinishAction();
    RemoveFromBoard(worker, bridge);
    worker.Post(ToInt(GameEventId::bridge_built), 0, 0);
    worker.ReturnHome(false);
}

void StartLadder(UserUnit& worker, LevelItem& ladder) {
    worker.Post(ToInt(GameEventId::ladder_work_started), 0, 0);
    const int build = worker.GetBuildTime();
    worker.SetState(BaseUnit::STATE_BUILD, build);
    ladder.actionTime = build;
    ladder.StartAction();
}

// Unlike a bridge, the ladder is not removed from the board when it is finished.
void FinishLadder(UserUnit& worker, LevelItem& ladder, int) {
    ladder.FinishAction();
    worker.Post(ToInt(GameEventId::ladder_built), 6, 0);
    worker.ReturnHome(false);
}

void StartRope(UserUnit& worker, LevelItem& rope) {
    worker.Post(ToInt(GameEventId::rope_work_started), 0, 0);
    // The item's own action time is used as it is, without the board's speed factor; the teleport,
    // the guard, the gathered artefacts and the generator work the same way.
    worker.SetState(BaseUnit::STATE_THROW_ROPE, rope.actionTime);
    rope.StartAction();
    // The rope's own class chooses the end the worker turns to.
}

void FinishRope(UserUnit& worker, LevelItem& rope, int) {
    rope.FinishAction();
    worker.Post(ToInt(GameEventId::rope_built), 0, 0);
    worker.ReturnHome(false);
}

void StartTeleport(UserUnit& worker, LevelItem& teleport) {
    worker.Post(ToInt(GameEventId::teleport_work_started), 0, 0);
    worker.SetState(BaseUnit::STATE_TELEPORT, teleport.actionTime);
    teleport.StartAction();
    PlayUserUnitSound("SND_TELEPORT_KEY");
}

void FinishTeleport(UserUnit& worker, LevelItem& teleport, int) {
    teleport.FinishAction();
    worker.Post(ToInt(GameEventId::teleport_key_delivered), 0, 0);
    // The teleport's own class clears its waiting-for-a-key flag.
    worker.carrying = false;
    worker.ReturnHome(false);
}

void StartGuard(UserUnit& worker, LevelItem& guard) {
    PlayUserUnitSound("SND_GIVE");
    worker.SetState(BaseUnit::STATE_GIVE_GUARD, guard.actionTime);
    worker.Post(ToInt(GameEventId::guard_work_started), 0, 0);
    guard.StartAction();
}

void FinishGuard(UserUnit& worker, LevelItem& guard, int) {
    // A guard ends through OnWorkDone of its own class instead of FinishAction, and no finishing
    // event is posted from here.
    if (auto* paid = dynamic_cast<IdolGuard*>(&guard))
        paid->OnWorkDone();
    worker.carrying = false;
    worker.ReturnHome(false);
}

void StartBuilding(UserUnit& worker, LevelItem& item) {
    auto* building = dynamic_cast<Building*>(&item);
    if (!building)
        return;
    // The same question is asked again in FinishBuilding to choose the ending, so a building under
    // repair has to count as broken until FinishRepair is called.
    if (building->IsBroken()) {
        building->StartRepair();
        worker.Post(ToInt(GameEventId::repair_work_started), 0, 0);
    } else {
        building->StartBuild();
        worker.Post(ToInt(GameEventId::construction_work_started), 0, 0);
    }
    // The worker stays a frame longer than the building's own state, so the building has
    // finished its work when the worker's ends.
    worker.SetState(BaseUnit::STATE_BUILD, building->GetScaledBuildTime() + 10);
}

void FinishBuilding(UserUnit& worker, LevelItem& item, int) {
    auto* building = dynamic_cast<Building*>(&item);
    if (!building)
        return;
    if (building->IsBroken()) {
        building->FinishRepair();
        EventsManager::GetInstance()->PostTagEvent(ToInt(GameEventId::building_repaired), &worker,
                                                   building->GetTag(), 0);
    } else {
        // The status is tested before the subtype: a fortress with normal status is reported as 5,
        // not 2. The 1 remains for subtypes not named below.
        int kind = 1;
        if (building->status == BUILDING_STATUS_NORMAL)
            kind = 5;
        else if (building->IsSubtype("fortress"))
            kind = 2;
        else if (building->IsSubtype("house"))
            kind = 3;
        else if (building->IsSubtypeIn({"gate_r", "gate_l", "fence_r", "fence_l"}))
            kind = 4;
        EventsManager::GetInstance()->PostTagEvent(ToInt(GameEventId::building_built), &worker,
                                                   building->GetTag(), kind);
    }
    worker.ReturnHome(false);
}

void StartArtefakt(UserUnit& worker, LevelItem& artefakt) {
    worker.Post(ToInt(GameEventId::artefact_work_started), 0, 0);
    // These subtypes are gathered in their own unscaled time; the rest are hacked out in scaled
    // work time, which is written back to the item. FinishByState later tells the two apart by the
    // state.
    if (artefakt.IsSubtypeIn({"edelweiss", "seastar", "quest", "fire_flower"})) {
        worker.SetState(BaseUnit::STATE_GATHER_FLOWER, artefakt.actionTime);
    } else {
        worker.SetStateSound(BaseUnit::STATE_HACK, "SND_HACK_STONES", 6, 16);
        const int work = worker.GetWorkTime();
        worker.SetState(BaseUnit::STATE_HACK, work);
        artefakt.actionTime = work;
    }
    artefakt.StartAction();
}

void FinishGather(UserUnit& worker, LevelItem& item, int) {
    item.FinishAction();
    // Flower-like artefacts and generators share this ending, and the kind decides the event. For
    // gather_complete UnitsManager also refreshes the road, for artefact_found it plays just the
    // sound.
    if (item.IsKind(KindCode::kArtefakt))
        worker.Post(ToInt(GameEventId::artefact_found), 0, 0);
    else
        worker.Post(ToInt(GameEventId::gather_complete), 0, 0);
    worker.ReturnHome(true);
}

void StartGenerator(UserUnit& worker, LevelItem& generator) {
    worker.Post(ToInt(GameEventId::res_generator_work_started), 0, 0);
    worker.SetState(BaseUnit::STATE_GATHER_GENERATOR, generator.actionTime);
    generator.StartAction();
    // The worker stays silent beyond the gathering, for the walk back too, until ArriveHome clears
    // the flag.
    if (generator.noActionSound)
        worker.silent = true;
}

// The state that ended picks the end for the kinds that end in several ways.
void FinishByState(UserUnit& worker, LevelItem& item, int state) {
    // Other states are ignored, because OnStateFinished passes on whatever timed state has ended
    // while a target is set.
    switch (state) {
    case BaseUnit::STATE_CHOP:
        FinishChop(worker, item, state);
        break;
    case BaseUnit::STATE_HACK:
        FinishHack(worker, item, state);
        break;
    case BaseUnit::STATE_DIG:
        FinishDig(worker, item, state);
        break;
    case BaseUnit::STATE_GATHER_GENERATOR:
    case BaseUnit::STATE_GATHER_FLOWER:
        FinishGather(worker, item, state);
        break;
    default:
        break;
    }
}

} // namespace

// One table for all workers, built on first use. The reference is not const, so an entry changed
// by a caller changes the behaviour of every worker. A kind without an entry starts and finishes
// nothing.
std::map<std::string, UserUnit::KindAction>& UserUnit::KindActions() {
    static std::map<std::string, KindAction> actions = {
        {KindCode::kTree, {StartTree, FinishChop}},
        {KindCode::kResource, {StartResource, FinishResource}},
        {KindCode::kBonus, {StartBonus, FinishBonus}},
        {KindCode::kKey, {StartKey, FinishKey}},
        {KindCode::kObstacle, {StartObstacle, FinishByState}},
        {KindCode::kBridge, {StartBridge, FinishBridge}},
        {KindCode::kLadder, {StartLadder, FinishLadder}},
        {KindCode::kRope, {StartRope, FinishRope}},
        {KindCode::kTeleport, {StartTeleport, FinishTeleport}},
        {KindCode::kGuard, {StartGuard, FinishGuard}},
        {KindCode::kBuilding, {StartBuilding, FinishBuilding}},
        {KindCode::kArtefakt, {StartArtefakt, FinishByState}},
        {KindCode::kResGenerator, {StartGenerator, FinishGather}},
    };
    return actions;
}

UserUnit::UserUnit() {
    kindCode = KindCode::kWorker;
}

UserUnit::~UserUnit() = default;

// A factor above 1 shortens the work, and the fraction is cut off: 1000 at 1.5 gives 666. Without
// a target the result is 0, without a board the time is unscaled.
int UserUnit::GetWorkTime() const {
    const int action = target ? target->actionTime : 0;
    const float factor = board ? board->GetWorkSpeedFactor() : 1.0f;
    return int(float(action) / factor);
}

// Works like GetWorkTime but with the action speed factor, so building can be sped up apart from
// chopping and hacking.
int UserUnit::GetBuildTime() const {
    const int action = target ? target->actionTime : 0;
    const float factor = board ? board->GetActionSpeedFactor() : 1.0f;
    return int(float(action) / factor);
}

// The worker is the sender, which UnitsManager casts back to UserUnit for its homecoming events.
void UserUnit::Post(int eventId, int first, int second) {
    EventsManager::GetInstance()->PostEvent(eventId, this, first, second);
}

void UserUnit::OnStateEnter(NState& state) {
    BaseUnit::OnStateEnter(state);
    if (state.id == STATE_ENTER_CAVE)
        ShowCave();
}

// Used as a hook, not as a test: it allows every change, and acts when a walk gives way to
// STATE_WALK_ENDED. The state being left tells what the arrival means: at the work place, home
// loaded, or home empty.
bool UserUnit::CanChangeState(NState& current, NState& pending) {
    if ((current.id == STATE_WALK || current.id == STATE_WALK_CARRYING) && pending.id == STATE_WALK_ENDED) {
        if (!path.empty()) {
            int faceRow = path.back().first;
            int faceColumn = path.back().second;
            // A road path was cut one cell short of the work cell, so its last cell is the one the
            // worker stands on. The section's work cell gives the true direction.
            if (!target && board)
                if (ptr::CountedPointer<RoadSection> section =
                        board->GetRoad().GetSection(roadSectionIndex)) {
                    faceRow = section->workRow;
                    faceColumn = section->workColumn;
                }
            // Must come before StartAction, since StartTree reads the direction to choose the side
            // the tree falls to.
            facing = direction = GetDirection(cellRow, cellColumn, faceRow, faceColumn);
        }
        path.clear();
        pathIndex = 0;
        StartAction();
    } else if (current.id == STATE_WALK_HOME_CARRYING && pending.id == STATE_WALK_ENDED) {
        ArriveHome(ToInt(GameEventId::item_delivered));
    } else if (current.id == STATE_WALK_HOME && pending.id == STATE_WALK_ENDED) {
        ArriveHome(ToInt(GameEventId::worker_home_empty));
    }
    return true;
}

// The target is left set, because UnitsManager reads it when it handles the event to credit the
// load or report progress.
void UserUnit::ArriveHome(int eventId) {
    silent = false;
    path.clear();
    Post(eventId, 0, 0);
    pathIndex = 0;
    // A negative stay would hold the worker inside for good.
    SetState(STATE_STAY_HOME, std::max(0, minimumStayMs));
}

void UserUnit::EndStay() {
    // The worker joins the residents of its home only if it was out, so it is not listed twice.
    // Until then PickWorker cannot find it.
    if (busy) {
        busy = false;
        if (unitsManager)
            unitsManager->AddResident(home, this);
    }
    SetState(STATE_AT_HOME, -1);
    // Posted after busy is cleared: UnitsManager counts the idle workers on this event to choose
    // the cursor.
    Post(ToInt(GameEventId::worker_home), 0, 0);
}

// The base time was stored by BuildNextRoadSection before the walk. With 4000 ms and a factor of
// 1.25 the section takes 3200 ms.
void UserUnit::StartRoadWork() {
    const float factor = board ? board->GetActionSpeedFactor() : 1.0f;
    const int duration = int(float(actionTimeMs) / factor);
    const int level = board ? board->GetLevelNumber() : 0;
    const bool wooden = level >= kFirstWoodRoadLevel && level <= kLastWoodRoadLevel;
    SetStateSound(STATE_BUILD_ROAD, wooden ? "SND_BUILD_ROAD_WOOD" : "SND_BUILD_ROAD_STONE", 6, -1);
    if (board)
        if (ptr::CountedPointer<RoadSection> section = board->GetRoad().GetSection(roadSectionIndex))
            section->workStarted = true;
    Post(ToInt(GameEventId::road), roadSectionIndex, 0);
    SetState(STATE_BUILD_ROAD, duration);
}

void UserUnit::StartAction() {
    // No target means the order came from the road, not from an item.
    if (!target) {
        StartRoadWork();
        return;
    }
    const auto found = KindActions().find(target->kindCode);
    if (found != KindActions().end() && found->second.start)
        found->second.start(*this, *target);
}

void UserUnit::OnStateFinished(NState& state) {
    switch (state.id) {
    case STATE_BUILD_ROAD:
        // The section is marked built before its event goes out, because UnitsManager answers that
        // event by asking the road for the next section.
        if (board)
            board->GetRoad().MarkSectionBuilt(roadSectionIndex);
        Post(ToInt(GameEventId::road_segment_complete), roadSectionIndex, 0);
        Post(ToInt(GameEventId::clicks_action_complete), 0, 0);
        ReturnHome(false);
        return;
    case STATE_HAPPY:
        ReturnHome(false);
        return;
    case STATE_STAY_HOME:
        EndStay();
        return;
    default:
        break;
    }
    // An ended state without a target has no kind to look up, so there is no work to finish.
    if (!target)
        return;
    // The target stays alive for the end even when the board lets it go.
    ItemPtr item = target;
    const auto found = KindActions().find(item->kindCode);
    if (found != KindActions().end() && found->second.finish)
        found->second.finish(*this, *item, state.id);
}

// Common end of the finish functions, of road work and of the celebration. The flag chooses the
// carrying walk, and with it whether arrival posts item_delivered or worker_home_empty.
void UserUnit::ReturnHome(bool withLoad) {
    ResetTransferEnds();
    // Crossings still reserved from the way out are given up before a new path is planned.
    ReleaseReservedTransfers();
    carrying = withLoad;
    if (unitsManager) {
        UnitsManager::Home nearest =
            unitsManager->FindNearestHome(true, false, cellRow, cellColumn, ItemPtr());
        // The worker may move: it heads for the nearest home, not the one it left, and EndStay
        // registers it there. Without a home to choose it keeps the old one.
        if (nearest.building)
            home = nearest.building;
    }
    const int walkState = withLoad ? STATE_WALK_HOME_CARRYING : STATE_WALK_HOME;
    path.clear();
    if (board && unitsManager) {
        const auto [doorRow, doorColumn] = unitsManager->GetDoorCell(home);
        // The door is the destination and comes first; the path starts at the worker's own cell.
        path = board->FindPath(true, doorRow, doorColumn, cellRow, cellColumn, ItemPtr());
    }
    pathIndex = 0;
    // The walking state is set even when there may be no step to take, because CanChangeState
    // calls ArriveHome only when STATE_WALK_ENDED follows one of the two home walks.
    SetState(walkState, -1);
    // One cell means the worker already stands at the door, and an empty path means no way was
    // found. In both cases it arrives at once.
    if (path.size() <= 1) {
        SetState(STATE_WALK_ENDED, -1);
        // The work that sent the worker home is still ending, and the state machine drops a stay
        // of no length together with it: without a stay the worker is in and idle at once.
        if (GetState() == STATE_STAY_HOME && GetMachineState().IsTimeUp())
            EndStay();
        return;
    }
    // Standing on a transfer cell the way home may start across it; the item then leads on.
    if (TryEnterTransfer(cellRow, cellColumn))
        return;
    int index = 0;
    // Skips the cells the worker already stands on. With the path (5, 3), (5, 4), (6, 4) and the
    // worker at (5, 3), the first step goes to index 1.
    while (index < int(path.size()) && path[size_t(index)] == Cell(cellRow, cellColumn))
        ++index;
    pathIndex = index;
    SetState(walkState, -1);
    StepToNextCell(index);
}

// Called on entering the cave state, so the dialog opens as the pick-up begins. Targets that are
// not a ResourceItem are passed over.
void UserUnit::ShowCave() {
    auto* cave = target ? ItemCast<ResourceItem>(target) : nullptr;
    if (!cave)
        return;
    SharedItemRef<PineImage> picture;
    ResourceManager* resources = gApp ? gApp->GetResourceManager() : nullptr;
    // The picture stays empty when the cave names none or there is no resource manager; the dialog
    // then opens with the text alone.
    if (!cave->dialogImage.empty() && resources)
        picture = resources->GetImage(ToWideString(cave->dialogImage));
    const std::wstring text = GetStringByName(cave->dialogText);
    PlayUserUnitSound("SND_CAVE");
    if (IBoardDialogs* dialogs = GetBoardDialogs())
        dialogs->OpenItemInfo(picture, text);
}

} // namespace Pine
