#include "game/obstacles/Key.h"

namespace Pine {

Key::Key() {
    kindCode = KindCode::kKey;
}

Key::~Key() = default;

void Key::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    // A key flashes as soon as it is placed.
    RestartBlink();
}

void Key::FinishAction() {
    LevelItem::FinishAction();
    NotifyTaskProgress();
}

} // namespace Pine
