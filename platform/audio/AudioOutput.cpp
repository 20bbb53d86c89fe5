/*
 * Shares one output device, the system's or a silent null one, among its users by counting opens,
 * and drives the audio timers. With the system device, a timer sleeps for its period in real time
 * and checks the device before each wait. With the null device, advance() moves a frame clock from
 * one timer deadline to the next, mixing the frames between and letting woken timers finish before
 * it goes on. Device state and clock state have separate locks, and no function here holds both at
 * once.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/audio/AudioOutputDevice.h"
#include "platform/audio/SoundMixer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

struct OutputState {
    // Guards the device fields, the system device's included. Never held while the mixer's
    // lock is wanted by the same thread: closing a device may wait for its callback, which
    // takes the mixer's lock.
    std::mutex deviceLock;
    bool useNull = false;
    bool nullActive = false;
    // Opens not yet matched by a close; the device fields below and above describe a device in use
    // only while this is over zero.
    int openCount = 0;
    bool nullLost = false;

    // Guards the null device's clock, its output and the timers.
    std::mutex clockLock;
    std::condition_variable clockChanged;
    uint64_t now = 0;
    std::vector<int16_t> output;
    std::vector<AudioTimerSlot*> timers;
};

OutputState& state() {
    static OutputState* output = new OutputState(); // used by static destructors too
    return *output;
}

// True when no timer still has work to do at the current frame: each is cancelled or waits for a
// later one. A registered timer that has not begun waiting counts as unsettled, so advance() holds
// the clock for it.
bool settled(const OutputState& output) {
    for (const AudioTimerSlot* slot : output.timers)
        if (!slot->cancelled && !(slot->waiting && slot->wakeAt > output.now))
            return false;
    return true;
}

// Widens before multiplying so that long periods don't overflow, and rounds down: at 44100 Hz, 10
// ms gives 441 frames and 1 ms gives 44.
uint64_t framesFor(uint32_t milliseconds) {
    return uint64_t(milliseconds) * kOutputRate / 1000;
}

} // namespace

void AudioOutput::useNullDevice(bool useNull) {
    OutputState& output = state();
    std::lock_guard<std::mutex> guard(output.deviceLock);
    output.useNull = useNull;
}

bool AudioOutput::isNullDevice() {
    OutputState& output = state();
    std::lock_guard<std::mutex> guard(output.deviceLock);
    // While open, the device in use answers, since a newer choice counts only from the next first
    // open.
    return output.openCount > 0 ? output.nullActive : output.useNull;
}

SoundResult AudioOutput::open() {
    OutputState& output = state();
    std::lock_guard<std::mutex> guard(output.deviceLock);
    if (output.openCount > 0) {
        ++output.openCount;
        return kSoundOk;
    }
    output.nullActive = output.useNull;
    // A failure leaves the count at zero, so the next open tries the device again.
    if (!output.nullActive && !audiodevice::open())
        return kSoundNoDriver;
    output.nullLost = false;
    output.openCount = 1;
    return kSoundOk;
}

void AudioOutput::close() {
    OutputState& output = state();
    std::lock_guard<std::mutex> guard(output.deviceLock);
    if (output.openCount == 0 || --output.openCount > 0)
        return;
    if (!output.nullActive)
        audiodevice::close();
}

void AudioOutput::checkDevice() {
    OutputState& output = state();
    std::lock_guard<std::mutex> guard(output.deviceLock);
    if (output.openCount == 0)
        return;
    if (output.nullActive) {
        output.nullLost = false;
        return;
    }
    audiodevice::check();
}

void AudioOutput::simulateDeviceLoss() {
    OutputState& output = state();
    std::lock_guard<std::mutex> guard(output.deviceLock);
    if (output.openCount == 0)
        return;
    if (output.nullActive) {
        output.nullLost = true;
        return;
    }
    audiodevice::drop();
}

uint64_t AudioOutput::getFramesMixed() {
    return SoundMixer::instance().getFramesMixed();
}

void AudioOutput::advance(uint32_t frames) {
    OutputState& output = state();
    std::vector<int16_t> mixed;
    std::unique_lock<std::mutex> clock(output.clockLock);
    const uint64_t target = output.now + frames;
    for (;;) {
        output.clockChanged.notify_all();
        output.clockChanged.wait(clock, [&] { return settled(output); });
        // Tested only after the timers settle, so one due exactly at the target has run before
        // this returns.
        if (output.now >= target)
            break;
        // Stops at the earliest deadline. From 0 to 1000 with a 441-frame timer, the steps are
        // 441, 441 and 118 frames.
        uint64_t next = target;
        for (const AudioTimerSlot* slot : output.timers)
            if (!slot->cancelled)
                next = std::min(next, slot->wakeAt);
        uint32_t count = uint32_t(next - output.now);
        // Mixing runs without the clock lock, so timers can be registered or cancelled meanwhile.
        clock.unlock();
        bool lost;
        {
            std::lock_guard<std::mutex> device(output.deviceLock);
            lost = output.nullLost || output.openCount == 0;
        }
        mixed.assign(size_t(count) * kOutputChannels, 0);
        // A lost device consumes nothing: cursors stand still and the output is silent.
        if (!lost)
            SoundMixer::instance().mix(mixed.data(), count);
        clock.lock();
        output.output.insert(output.output.end(), mixed.begin(), mixed.end());
        output.now = next;
    }
}

void AudioOutput::advanceMilliseconds(uint32_t milliseconds) {
    advance(uint32_t(framesFor(milliseconds)));
}

std::vector<int16_t> AudioOutput::takeOutput() {
    OutputState& output = state();
    std::lock_guard<std::mutex> clock(output.clockLock);
    std::vector<int16_t> result;
    result.swap(output.output);
    return result;
}

uint64_t AudioOutput::getClock() {
    OutputState& output = state();
    std::lock_guard<std::mutex> clock(output.clockLock);
    return output.now;
}

void AudioOutput::registerTimer(AudioTimerSlot* slot) {
    OutputState& output = state();
    std::lock_guard<std::mutex> clock(output.clockLock);
    output.timers.push_back(slot);
}

void AudioOutput::unregisterTimer(AudioTimerSlot* slot) {
    OutputState& output = state();
    std::lock_guard<std::mutex> clock(output.clockLock);
    output.timers.erase(std::remove(output.timers.begin(), output.timers.end(), slot), output.timers.end());
    // The removed slot may be the one that advance() was waiting for.
    output.clockChanged.notify_all();
}

bool AudioOutput::waitTimer(AudioTimerSlot* slot) {
    OutputState& output = state();
    if (!isNullDevice()) {
        checkDevice();
        std::unique_lock<std::mutex> clock(output.clockLock);
        // Running out the period returns true; only a cancel ends the wait early.
        output.clockChanged.wait_for(clock, std::chrono::milliseconds(slot->periodMilliseconds),
                                     [&] { return slot->cancelled; });
        return !slot->cancelled;
    }
    std::unique_lock<std::mutex> clock(output.clockLock);
    if (slot->cancelled)
        return false;
    slot->wakeAt = output.now + framesFor(slot->periodMilliseconds);
    slot->waiting = true;
    // Tells advance() that this timer has settled again.
    output.clockChanged.notify_all();
    output.clockChanged.wait(clock, [&] { return slot->cancelled || output.now >= slot->wakeAt; });
    slot->waiting = false;
    return !slot->cancelled;
}

void AudioOutput::cancelTimer(AudioTimerSlot* slot) {
    OutputState& output = state();
    std::lock_guard<std::mutex> clock(output.clockLock);
    // Set under the lock, so a waiter can't miss it between testing the flag and going to sleep.
    slot->cancelled = true;
    output.clockChanged.notify_all();
}

} // namespace platform
