#pragma once

#include "framework/util/CountedPointer.h"
#include "game/items/LevelItem.h"

// The item seen through one of its other classes or interfaces (ItemCast<Pine::ITransfer>),
// null when it has none; the pointer may hold it as a level item or as a board element. An empty
// item raises ptr::NullPointerException.
template <typename T, typename Held> T* ItemCast(const ptr::CountedPointer<Held>& item) {
    return dynamic_cast<T*>(&*item);
}
