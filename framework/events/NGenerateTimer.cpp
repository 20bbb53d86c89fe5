/*
 * Counts a random first delay, then a random period, calls the listener once and stops. With a
 * first delay of 500, a period of 1000 and updates of 300, it fires after 1800: the first phase
 * ends at 600 and its surplus is dropped.
 */
#include "framework/events/NGenerateTimer.h"

#include "framework/util/RandomGenerator.h"

namespace Pine {

void NGenerateTimer::Init(int firstMin, int firstMax, int newPeriodMin, int newPeriodMax) {
    firstDelayMin = firstMin;
    firstDelayMax = firstMax;
    periodMin = newPeriodMin;
    periodMax = newPeriodMax;
    running = false;
    inPeriodPhase = false;
    firstDelay = 0;
    period = 1;
    elapsed = 0;
}

void NGenerateTimer::Start() {
    if (running)
        return;
    firstDelay = RandomInt(firstDelayMin, firstDelayMax);
    period = RandomInt(periodMin, periodMax);
    inPeriodPhase = false;
    running = true;
}

void NGenerateTimer::Stop() {
    running = false;
}

// The phase is kept, so after a firing only the period is waited for.
void NGenerateTimer::Restart() {
    elapsed = 0;
    running = true;
}

void NGenerateTimer::Update(int ms) {
    if (!running)
        return;
    elapsed += ms;
    if (!inPeriodPhase) {
        if (elapsed >= firstDelay) {
            inPeriodPhase = true;
            elapsed = 0;
        }
        return;
    }
    if (elapsed >= period)
        Fire();
}

void NGenerateTimer::Fire() {
    elapsed = 0;
    // Stopped before the call, so a Restart from the listener holds.
    running = false;
    period = RandomInt(periodMin, periodMax);
    if (listener)
        listener->OnGenerate();
}

} // namespace Pine
