#include "engine/video/KVideo.h"

#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"

#include <cstring>
#include <memory>

KVideo::~KVideo() {
    closeStream();
}

bool KVideo::openStream(const char* path, bool loadWhole, KVideo* maskVideo, KSoundBase* audioSound,
                        bool loop, bool scan) {
    (void)loadWhole;
    (void)loop;
    (void)scan;
    closeStream();
    if (maskVideo || audioSound) {
        KMiscTools::logMessage("KVideo: mask videos and sound are not supported: %s, ERROR", path);
        return false;
    }
    unsigned char* data = nullptr;
    uint32_t size = 0;
    if (!KResource::loadFile(path, data, size))
        return false;
    std::unique_ptr<unsigned char[]> owned(data);
    // The first page of an Ogg Theora file carries the identification header alone.
    if (size < 27 || std::memcmp(data, "OggS", 4) != 0)
        return false;
    uint32_t segments = data[26];
    uint32_t packet = 27 + segments;
    if (packet + 20 > size || std::memcmp(data + packet, "\x80theora", 7) != 0)
        return false;
    const unsigned char* header = data + packet;
    frameWidth = int32_t((header[14] << 16) | (header[15] << 8) | header[16]);
    frameHeight = int32_t((header[17] << 16) | (header[18] << 8) | header[19]);
    open = true;
    endReached = false;
    return true;
}

void KVideo::closeStream() {
    open = false;
    frameReady = false;
    endReached = false;
    frame = nullptr;
    frameWidth = 0;
    frameHeight = 0;
}

void KVideo::updateFrame() {
    if (open)
        endReached = true;
}

void KVideo::rewind() {
    if (open)
        endReached = false;
}
