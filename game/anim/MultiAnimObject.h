#pragma once

#include "framework/util/Color.h"
#include "framework/util/CountedPointer.h"
#include "game/anim/AnimPart.h"

#include <cstdint>
#include <vector>

namespace Pine {

class Graphics;
class IMultiAnimObjectListener;

// Plays a sequence of animation parts one after the other at a position, looping the sequence
// unless told not to, and draws the current part's frame with a colour and the part's alpha.
class MultiAnimObject : public AnimPart {
  public:
    using PartPointer = ptr::CountedPointer<AbstractAnimPart>;

    MultiAnimObject();

    // Empties the sequence and stops; the name, listener, loop flag and position stay.
    void InitDefaults() override;
    void Reset() override;
    void Update(int32_t ms) override;
    virtual void Draw(Graphics* g);

    void AddPart(const PartPointer& part);
    // Plays from the current part; true.
    bool Start();
    // Holds the current frame until the next Start, and silences the current part's sound.
    void Stop();

    bool IsPlaying() const { return playing; }
    bool IsActive() const { return active; }
    bool GetLoop() const { return loop; }
    void SetLoop(bool on) { loop = on; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    void SetPosition(float newX, float newY);
    IMultiAnimObjectListener* GetListener() const { return listener; }
    void SetListener(IMultiAnimObjectListener* newListener) { listener = newListener; }
    const Color& GetColor() const { return color; }
    void SetColor(const Color& newColor) { color = newColor; }
    int32_t GetCurrentIndex() const { return currentIndex; }
    const PartPointer& GetCurrentPart() const { return currentPart; }
    const std::vector<PartPointer>& GetParts() const { return parts; }
    int32_t GetPartDuration() const { return partDuration; }

  protected:
    void StartPart(const PartPointer& part);
    void NextPart();

  private:
    bool playing = false;
    bool active = false;
    int32_t partFrameCount = 0;
    float x = 0;
    float y = 0;
    IMultiAnimObjectListener* listener = nullptr;
    int32_t partDuration = -1;
    int32_t currentIndex = 0;
    std::vector<PartPointer> parts;
    bool loop = true;
    // Held by count, so a listener that empties the sequence cannot pull the part away mid-call.
    PartPointer currentPart;
    Color color{255, 255, 255, 255};
    // Bumped by every Reset, so Update sees when a listener started a new sequence under it.
    uint32_t generation = 0;
};

} // namespace Pine
