/*
 * Turns a pickup's subtype into a bonus kind and handles its collection and its particles.
 * StartAction completes the item on the spot, and SendToPanel launches a comet that carries the
 * kind. The particles are set up in Init but run only after StartItemParticle.
 */
#include "game/items/Bonus.h"

#include "framework/effects/NPyroEffect.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"

namespace Pine {

Bonus::Bonus() : particles(std::make_unique<NPyroEffect>()) {
    kindCode = KindCode::kBonus;
}

Bonus::~Bonus() = default;

// Compares the whole name, case included; a name not in the table gives KIND_NONE.
int Bonus::KindOfSubtype(const std::string& subtypeName) {
    static const std::pair<const char*, int> kKinds[] = {
        {"boots", KIND_BOOTS},
        {"clock", KIND_CLOCK},
        {"res_boost", KIND_RES_BOOST},
        {"road_boost", KIND_ROAD_BOOST},
        {"action_boost", KIND_ACTION_BOOST},
    };
    for (const auto& [name, kind] : kKinds)
        if (subtypeName == name)
            return kind;
    return KIND_NONE;
}

int Bonus::GetBonusKind() const {
    return KindOfSubtype(subtype);
}

void Bonus::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    particles->Init("ResourceBorn", float(GetImageCenterX()), float(GetImageCenterY()));
}

void Bonus::Update(int elapsedMs) {
    LevelItem::Update(elapsedMs);
    particles->Update(elapsedMs);
}

void Bonus::DrawTopLayer(Graphics& g) {
    LevelItem::DrawTopLayer(g);
    particles->Draw(&g);
}

// Does not call the base method, so the busy flag, the tag event and the done flag are all handled
// here.
void Bonus::StartAction() {
    // Picking up takes no time: no bar, no action clock.
    busy = false;
    if (!tag.empty())
        PostTagEvent(ToInt(GameEventId::tag_action));
    done = true;
}

void Bonus::PlayAppearEffect() {
    effect.Load("bonus_in");
    effect.Start();
}

void Bonus::StartItemParticle() {
    // The position is taken again, as the item may have moved since Init.
    particles->x = float(GetImageCenterX());
    particles->y = float(GetImageCenterY());
    particles->Start();
}

void Bonus::SendToPanel() {
    // Without a board or its effects layer there is no comet, and the item's state stays as it
    // was.
    if (!board || !board->GetEffectsLayer())
        return;
    board->LaunchBonusComet(GetBonusKind(), float(GetImageCenterX()), float(GetImageCenterY()));
}

} // namespace Pine
