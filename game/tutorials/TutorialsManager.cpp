/*
 * Turns board events into trigger words, opens the matching tutorial step and manages the arrows
 * that go with it. OnEvent either sends a word to CheckEvent, counts an accepted action, or
 * retires arrows by tag. An arrow lives in one of two slots, with its tag in a parallel array;
 * when replaced or hidden it moves to a separate list, where it is still updated and drawn until
 * its fade ends. LoadLevel must run first, since it supplies the board and the steps and registers
 * the listener.
 */
#include "game/tutorials/TutorialsManager.h"

#include "engine/system/KMiscTools.h"
#include "framework/events/Event.h"
#include "framework/events/EventsManager.h"
#include "framework/util/FatalError.h"
#include "game/board/IBoardDialogs.h"
#include "game/board/IBoardHost.h"
#include "game/creatures/AnimalsManager.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/resources/Resources.h"
#include "game/level/LevelData.h"
#include "game/creatures/Animal.h"
#include "game/items/LevelItem.h"

#include <algorithm>

namespace Pine {

namespace {

// Written by PointAtAnimal, compared with the tags in a step and used when the animal event
// arrives. The three must agree, or the arrow at the animal would not be hidden.
const char* const kAnimalTag = "animal";

// The text a tag or completion event carries; empty for a plain event.
std::string TutorialEventText(const Event& event) {
    if (auto* tagged = dynamic_cast<const TagEvent*>(&event))
        return tagged->tag;
    if (auto* complete = dynamic_cast<const CompleteEvent*>(&event))
        return complete->text;
    return std::string();
}

} // namespace

TutorialsManager::TutorialsManager() = default;

TutorialsManager::~TutorialsManager() = default;

void TutorialsManager::LoadLevel(LevelBoard* levelBoard, const ptr::CountedPointer<LevelData>& record) {
    board = levelBoard;
    clickCounter = 0;
    EventsManager::GetInstance()->AddListener(this);
    tasks = record->GetTutorialSteps();
    // The steps are held by counted pointers, so this clears the flag on the step objects
    // themselves and not on copies.
    for (const ptr::CountedPointer<TutorialTask>& task : tasks)
        task->shown = false;
}

void TutorialsManager::OnEvent(Event& event) {
    switch (event.id) {
    case ToInt(GameEventId::on_start):
        CheckEvent("on_start", "", 0);
        break;
    case ToInt(GameEventId::resource_food):
        CheckEvent("resource_food", "", Resources::GetInstance()->GetFood());
        break;
    case ToInt(GameEventId::resource_gold):
        CheckEvent("resource_gold", "", Resources::GetInstance()->GetGold());
        break;
    case ToInt(GameEventId::resource_wood):
        CheckEvent("resource_wood", "", Resources::GetInstance()->GetWood());
        break;
    case ToInt(GameEventId::resource_stones):
        CheckEvent("resource_stones", "", Resources::GetInstance()->GetStones());
        break;
    case ToInt(GameEventId::first_click):
        CheckEvent("first_click", TutorialEventText(event), 0);
        break;
    case ToInt(GameEventId::is_accessible):
        // Only an item still on the board counts as the sender.
        CheckEvent("is_accessible", TutorialEventText(event), 0,
                   board ? board->FindItem(static_cast<const LevelItem*>(event.sender))
                         : ptr::CountedPointer<LevelItem>());
        break;
    case ToInt(GameEventId::bonus_generated):
        CheckEvent("bonus_generated", TutorialEventText(event), 0);
        break;
    case ToInt(GameEventId::road_segment_complete):
        CheckEvent("road_segment_complete", "", 0);
        break;
    case ToInt(GameEventId::road_segment_busy):
        CheckEvent("road_segment_busy", TutorialEventText(event), 0);
        break;
    case ToInt(GameEventId::building_complete):
        CheckEvent("building_complete", TutorialEventText(event), 0);
        break;
    case ToInt(GameEventId::on_break):
        CheckEvent("on_break", TutorialEventText(event), 0);
        break;
    case ToInt(GameEventId::clicks_action_complete):
        // The number is the count of accepted actions since LoadLevel. This event reads the
        // counter without resetting it, so steps compare against a running total.
        CheckEvent("clicks_action_complete", "", clickCounter);
        break;
    case ToInt(GameEventId::on_animal):
        CheckEvent("on_animal", "", 0);
        break;
    case ToInt(GameEventId::action_accepted):
        ++clickCounter;
        break;
    case ToInt(GameEventId::tag_action):
        HideArrowsTagged(TutorialEventText(event));
        break;
    case ToInt(GameEventId::road):
        HideArrowsTagged("road");
        break;
    case ToInt(GameEventId::animal):
        HideArrowsTagged(kAnimalTag);
        break;
    default:
        break;
    }
}

void TutorialsManager::CheckEvent(const std::string& word, const std::string& value, int number,
                                  const ptr::CountedPointer<LevelItem>& item) {
    // List order decides between steps that match the same event: the first one wins and the rest
    // are not tried.
    auto found = std::find_if(tasks.begin(), tasks.end(), [&](const ptr::CountedPointer<TutorialTask>& task) {
        return task->Matches(word, value, number);
    });
    if (found == tasks.end())
        return;
    TutorialTask& task = **found;
    if (word == "is_accessible" && item) {
        // A step about an item the player cannot pay for yet waits for a later event.
        ptr::CountedPointer<Resources> stock = Resources::GetInstance();
        // Each of the four resources must cover the item's needs. With 5 wood in stock and 6
        // needed, the function returns before the step is marked shown, so the same step can match
        // again. Later steps are not tried for this event either.
        const ResourceAmounts needs = item->GetNeeds();
        if (stock->GetFood() < needs.food || stock->GetWood() < needs.wood ||
            stock->GetStones() < needs.stones || stock->GetGold() < needs.gold)
            return;
    }
    // Marked before the dialog opens, so the step already counts as shown if opening it leads to
    // another event.
    task.shown = true;
    if (IBoardDialogs* dialogs = GetBoardDialogs())
        dialogs->OpenTutorial(task.image, task.text);

    // The position in the step's list is also the slot number. An empty tag skips its slot without
    // moving the next entry up: with an empty first tag and a named second one, the second arrow
    // still goes to slot 1.
    for (int i = 0; i < int(task.arrows.size()); ++i) {
        const auto& [tag, side] = task.arrows[size_t(i)];
        if (tag.empty())
            continue;
        if (i >= kArrowSlots) {
            KMiscTools::logMessage("TutorialsManager: no arrow slot for '%s'", tag.c_str());
            continue;
        }
        ptr::CountedPointer<LevelItem> target;
        if (tag == kAnimalTag) {
            ptr::CountedPointer<AnimalsManager> animals = board ? board->GetAnimalsManager() : nullptr;
            if (!animals) {
                ShowFatalErrorAndStop("TutorialsManager::CheckEvent AnimalsManager is not valid");
                return;
            }
            target = animals->GetCurrentAnimal();
        } else {
            target = FindItemByName(tag);
        }
        // Nothing to point at: the slot keeps what it has.
        if (!target) {
            KMiscTools::logMessage("TutorialsManager: no item for the arrow '%s'", tag.c_str());
            continue;
        }
        arrowTags[i] = tag;
        FreshArrow(i).PointAtItem(target, side);
    }

    // A road step uses slot 0 and replaces an arrow the loop may just have put there. Its side
    // comes from the first arrow entry, whose tag can be empty because the loop then skips it. If
    // the road has no next section, the new arrow is retired at once.
    if (!task.roadTag.empty() && board) {
        const std::string side = task.arrows.empty() ? std::string() : task.arrows.front().second;
        arrowTags[0] = "road";
        if (!FreshArrow(0).PointAtRoad(board->GetRoad(), side))
            HideSlot(0);
    }
}

void TutorialsManager::PointAtAnimal() {
    // The tag alone is not enough, because HideSlot leaves it in place; the slot must also hold an
    // arrow.
    for (int slot = 0; slot < kArrowSlots; ++slot)
        if (arrowTags[slot] == kAnimalTag && arrows[slot])
            return;
    ptr::CountedPointer<AnimalsManager> animals = board ? board->GetAnimalsManager() : nullptr;
    ptr::CountedPointer<LevelItem> animal = animals ? animals->GetCurrentAnimal() : nullptr;
    if (!animal)
        return;
    // A free slot if there is one; a step's second arrow gives way before its first.
    const int slot = !arrows[1] ? 1 : !arrows[0] ? 0 : 1;
    arrowTags[slot] = kAnimalTag;
    FreshArrow(slot).PointAtItem(animal, "bottom");
}

// The slot is emptied first, so the old arrow fades out from the hiding list while the new one
// appears. The caller sets the tag itself.
TutorialArrow& TutorialsManager::FreshArrow(int slot) {
    HideSlot(slot);
    arrows[slot] = std::make_unique<TutorialArrow>();
    return *arrows[slot];
}

void TutorialsManager::HideSlot(int slot) {
    if (!arrows[slot])
        return;
    arrows[slot]->Hide();
    // The move leaves the slot null, which is how the other methods recognise a free slot.
    // Ownership passes to the hiding list.
    hidingArrows.push_back(std::move(arrows[slot]));
}

void TutorialsManager::HideArrowsTagged(const std::string& tag) {
    for (int slot = 0; slot < kArrowSlots; ++slot)
        if (arrowTags[slot] == tag) {
            // Without clearing the tag, a later event with the same tag could retire an arrow that
            // no longer belongs to it. An empty tag does no harm here: slots with an empty tag
            // hold no arrow.
            arrowTags[slot].clear();
            HideSlot(slot);
        }
}

void TutorialsManager::Update(int elapsedMs) {
    for (std::unique_ptr<TutorialArrow>& arrow : arrows)
        if (arrow)
            arrow->Update(elapsedMs);
    for (std::unique_ptr<TutorialArrow>& arrow : hidingArrows)
        arrow->Update(elapsedMs);
    // Removal waits until the loop has ended, because erasing inside it would invalidate its
    // iterators. An arrow becomes finished when its effect reports the end of the fade-out.
    std::erase_if(hidingArrows, [](const std::unique_ptr<TutorialArrow>& arrow) { return arrow->finished; });
}

void TutorialsManager::Draw(Graphics* graphics) {
    for (std::unique_ptr<TutorialArrow>& arrow : arrows)
        if (arrow)
            arrow->Draw(*graphics);
    for (std::unique_ptr<TutorialArrow>& arrow : hidingArrows)
        arrow->Draw(*graphics);
}

} // namespace Pine
