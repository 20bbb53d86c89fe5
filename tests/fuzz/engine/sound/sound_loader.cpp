// Sound files from bytes: the first byte picks a WAV sample, an Ogg Vorbis sample or an Ogg
// Vorbis stream (opened and started, which decodes its first two halves); the rest is the file.
#include "engine/sound/KSound.h"
#include "platform/audio/AudioOutput.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::AudioOutput::useNullDevice(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    static KSound* sound = new KSound();
    uint32_t length = uint32_t(size - 1);
    auto* bytes = new unsigned char[length ? length : 1];
    std::memcpy(bytes, data + 1, length);
    switch (data[0] % 3) {
    case 0:
        if (sound->decodeSample(0, bytes, length, 100, false, 2))
            sound->playSample();
        break;
    case 1:
        if (sound->decodeSample(1, bytes, length, 100, false, 2))
            sound->playSample();
        break;
    default:
        if (sound->openStreamData(bytes, length)) {
            sound->playStream(true);
            sound->stopStream();
        }
        break;
    }
    platform::AudioOutput::advance(64);
    platform::AudioOutput::takeOutput();
    sound->freeSound();
    return 0;
}
