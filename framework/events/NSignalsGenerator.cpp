/*
 * Waits a random start delay, then sends the queued signals to the listener one by one. The front
 * entries of the two lists belong together, so both are filled, cleared and popped in step. The
 * surplus of a finished wait is dropped: with a start delay of 200, a signal delay of 100 and
 * updates of 150, the first signal goes out at 450.
 */
#include "framework/events/NSignalsGenerator.h"

#include "framework/util/RandomGenerator.h"

namespace Pine {

void NSignalsGenerator::Init(const std::string& generatorName, int delayMin, int delayMax) {
    name = generatorName;
    startDelayMin = delayMin;
    startDelayMax = delayMax;
    running = false;
    inSignalPhase = false;
    startDelay = 0;
    currentDelay = 1;
    elapsed = 0;
}

void NSignalsGenerator::AddSignal(const std::string& signal, int delay) {
    signals.push_back(signal);
    delays.push_back(delay);
}

void NSignalsGenerator::ClearSignals() {
    signals.clear();
    delays.clear();
}

void NSignalsGenerator::Start() {
    if (running)
        return;
    currentDelay = delays.empty() ? 0 : delays.front();
    startDelay = RandomInt(startDelayMin, startDelayMax);
    inSignalPhase = false;
    running = true;
}

void NSignalsGenerator::Stop() {
    running = false;
    elapsed = 0;
}

void NSignalsGenerator::Update(int ms) {
    if (!running)
        return;
    elapsed += ms;
    if (!inSignalPhase) {
        if (elapsed >= startDelay) {
            inSignalPhase = true;
            elapsed = 0;
        }
        return;
    }
    if (elapsed >= currentDelay && !signals.empty())
        Fire();
}

void NSignalsGenerator::Fire() {
    if (listener)
        listener->OnSignal(name, signals.empty() ? std::string() : signals.front());
    if (!delays.empty()) {
        delays.pop_front();
        if (!signals.empty())
            signals.pop_front();
    }
    // Signals added by the listener during the call are seen here and keep the generator running.
    if (!signals.empty()) {
        currentDelay = delays.empty() ? 0 : delays.front();
        running = true;
        elapsed = 0;
    } else {
        running = false;
        elapsed = 0;
    }
}

} // namespace Pine
