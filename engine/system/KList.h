#pragma once

#include "engine/system/KObjectBase.h"

#include <cstdint>

// An engine object that can sit in one intrusive per-class list (KList).
class KObjectListable : public KObjectBase {
  public:
    KObjectListable* listNext = nullptr;
    KObjectListable* listPrevious = nullptr;
};

// Intrusive doubly linked list of listable objects, oldest first. The list never owns its
// members; each class links its instances in its constructor and unlinks them in its destructor.
template <class T> class KList {
  public:
    T* head() const { return static_cast<T*>(first); }
    T* tail() const { return static_cast<T*>(last); }
    static T* next(T* item) { return static_cast<T*>(static_cast<KObjectListable*>(item)->listNext); }
    static T* previous(T* item) { return static_cast<T*>(static_cast<KObjectListable*>(item)->listPrevious); }
    int32_t getCount() const { return count; }

    void append(T* item) {
        KObjectListable* node = item;
        node->listNext = nullptr;
        node->listPrevious = last;
        if (last)
            last->listNext = node;
        else
            first = node;
        last = node;
        ++count;
    }

    void remove(T* item) {
        KObjectListable* node = item;
        if (node->listPrevious)
            node->listPrevious->listNext = node->listNext;
        else if (first == node)
            first = node->listNext;
        else
            return; // not a member of this list
        if (node->listNext)
            node->listNext->listPrevious = node->listPrevious;
        else
            last = node->listPrevious;
        node->listNext = node->listPrevious = nullptr;
        --count;
    }

    bool contains(const T* item) const {
        for (KObjectListable* node = first; node; node = node->listNext)
            if (node == static_cast<const KObjectListable*>(item))
                return true;
        return false;
    }

  private:
    KObjectListable* first = nullptr;
    KObjectListable* last = nullptr;
    int32_t count = 0;
};
