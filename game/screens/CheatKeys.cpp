/*
 * Checks typed characters against a hidden six-key sequence: KeyTyped appends one through AddKey,
 * then CheckSequence compares the tail, with count serving as the index of the newest character.
 */
#include "game/screens/CheatKeys.h"

#include "game/board/NPlayer.h"

namespace Pine {

namespace {

const wchar_t kSequence[CheatKeys::kSequenceLength] = {L'Q', L'M', L'T', L'W', L'5', L'7'};

ptr::CountedPointer<CheatKeys>& instance() {
    static ptr::CountedPointer<CheatKeys> ring;
    return ring;
}

} // namespace

ptr::CountedPointer<CheatKeys> CheatKeys::GetInstance() {
    if (!instance())
        instance().reset(new CheatKeys());
    return instance();
}

void CheatKeys::Release() {
    instance() = nullptr;
}

void CheatKeys::AddKey(wchar_t key) {
    // Incremented before use, so the first character lands in keys[1]; index 0 is filled only by
    // the shift below.
    ++count;
    if (count < capacity) {
        keys[count] = key;
        return;
    }
    count = capacity - 1;
    for (int position = 0; position < capacity - 1; ++position)
        keys[position] = keys[position + 1];
    keys[count] = key;
}

bool CheatKeys::CheckSequence() {
    if (count < kSequenceLength)
        return false;
    // Walks backwards: back 0 compares the newest character with L'7', back 5 the one five places
    // earlier with L'Q'.
    for (int back = 0; back < kSequenceLength; ++back)
        if (keys[count - back] != kSequence[kSequenceLength - 1 - back])
            return false;
    count = 0;
    for (wchar_t& key : keys)
        key = 0;
    NPlayer::GetInstance()->PlaySound("SND_VALLEY_HACK_STONES", false, 0);
    return true;
}

bool CheatKeys::KeyTyped(wchar_t key) {
    AddKey(key);
    return count >= kSequenceLength && CheckSequence();
}

wchar_t CheatKeys::GetKey(int position) const {
    return position >= 0 && position < capacity ? keys[position] : 0;
}

} // namespace Pine
