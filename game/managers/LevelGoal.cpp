/*
 * Tracks one goal of a level from its target count to done and writes its line for the goals list.
 * Progress comes in two ways: Step counts the remainder down by one, while goals tagged resource_
 * have it recomputed from the stock. A stock that covers the target does not finish the goal; only
 * Step does that, with a sound and, for fences and townships, an event.
 */
#include "game/level/LevelGoal.h"

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "game/board/GameEventId.h"
#include "game/board/NPlayer.h"
#include "game/resources/Resources.h"

#include <algorithm>
#include <string>

void LevelGoal::Init(int count, const std::string& textId, const std::string& goalTag) {
    text = GetStringByName(textId);
    tag = goalTag;
    // At least 1, so a count of 0 still gives a goal that one step completes.
    target = std::max(count, 1);
    remaining = target;
    done = false;
    tracksStock = tag.rfind("resource_", 0) == 0;
    hudWidth = 0;
    hudX = 0;
    cometLaunched = false;
}

void LevelGoal::Step() {
    if (done || target == 0)
        return;
    // A stock goal can already stand at 0 here; the step then completes it without going negative.
    if (remaining > 0)
        --remaining;
    if (remaining != 0)
        return;
    Pine::NPlayer::GetInstance()->PlaySound("SND_TASKEND");
    done = true;
    if (tag == "fence")
        Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::fence_done), this, 0, 0);
    else if (tag == "township")
        Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::township_done), this, 0,
                                                      0);
}

void LevelGoal::UpdateFromStock() {
    if (!tracksStock)
        return;
    ptr::CountedPointer<Pine::Resources> stock = Pine::Resources::GetInstance();
    if (!stock)
        return;
    int amount = 0;
    if (tag == "resource_food")
        amount = stock->GetFood();
    else if (tag == "resource_wood")
        amount = stock->GetWood();
    else if (tag == "resource_stones")
        amount = stock->GetStones();
    else if (tag == "resource_gold")
        amount = stock->GetGold();
    // With a target of 50, a stock of 30 leaves 20 and a stock of 70 leaves 0. Spending stock
    // raises the remainder again.
    remaining = std::max(target - amount, 0);
}

// Fills in the first %d only, turns %% into % and copies the rest, a lone % at the end included:
// "%d of 100%%" with 3 gives "3 of 100%".
std::wstring LevelGoal::FormatCount(const std::wstring& format, int count) {
    std::wstring result;
    bool counted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size()) {
            if (format[i + 1] == L'%') {
                result += L'%';
                ++i;
                continue;
            }
            if (format[i + 1] == L'd' && !counted) {
                result += std::to_wstring(count);
                counted = true;
                ++i;
                continue;
            }
        }
        result += format[i];
    }
    return result;
}

const std::wstring& LevelGoal::GetText(const std::wstring& whiteCode, const std::wstring&,
                                       const std::wstring& doneImage, const std::wstring& openImage) {
    line = whiteCode;
    std::wstring piece = done ? doneImage : openImage;
    // Must come before remaining is read below, so that a stock goal shows the current stock.
    UpdateFromStock();
    piece += text;
    if (!done && remaining != target) {
        piece += L' ';
        const char* id = "GAME_TASK_X_LEFT";
        if (tag == "township" || tag == "fence") {
            const bool township = tag == "township";
            // The text depends on the number: 1, 2 to 4, or 5 and more. At 0 no count is added.
            if (remaining < 1)
                id = nullptr;
            else if (remaining == 1)
                id = township ? "GAME_TASK_TOWNSHIP_1_LEFT" : "GAME_TASK_FENCING_1_LEFT";
            else if (remaining <= 4)
                id = township ? "GAME_TASK_TOWNSHIP_2_LEFT" : "GAME_TASK_FENCING_2_LEFT";
            else
                id = township ? "GAME_TASK_TOWNSHIP_5_LEFT" : "GAME_TASK_FENCING_5_LEFT";
        }
        if (id)
            piece += FormatCount(GetStringByName(id), remaining);
    }
    piece += L"   ";
    line += piece;
    return line;
}
