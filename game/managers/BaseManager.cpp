/*
 * Finds level items by tag through the board, answering an empty handle until a board is set.
 */
#include "game/managers/BaseManager.h"

#include "game/board/LevelBoard.h"
#include "game/items/LevelItem.h"

namespace Pine {

ptr::CountedPointer<LevelItem> BaseManager::FindItemByName(const std::string& name) const {
    if (!board)
        return ptr::CountedPointer<LevelItem>();
    return board->FindItemByTag(name);
}

} // namespace Pine
