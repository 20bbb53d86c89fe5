/*
 * Holds all software mixing state behind one lock. buffers lists every live SoundBuffer, while
 * playing lists those the next mix will visit; a buffer's registered flag mirrors its place in the
 * second list. Pointers are not owned: a buffer adds itself when constructed and removes itself
 * when destroyed.
 */
#include "platform/audio/SoundMixer.h"

#include "platform/audio/SoundBuffer.h"

#include <algorithm>

namespace platform {

namespace {
constexpr uint32_t kChunkFrames = 1024;
}

SoundMixer& SoundMixer::instance() {
    // Never destroyed: buffers may be released by static destructors after everything else.
    static SoundMixer* mixer = new SoundMixer();
    return *mixer;
}

void SoundMixer::mix(int16_t* out, uint32_t frames) {
    std::lock_guard<std::mutex> guard(lock);
    accumulator.resize(kChunkFrames * 2);
    while (frames > 0) {
        // Working in chunks bounds the accumulator's size: 2500 frames are mixed as 1024, 1024 and
        // 452.
        uint32_t chunk = std::min(frames, kChunkFrames);
        std::fill(accumulator.begin(), accumulator.begin() + chunk * 2, 0);
        for (SoundBuffer* buffer : playing)
            buffer->mixInto(accumulator.data(), chunk);
        // Sums are limited only after all buffers are added: two samples of 30000 make 60000,
        // written as 32767.
        for (uint32_t i = 0; i < chunk * 2; ++i)
            out[i] = int16_t(std::clamp(accumulator[i], -32768, 32767));
        out += chunk * 2;
        frames -= chunk;
        framesMixed += chunk;
    }
    // Buffers that ended or were stopped leave the playing list here, not while it is walked.
    playing.erase(std::remove_if(playing.begin(), playing.end(),
                                 [](SoundBuffer* buffer) {
                                     if (buffer->playing)
                                         return false;
                                     buffer->registered = false;
                                     return true;
                                 }),
                  playing.end());
}

void SoundMixer::loseAllBuffers() {
    std::lock_guard<std::mutex> guard(lock);
    for (SoundBuffer* buffer : buffers) {
        if (buffer->primary)
            continue;
        // The playing list is left alone; the next mix drops the stopped buffers.
        buffer->lost = true;
        buffer->playing = false;
    }
}

uint64_t SoundMixer::getFramesMixed() {
    std::lock_guard<std::mutex> guard(lock);
    return framesMixed;
}

void SoundMixer::addBuffer(SoundBuffer* buffer) {
    buffers.push_back(buffer);
}

void SoundMixer::removeBuffer(SoundBuffer* buffer) {
    buffers.erase(std::remove(buffers.begin(), buffers.end(), buffer), buffers.end());
    if (buffer->registered) {
        playing.erase(std::remove(playing.begin(), playing.end(), buffer), playing.end());
        buffer->registered = false;
    }
}

void SoundMixer::startPlaying(SoundBuffer* buffer) {
    buffer->playing = true;
    // A buffer stopped and restarted between two mixes is still listed. A second entry would mix
    // it twice and advance its cursor at double speed.
    if (!buffer->registered) {
        playing.push_back(buffer);
        buffer->registered = true;
    }
}

} // namespace platform
