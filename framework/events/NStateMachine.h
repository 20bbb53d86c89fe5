/*
 * Declares a countdown state, the callbacks that watch it and the machine that joins them. The
 * machine keeps the same two state objects for its whole life and copies values between them, so a
 * reference from GetState stays valid and shows whichever state is current.
 */
#pragma once

namespace Pine {

// One timed state of a building or unit. Id 0 means no state.
class NState {
  public:
    NState() = default;
    virtual ~NState() = default;

    void Set(int id, int duration, bool hold, bool entered);
    void Reset();
    void Tick(int ms);
    bool IsActive() const { return id > 0; }
    bool IsTimeUp() const { return remaining <= 0; }
    // The skip flag is not copied.
    void CopyFrom(const NState& other);
    float GetProgress() const;

    int id = 0;
    int remaining = 0;
    int duration = 0;
    // Update does not tick a held state; Tick itself ignores the flag.
    bool hold = false;
    bool entered = false;
    // Unless the state is endless, the next Tick only clears this flag and leaves the time
    // unchanged.
    bool skip = false;
    bool endless = false;
};

class IStatesReceiver {
  public:
    virtual ~IStatesReceiver() = default;
    virtual void OnStateEnter(NState& state) { (void)state; }
    virtual void OnStateFinished(NState& state) { (void)state; }
    virtual bool CanChangeState(NState& current, NState& pending) {
        (void)current;
        (void)pending;
        return true;
    }
};

class NStateMachine {
  public:
    NStateMachine();
    virtual ~NStateMachine();
    NStateMachine(const NStateMachine&) = delete;
    NStateMachine& operator=(const NStateMachine&) = delete;

    void SetReceiver(IStatesReceiver* newReceiver) { receiver = newReceiver; }
    // A duration of -1 makes the state endless.
    void SetState(int id, int duration);
    NState& GetState() { return *current; }
    float GetProgress() const;
    void Update(int ms);

  private:
    NState* current;
    NState* pending;
    // Not owned, so it must outlive the machine's calls.
    IStatesReceiver* receiver = nullptr;
};

} // namespace Pine
