/*
 * Runs one timed state at a time. SetState fills the pending state, asks the receiver and copies
 * it over the current one; Update then reports the entry, counts down, and at zero reports the end
 * and falls back to state 0.
 */
#include "framework/events/NStateMachine.h"

namespace Pine {

void NState::Set(int newId, int newDuration, bool newHold, bool newEntered) {
    id = newId;
    remaining = duration = newDuration;
    hold = newHold;
    entered = newEntered;
    skip = false;
    endless = false;
    if (id == 0)
        entered = true;
}

void NState::Reset() {
    id = 0;
    remaining = 0;
    duration = 0;
    hold = false;
    skip = false;
    endless = false;
    entered = true;
}

void NState::Tick(int ms) {
    if (endless)
        return;
    if (skip) {
        skip = false;
        return;
    }
    remaining -= ms;
    if (remaining < 0)
        remaining = 0;
}

void NState::CopyFrom(const NState& other) {
    id = other.id;
    duration = other.duration;
    remaining = other.remaining;
    entered = other.entered;
    hold = other.hold;
    endless = other.endless;
}

float NState::GetProgress() const {
    if (duration == 0)
        return 0.0f;
    // With a duration of 100 and 25 remaining this gives 0.75.
    return float(duration - remaining) / float(duration);
}

// A missing receiver behaves like the base receiver: no callbacks, every change allowed.
namespace {
IStatesReceiver& defaultReceiver() {
    static IStatesReceiver receiver;
    return receiver;
}
} // namespace

NStateMachine::NStateMachine() : current(new NState()), pending(new NState()) {}

NStateMachine::~NStateMachine() {
    delete current;
    delete pending;
}

void NStateMachine::SetState(int id, int duration) {
    if (duration == -1) {
        pending->Set(id, 100, false, false);
        // The 100 only keeps the time from being up; Tick leaves an endless state alone, so its
        // progress stays 0.
        pending->endless = true;
    } else {
        pending->Set(id, duration, false, false);
    }
    IStatesReceiver& target = receiver ? *receiver : defaultReceiver();
    // The receiver is asked only while a state is active; an idle machine takes the new one at
    // once.
    if (current->IsActive() && !target.CanChangeState(*current, *pending))
        return;
    current->CopyFrom(*pending);
}

float NStateMachine::GetProgress() const {
    return current->IsActive() ? current->GetProgress() : 0.0f;
}

void NStateMachine::Update(int ms) {
    if (!current->IsActive())
        return;
    IStatesReceiver& target = receiver ? *receiver : defaultReceiver();
    if (!current->entered) {
        // Marked first, so a SetState made in the callback keeps its own entry call for the next
        // Update.
        current->entered = true;
        target.OnStateEnter(*current);
    }
    if (current->IsTimeUp()) {
        target.OnStateFinished(*current);
        // Checked again because the receiver may have set a follow-up state, which must not be
        // wiped.
        if (current->IsTimeUp()) {
            current->Reset();
            // Receivers also get an entry call for state 0.
            target.OnStateEnter(*current);
        }
    } else if (!current->hold) {
        current->Tick(ms);
    }
}

} // namespace Pine
