/*
 * Gives a resource pile its look and its birth effect, and sets caves and floating piles apart.
 * Init settles the two subtype flags, which the later methods test; a floating pile never has its
 * particle initialised, so the start, update and draw steps must all skip it.
 */
#include "game/resources/ResourceItem.h"

#include "framework/events/EventsManager.h"
#include "game/board/GameEventId.h"

namespace Pine {

ResourceItem::ResourceItem() : particle(std::make_unique<NPyroEffect>()) {
    kindCode = KindCode::kResource;
}

ResourceItem::~ResourceItem() = default;

void ResourceItem::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    cave = subtype == "cave";
    floating = subtype == "floating";
    if (cave) {
        dialogText = GetGameValue("dialog_text");
        dialogImage = GetGameValue("dialog_image");
        dialogFrame = GetGameValueInt("dialog_frame");
    }
    // A new pile flashes at once, so the player sees where it came.
    if (!cave && !floating)
        RestartBlink();
    if (!floating)
        particle->Init("ResourceBorn", float(GetImageCenterX()), float(GetImageCenterY()));
}

void ResourceItem::StartItemParticle() {
    if (floating)
        return;
    // The position is read again because a generator sets the pile's cell only after creating it,
    // which can leave the centre taken in Init out of date.
    particle->x = float(GetImageCenterX());
    particle->y = float(GetImageCenterY());
    if (!particle->loaded)
        particle->Load();
    particle->Start();
}

void ResourceItem::Update(int elapsedMs) {
    LevelItem::Update(elapsedMs);
    if (!floating)
        particle->Advance(float(elapsedMs));
}

void ResourceItem::DrawTopLayer(Graphics& g) {
    LevelItem::DrawTopLayer(g);
    if (!floating)
        particle->Draw(&g);
}

void ResourceItem::FinishAction() {
    LevelItem::FinishAction();
    if (cave)
        NotifyTaskProgress();
}

void ResourceItem::OnAddedToBoard() {
    // Only piles that are not interactive announce their arrival, and floating ones stay silent
    // even then.
    if (!interactive && !floating)
        EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::resource_item_appeared), this, 0, 0);
}

} // namespace Pine
