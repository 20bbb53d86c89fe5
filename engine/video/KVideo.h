#pragma once

#include "engine/system/KList.h"

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

class KGraphic;
class KResource;
class KSoundBase;
class KSysLock;
class KSysThread;

// Plays an Ogg file holding a Theora video and, optionally, a Vorbis sound track. A decoder
// thread of its own fills a queue of eight frames and eight sound buffers; each update makes at
// most one due frame current in the frame picture. The sound plays through the caller's sound
// object as a custom stream, and its position steers the playback clock.
//
// Threads and locks: the caller's thread opens, updates, rewinds and closes; the decoder thread
// decodes; the sound's streaming thread calls the fill routine holding the sound lock. Lock
// order: the sound lock before a video's lock, so the video never calls into the sound while it
// holds its own lock. A video's lock and its mask video's lock are never held together. The
// decoding mutex (taken before the video lock) keeps a rewind out of a running decoding step.
class KVideo : public KObjectListable {
  public:
    static constexpr int32_t kSlots = 8;
    static constexpr uint32_t kBlockBytes = 4096;
    static constexpr size_t kMaxPathLength = 259;
    // Larger encoded frames are refused: eight converted copies of them would not fit in memory.
    static constexpr uint32_t kMaxFrameSide = 4096;

    KVideo();
    ~KVideo() override;
    KVideo(const KVideo&) = delete;
    KVideo& operator=(const KVideo&) = delete;

    bool openStream(const char* path, bool loadWhole, KVideo* maskVideo, KSoundBase* audioSound, bool loop,
                    bool scan);
    void closeStream();
    void updateFrame();
    bool isFrameReady() const { return frameReady; }
    KGraphic* getFramePicture() const { return framePicture; }
    bool isEndReached() const { return endReached; }
    void rewind();

    // The Theora frame number of the frame made current last.
    int32_t getCurrentFrame() const { return currentFrame; }
    int32_t getFrameWidth() const { return int32_t(theoraInfo.frame_width); }
    int32_t getFrameHeight() const { return int32_t(theoraInfo.frame_height); }
    // 16-bit samples (all channels) per sound buffer; 0 without sound.
    int32_t getAudioChunk() const { return audioChunk; }
    // What an open with scan found; -1.0 and 0 without a scan.
    double getTotalDuration() const { return totalDuration; }
    uint32_t getTotalFrames() const { return totalFrames; }

    // The sound buffer size, in 16-bit samples, for a video with sound.
    static int32_t computeAudioChunk(int32_t rate, int32_t channels, bool hasVideo, uint32_t fpsNumerator,
                                     uint32_t fpsDenominator);
    // Converts the picture region (offset x/y, width x height) of a decoded Y'CbCr frame into
    // 32-bit pixels (red lowest), with alpha 255 or 0.
    // The widest instructions the processor has, at most AVX2, or the baseline ones: the same bits.
    enum class ConversionPath { Widest, Avx2, Baseline };
    static void convertPicture(const yuv_buffer& yuv, int32_t offsetX, int32_t offsetY, int32_t width,
                               int32_t height, bool opaque, uint32_t* pixels,
                               ConversionPath path = ConversionPath::Widest);

  private:
    struct FrameSlot {
        uint32_t* pixels = nullptr;
        double dueTime = 0;
        int32_t loopIndex = 0;
        int32_t frameNumber = 0;
    };
    struct AudioSlot {
        unsigned char* buffer = nullptr;
        int32_t bytes = 0;
        int32_t remaining = 0;
        int64_t samplePosition = 0;
        int32_t loopIndex = 0;
    };

    static void decodeThreadMain(void* user, int32_t argument);
    static int32_t fillAudio(void* user, unsigned char* buffer, int32_t byteCount);
    void decodeStep(int32_t frameSlot, int32_t audioSlot);
    uint32_t readData();
    void queuePage(ogg_page* page);
    // Hands every complete page in the sync state to the streams; false when there was none.
    bool takePages();
    void buildAlphaTable();
    void convertFrame(int32_t frameSlot);
    void convertMaskFrame(int32_t frameSlot);
    void uploadFrame(int32_t frameSlot);
    void uploadMaskedFrame(int32_t frameSlot, int32_t maskSlot);
    double getPlaybackTime();
    double getClock();
    void rewindInput();
    void restartInput();
    void resetGranule();
    void resetQueues();
    void scanFile();
    bool failOpen();
    // The loop check of the update, on this video's first ready frame; under the lock.
    void followLoop(const FrameSlot& frame);

    char path[kMaxPathLength + 1] = {0};
    KResource* input = nullptr;
    unsigned char* fileBytes = nullptr;
    uint32_t fileSize = 0;
    uint32_t readPosition = 0;
    // Size of a file read block by block, to count its last short block (-1 = unknown).
    int64_t streamSize = -1;
    bool opened = false;
    int32_t videoHeaders = 0;
    int32_t audioHeaders = 0;
    // Set on a running mask video by the video that takes it as its mask.
    std::atomic<bool> loop{false};
    KVideo* mask = nullptr;
    std::atomic<bool> isMask{false};
    uint32_t* alphaTable = nullptr;
    KSoundBase* audioSound = nullptr;
    bool audioStarted = false;
    KSysThread* thread = nullptr;
    std::atomic<bool> stop{false};
    KSysLock* lock = nullptr;
    std::mutex decodeMutex;

    // Shared with the decoder thread and the fill: written under the lock or read without it.
    std::atomic<double> clock{0.0};
    std::atomic<bool> engineClock{true};
    std::atomic<double> audioOffset{0.0};
    uint32_t startStamp = 0xFFFFFFFFu;
    uint32_t lastStamp = 0xFFFFFFFFu;
    std::atomic<double> duration{0.0};
    // The decoder has met the file's end: duration is the whole movie's length.
    std::atomic<bool> durationComplete{false};
    std::atomic<int32_t> shownLoop{0};
    std::atomic<int32_t> decodedLoop{0};
    int32_t currentFrame = 0;
    std::atomic<bool> videoNeedsData{true};
    std::atomic<bool> audioNeedsData{true};
    std::atomic<bool> ended{false};
    bool endReached = false;
    bool frameReady = false;
    KGraphic* framePicture = nullptr;
    int32_t ppLevel = 0;
    int32_t ppLevelChange = 0;
    int32_t audioChunk = 0;
    int64_t audioSampleCounter = 0;

    FrameSlot frameSlots[kSlots];
    std::deque<int32_t> freeFrames, readyFrames;
    AudioSlot audioSlots[kSlots];
    std::deque<int32_t> freeAudio, filledAudio;

    ogg_sync_state syncState{};
    ogg_stream_state theoraStream{};
    ogg_stream_state vorbisStream{};
    theora_info theoraInfo{};
    theora_comment theoraComment{};
    theora_state theoraState{};
    vorbis_info vorbisInfo{};
    vorbis_comment vorbisComment{};
    vorbis_dsp_state vorbisDsp{};
    vorbis_block vorbisBlock{};
    bool syncInitialised = false;
    bool theoraDecoderInitialised = false;
    bool vorbisDecoderInitialised = false;
    bool headersInitialised = false;

    std::map<double, uint32_t> timeIndex;
    std::map<uint32_t, uint32_t> frameIndex;
    double totalDuration = -1.0;
    uint32_t totalFrames = 0;
};
