#pragma once

#include "engine/sound/KSoundBase.h"
#include "platform/audio/SoundTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct OggVorbis_File;

namespace platform {
class SoundBuffer;
}

// The engine's sound: either a sample (a WAV or Ogg Vorbis file decoded whole and played on up
// to 16 voices in turn) or a stream (kept encoded and decoded into a ring of two halves that
// the shared streaming thread refills every 20 ms; or fed by a caller's routine).
//
// Threads and locks: the streaming thread walks the playing streams under the sound lock and
// calls each custom stream's fill routine with it held. The lock order is therefore the sound
// lock before any lock a fill routine takes (a movie's lock): never call playStream,
// stopStream, pause, setGlobalVolumes, suspendAll, resumeAll or delete a playing stream while
// holding such a lock. The first construction sets sound up; it lives until the process ends,
// when the streaming thread is stopped and joined.
class KSound : public KSoundBase {
  public:
    static constexpr int32_t kMaxVoices = 16;
    static constexpr int32_t kStreamHalfBytes = 32768;

    KSound();
    ~KSound() override;
    KSound(const KSound&) = delete;
    KSound& operator=(const KSound&) = delete;

    static int32_t getKindByExtension(const char* path);

    bool loadSample(const char* path, int32_t volume, bool loop, int32_t voices);
    bool loadStream(const char* path);
    // The in-memory forms of the two loads: data is a new[] array whose ownership passes to
    // the sound in every case (kind 0 WAV, 1 Ogg Vorbis).
    bool decodeSample(int32_t kind, unsigned char* data, uint32_t size, int32_t volume, bool loop,
                      int32_t voiceRequest);
    bool openStreamData(unsigned char* data, uint32_t size);
    void createCustomStream(int32_t channels, int32_t bitsPerSample, int32_t sampleRate,
                            KSoundRewindCallback rewindCallback, KSoundFillCallback fillCallback, void* user,
                            int32_t halfBufferSize) override;
    void freeSound();

    void playSample();
    void stopSample();
    void playStream(bool loop) override;
    void stopStream() override;
    void pause(bool pause) override;
    bool isPlaying();
    // A stream's play cursor in its ring, in bytes (the device's own cursor of voice 0, which the
    // streaming thread follows to refill the ring), or -1 for a sample or a sound not loaded.
    int32_t getStreamPlayCursor();
    void setVolume(int32_t volume);

    static void setGlobalVolumes(int32_t streamVolume, int32_t sampleVolume);
    static void suspendAll();
    static void resumeAll();

    // The attenuation, in hundredths of a decibel, that a level 0..100 plays at.
    static int32_t getVolumeTableEntry(int32_t level);

  private:
    static void initDirectSound();
    static void streamThreadMain(void* user, int32_t argument);
    static size_t memoryRead(void* destination, size_t size, size_t count, void* source);
    static int memorySeek(void* source, int64_t offset, int origin);
    static int memoryClose(void* source);
    static long memoryTell(void* source);

    void createVoiceBuffer(int32_t voice, uint32_t bytes);
    void releaseVoice(int32_t voice);
    bool parseWave(std::vector<unsigned char>& pcm);
    bool openVorbis();
    bool decodeVorbis(std::vector<unsigned char>& pcm);
    void createStreamBuffer();
    bool fillStreamHalf(int32_t half);
    void refillStream();
    void applyVoiceVolume(int32_t voice);
    void applyVoicePan(int32_t voice);
    int32_t playVoices(const int32_t* positions);
    void dropFileData();
    int32_t readStream(unsigned char* destination, int32_t bytes);
    void moveToPlayingList();
    void moveToSoundList();

    int32_t halfBufferSize = kStreamHalfBytes;
    OggVorbis_File* decoder = nullptr;
    platform::WaveFormat format{};
    platform::SoundBuffer* voices[kMaxVoices] = {};
    int32_t savedCursor[kMaxVoices];
    bool loaded = false;
    std::atomic<bool> paused{false};
    bool pausedBySuspend = false;
    bool loop = false;
    int32_t volume = 100;
    int32_t voiceCount = 0;
    int32_t nextVoice = 0;
    bool isStream = false;
    std::atomic<bool> streamPlaying{false};
    bool streamLoop = false;
    bool reloadLoop = false;
    int16_t reloadVoices = 0;
    int32_t kind = -1;
    unsigned char* fileData = nullptr;
    uint32_t fileSize = 0;
    uint32_t readPosition = 0;
    unsigned char* scratch = nullptr;
    KSoundRewindCallback rewindCallback = nullptr;
    KSoundFillCallback fillCallback = nullptr;
    void* callbackUser = nullptr;
    // Where the streaming thread last saw the ring's play cursor, to notice a late refill.
    uint32_t lastStreamCursor = 0;
    // The source has nothing more: the stream stops when the cursor leaves the last half.
    bool streamDrained = false;
};
