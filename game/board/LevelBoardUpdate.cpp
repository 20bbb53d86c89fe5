/*
 * Runs the board's frame: Update advances the clocks and the level's parts, Draw paints them in
 * layers from the water up to the ribbon tip, and OnEvent turns events into changes of state. The
 * flags running, won and paused decide which parts of Update run. A click to start posts on_start,
 * which sets running; completed goals set waitingForIdleWorkers, and Update keeps calling
 * TryAnnounceWin from then on as before.
 */
#include "game/board/LevelBoard.h"

#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/GraphicsStateGuard.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/GameLookups.h"
#include "game/managers/BuildingsManager.h"
#include "game/board/GameEventId.h"
#include "game/resources/Resources.h"
#include "game/workers/UnitsManager.h"
#include "game/items/LevelItem.h"
#include "platform/system/Process.h"

#include <cstdint>
#include <cstdlib>

namespace Pine {

namespace {

// Milliseconds between two clock readings as the board takes them: a clock that went back, or
// a stall longer than the limit, counts as the limit.
int ClampedStep(int32_t now, int32_t before) {
    // Unsigned subtraction stays right when the 32-bit clock wraps, and a clock that went back
    // gives a huge number: now 5 and before 10 make 4294967291, which is clamped.
    uint32_t step = uint32_t(now) - uint32_t(before);
    return step > uint32_t(LevelBoard::kMaxStepMs) ? LevelBoard::kMaxStepMs : int(step);
}

} // namespace

void LevelBoard::Update() {
    Widget::Update();
    int32_t now = KMiscTools::getMilliseconds();
    int elapsed = ClampedStep(now, lastUpdateTick);
    int sinceRepaint = ClampedStep(now, lastRepaintTick);
    // Stored ahead of the pause check, so time spent paused is not handed to the first step after
    // the pause.
    lastUpdateTick = now;
    if (paused) {
        MarkDirty();
        return;
    }

    // The part that runs before the start, during play and after the win alike.
    EventsManager::GetInstance()->DispatchEvents();
    ribbonTip->Update(elapsed);
    if (hudLayer)
        hudLayer->UpdateLayer(elapsed);
    effectsLayer->UpdateLayer(elapsed);
    effectsLayer->GetWidget().MarkDirty();
    winEffect->Update(elapsed);
    if (won) {
        for (const auto& firework : fireworks)
            firework->Advance(float(elapsed));
        signals.Update(elapsed);
    }
    earthQuake->Update(elapsed);
    waterBackground->Update(elapsed);
    // Copies: an item's update may ask for additions and removals, which wait in the queues, but
    // nothing may pull the list from under the walk.
    for (const ItemPtr& item : ItemList(items))
        item->UpdateVisuals(elapsed);
    for (const ItemPtr& item : ItemList(ambientItems))
        item->Update(elapsed);
    managers.UpdateAmbient(elapsed);
    fog->Update(elapsed);
    weather->Update(elapsed);
    tweener.step(elapsed);

    // Play itself moves only while running is set. frameTime holds the step inside this block and
    // is put back to 0 at its end, so code reading it later sees no elapsed time.
    if (running) {
        frameTime = elapsed;
        ++frameCounter;
        managers.UpdateRunning(frameTime);
        overImages.Update(elapsed);
        tooltip->Update(elapsed);
        crossEffects->Update(elapsed);
        arrowSign.Update(elapsed);
        attentionSign.Update(elapsed);
        ActiveItemsArray<NPyroEffect>::UpdateActive(particles, elapsed);
        for (const ItemPtr& item : ItemList(items))
            // Animals are moved by their manager.
            if (!item->IsKind(KindCode::kAnimal))
                item->Update(elapsed);
        // Applied once the walk is over and while frameTime still holds this step, removals ahead
        // of additions.
        ProcessRemoveQueue();
        ProcessAddQueue();
        frameTime = 0;
    } else if (won) {
        // The workers walk home and cheer.
        managers.UpdateWon(elapsed);
    }

    if (sinceRepaint >= kRepaintMs) {
        lastRepaintTick = now;
        MarkDirty();
        // The goals_complete event tries the announcement once; this repeats the attempt at the
        // repaint interval, and not at all while paused.
        TryAnnounceWin();
    }
}

void LevelBoard::UpdateF(float frameFraction) {
    Widget::UpdateF(frameFraction);
    // Cut to whole tenths: 0.55 becomes 5, and anything from 0 to under 0.1 becomes 0. The birds
    // take this number as their step, not milliseconds.
    fraction = int(frameFraction * 10.0f);
    if (!paused)
        if (const ptr::CountedPointer<BaseManager>& birds = managers.Get(MANAGER_BIRD))
            birds->Update(fraction);
}

void LevelBoard::Draw(Graphics* g) {
    waterBackground->Draw(g);
    // The filter setting found here is restored after the item layers, so a change made in between
    // does not carry over to the particles and what lies above them.
    bool linearFilter = g->GetLinearFilter();
    if (earthQuake->IsActive())
        earthQuake->Draw(g);
    if (drawItems)
        itemsContainer.DrawGroundObstacles(g);
    for (const ItemPtr& item : ItemList(remains))
        item->Draw(*g);
    if (const ptr::CountedPointer<BaseManager>& fish = managers.Get(MANAGER_FISH))
        fish->Draw(g);
    if (road) {
        road->DrawSections(g, true);
        road->Draw(g);
    }
    overImages.DrawOverRoad(g);
    // With no item hovered the selection lies under the items. For a hovered item it is drawn near
    // the top instead, and only if IsSelectionOver says so.
    if (!hoveredItem)
        DrawSelection(g);
    if (const ptr::CountedPointer<BaseManager>& buildings = managers.Get(MANAGER_BUILDINGS))
        buildings.staticCast<BuildingsManager>()->DrawStationImages(g);
    if (showTiles && !valley && tilesImage) {
        g->PushState();
        GraphicsStateGuard guard(g);
        g->SetDrawMode(0);
        g->DrawImage(tilesImage.get(), 0, 0);
    }
    if (drawItems) {
        int shiftX = 0;
        int shiftY = 0;
        // The quake's shift applies to the item layers, and the opposite Translate takes it back.
        // Anything added between the two calls shakes along; an early exit there would leave later
        // layers shifted.
        earthQuake->GetItemsShift(shiftX, shiftY);
        g->Translate(shiftX, shiftY);
        itemsContainer.DrawTransfers(g);
        itemsContainer.Draw(g, false);
        overImages.DrawOverItems(g);
        itemsContainer.DrawTopLayers(g);
        g->Translate(-shiftX, -shiftY);
    }
    if (showBounds)
        itemsContainer.DrawBounds(g);
    g->SetLinearFilter(linearFilter);
    ActiveItemsArray<NPyroEffect>::DrawActive(particles, g);
    DrawSectionSigns(g);
    effectsLayer->GetWidget().Draw(g);
    fog->Draw(g);
    if (const ptr::CountedPointer<BaseManager>& birds = managers.Get(MANAGER_BIRD))
        birds->Draw(g);
    weather->Draw(g);
    if (hoveredItem && hoveredItem->IsSelectionOver())
        DrawSelection(g);
    if (const ptr::CountedPointer<BaseManager>& help = managers.Get(MANAGER_HELP))
        help->Draw(g);
    if (const ptr::CountedPointer<BaseManager>& tutorials = managers.Get(MANAGER_TUTORIALS))
        tutorials->Draw(g);
    if (dim) {
        Color previous = g->GetColor();
        // Adding 0.5 rounds to the nearest alpha: a dimFactor of 1 gives 80 and 0.25 gives 20. The
        // tooltip, effects and fireworks are painted afterwards and stay undimmed.
        g->SetColor(Color(0, 0, 0, int(dimFactor * 80.0f + 0.5f)));
        g->FillRect(0, 0, width, height);
        g->SetColor(previous);
    }
    tooltip->Draw(g);
    crossEffects->Draw(*g, 0.0f, 0.0f);
    winEffect->Draw(*g, float(width / 2), float(height / 2));
    if (won)
        for (const auto& firework : fireworks)
            if (firework->running && firework->loaded)
                firework->Draw(g);
    // The loops stop at the smaller of the wave's and the board's sizes, so neither grid is read
    // past its end. A null cell gets the plain tile.
    if (showWave && tileImage && tileRedImage)
        for (int row = 0; row < waveChecker.GetRows() && row < rowCount; ++row)
            for (int column = 0; column < waveChecker.GetColumns() && column < columnCount; ++column) {
                if (!waveChecker.IsReached(row, column))
                    continue;
                CellPtr cell = GetCell(column, row);
                bool transfer =
                    cell && (cell->kind == LevelCell::KIND_STATION || cell->kind == LevelCell::KIND_TRANSFER);
                g->DrawImage(transfer ? tileRedImage : tileImage, column * kCellSize, row * kCellSize);
            }
    ribbonTip->Draw(g);
}

// Draws at most one sign, at the marker of the next section, and hides both when there is none or
// a section is being built. The signs are shown and hidden here, during drawing; Update only
// advances them.
void LevelBoard::DrawSectionSigns(Graphics* g) {
    ptr::CountedPointer<RoadSection> next = road ? road->FindNextSection() : nullptr;
    if (!next || road->AnySectionBeingBuilt()) {
        arrowSign.Hide();
        attentionSign.Hide();
        return;
    }
    float signX = next->markerPoint.x;
    float signY = next->markerPoint.y;
    switch (GetSectionState(next)) {
    case 0:
        attentionSign.Hide();
        // This case is reached on every draw, so Show is skipped for an arrow that is already up.
        if (!arrowSign.shown)
            arrowSign.Show();
        arrowSign.Draw(*g, signX, signY);
        break;
    case 1:
        arrowSign.Hide();
        attentionSign.Show();
        attentionSign.Draw(*g, signX, signY);
        break;
    // Draws nothing but leaves both signs as they were, unlike the default, which hides them.
    case 4:
        break;
    default:
        arrowSign.Hide();
        attentionSign.Hide();
        break;
    }
}

void LevelBoard::DrawSnapshot(Graphics* g) {
    // The flag is up for exactly these calls, so code reached from them can tell a snapshot from a
    // normal frame. An early return added in between would leave it set.
    drawingSnapshot = true;
    if (PineImage* tile = waterBackground->GetTile())
        g->DrawImage(tile, 0, 0);
    if (const ptr::CountedPointer<BaseManager>& buildings = managers.Get(MANAGER_BUILDINGS))
        buildings.staticCast<BuildingsManager>()->DrawStationImages(g);
    itemsContainer.Draw(g, true);
    for (const ItemPtr& item : ItemList(remains))
        item->Draw(*g);
    if (road)
        road->Draw(g);
    overImages.DrawOverRoad(g);
    itemsContainer.Draw(g, true);
    DrawSectionSigns(g);
    overImages.DrawOverItems(g);
    drawingSnapshot = false;
}

void LevelBoard::OnEvent(Event& event) {
    switch (event.id) {
    case ToInt(GameEventId::time_over):
        OnTimeOver();
        break;
    case ToInt(GameEventId::evening):
        OnEvening();
        break;
    case ToInt(GameEventId::site_building_finished):
        ++Resources::GetInstance()->builtSites;
        break;
    case ToInt(GameEventId::artefact_found):
        ++Resources::GetInstance()->foundArtefacts;
        break;
    case ToInt(GameEventId::win_effect_done):
        OnWinEffectClicked();
        break;
    // A level is won once: a repeated completion must not record its result again.
    case ToInt(GameEventId::goals_complete):
        if (won)
            break;
        waitingForIdleWorkers = true;
        TryAnnounceWin();
        break;
    case ToInt(GameEventId::level_won):
        if (!won)
            OnLevelWon();
        break;
    case ToInt(GameEventId::hud_shown):
        AddWidget(&clickWidget->GetWidget());
        // The overlay takes the keys from the manager: Enter starts, Escape asks for the menu.
        if (gApp && gApp->GetWidgetManager())
            gApp->GetWidgetManager()->SetFocus(&clickWidget->GetWidget());
        clickWidget->ShowEffect();
        break;
    case ToInt(GameEventId::click_to_start):
        // Removed only while it is this board's child, so a repeated click event does not remove
        // it twice.
        if (clickWidget->GetWidget().parent == this)
            RemoveWidget(&clickWidget->GetWidget());
        // Play does not start here: running stays as it is until on_start arrives in this method.
        EventsManager::GetInstance()->PostEvent(ToInt(GameEventId::on_start), this, 0, 0);
        if (gApp && gApp->GetWidgetManager())
            gApp->GetWidgetManager()->SetFocus(this);
        break;
    // Clearing won matters for the next level, since the goals_complete and level_won cases ignore
    // their events while it is set.
    case ToInt(GameEventId::level_loaded):
    case ToInt(GameEventId::level_lost):
    case ToInt(GameEventId::level_stopped):
        running = false;
        won = false;
        break;
    case ToInt(GameEventId::on_start):
        running = true;
        // The level's loading and its first frames' uploads are over: what they freed goes back
        // to the system instead of staying with the process for the whole level.
        platform::releaseFreedMemory();
        break;
    default:
        break;
    }
}

void LevelBoard::OnSignal(std::string, std::string signalName) {
    // A name without leading digits gives 0 and so selects the first firework; "3" selects the
    // fourth. Numbers out of range are ignored.
    int index = std::atoi(signalName.c_str());
    if (index < 0 || index >= kFireworks)
        return;
    NPyroEffect& firework = *fireworks[size_t(index)];
    // Loading is put off until a launch needs it. Setting the times to zero below makes a repeated
    // launch play from the beginning.
    if (!firework.loaded)
        firework.Load();
    firework.time = 0.0f;
    firework.previousTime = 0.0f;
    firework.lastAliveTime = 0.0f;
    firework.running = true;
    firework.spawning = true;
    PlaySoundByName("SND_FINAL_FIREWORKS");
}

void LevelBoard::LiftFog() {
    fog->Lift();
}

void LevelBoard::StartEarthQuake(float strength) {
    earthQuake->Start(this, strength);
}

} // namespace Pine
