/*
 * Decides whether a game event fires a tutorial condition, by its type first and then by a rule
 * for that kind of word.
 */
#include "game/level/TutorialCondition.h"

#include "framework/util/Utils.h"

#include <cstdlib>

bool TutorialCondition::Matches(const std::string& word, const std::string& eventValue, int number) const {
    if (type != word)
        return false;
    // Compared as text: a stock of 5 matches "5" but not "05".
    if (word == "resource_food" || word == "resource_stones" || word == "resource_wood" ||
        word == "resource_gold")
        return FormatString("%d", number) == value;
    // A value that is not a number reads as 0, so a count of 0 already matches.
    if (word == "clicks_action_complete")
        return number >= int(std::strtol(value.c_str(), nullptr, 10));
    return eventValue == tag;
}
