/*
 * Fills a tutorial step from the given values and tests events against it; Matches leaves shown
 * unchanged, so the caller that fires the step has to set it.
 */
#include "game/level/TutorialTask.h"

namespace Pine {

void TutorialTask::Init(const std::vector<ptr::CountedPointer<TutorialCondition>>& taskConditions,
                        const std::string& taskImage, const std::string& taskText,
                        const std::string& taskRoadTag, const std::string& arrowTag,
                        const std::string& arrowSide, const std::vector<Arrow>& furtherArrows) {
    conditions = taskConditions;
    image = taskImage;
    text = taskText;
    roadTag = taskRoadTag;
    // Cleared first, so a second Init does not pile its arrows onto the old ones.
    arrows.clear();
    arrows.emplace_back(arrowTag, arrowSide);
    arrows.insert(arrows.end(), furtherArrows.begin(), furtherArrows.end());
    shown = false;
}

bool TutorialTask::Matches(const std::string& word, const std::string& value, int number) const {
    if (shown)
        return false;
    // Null entries are skipped, and a step without conditions never fires.
    for (const ptr::CountedPointer<TutorialCondition>& condition : conditions)
        if (condition && condition->Matches(word, value, number))
            return true;
    return false;
}

} // namespace Pine
