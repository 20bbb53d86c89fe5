/*
 * Plays a video stream as an image. After a successful open, repeated Update calls advance the
 * stream and record its end, while the size and picture getters ask the same video object, so
 * their answers change once a frame is ready.
 */
#include "framework/graphics/PineMovie.h"

#include "engine/graphics/KGraphic.h"
#include "engine/system/KMiscTools.h"
#include "engine/video/KVideo.h"
#include "framework/util/Utils.h"

namespace Pine {

PineMovie::PineMovie() : video(new KVideo()) {}

PineMovie::~PineMovie() {
    video->closeStream();
    delete video;
}

int PineMovie::GetWidth() const {
    // The picture is empty until the first frame is shown.
    if (KGraphic* frame = video->getFramePicture(); frame && video->isFrameReady())
        return int(frame->getWidth());
    // Before a frame is ready, a stream width of 640 gives 640, while 0 falls through to the width
    // stored in the base image.
    if (video->getFrameWidth() > 0)
        return video->getFrameWidth();
    return PineImage::GetWidth();
}

int PineMovie::GetHeight() const {
    if (KGraphic* frame = video->getFramePicture(); frame && video->isFrameReady())
        return int(frame->getHeight());
    if (video->getFrameHeight() > 0)
        return video->getFrameHeight();
    return PineImage::GetHeight();
}

KGraphic* PineMovie::GetKGraphic() {
    // Callers must handle null until a frame is ready.
    return video->isFrameReady() ? video->getFramePicture() : nullptr;
}

void PineMovie::SetBits(const uint32_t* pixels, int width, int height) {
    (void)pixels;
    (void)width;
    (void)height;
}

void PineMovie::SetNumRows(int rows) {
    (void)rows;
    // A request for 4 rows still stores 1, in agreement with GetNumRows.
    PineImage::SetNumRows(1);
}

void PineMovie::SetNumCols(int cols) {
    (void)cols;
    PineImage::SetNumCols(1);
}

bool PineMovie::OpenFileNarrow(const std::string& path, bool preload) {
    return OpenFile(WidenString(path), preload);
}

bool PineMovie::OpenFile(const std::wstring& path, bool preload) {
    if (!video->openStream(NarrowString(path).c_str(), preload, nullptr, nullptr, false, false)) {
        KMiscTools::logMessage("Pine::PineMovie::OpenFile: Error opening Movie File: %s",
                               NarrowString(path).c_str());
        return false;
    }
    // Reached only on success, so a failed open keeps the earlier path.
    moviePath = path;
    return true;
}

void PineMovie::Update() {
    // Stop sets this flag too, so either way updates do nothing until Rewind clears it.
    if (ended)
        return;
    video->updateFrame();
    ended = video->isEndReached();
}

void PineMovie::Rewind() {
    video->rewind();
    ended = false;
}

} // namespace Pine
