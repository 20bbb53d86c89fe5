#pragma once

#include "framework/util/CountedPointer.h"
#include "game/items/LevelItem.h"

// The item seen through one of its other classes or interfaces (ItemCast<Pine::ITransfer>),
// null when it has none. An empty item raises ptr::NullPointerException.
template <typename T> T* ItemCast(const ptr::CountedPointer<Pine::LevelItem>& item) {
    return dynamic_cast<T*>(&*item);
}
