#pragma once

#include "engine/system/KList.h"

#include <cstdint>

// Restarts a custom stream's source.
typedef void (*KSoundRewindCallback)(void* user);
// Writes at most byteCount bytes of PCM into buffer; returns the bytes written, 0 at the end
// of the source and a negative value on failure.
typedef int32_t (*KSoundFillCallback)(void* user, unsigned char* buffer, int32_t byteCount);

// The sound object's interface: what a stream offers its feeders (the movie player).
class KSoundBase : public KObjectListable {
  public:
    ~KSoundBase() override = default;
    virtual void playStream(bool loop) = 0;
    virtual void stopStream() = 0;
    virtual void createCustomStream(int32_t channels, int32_t bitsPerSample, int32_t sampleRate,
                                    KSoundRewindCallback rewindCallback, KSoundFillCallback fillCallback,
                                    void* user, int32_t halfBufferSize) = 0;
    virtual void pause(bool pause) = 0;
};
