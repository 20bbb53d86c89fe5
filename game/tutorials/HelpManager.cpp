/*
 * Keeps the list of items that still need a hint and draws one shared arrow at each. SetHelpList
 * fills the list from tags, and a first-click event takes an item off; when none is left, Draw
 * hides the sign.
 */
#include "game/tutorials/HelpManager.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/Event.h"
#include "framework/events/EventsManager.h"
#include "game/board/GameEventId.h"
#include "game/items/LevelItem.h"

namespace Pine {

HelpManager::HelpManager() : sign(kSignAmplitude) {}

HelpManager::~HelpManager() = default;

void HelpManager::Init(LevelBoard* levelBoard) {
    board = levelBoard;
    sign.SetImage(GetImageByName("IMAGE_II_SIGN_ARROW_2", false));
    EventsManager::GetInstance()->AddListener(this);
}

void HelpManager::SetHelpList(const std::vector<std::string>& tags) {
    helpTags = tags;
    hintedItems.clear();
    // Tags without a matching item are skipped, so hintedItems can be shorter than helpTags.
    for (const std::string& tag : helpTags)
        if (ptr::CountedPointer<LevelItem> item = FindItemByName(tag))
            hintedItems.push_back(item);
}

void HelpManager::Update(int elapsedMs) {
    sign.Update(elapsedMs);
}

void HelpManager::Draw(Graphics* graphics) {
    if (hintedItems.empty()) {
        sign.Hide();
        return;
    }
    if (!sign.shown)
        sign.Show();
    // Items carry no height above the ground of their own: the sign stands at their position.
    for (const ptr::CountedPointer<LevelItem>& item : hintedItems)
        sign.Draw(*graphics, float(item->positionX), float(item->positionY));
}

void HelpManager::OnEvent(Event& event) {
    if (event.id != ToInt(GameEventId::first_click))
        return;
    auto* click = dynamic_cast<CompleteEvent*>(&event);
    if (!click)
        return;
    for (auto entry = hintedItems.begin(); entry != hintedItems.end(); ++entry)
        if ((*entry)->GetTag() == click->text) {
            // Erasing invalidates the iterator, hence the return. One event removes one entry: a
            // tag listed twice needs two events.
            hintedItems.erase(entry);
            return;
        }
}

} // namespace Pine
