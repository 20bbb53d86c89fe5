#include "platform/audio/AudioOutputDevice.h"

#include "platform/audio/SoundMixer.h"
#include "platform/audio/SoundTypes.h"
#include "platform/system/Clock.h"

#include <SDL.h>

namespace platform::audiodevice {

namespace {

constexpr int64_t kReopenRetryNanoseconds = 500LL * 1000 * 1000;
constexpr uint16_t kCallbackFrames = 1024;

// The output's device lock guards these, and is never held while the mixer's lock is wanted by
// the same thread: closing an SDL device waits for its callback, which takes the mixer's lock.
SDL_AudioDeviceID g_device = 0;
int64_t g_lastReopen = 0;

void fillFromMixer(void*, Uint8* stream, int length) {
    SoundMixer::instance().mix(reinterpret_cast<int16_t*>(stream), uint32_t(length) / 4);
}

bool openSdlDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = int(kOutputRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = uint8_t(kOutputChannels);
    wanted.samples = kCallbackFrames;
    wanted.callback = fillFromMixer;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (g_device == 0)
        return false;
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

} // namespace

bool open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (!openSdlDevice()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void close() {
    if (g_device)
        SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void check() {
    if (g_device && SDL_GetAudioDeviceStatus(g_device) != SDL_AUDIO_STOPPED)
        return;
    if (g_device) {
        SDL_CloseAudioDevice(g_device);
        g_device = 0;
    }
    int64_t now = monotonicNanoseconds();
    if (g_lastReopen != 0 && now - g_lastReopen < kReopenRetryNanoseconds)
        return;
    g_lastReopen = now;
    openSdlDevice();
}

void drop() {
    if (g_device)
        SDL_CloseAudioDevice(g_device);
    g_device = 0;
    g_lastReopen = 0;
}

} // namespace platform::audiodevice
