/*
 * Creates sound devices and, through them, primary, secondary and duplicate buffers. create opens
 * the audio output first and the destructor closes it, so each device accounts for one open and
 * one close. On Windows, a device holding a native DirectSound device lets DirectSound check and
 * make the buffers; otherwise the checks here apply and SoundMixer plays the result. Creating
 * calls clear their output pointer early, so a refused request leaves null there.
 */
#include "platform/audio/SoundDevice.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/SoundMixer.h"
#ifdef _WIN32
#include "platform/audio/win32/DirectSound.h"
#include "platform/window/Window.h"
#endif

#include <new>

namespace platform {

namespace {

// The block align must match the other fields, because buffers use it to turn bytes into frames:
// 16-bit stereo needs 2 * 16 / 8 = 4.
bool validFormat(const WaveFormat& format) {
    if (format.formatTag != kWaveFormatPcm)
        return false;
    if (format.channels < 1 || format.channels > 2)
        return false;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return false;
    if (format.blockAlign != format.channels * format.bitsPerSample / 8)
        return false;
    return format.samplesPerSec >= kFrequencyMin && format.samplesPerSec <= kFrequencyMax;
}

} // namespace

SoundResult SoundDevice::create(SoundDevice** device) {
    if (!device)
        return kSoundInvalidParam;
    *device = nullptr;
    SoundResult result = AudioOutput::open();
    if (result != kSoundOk)
        return result;
#ifdef _WIN32
    void* native = nullptr;
    if (!AudioOutput::isNullDevice()) {
        result = directsound::createDevice(&native);
        // Failure codes are negative, while positive ones still mean success. The output was
        // opened above and no device exists to close it later, so it is closed here.
        if (result < 0) {
            AudioOutput::close();
            return result;
        }
    }
    *device = new SoundDevice();
    (*device)->native = native;
#else
    *device = new SoundDevice();
#endif
    return kSoundOk;
}

SoundDevice::~SoundDevice() {
#ifdef _WIN32
    directsound::releaseDevice(native);
#endif
    // The output is closed last, after the native device is released.
    AudioOutput::close();
}

uint32_t SoundDevice::addRef() {
    return ++references;
}

uint32_t SoundDevice::release() {
    uint32_t left = --references;
    if (left == 0)
        delete this;
    return left;
}

SoundResult SoundDevice::setCooperativeLevel(void* window, uint32_t level) {
    if (level < 1 || level > 3)
        return kSoundInvalidParam;
#ifdef _WIN32
    if (native) {
        SoundResult result = directsound::setCooperativeLevel(native, getSystemWindow(static_cast<WindowHandle>(window)), level);
        if (result < 0)
            return result;
    }
#else
    (void)window;
#endif
    // Reached only when DirectSound, if in use, has accepted the level; a refused level leaves the
    // old one in place.
    cooperativeLevel = level;
    return kSoundOk;
}

SoundResult SoundDevice::createSoundBuffer(const SoundBufferDesc* desc, SoundBuffer** buffer) {
    if (!buffer)
        return kSoundInvalidParam;
    *buffer = nullptr;
    if (!desc)
        return kSoundInvalidParam;
#ifdef _WIN32
    // The buffer gets no sample memory of its own. Its format is the one DirectSound reports back,
    // which matters for a primary buffer, requested without one.
    if (native) {
        void* created = nullptr;
        WaveFormat format;
        SoundResult result = directsound::createBuffer(native, *desc, &created, &format);
        if (result < 0)
            return result;
        *buffer = new SoundBuffer((desc->flags & kBufferPrimary) != 0, desc->flags, format, nullptr);
        (*buffer)->native = created;
        return result;
    }
#endif
    if (desc->flags & kBufferPrimary) {
        if (desc->bufferBytes != 0 || desc->format)
            return kSoundInvalidParam;
        // Describes the mixer's output: four bytes per 16-bit stereo frame, so 44100 * 4 = 176400
        // bytes per second.
        WaveFormat output{kWaveFormatPcm, uint16_t(kOutputChannels), kOutputRate, kOutputRate * 4, 4, 16, 0};
        *buffer = new SoundBuffer(true, desc->flags, output, nullptr);
        return kSoundOk;
    }
    if (!desc->format || !validFormat(*desc->format))
        return kSoundInvalidParam;
    if (desc->bufferBytes < kBufferBytesMin || desc->bufferBytes > kBufferBytesMax)
        return kSoundInvalidParam;
    std::shared_ptr<SoundBuffer::Memory> memory;
    // A valid request can reach almost 256 MiB, so failure to allocate the samples is returned as
    // a result code.
    try {
        memory = std::make_shared<SoundBuffer::Memory>();
        // 8-bit silence is the middle value.
        memory->bytes.assign(desc->bufferBytes, desc->format->bitsPerSample == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
        return kSoundOutOfMemory;
    }
    *buffer = new SoundBuffer(false, desc->flags, *desc->format, std::move(memory));
    return kSoundOk;
}

SoundResult SoundDevice::duplicateSoundBuffer(SoundBuffer* original, SoundBuffer** duplicate) {
    if (!duplicate)
        return kSoundInvalidParam;
    *duplicate = nullptr;
    if (!original || original->isPrimary())
        return kSoundInvalidParam;
#ifdef _WIN32
    if (native && original->native) {
        void* created = nullptr;
        SoundResult result = directsound::duplicateBuffer(native, original->native, &created);
        if (result < 0)
            return result;
        *duplicate = new SoundBuffer(false, original->flags, original->format, nullptr);
        (*duplicate)->native = created;
        return result;
    }
#endif
    // getFormat takes the mixer lock itself. The samples are shared, so bytes written through one
    // buffer are heard in the other, but the duplicate starts at frame 0, stopped, at full volume,
    // centred and at the format's rate, whatever the original's settings.
    WaveFormat format;
    original->getFormat(&format);
    *duplicate = new SoundBuffer(false, original->flags, format, original->memory);
    return kSoundOk;
}

void SoundDevice::loseAllBuffers() {
    SoundMixer::instance().loseAllBuffers();
}

} // namespace platform
