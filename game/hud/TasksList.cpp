/*
 * Joins the texts of a level's goals into one line and draws it with colour codes on. Refresh also
 * writes each goal's place back into the goal, reckoned from the widget's x at that moment.
 */
#include "game/hud/TasksList.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"
#include "game/managers/LevelManager.h"

namespace Pine {

TasksList::TasksList() {
    font = GetFontByName("FONT_INGAME_TASK_10");
    mouseVisible = false;
    hasTransparencies = true;
}

void TasksList::Refresh(LevelManager& levelManager) {
    text.clear();
    int runningWidth = 0;
    for (const LevelManager::GoalPtr& goal : levelManager.goals) {
        if (!goal)
            continue;
        const std::wstring& line = goal->GetText(whiteCode, blackCode, doneImage, openImage);
        text += line;
        // With x at 300 and goals 80 and 60 wide, hudX becomes 316 and 396.
        goal->hudX = x + runningWidth + 16;
        goal->hudWidth = font ? font->StringWidth(line) : 0;
        runningWidth += goal->hudWidth;
    }
}

void TasksList::Draw(Graphics* g) {
    g->SetColorCodesEnabled(true);
    g->SetFont(font);
    g->DrawStringJustified(text, 10, 0, -1, -1, true, 0, -1, -1);
    g->SetColorCodesEnabled(false);
}

} // namespace Pine
