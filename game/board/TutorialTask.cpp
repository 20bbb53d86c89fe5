/*
 * Fills a tutorial step with its conditions, picture, text, road tag and arrows, and marks it as
 * not yet shown.
 */
#include "game/board/TutorialTask.h"

namespace Pine {

void TutorialTask::Init(const std::vector<ptr::CountedPointer<TutorialCondition>>& taskConditions,
                        const std::string& taskImage, const std::string& taskText,
                        const std::string& taskRoadTag, const std::string& arrowTag,
                        const std::string& arrowSide, const std::vector<Arrow>& furtherArrows) {
    conditions = taskConditions;
    image = taskImage;
    text = taskText;
    roadTag = taskRoadTag;
    // Emptied first so a repeated Init starts over; the step's own arrow then sits at index 0.
    arrows.clear();
    arrows.emplace_back(arrowTag, arrowSide);
    arrows.insert(arrows.end(), furtherArrows.begin(), furtherArrows.end());
    shown = false;
}

} // namespace Pine
