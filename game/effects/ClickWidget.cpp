/*
 * Lays the ribbon over the board and turns a mouse press or Enter into the click_to_start event.
 * Posting the event leaves the ribbon showing; the owner takes it away with HideEffect.
 */
#include "game/effects/ClickWidget.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"

namespace Pine {

ClickWidget::ClickWidget() {
    hasTransparencies = true;
}

void ClickWidget::ShowEffect() {
    effect.SetText(GetStringByName("CLICK_TO_START"));
    effect.Show();
}

void ClickWidget::Update() {
    Widget::Update();
    // Time advances by a fixed 10 ms for each update, so the ribbon's 500 ms fade takes 50
    // updates.
    effect.Update(10);
    MarkDirty();
}

void ClickWidget::Draw(Graphics* g) {
    effect.Draw(*g, float(width / 2), float(height - 70));
}

void ClickWidget::OnMouseDown(int, int, int) {
    PostClickToStart();
}

void ClickWidget::KeyDown(int key) {
    if (key == kKeyEnter)
        PostClickToStart();
    else if (key == kKeyEscape && gCurrentBoard)
        gCurrentBoard->KeyDown(key);
}

void ClickWidget::PostClickToStart() {
    EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::click_to_start), this, 0, 0);
}

} // namespace Pine
