#pragma once

#include <cstdint>

// Records, flags and result codes of the sound-buffer interface. The numeric values are those
// the engine's sound code was written against, so its flag words and logged results keep
// their meaning.
namespace platform {

using SoundResult = int32_t;

constexpr SoundResult kSoundOk = 0;
constexpr SoundResult kSoundInvalidParam = int32_t(0x80070057u);
constexpr SoundResult kSoundOutOfMemory = int32_t(0x8007000Eu);
constexpr SoundResult kSoundNoDriver = int32_t(0x88780078u);
constexpr SoundResult kSoundControlUnavailable = int32_t(0x8878001Eu);
constexpr SoundResult kSoundBufferLost = int32_t(0x88780096u);
constexpr SoundResult kSoundInvalidCall = int32_t(0x88780032u);

constexpr uint16_t kWaveFormatPcm = 1;

// PCM format of a buffer (field order as in the wave file's format chunk).
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t size = 0;
};

// Buffer capability flags.
constexpr uint32_t kBufferPrimary = 0x1;
constexpr uint32_t kBufferStatic = 0x2;
constexpr uint32_t kBufferLocHardware = 0x4;
constexpr uint32_t kBufferLocSoftware = 0x8;
constexpr uint32_t kBufferCtrlFrequency = 0x20;
constexpr uint32_t kBufferCtrlPan = 0x40;
constexpr uint32_t kBufferCtrlVolume = 0x80;
constexpr uint32_t kBufferGlobalFocus = 0x8000;
constexpr uint32_t kBufferGetCurrentPosition2 = 0x10000;

struct SoundBufferDesc {
    uint32_t size = 0; // 20, the size of the record this interface was shaped after
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    uint32_t reserved = 0;
    const WaveFormat* format = nullptr;
};

constexpr uint32_t kPlayLooping = 0x1;
constexpr uint32_t kLockFromWriteCursor = 0x1;
constexpr uint32_t kLockEntireBuffer = 0x2;

// Status bits.
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusBufferLost = 0x2;
constexpr uint32_t kStatusLooping = 0x4;
constexpr uint32_t kStatusLocHardware = 0x8;
constexpr uint32_t kStatusLocSoftware = 0x10;

constexpr int32_t kVolumeMin = -10000; // silence
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
constexpr uint32_t kFrequencyOriginal = 0;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 200000;
constexpr uint32_t kBufferBytesMin = 4;
constexpr uint32_t kBufferBytesMax = 0x0FFFFFFF;

constexpr uint32_t kCooperativePriority = 2;

// The one output format every buffer is mixed into.
constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kOutputChannels = 2;

} // namespace platform
