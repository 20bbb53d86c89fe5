#pragma once

#include "framework/util/CountedPointer.h"

#include <cstdint>

namespace Pine {

// The ring of the last typed characters that the game menu and the episode map feed; when its
// newest characters spell the hidden sequence, the caller switches the cheat mode on.
class CheatKeys {
  public:
    static constexpr int kCapacity = 20;
    static constexpr int kSequenceLength = 6;

    static ptr::CountedPointer<CheatKeys> GetInstance();
    static void Release();

    // Keeps the character at position count while the ring fills; a full ring drops its oldest.
    void AddKey(wchar_t key);
    // Compares the newest six characters with the sequence; a match empties the ring and plays
    // the confirming sound. False while fewer than six characters are held.
    bool CheckSequence();
    // What both callers do with a typed character: append it and check once six are held.
    bool KeyTyped(wchar_t key);

    int GetCount() const { return count; }
    wchar_t GetKey(int position) const;

  private:
    CheatKeys() = default;

    wchar_t keys[kCapacity] = {};
    int32_t count = 0;
    int32_t capacity = kCapacity;
};

} // namespace Pine
