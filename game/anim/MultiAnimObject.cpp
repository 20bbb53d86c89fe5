/*
 * Runs a list of parts in order. Start resets the part at the current index and makes it current;
 * Update advances that part and, once it finishes, tells the listener and moves on through
 * NextPart. Draw reads the image, row and frame back from the current part. Two flags steer this:
 * playing says a part has been started, active says time may pass, so a stopped sequence is still
 * drawn.
 */
#include "game/anim/MultiAnimObject.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/Transform.h"
#include "game/anim/FrameStepping.h"
#include "game/anim/IMultiAnimObjectListener.h"

namespace Pine {

MultiAnimObject::MultiAnimObject() {
    MultiAnimObject::Reset();
}

void MultiAnimObject::InitDefaults() {
    MultiAnimObject::Reset();
}

void MultiAnimObject::Reset() {
    // The base version is named explicitly: a plain InitDefaults call would come back here and
    // recurse without end.
    AnimPart::InitDefaults();
    currentPart = nullptr;
    playing = false;
    active = false;
    currentIndex = 0;
    image = nullptr;
    color = Color(255, 255, 255, 255);
    partFrameCount = 0;
    partDuration = -1;
    // Moved out first: releasing a part may run code that looks at this sequence again.
    std::vector<PartPointer> released;
    // The old parts are let go when released leaves scope, after the generation has changed.
    released.swap(parts);
    generation++;
}

void MultiAnimObject::SetPosition(float newX, float newY) {
    x = newX;
    y = newY;
}

void MultiAnimObject::AddPart(const PartPointer& part) {
    parts.push_back(part);
}

bool MultiAnimObject::Start() {
    active = true;
    if (!playing && !parts.empty()) {
        playing = true;
        StartPart(parts[size_t(currentIndex)]);
    }
    return true;
}

void MultiAnimObject::Stop() {
    active = false;
    if (!soundName.empty())
        FrameStepping::StopFrameSound(soundName);
    // A part sharing the sequence's sound name is skipped, as that sound was stopped just above.
    if (currentPart && !currentPart->GetSoundName().empty() && currentPart->GetSoundName() != soundName)
        FrameStepping::StopFrameSound(currentPart->GetSoundName());
}

void MultiAnimObject::StartPart(const PartPointer& part) {
    if (!part)
        throw ptr::NullPointerException();
    // Callers pass a reference into parts, so a counted copy keeps the part alive should the list
    // change during its Reset.
    PartPointer keep = part;
    keep->Reset();
    currentFrame = 0;
    previousFrame = 0;
    frameCount = 0;
    currentFrame = keep->GetFrame();
    partDuration = keep->GetDuration();
    currentPart = keep;
}

void MultiAnimObject::Update(int32_t ms) {
    if (!active || !playing || !currentPart)
        return;
    PartPointer part = currentPart;
    part->Update(ms);
    if (!part->IsFinished())
        return;
    if (listener) {
        // If the listener resets and starts a new sequence, that one is already at index 0; going
        // on to NextPart would skip its first part.
        uint32_t before = generation;
        listener->OnAnimPartFinished(name, part);
        if (generation != before)
            return;
    }
    NextPart();
}

void MultiAnimObject::NextPart() {
    if (parts.empty())
        return;
    // After a sequence that did not loop, the index stands one past the last part, hence the range
    // check.
    if (currentIndex >= 0 && size_t(currentIndex) < parts.size() && parts[size_t(currentIndex)] &&
        !parts[size_t(currentIndex)]->GetSoundName().empty())
        FrameStepping::StopFrameSound(parts[size_t(currentIndex)]->GetSoundName());
    currentIndex++;
    if (size_t(currentIndex) >= parts.size()) {
        if (!loop) {
            // The last part stays current and keeps being drawn.
            if (listener) {
                uint32_t before = generation;
                listener->OnAnimPartFinished(name, PartPointer());
                if (generation != before)
                    return;
            }
            // Clears active but leaves playing set, which Draw needs to go on showing the last
            // part.
            Stop();
            return;
        }
        currentIndex = 0;
    }
    StartPart(parts[size_t(currentIndex)]);
}

void MultiAnimObject::Draw(Graphics* g) {
    if (currentPart) {
        image = currentPart->GetImage();
        row = currentPart->GetRow();
        currentFrame = currentPart->GetFrame();
        partFrameCount = currentPart->GetFrameCount();
    }
    if (!image || !playing || !currentPart || !g)
        return;
    int32_t celRow = 0, celColumn = 0;
    // Rows follow each other in the cel index: with 8 frames per sequence, frame 2 of row 3 is cel
    // 26.
    FrameStepping::CelRowColumn(image, currentFrame + image->GetAnimInfo().framesPerSequence * row, celRow,
                                celColumn);
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(color);
    g->SetAlpha(currentPart->GetAlpha());
    Transform identity;
    g->DrawImageCelTransformRowCol(image, identity, celRow, celColumn, x, y);
    g->PopState();
}

} // namespace Pine
