#pragma once

#include "engine/system/KObjectBase.h"

#include <cstdint>

class KGraphic;
class KSoundBase;

// Stand-in for the Ogg Theora player until it is built: it opens a stream, checks that it holds
// a Theora video and reads its picture size, but decodes no frames, so no frame is ever ready and
// the end is reached at the first update.
class KVideo : public KObjectBase {
  public:
    KVideo() = default;
    ~KVideo() override;
    KVideo(const KVideo&) = delete;
    KVideo& operator=(const KVideo&) = delete;

    // The stand-in plays neither a mask video (the alpha channel as a second stream) nor sound.
    bool openStream(const char* path, bool loadWhole, KVideo* maskVideo, KSoundBase* audioSound, bool loop,
                    bool scan);
    void closeStream();
    void updateFrame();
    bool isFrameReady() const { return frameReady; }
    bool isEndReached() const { return endReached; }
    void rewind();
    // The current frame's picture; none before a stream is open and while no frame is ready.
    KGraphic* getFramePicture() const { return frame; }
    // The stream's picture size, 0 before a stream is open.
    int32_t getFrameWidth() const { return frameWidth; }
    int32_t getFrameHeight() const { return frameHeight; }

  private:
    bool open = false;
    bool frameReady = false;
    bool endReached = false;
    KGraphic* frame = nullptr;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
};
