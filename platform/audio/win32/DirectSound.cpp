/*
 * Forwards the sound layer's calls to DirectSound, keeping the Windows types out of its callers.
 * Devices and buffers travel as untyped pointers that createDevice, createBuffer and
 * duplicateBuffer hand out and that the other functions cast back. HRESULT values pass through
 * unchanged as SoundResult, so negative means failure. Flag words also pass unchanged, because the
 * layer's constants have the same bits as DirectSound's.
 */
#include "platform/audio/win32/DirectSound.h"

#include <windows.h>
#include <mmreg.h>
#include <dsound.h>

namespace platform::directsound {

namespace {

// The pointer must have come from createDevice: a cast from void* is valid only back to the type
// it was made from.
IDirectSound8* deviceOf(void* device) {
    return static_cast<IDirectSound8*>(device);
}
IDirectSoundBuffer* bufferOf(void* buffer) {
    return static_cast<IDirectSoundBuffer*>(buffer);
}

WAVEFORMATEX systemFormat(const WaveFormat& format) {
    WAVEFORMATEX result{};
    result.wFormatTag = format.formatTag;
    result.nChannels = format.channels;
    result.nSamplesPerSec = format.samplesPerSec;
    result.nAvgBytesPerSec = format.avgBytesPerSec;
    result.nBlockAlign = format.blockAlign;
    result.wBitsPerSample = format.bitsPerSample;
    // Plain PCM has no extra bytes after the structure, whatever size the caller's record holds.
    result.cbSize = 0;
    return result;
}

WaveFormat layerFormat(const WAVEFORMATEX& format) {
    return WaveFormat{format.wFormatTag, format.nChannels, uint32_t(format.nSamplesPerSec),
                      uint32_t(format.nAvgBytesPerSec), format.nBlockAlign, format.wBitsPerSample, 0};
}

} // namespace

SoundResult createDevice(void** device) {
    IDirectSound8* created = nullptr;
    // The first null selects the system's default playback device.
    HRESULT result = DirectSoundCreate8(nullptr, &created, nullptr);
    *device = SUCCEEDED(result) ? created : nullptr;
    return SoundResult(result);
}

void releaseDevice(void* device) {
    // Null is accepted because a SoundDevice running on the null device has nothing to release.
    if (device)
        deviceOf(device)->Release();
}

// The level belongs to a window; without one the desktop's stands in, and the buffers the
// engine makes play whatever window has the focus.
SoundResult setCooperativeLevel(void* device, void* window, uint32_t level) {
    HWND owner = static_cast<HWND>(window);
    if (!owner)
        owner = GetForegroundWindow();
    // GetForegroundWindow can return null, for instance while activation moves between windows, so
    // the desktop window is the last resort.
    if (!owner)
        owner = GetDesktopWindow();
    return SoundResult(deviceOf(device)->SetCooperativeLevel(owner, DWORD(level)));
}

SoundResult createBuffer(void* device, const SoundBufferDesc& desc, void** buffer, WaveFormat* format) {
    // Declared outside the branch below because the description points to it until
    // CreateSoundBuffer returns.
    WAVEFORMATEX wave{};
    DSBUFFERDESC system{};
    // DirectSound checks this against its own structure, so the size in the caller's record is not
    // used.
    system.dwSize = sizeof(system);
    system.dwFlags = desc.flags;
    system.dwBufferBytes = desc.bufferBytes;
    // Without a format the pointer stays null, as DirectSound requires for a primary buffer.
    if (desc.format) {
        wave = systemFormat(*desc.format);
        system.lpwfxFormat = &wave;
    }
    IDirectSoundBuffer* created = nullptr;
    HRESULT result = deviceOf(device)->CreateSoundBuffer(&system, &created, nullptr);
    *buffer = SUCCEEDED(result) ? created : nullptr;
    if (SUCCEEDED(result) && format)
        getFormat(created, format);
    return SoundResult(result);
}

SoundResult duplicateBuffer(void* device, void* original, void** duplicate) {
    IDirectSoundBuffer* created = nullptr;
    // The new buffer shares the original's sample memory and has its own reference to release.
    HRESULT result = deviceOf(device)->DuplicateSoundBuffer(bufferOf(original), &created);
    *duplicate = SUCCEEDED(result) ? created : nullptr;
    return SoundResult(result);
}

// Gives the count DirectSound has left; the caller must not use the pointer again after giving up
// its own reference.
uint32_t release(void* buffer) {
    return uint32_t(bufferOf(buffer)->Release());
}

SoundResult play(void* buffer, uint32_t reserved, uint32_t priority, uint32_t flags) {
    return SoundResult(bufferOf(buffer)->Play(DWORD(reserved), DWORD(priority), DWORD(flags)));
}

SoundResult stop(void* buffer) {
    return SoundResult(bufferOf(buffer)->Stop());
}

SoundResult getStatus(void* buffer, uint32_t* status) {
    // DWORD and uint32_t are distinct types, so a local receives the value. Starting at 0, it
    // gives the caller 0 if DirectSound fails without writing. A null pointer is passed on as
    // null, leaving DirectSound to judge it; the getters below follow the same pattern.
    DWORD value = 0;
    HRESULT result = bufferOf(buffer)->GetStatus(status ? &value : nullptr);
    if (status)
        *status = uint32_t(value);
    return SoundResult(result);
}

SoundResult getCurrentPosition(void* buffer, uint32_t* playCursor, uint32_t* writeCursor) {
    DWORD play = 0, write = 0;
    HRESULT result = bufferOf(buffer)->GetCurrentPosition(playCursor ? &play : nullptr, writeCursor ? &write : nullptr);
    if (playCursor)
        *playCursor = uint32_t(play);
    if (writeCursor)
        *writeCursor = uint32_t(write);
    return SoundResult(result);
}

SoundResult setCurrentPosition(void* buffer, uint32_t playCursor) {
    return SoundResult(bufferOf(buffer)->SetCurrentPosition(DWORD(playCursor)));
}

SoundResult lock(void* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                 uint32_t* bytes2, uint32_t flags) {
    // The region pointers go straight to DirectSound, while the sizes pass through locals. A
    // second size of 0 means the range did not wrap.
    DWORD size1 = 0, size2 = 0;
    HRESULT result = bufferOf(buffer)->Lock(DWORD(offset), DWORD(bytes), region1, bytes1 ? &size1 : nullptr,
                                            region2, bytes2 ? &size2 : nullptr, DWORD(flags));
    if (bytes1)
        *bytes1 = uint32_t(size1);
    if (bytes2)
        *bytes2 = uint32_t(size2);
    return SoundResult(result);
}

SoundResult unlock(void* buffer, void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) {
    // The pointers must be those lock returned, with the number of bytes actually written to each
    // region.
    return SoundResult(bufferOf(buffer)->Unlock(region1, DWORD(bytes1), region2, DWORD(bytes2)));
}

SoundResult setVolume(void* buffer, int32_t volume) {
    return SoundResult(bufferOf(buffer)->SetVolume(LONG(volume)));
}

SoundResult getVolume(void* buffer, int32_t* volume) {
    LONG value = 0;
    HRESULT result = bufferOf(buffer)->GetVolume(volume ? &value : nullptr);
    if (volume)
        *volume = int32_t(value);
    return SoundResult(result);
}

SoundResult setPan(void* buffer, int32_t pan) {
    return SoundResult(bufferOf(buffer)->SetPan(LONG(pan)));
}

SoundResult getPan(void* buffer, int32_t* pan) {
    LONG value = 0;
    HRESULT result = bufferOf(buffer)->GetPan(pan ? &value : nullptr);
    if (pan)
        *pan = int32_t(value);
    return SoundResult(result);
}

SoundResult setFrequency(void* buffer, uint32_t frequency) {
    // A frequency of 0 is DirectSound's own request for the buffer's original rate, so it needs no
    // translation.
    return SoundResult(bufferOf(buffer)->SetFrequency(DWORD(frequency)));
}

SoundResult getFrequency(void* buffer, uint32_t* frequency) {
    DWORD value = 0;
    HRESULT result = bufferOf(buffer)->GetFrequency(frequency ? &value : nullptr);
    if (frequency)
        *frequency = uint32_t(value);
    return SoundResult(result);
}

SoundResult getFormat(void* buffer, WaveFormat* format) {
    if (!format)
        return kSoundInvalidParam;
    WAVEFORMATEX wave{};
    // Only the fixed part of the format is fetched, which is all WaveFormat can hold; on failure
    // *format is left untouched.
    HRESULT result = bufferOf(buffer)->GetFormat(&wave, sizeof(wave), nullptr);
    if (SUCCEEDED(result))
        *format = layerFormat(wave);
    return SoundResult(result);
}

SoundResult setFormat(void* buffer, const WaveFormat* format) {
    if (!format)
        return kSoundInvalidParam;
    WAVEFORMATEX wave = systemFormat(*format);
    // DirectSound accepts a format change only on the primary buffer.
    return SoundResult(bufferOf(buffer)->SetFormat(&wave));
}

SoundResult restore(void* buffer) {
    // DirectSound brings back the memory but not its contents, so the samples have to be written
    // again after a success. It can also fail while the device is still held elsewhere.
    return SoundResult(bufferOf(buffer)->Restore());
}

} // namespace platform::directsound
