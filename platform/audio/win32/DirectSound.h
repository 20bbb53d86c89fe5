#pragma once

// The sound device and buffers on Windows: DirectSound's own objects behind the layer's
// SoundDevice and SoundBuffer, which hand every call to them (the null device of the tests keeps
// the layer's mixer). The records and result codes have DirectSound's values already.

#include "platform/audio/SoundTypes.h"

#include <cstdint>

namespace platform::directsound {

SoundResult createDevice(void** device);
void releaseDevice(void* device);
SoundResult setCooperativeLevel(void* device, void* window, uint32_t level);
SoundResult createBuffer(void* device, const SoundBufferDesc& desc, void** buffer, WaveFormat* format);
SoundResult duplicateBuffer(void* device, void* original, void** duplicate);

uint32_t release(void* buffer);
SoundResult play(void* buffer, uint32_t reserved, uint32_t priority, uint32_t flags);
SoundResult stop(void* buffer);
SoundResult getStatus(void* buffer, uint32_t* status);
SoundResult getCurrentPosition(void* buffer, uint32_t* playCursor, uint32_t* writeCursor);
SoundResult setCurrentPosition(void* buffer, uint32_t playCursor);
SoundResult lock(void* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                 uint32_t* bytes2, uint32_t flags);
SoundResult unlock(void* buffer, void* region1, uint32_t bytes1, void* region2, uint32_t bytes2);
SoundResult setVolume(void* buffer, int32_t volume);
SoundResult getVolume(void* buffer, int32_t* volume);
SoundResult setPan(void* buffer, int32_t pan);
SoundResult getPan(void* buffer, int32_t* pan);
SoundResult setFrequency(void* buffer, uint32_t frequency);
SoundResult getFrequency(void* buffer, uint32_t* frequency);
SoundResult getFormat(void* buffer, WaveFormat* format);
SoundResult setFormat(void* buffer, const WaveFormat* format);
SoundResult restore(void* buffer);

} // namespace platform::directsound
