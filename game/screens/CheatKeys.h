#pragma once

namespace Pine {

// Stand-in for the typed-key ring of the hidden cheat mode until the game screens are built.
class CheatKeys {
  public:
    static CheatKeys* GetInstance();
    static void Release();
    void AddKey(wchar_t character) { (void)character; }
    int GetCount() const { return 0; }
    bool CheckSequence() { return false; }
};

} // namespace Pine
