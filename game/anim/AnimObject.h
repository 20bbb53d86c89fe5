#pragma once

#include <cstdint>
#include <string>

namespace Pine {

class Graphics;
class IAnimObjectListener;
class PineImage;

// Plays one image's frame animation (optionally one line of it) at a position, with an optional
// pause frame and frame sounds, and tells its listener when the animation reaches its last frame.
class AnimObject {
  public:
    AnimObject();
    AnimObject(const AnimObject&) = delete;
    AnimObject& operator=(const AnimObject&) = delete;
    virtual ~AnimObject();

    virtual void Update(int32_t ms);
    virtual void Draw(Graphics* g);

    // Clears the animation; the position and the listener stay.
    void Reset();
    void SetImage(PineImage* image, int32_t row);
    void SetSound(const std::string& name, int32_t frame1, int32_t frame2);

    PineImage* GetImage() const { return image; }
    int32_t GetRow() const { return row; }
    bool IsPlaying() const { return playing; }
    void SetPlaying(bool on) { playing = on; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    void SetPosition(float newX, float newY);
    IAnimObjectListener* GetListener() const { return listener; }
    void SetListener(IAnimObjectListener* newListener) { listener = newListener; }
    // Holds frame for pauseMs each time the animation reaches it; pause elapsed below pauseMs
    // also delays the next step.
    void SetPause(int32_t frame, int32_t pauseMs, int32_t pauseElapsedMs);
    int32_t GetPauseFrame() const { return pauseFrame; }
    int32_t GetPauseTime() const { return pauseTime; }
    int32_t GetPauseElapsed() const { return pauseElapsed; }
    int32_t GetCurrentFrame() const { return currentFrame; }
    // Shows frame until the animation steps on (it stays there while not playing).
    void ShowFrame(int32_t frame) { previousFrame = currentFrame = frame; }
    int32_t GetPreviousFrame() const { return previousFrame; }
    int32_t GetFrameCount() const { return frameCount; }
    int32_t GetTotalElapsed() const { return totalElapsed; }
    int32_t GetTicks() const { return ticks; }
    int32_t GetTickRemainder() const { return tickRemainder; }
    const std::string& GetSoundName() const { return soundName; }

  private:
    bool playing = false;
    int32_t totalElapsed = 0;
    int32_t ticks = 0;
    int32_t row = 0;
    int32_t tickRemainder = 0;
    PineImage* image = nullptr;
    int32_t cycleLength = 1;
    int32_t frameDelay = 1;
    int32_t framesPerSequence = 1;
    int32_t currentFrame = 0;
    int32_t previousFrame = 0;
    int32_t frameCount = 0;
    float x = 0;
    float y = 0;
    std::string soundName;
    int32_t soundFrame1 = -1;
    int32_t soundFrame2 = -1;
    IAnimObjectListener* listener = nullptr;
    int32_t pauseFrame = 0;
    int32_t pauseTime = 0;
    int32_t pauseElapsed = 0;
};

} // namespace Pine
