/*
 * Plays sounds through DirectSound-style buffers in two ways. A sample is decoded whole into up to
 * kMaxVoices buffers that playSample uses in turn; a stream owns one looping ring of two halves,
 * which a shared thread refills from an Ogg Vorbis file or a caller's callback. The first KSound
 * built opens the device and starts that thread and its timer. One global lock guards the two
 * lists of sounds and the state the thread works on. Methods that already hold it take it again,
 * so it has to allow nested use by one thread.
 */
#include "engine/sound/KSound.h"

#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KSysLock.h"
#include "engine/system/KSysThread.h"
#include "platform/audio/AudioTimer.h"
#include "platform/audio/SoundDevice.h"
#include "platform/system/Process.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

using platform::kSoundBufferLost;
using platform::kSoundOk;
using platform::SoundResult;

namespace {

constexpr uint32_t kVoiceFlags = platform::kBufferLocSoftware | platform::kBufferCtrlPan |
                                 platform::kBufferCtrlVolume | platform::kBufferGlobalFocus |
                                 platform::kBufferGetCurrentPosition2;
static_assert(kVoiceFlags == 0x180C8);
constexpr uint32_t kPlayingStatusBits = 0x1D;
constexpr uint32_t kStreamPeriodMilliseconds = 20;

// State shared by all sounds. The atomics are read without the lock: stop by the streaming
// thread's loop, suspended and the two percentages by the methods that load and play.
struct SoundGlobals {
    bool initialized = false;
    platform::SoundDevice* device = nullptr;
    platform::SoundBuffer* primary = nullptr;
    int32_t volumeTable[101] = {};
    KSysLock lock;
    KSysThread* thread = nullptr;
    platform::AudioTimer* timer = nullptr;
    uint32_t threadProcess = 0; // the process that started the thread (a forked child has none)
    std::atomic<bool> stop{false};
    std::atomic<bool> suspended{false};
    std::atomic<int32_t> streamVolume{100};
    std::atomic<int32_t> sampleVolume{100};
    KList<KSound> sounds;  // every sound that is not a playing stream
    KList<KSound> playing; // playing streams
};

SoundGlobals& globals() {
    static SoundGlobals* state = new SoundGlobals(); // sounds may outlive every static
    return *state;
}

// Stops and joins the streaming thread and closes the device when the process ends.
struct SoundShutdown {
    ~SoundShutdown() {
        SoundGlobals& g = globals();
        if (!g.thread || g.threadProcess != platform::currentProcessId())
            return;
        // The order matters: stop is set before the timer is cancelled, so the woken thread sees
        // it, and the thread is joined before the lock is taken, because it may need that lock to
        // finish its round.
        g.stop = true;
        g.timer->cancel();
        g.thread->waitForCompletion();
        delete g.thread;
        g.thread = nullptr;
        g.lock.acquire();
        if (g.primary)
            g.primary->release();
        g.primary = nullptr;
        if (g.device)
            g.device->release();
        g.device = nullptr;
        g.lock.release();
    }
} g_soundShutdown;

class SoundLockGuard {
  public:
    SoundLockGuard() { globals().lock.acquire(); }
    ~SoundLockGuard() { globals().lock.release(); }
    SoundLockGuard(const SoundLockGuard&) = delete;
    SoundLockGuard& operator=(const SoundLockGuard&) = delete;
};

// Built from single bytes, so neither the host's byte order nor the alignment matters: bytes 24 08
// 00 00 in hex read as 0x0824.
uint32_t waveRead32(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint16_t waveRead16(const unsigned char* at) {
    return uint16_t(at[0] | at[1] << 8);
}

} // namespace

int32_t KSound::getVolumeTableEntry(int32_t level) {
    SoundGlobals& g = globals();
    return g.volumeTable[std::clamp(level, 0, 100)];
}

// Failures are logged and not reported to the caller. Without a device no buffers can be created
// later; a failure after that point leaves the device in place, so sounds can still ask it for
// buffers.
void KSound::initDirectSound() {
    SoundGlobals& g = globals();
    SoundResult result = platform::SoundDevice::create(&g.device);
    if (result != kSoundOk) {
        KMiscTools::logMessage("Sound: DirectSoundCreate returned 0x%X, ERROR", unsigned(result));
        g.device = nullptr;
        return;
    }
    // Each factor 0.92 of the level costs one decibel.
    g.volumeTable[0] = -10000;
    for (int i = 1; i <= 100; ++i) {
        // Level 50 gives ln(0.5) / ln(0.92) = 8.31, stored as -831 hundredths of a decibel. Level
        // 0 is set apart above because its logarithm is infinite.
        int32_t entry = int32_t(-100.0 * std::log(i / 100.0) / std::log(0.92));
        g.volumeTable[i] = std::max(entry, -10000);
    }
    KMiscTools::logMessage("Sound: DirectSound initialized");
    result = g.device->setCooperativeLevel(nullptr, platform::kCooperativePriority);
    if (result != kSoundOk) {
        KMiscTools::logMessage("Sound: SetCooperativeLevel returned 0x%X, ERROR", unsigned(result));
        return;
    }
    platform::SoundBufferDesc desc{20, platform::kBufferPrimary, 0, 0, nullptr};
    result = g.device->createSoundBuffer(&desc, &g.primary);
    if (result != kSoundOk) {
        KMiscTools::logMessage("Sound: CreateSoundBuffer (primary) returned 0x%X, ERROR", unsigned(result));
        return;
    }
    platform::WaveFormat primaryFormat{platform::kWaveFormatPcm, 2, 44100, 176400, 4, 16, 18};
    result = g.primary->setFormat(&primaryFormat);
    if (result != kSoundOk) {
        KMiscTools::logMessage("Sound: SetFormat (primary) returned 0x%X, ERROR", unsigned(result));
        return;
    }
    result = g.primary->play(0, 0, platform::kPlayLooping);
    if (result != kSoundOk) {
        KMiscTools::logMessage("Sound: play (primary) returned 0x%X, ERROR", unsigned(result));
        return;
    }
    KMiscTools::logMessage("Sound: primary buffer started");
}

KSound::KSound() {
    SoundGlobals& g = globals();
    SoundLockGuard guard;
    // Checked under the lock, so two sounds built at once cannot both start the device. The flag
    // is set before the attempt and stays set, so a failed start is not tried again.
    if (!g.initialized) {
        g.initialized = true;
        initDirectSound();
        g.timer = new platform::AudioTimer(kStreamPeriodMilliseconds);
        // streamThreadMain ignores its arguments, so the thread does not depend on this first
        // sound staying alive. It may start right away, but needs the lock held here before it can
        // look at the lists.
        g.thread = new KSysThread(streamThreadMain, this, 0);
        g.threadProcess = platform::currentProcessId();
        if (g.thread->hasThread())
            g.thread->setPriority(1);
        else
            g.timer->cancel(); // nothing will wait on it
    }
    for (int32_t& cursor : savedCursor)
        cursor = -1;
    decoder = new OggVorbis_File();
    // The streaming thread moves stopped streams into this list, so it changes under the lock.
    g.sounds.append(this);
}

KSound::~KSound() {
    SoundGlobals& g = globals();
    {
        // Taken off its list first, so the streaming thread cannot reach the sound any more.
        // freeSound's stopStream then does not find it among the playing streams and does not put
        // it back.
        SoundLockGuard guard;
        if (g.playing.contains(this))
            g.playing.remove(this);
        else
            g.sounds.remove(this);
        streamPlaying = false;
    }
    freeSound();
    delete decoder;
}

// 0 is WAV, 1 is Ogg Vorbis and -1 anything else, for which decodeSample fails. Only the part from
// the last dot counts, in upper or lower case: "theme.v2.OGG" gives 1.
int32_t KSound::getKindByExtension(const char* path) {
    if (!path)
        return -1;
    const char* dot = strrchr(path, '.');
    if (!dot)
        return -1;
    if (strcasecmp(dot, ".wav") == 0)
        return 0;
    if (strcasecmp(dot, ".ogg") == 0)
        return 1;
    return -1;
}

bool KSound::loadSample(const char* path, int32_t newVolume, bool newLoop, int32_t voices) {
    if (globals().suspended)
        return false;
    unsigned char* data = nullptr;
    uint32_t size = 0;
    if (!KResource::loadFile(path, data, size))
        return false;
    return decodeSample(getKindByExtension(path), data, size, newVolume, newLoop, voices);
}

bool KSound::loadStream(const char* path) {
    if (globals().suspended)
        return false;
    unsigned char* data = nullptr;
    uint32_t size = 0;
    if (!KResource::loadFile(path, data, size))
        return false;
    return openStreamData(data, size);
}

void KSound::dropFileData() {
    delete[] fileData;
    fileData = nullptr;
    fileSize = 0;
    readPosition = 0;
}

// Turns file bytes into ready voices: take over data, free the old sound, decode to PCM, create
// the buffers, then fill them. data is kept as fileData on success, for a later rebuild, and freed
// on every failure.
bool KSound::decodeSample(int32_t newKind, unsigned char* data, uint32_t size, int32_t newVolume,
                          bool newLoop, int32_t voiceRequest) {
    SoundGlobals& g = globals();
    // A rebuild after a lost buffer passes the kept bytes back in: keep them through freeSound.
    if (data && data == fileData) {
        fileData = nullptr;
        fileSize = 0;
    }
    if (!g.device) {
        delete[] data;
        return false;
    }
    freeSound();
    fileData = data;
    fileSize = size;
    kind = newKind;
    // Kept so that a rebuild after a lost buffer can repeat this call with the same arguments.
    reloadLoop = newLoop;
    reloadVoices = int16_t(voiceRequest);
    readPosition = 0;

    std::vector<unsigned char> pcm;
    bool decoded = false;
    if (kind == 0) {
        decoded = parseWave(pcm);
    } else if (kind == 1) {
        decoded = openVorbis() && decodeVorbis(pcm);
        ov_clear(decoder);
        readPosition = 0;
    }
    if (!decoded) {
        dropFileData();
        return false;
    }

    voiceCount = std::clamp<int32_t>(int16_t(voiceRequest), 0, kMaxVoices);
    uint32_t bytes = uint32_t(pcm.size());
    if (voiceCount > 0)
        createVoiceBuffer(0, bytes);
    // Further voices are duplicates, which share the first buffer's sample memory in DirectSound;
    // a voice that cannot be duplicated gets a buffer of its own.
    for (int32_t v = 1; v < voiceCount && voices[0]; ++v) {
        if (g.device->duplicateSoundBuffer(voices[0], &voices[v]) == kSoundOk && voices[v]) {
            // Works around duplicates that ignore a volume equal to the one they start with.
            int32_t firstVolume = 0;
            voices[0]->getVolume(&firstVolume);
            voices[v]->setVolume(firstVolume == 0 ? 100 : 0);
            voices[v]->setVolume(firstVolume);
        } else {
            voices[v] = nullptr;
            createVoiceBuffer(v, bytes);
        }
    }
    for (int32_t v = 0; v < voiceCount; ++v) {
        if (!voices[v]) {
            freeSound();
            return false;
        }
    }

    loaded = true;
    for (int32_t v = 0; v < voiceCount; ++v) {
        void* first = nullptr;
        void* second = nullptr;
        uint32_t firstBytes = 0, secondBytes = 0;
        SoundResult result = voices[v]->lock(0, bytes, &first, &firstBytes, &second, &secondBytes,
                                             platform::kLockEntireBuffer);
        if (result != kSoundOk) {
            KMiscTools::logMessage("Sound: Lock (sample) returned 0x%X, ERROR", unsigned(result));
            freeSound();
            return false;
        }
        // The lock starts at 0 and covers the entire buffer, so it does not wrap and the second
        // part needs no data.
        std::memcpy(first, pcm.data(), std::min(firstBytes, bytes));
        voices[v]->unlock(first, firstBytes, second, secondBytes);
        // Only the sound's own level; playSample brings in the global sample volume before it
        // starts a voice.
        voices[v]->setVolume(g.volumeTable[std::clamp(newVolume, 0, 99)]);
        applyVoicePan(v);
    }
    volume = newVolume;
    loop = newLoop;
    return true;
}

// Creates one buffer in the current format, which must be set before, and clears it to zeros. A
// buffer already in that slot is released first; if no new one can be created the slot is left
// null, which is what the callers test.
void KSound::createVoiceBuffer(int32_t voice, uint32_t bytes) {
    SoundGlobals& g = globals();
    if (!g.device)
        return;
    releaseVoice(voice);
    platform::SoundBufferDesc desc{20, kVoiceFlags, bytes, 0, &format};
    SoundResult result = g.device->createSoundBuffer(&desc, &voices[voice]);
    if (result != kSoundOk) {
        KMiscTools::logMessage("Sound: CreateSoundBuffer (secondary) returned 0x%X, ERROR", unsigned(result));
        voices[voice] = nullptr;
        return;
    }
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    result = voices[voice]->lock(0, bytes, &first, &firstBytes, &second, &secondBytes,
                                 platform::kLockEntireBuffer);
    if (result != kSoundOk) {
        KMiscTools::logMessage("Sound: Lock (create secondary) returned 0x%X, ERROR", unsigned(result));
        return;
    }
    std::memset(first, 0, firstBytes);
    if (second)
        std::memset(second, 0, secondBytes);
    voices[voice]->unlock(first, firstBytes, second, secondBytes);
}

void KSound::releaseVoice(int32_t voice) {
    if (!voices[voice])
        return;
    voices[voice]->stop();
    voices[voice]->release();
    voices[voice] = nullptr;
}

bool KSound::parseWave(std::vector<unsigned char>& pcm) {
    const unsigned char* data = fileData;
    if (!data || fileSize < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    // The RIFF size leaves out the first 8 bytes: a file of 1044 bytes says 1036. The smaller of
    // claim and real size is the limit, in 64 bits so that the sums cannot wrap.
    uint64_t end = std::min<uint64_t>(uint64_t(waveRead32(data + 4)) + 8, fileSize);
    if (end < 20)
        return false;
    bool formatSeen = false;
    bool dataSeen = false;
    uint64_t at = 12;
    while (at + 8 <= end && !(formatSeen && dataSeen)) {
        const unsigned char* id = data + at;
        uint64_t body = at + 8;
        // Sizes come from the file: a chunk that runs past the readable end is cut there.
        uint64_t bodyEnd = std::min<uint64_t>(body + waveRead32(data + at + 4), end);
        if (memcmp(id, "fmt ", 4) == 0) {
            if (body + 16 > end)
                return false;
            uint16_t channels = waveRead16(data + body + 2);
            uint32_t rate = waveRead32(data + body + 4);
            uint16_t bits = waveRead16(data + body + 14);
            format.formatTag = platform::kWaveFormatPcm;
            format.channels = channels;
            format.samplesPerSec = rate;
            format.bitsPerSample = bits;
            // Derived from channels and bits, not read from the chunk: 2 channels of 16 bits give
            // 4 bytes per frame.
            format.blockAlign = uint16_t(uint32_t(channels) * bits / 8);
            format.avgBytesPerSec = uint32_t(format.blockAlign) * rate;
            format.size = 18;
            formatSeen = true;
        } else if (memcmp(id, "data", 4) == 0) {
            pcm.insert(pcm.end(), data + body, data + bodyEnd);
            dataSeen = true;
        }
        // Chunks are padded to an even length: a body from 44 to 49 is followed by the next chunk
        // at 50.
        at = bodyEnd + (bodyEnd & 1);
    }
    return formatSeen;
}

size_t KSound::memoryRead(void* destination, size_t size, size_t count, void* source) {
    KSound* sound = static_cast<KSound*>(source);
    if (!sound->fileData || size == 0)
        return 0;
    size_t available = sound->fileSize - sound->readPosition;
    // Divides instead of multiplying first, so a large count cannot overflow. With 10 bytes left,
    // a request for 8192 items of 1 byte gets 10.
    size_t wanted = count > available / size ? available : size * count;
    memcpy(destination, sound->fileData + sound->readPosition, wanted);
    sound->readPosition += uint32_t(wanted);
    return wanted;
}

int KSound::memorySeek(void* source, int64_t offset, int origin) {
    KSound* sound = static_cast<KSound*>(source);
    if (!sound->fileData)
        return 0;
    int64_t target;
    if (origin == SEEK_SET)
        target = offset;
    else if (origin == SEEK_CUR)
        target = int64_t(sound->readPosition) + offset;
    else if (origin == SEEK_END)
        target = int64_t(sound->fileSize) + offset;
    else
        return -1;
    // Clamped rather than refused: a position beyond fileSize would make the subtraction in
    // memoryRead wrap.
    sound->readPosition = uint32_t(std::clamp<int64_t>(target, 0, sound->fileSize));
    return 0;
}

// ov_clear calls this. The bytes belong to the KSound and stay, so that they can be decoded again.
int KSound::memoryClose(void* source) {
    static_cast<KSound*>(source)->readPosition = 0;
    return 0;
}

long KSound::memoryTell(void* source) {
    return long(static_cast<KSound*>(source)->readPosition);
}

// Opens fileData as Ogg Vorbis and sets format from its header for the buffers to come. On failure
// the caller has to clear the decoder, as both callers do.
bool KSound::openVorbis() {
    ov_callbacks callbacks{};
    callbacks.read_func = memoryRead;
    callbacks.seek_func = memorySeek;
    callbacks.close_func = memoryClose;
    callbacks.tell_func = memoryTell;
    if (ov_open_callbacks(this, decoder, nullptr, 0, callbacks) != 0)
        return false;
    vorbis_info* info = ov_info(decoder, -1);
    if (!info)
        return false;
    format.formatTag = platform::kWaveFormatPcm;
    format.channels = uint16_t(info->channels);
    format.samplesPerSec = uint32_t(info->rate);
    // Vorbis has no bit depth of its own; 16 matches the two-byte samples that the ov_read calls
    // ask for.
    format.bitsPerSample = 16;
    format.blockAlign = uint16_t(format.channels * 2);
    format.avgBytesPerSec = uint32_t(format.blockAlign) * format.samplesPerSec;
    format.size = 18;
    return true;
}

// Reads until ov_read returns 0, the end of the data. One call may return far less than the block,
// so just the bytes it got are appended. A negative result, even for a gap in the data, fails the
// whole sample.
bool KSound::decodeVorbis(std::vector<unsigned char>& pcm) {
    std::vector<unsigned char> block(static_cast<size_t>(halfBufferSize));
    for (;;) {
        int bitstream = 0;
        long got =
            ov_read(decoder, reinterpret_cast<char*>(block.data()), halfBufferSize, 0, 2, 1, &bitstream);
        if (got == 0)
            return true;
        if (got < 0) {
            ov_clear(decoder);
            return false;
        }
        pcm.insert(pcm.end(), block.data(), block.data() + got);
    }
}

// Opens a stream on data and owns it from here on. The compressed file stays in memory while the
// stream is loaded, since the decoder reads from it during playback. If the ring cannot be
// created, loaded stays false and playStream returns without playing.
bool KSound::openStreamData(unsigned char* data, uint32_t size) {
    freeSound();
    halfBufferSize = kStreamHalfBytes;
    kind = 1;
    fileData = data;
    fileSize = size;
    readPosition = 0;
    if (!openVorbis()) {
        ov_clear(decoder);
        dropFileData();
        return false;
    }
    isStream = true; // from here on freeSound closes the decoder
    createStreamBuffer();
    return true;
}

// Sets up a stream fed by fill, which returns the bytes it wrote, 0 at the end or a negative value
// on an error; rewind may be null. fill is first called by playStream on its caller's thread,
// later by the streaming thread with the sound lock held.
void KSound::createCustomStream(int32_t channels, int32_t bitsPerSample, int32_t sampleRate,
                                KSoundRewindCallback rewind, KSoundFillCallback fill, void* user,
                                int32_t halfBytes) {
    // Runs before the callbacks are stored, because it clears them; the old sound is gone even
    // when the arguments are then rejected.
    freeSound();
    if (!fill || halfBytes <= 0)
        return;
    rewindCallback = rewind;
    fillCallback = fill;
    callbackUser = user;
    halfBufferSize = halfBytes;
    kind = 1;
    format.formatTag = platform::kWaveFormatPcm;
    format.channels = uint16_t(channels);
    format.samplesPerSec = uint32_t(sampleRate);
    format.bitsPerSample = uint16_t(bitsPerSample);
    format.blockAlign = uint16_t(channels * bitsPerSample / 8);
    format.avgBytesPerSec = uint32_t(format.blockAlign) * uint32_t(sampleRate);
    format.size = 18;
    isStream = true;
    createStreamBuffer();
}

void KSound::createStreamBuffer() {
    if (!scratch)
        scratch = new unsigned char[size_t(halfBufferSize)];
    // The ring holds two halves, so one can be refilled while the other plays; scratch holds one
    // half. With halves of 16384 bytes the ring has 32768.
    createVoiceBuffer(0, uint32_t(halfBufferSize) * 2);
    if (!voices[0]) {
        delete[] scratch;
        scratch = nullptr;
        return;
    }
    loaded = true;
    voiceCount = 1;
    isStream = true;
}

void KSound::freeSound() {
    SoundGlobals& g = globals();
    // The ring and decoder go away under the lock the streaming thread walks with.
    bool stream = isStream;
    if (stream)
        g.lock.acquire();
    // The order matters: stopStream still rewinds the decoder, and the decoder still reads
    // fileData, so the bytes are dropped only after ov_clear. fillCallback has to survive this
    // block, as it tells the two kinds of stream apart.
    if (isStream) {
        stopStream();
        if (!fillCallback) {
            ov_clear(decoder);
            readPosition = 0;
        }
        isStream = false;
    }
    for (int32_t v = 0; v < kMaxVoices; ++v)
        releaseVoice(v);
    loaded = false;
    delete[] scratch;
    scratch = nullptr;
    dropFileData();
    rewindCallback = nullptr;
    fillCallback = nullptr;
    callbackUser = nullptr;
    // Tests the copy, because isStream is false by now and the lock would stay held.
    if (stream)
        g.lock.release();
}

// Scales the sound's level by the global percentage: 80 with a global 50 gives level 40, table
// value -1098. The index stops at 99, so full volume uses -12.
void KSound::applyVoiceVolume(int32_t voice) {
    SoundGlobals& g = globals();
    int32_t global = isStream ? g.streamVolume.load() : g.sampleVolume.load();
    int32_t level = std::clamp(volume * global / 100, 0, 99);
    voices[voice]->setVolume(g.volumeTable[level]);
}

void KSound::applyVoicePan(int32_t voice) {
    voices[voice]->setPan(0);
}

// Uses the voices in turn, so repeated calls overlap: with three voices the order is 0, 1, 2, 0,
// and the fourth call restarts the first voice even if it is still playing. A paused sample
// ignores the call.
void KSound::playSample() {
    if (!loaded || paused || globals().suspended)
        return;
    int32_t v = nextVoice;
    if (v < voiceCount && voices[v]) {
        applyVoiceVolume(v);
        applyVoicePan(v);
        voices[v]->setCurrentPosition(0);
        SoundResult result = voices[v]->play(0, 0, loop ? platform::kPlayLooping : 0);
        if (result == kSoundBufferLost) {
            KMiscTools::logMessage("Sound: buffer lost, reloading sample before playing");
            // Rebuilds all voices from the kept file bytes, which also cuts off others that were
            // playing. The rebuild may fail, hence the second test of voices[v].
            decodeSample(kind, fileData, fileSize, volume, reloadLoop, reloadVoices);
            if (v < voiceCount && voices[v]) {
                applyVoiceVolume(v);
                applyVoicePan(v);
                voices[v]->setCurrentPosition(0);
                result = voices[v]->play(0, 0, loop ? platform::kPlayLooping : 0);
            }
        }
        if (result != kSoundOk)
            KMiscTools::logMessage("Sound: Play returned 0x%X for sample when playing, WARNING",
                                   unsigned(result));
    }
    nextVoice = nextVoice + 1 >= voiceCount ? 0 : nextVoice + 1;
}

void KSound::stopSample() {
    if (loaded && !globals().suspended) {
        for (int32_t v = 0; v < voiceCount; ++v)
            if (voices[v])
                voices[v]->stop();
    }
    paused = false;
}

int32_t KSound::readStream(unsigned char* destination, int32_t bytes) {
    if (fillCallback) {
        int32_t got = fillCallback(callbackUser, destination, bytes);
        return std::min(got, bytes); // a feeder that claims more than it was given room for
    }
    int bitstream = 0;
    return int32_t(ov_read(decoder, reinterpret_cast<char*>(destination), bytes, 0, 2, 1, &bitstream));
}

// Gathers audio in scratch before locking the ring, then copies it to half 0 or 1. True means that
// the source delivered something; false means that it was at its end or failed, and a read error
// leaves the ring untouched.
bool KSound::fillStreamHalf(int32_t half) {
    if (!scratch)
        return false;
    int32_t filled = 0;
    while (filled < halfBufferSize) {
        int32_t want = halfBufferSize - filled;
        int32_t got = readStream(scratch + filled, want);
        // At the end of a looping source, rewind and read once more. If that gives nothing either,
        // the tests below leave the loop, so an empty source cannot keep it running.
        if (got <= 0 && streamLoop) {
            if (fillCallback) {
                if (rewindCallback)
                    rewindCallback(callbackUser);
            } else {
                ov_time_seek(decoder, 0.0);
            }
            got = readStream(scratch + filled, want);
        }
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += got;
    }
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    SoundResult result = voices[0]
                             ? voices[0]->lock(uint32_t(half * halfBufferSize), uint32_t(halfBufferSize),
                                               &first, &firstBytes, &second, &secondBytes, 0)
                             : platform::kSoundInvalidCall;
    if (result != kSoundOk || !first) {
        KMiscTools::logMessage("Sound: Lock (stream) returned 0x%X, FAILED", unsigned(result));
        // This half's audio is lost, but the stream goes on as long as the source delivers.
        return filled > 0;
    }
    // The half is contiguous in the ring, but a split lock is written correctly all the same.
    uint32_t count = uint32_t(filled);
    uint32_t inFirst = std::min(count, firstBytes);
    memcpy(first, scratch, inFirst);
    // With 10000 bytes for a half of 16384, the last 6384 become zeros; otherwise audio from the
    // previous round would be heard again.
    memset(static_cast<unsigned char*>(first) + inFirst, 0, firstBytes - inFirst);
    if (second) {
        uint32_t inSecond = std::min(count - inFirst, secondBytes);
        memcpy(second, scratch + inFirst, inSecond);
        memset(static_cast<unsigned char*>(second) + inSecond, 0, secondBytes - inSecond);
    }
    voices[0]->unlock(first, firstBytes, second, secondBytes);
    return filled > 0;
}

// The caller holds the lock. The links live in the sound itself, so it must leave one list before
// it enters the other.
void KSound::moveToPlayingList() {
    SoundGlobals& g = globals();
    if (g.playing.contains(this))
        return;
    g.sounds.remove(this);
    g.playing.append(this);
}

void KSound::moveToSoundList() {
    SoundGlobals& g = globals();
    if (!g.playing.contains(this))
        return;
    g.playing.remove(this);
    g.sounds.append(this);
}

void KSound::playStream(bool newLoop) {
    SoundGlobals& g = globals();
    if (paused && !g.suspended)
        return;
    // Takes the stream out of the playing list, so the streaming thread cannot use scratch while
    // it is filled here, and rewinds a Vorbis source. A custom source is rewound by its callback
    // below.
    stopStream();
    if (!loaded || !voices[0])
        return;
    streamPlaying = false;
    // For a stream, nextVoice is the half to refill next. Both are filled below, so half 0 comes
    // first, once the cursor has entered half 1.
    nextVoice = 0;
    if (fillCallback && rewindCallback)
        rewindCallback(callbackUser);
    // Both halves are filled before the stream joins the list the streaming thread walks, so
    // a feeder is called here without the sound lock. A looping stream already loops here, and
    // a stream that ends within the ring plays out what it has.
    streamLoop = newLoop;
    bool started = fillStreamHalf(0);
    bool more = started && fillStreamHalf(1);
    streamLoop = false;
    if (!started)
        return;
    applyVoiceVolume(0);
    voices[0]->setCurrentPosition(0);
    SoundResult result = voices[0]->play(0, 0, platform::kPlayLooping);
    if (result == kSoundBufferLost) {
        KMiscTools::logMessage("Sound: buffer lost, re-creating for stream");
        createVoiceBuffer(0, uint32_t(halfBufferSize) * 2);
    }
    if (result != kSoundOk)
        KMiscTools::logMessage("Sound: Play returned 0x%X for stream, WARNING", unsigned(result));
    // From here the streaming thread may touch the stream, so the list and the flags change
    // together under the lock.
    SoundLockGuard guard;
    moveToPlayingList();
    streamPlaying = true;
    streamLoop = newLoop;
    // Without audio for half 1 the source ended within half 0, so the first due refill stops the
    // stream instead of reading on.
    streamDrained = !more && !newLoop;
    lastStreamCursor = 0;
}

int32_t KSound::getStreamPlayCursor() {
    if (!isStream || !loaded || !voices[0])
        return -1;
    uint32_t play = 0;
    if (voices[0]->getCurrentPosition(&play, nullptr) < 0)
        return -1;
    return int32_t(play);
}

// Called by the streaming thread with the lock held. A half is refilled once the cursor has left
// it: with halves of 16384, nextVoice 0 waits until play reaches 16384, then nextVoice 1 waits
// until play wraps below it.
void KSound::refillStream() {
    if (!voices[0] || paused)
        return;
    uint32_t play = 0;
    voices[0]->getCurrentPosition(&play, nullptr);
    uint32_t half = uint32_t(halfBufferSize);
    // Walks come every 20 ms; a cursor that moved a whole half since the last one has played
    // into audio that was due for refilling.
    uint32_t travelled = (play + 2 * half - lastStreamCursor) % (2 * half);
    // Adding the ring size before the remainder handles the wrap: from 30000 to 2000 in a ring of
    // 32768 is 4768 bytes, less than a half of 16384.
    if (travelled >= half)
        KMiscTools::logMessage("Sound: stream underrun, refill came late, WARNING");
    lastStreamCursor = play;
    int32_t due = -1;
    if (nextVoice == 0 && play >= half)
        due = 0;
    else if (nextVoice == 1 && play < half)
        due = 1;
    if (due < 0)
        return;
    // The source ran dry at the previous fill: the cursor has now played out the last half.
    if (streamDrained) {
        stopStream();
        return;
    }
    bool filled = fillStreamHalf(due);
    // Switches even after a failed fill, so the next attempt comes a half later. A drained stream
    // is stopped only then, which lets the half now playing run out.
    nextVoice = 1 - due;
    if (!filled && !streamLoop)
        streamDrained = true;
}

// Serves the playing streams at each timer tick and ends when stop is set or the timer's wait
// fails. The guard lives inside the loop, so the lock is free while the thread waits.
void KSound::streamThreadMain(void*, int32_t) {
    SoundGlobals& g = globals();
    while (!g.stop) {
        if (!g.timer->wait())
            break;
        SoundLockGuard guard;
        for (KSound* sound = g.playing.head(); sound;) {
            // Taken before the refill, which may move sound to the other list and change its
            // links.
            KSound* next = KList<KSound>::next(sound);
            sound->refillStream();
            // A stream that stopped itself (or another) changes the list: finish the round
            // early rather than walk into the other list.
            if (next && !g.playing.contains(next))
                break;
            sound = next;
        }
    }
}

// Stops playback, rewinds a Vorbis source and clears the play state. freeSound and refillStream
// call it with the lock already held.
void KSound::stopStream() {
    // Stops while suspended too: a custom stream's feeder may go away right after, and a stream
    // left in the playing list would be fed again on resume.
    SoundLockGuard guard;
    moveToSoundList();
    if (loaded && isStream && voices[0]) {
        voices[0]->stop();
        if (!fillCallback)
            ov_time_seek(decoder, 0.0);
    }
    savedCursor[0] = -1;
    paused = false;
    streamPlaying = false;
    streamLoop = false;
    streamDrained = false;
}

// Resumes paused voices at the given positions. It tries all of them and returns the first
// failure, or kSoundOk. Looping is fixed because pause saves positions only for looping samples.
int32_t KSound::playVoices(const int32_t* positions) {
    SoundResult firstFailure = kSoundOk;
    for (int32_t v = 0; v < voiceCount; ++v) {
        // Only the voices that were playing when paused come back.
        if (!voices[v] || positions[v] < 0)
            continue;
        applyVoiceVolume(v);
        applyVoicePan(v);
        voices[v]->setCurrentPosition(uint32_t(positions[v]));
        SoundResult result = voices[v]->play(0, 0, platform::kPlayLooping);
        if (result != kSoundOk && firstFailure == kSoundOk)
            firstFailure = result;
    }
    return firstFailure;
}

// Pausing saves the play cursor and stops the buffer; resuming starts it from there. A sample that
// does not loop is just stopped and does not come back.
void KSound::pause(bool pause) {
    SoundGlobals& g = globals();
    if (!loaded || g.suspended)
        return;
    if (pause) {
        if (paused)
            return;
        if (isStream) {
            SoundLockGuard guard;
            if (streamPlaying && voices[0]) {
                uint32_t play = 0;
                voices[0]->getCurrentPosition(&play, nullptr);
                savedCursor[0] = int32_t(play);
                // The ring keeps its audio, and refillStream skips paused streams, so nextVoice
                // still matches the saved cursor on resume.
                voices[0]->stop();
                paused = true;
            }
        } else if (loop) {
            paused = true;
            for (int32_t v = 0; v < voiceCount; ++v) {
                uint32_t status = 0;
                if (!voices[v] || voices[v]->getStatus(&status) != kSoundOk || !(status & kPlayingStatusBits))
                    continue;
                uint32_t play = 0;
                voices[v]->getCurrentPosition(&play, nullptr);
                savedCursor[v] = int32_t(play);
                voices[v]->stop();
            }
        } else {
            stopSample();
        }
        return;
    }
    if (!paused)
        return;
    if (isStream) {
        SoundLockGuard guard;
        if (!streamPlaying || !voices[0])
            return;
        applyVoiceVolume(0);
        applyVoicePan(0);
        voices[0]->setCurrentPosition(uint32_t(savedCursor[0]));
        SoundResult result = voices[0]->play(0, 0, platform::kPlayLooping);
        if (result == kSoundBufferLost) {
            KMiscTools::logMessage("Sound: buffer lost, re-creating for stream");
            createVoiceBuffer(0, uint32_t(halfBufferSize) * 2);
            // The new ring is silent and starts at 0; the thread fills it with audio as the halves
            // come due.
            savedCursor[0] = 0;
            if (voices[0]) {
                voices[0]->setCurrentPosition(0);
                result = voices[0]->play(0, 0, platform::kPlayLooping);
            }
        }
        if (result != kSoundOk) {
            KMiscTools::logMessage("Sound: Play returned 0x%X for stream, WARNING", unsigned(result));
            // paused and the saved cursor stay set, so the resume can be tried again.
            return;
        }
        paused = false;
        savedCursor[0] = -1;
    } else if (loop) {
        SoundResult result = playVoices(savedCursor);
        if (result == kSoundBufferLost) {
            KMiscTools::logMessage("Sound: buffer lost, reloading sample before resuming");
            int32_t positions[kMaxVoices];
            std::copy(savedCursor, savedCursor + kMaxVoices, positions);
            decodeSample(kind, fileData, fileSize, volume, reloadLoop, reloadVoices);
            result = playVoices(positions);
        }
        if (result != kSoundOk) {
            KMiscTools::logMessage("Sound: Play returned 0x%X for sample when resuming, WARNING",
                                   unsigned(result));
            return;
        }
        paused = false;
        for (int32_t& cursor : savedCursor)
            cursor = -1;
    }
}

// A stream is judged by its flag, since its ring loops until it is stopped; a sample by asking the
// device about its voices.
bool KSound::isPlaying() {
    if (!loaded || paused || globals().suspended)
        return false;
    if (isStream)
        return streamPlaying;
    for (int32_t v = 0; v < voiceCount; ++v) {
        uint32_t status = 0;
        if (voices[v] && voices[v]->getStatus(&status) == kSoundOk && (status & kPlayingStatusBits))
            return true;
    }
    return false;
}

// The level is stored in any case; when it cannot be applied now, starting or resuming the sound
// applies it.
void KSound::setVolume(int32_t newVolume) {
    volume = newVolume;
    if (!loaded || globals().suspended)
        return;
    for (int32_t v = 0; v < voiceCount; ++v)
        if (voices[v])
            applyVoiceVolume(v);
}

void KSound::setGlobalVolumes(int32_t streamVolume, int32_t sampleVolume) {
    SoundGlobals& g = globals();
    if (g.suspended)
        return;
    SoundLockGuard guard;
    g.streamVolume = streamVolume;
    g.sampleVolume = sampleVolume;
    // Setting a sound's own level again recomputes its buffers with the new global percentage.
    for (KSound* sound = g.playing.head(); sound; sound = KList<KSound>::next(sound))
        sound->setVolume(sound->volume);
    for (KSound* sound = g.sounds.head(); sound; sound = KList<KSound>::next(sound))
        sound->setVolume(sound->volume);
}

void KSound::suspendAll() {
    SoundGlobals& g = globals();
    if (!g.initialized || g.suspended)
        return;
    SoundLockGuard guard;
    for (KSound* sound = g.playing.head(); sound; sound = KList<KSound>::next(sound)) {
        // Already paused by a caller: it is not marked, so resumeAll leaves it paused.
        if (sound->paused)
            continue;
        sound->pausedBySuspend = false;
        sound->pause(true);
        sound->pausedBySuspend = sound->paused;
    }
    for (KSound* sound = g.sounds.head(); sound; sound = KList<KSound>::next(sound)) {
        if (sound->paused || !sound->isPlaying())
            continue;
        sound->pausedBySuspend = false;
        // A sample that does not loop is stopped for good here: paused stays false, so it is not
        // marked for resumeAll.
        sound->pause(true);
        sound->pausedBySuspend = sound->paused;
    }
    // Set last, because pause returns early once the flag is up.
    g.suspended = true;
}

void KSound::resumeAll() {
    SoundGlobals& g = globals();
    if (!g.initialized || !g.suspended)
        return;
    SoundLockGuard guard;
    // Cleared first for the same reason: pause would ignore the calls below.
    g.suspended = false;
    for (KList<KSound>* list : {&g.playing, &g.sounds}) {
        for (KSound* sound = list->head(); sound; sound = KList<KSound>::next(sound)) {
            if (!sound->pausedBySuspend)
                continue;
            sound->pause(false);
            sound->pausedBySuspend = false;
        }
    }
}
