#pragma once

#include <cstdint>
#include <string>

namespace Pine {

class PineImage;

// One stretch of a cel animation: a still frame for a while, a single pass, a loop, a pass
// backwards or a fading pass. Parts are the steps of a MultiAnimObject sequence; they advance on
// elapsed milliseconds, may hold a pause frame, play a named sound on given frames and report
// when they are finished.
class AbstractAnimPart {
  public:
    enum Kind : int32_t {
        KIND_ONE_FRAME = 0,
        KIND_ONCE = 3,
        KIND_ONCE_TO_FADE = 4,
        KIND_ANIM_PART = 6,
    };

    AbstractAnimPart();
    AbstractAnimPart(const AbstractAnimPart&) = delete;
    AbstractAnimPart& operator=(const AbstractAnimPart&) = delete;
    virtual ~AbstractAnimPart();

    virtual void InitDefaults();
    // Takes over another part's settings (its image, row, sound; each kind adds its own).
    virtual void CopyFrom(const AbstractAnimPart& part);
    virtual void Update(int32_t ms);
    virtual int32_t GetDuration();
    virtual int32_t GetFrame();
    virtual bool IsFinished();
    virtual void Reset();
    virtual int32_t GetAlpha();
    virtual void CheckFrameSound();
    virtual int32_t ChooseDuration();

    int32_t GetKind() const { return kind; }
    PineImage* GetImage() const { return image; }
    int32_t GetRow() const { return row; }
    void SetRow(int32_t newRow) { row = newRow; }
    const std::string& GetSoundName() const { return soundName; }
    int32_t GetSoundFrame1() const { return soundFrame1; }
    int32_t GetSoundFrame2() const { return soundFrame2; }
    void SetSound(const std::string& name, int32_t frame1, int32_t frame2);
    // An owner's label for the part, untouched by InitDefaults, CopyFrom and Reset.
    const std::string& GetName() const { return name; }
    void SetName(const std::string& newName) { name = newName; }
    int32_t GetCurrentFrame() const { return currentFrame; }
    int32_t GetPreviousFrame() const { return previousFrame; }
    int32_t GetFrameCount() const { return frameCount; }
    int32_t GetElapsed() const { return elapsed; }

  protected:
    int32_t kind = KIND_ONE_FRAME;
    PineImage* image = nullptr;
    int32_t row = 0;
    std::string soundName;
    int32_t soundFrame1 = -1;
    int32_t soundFrame2 = -1;
    std::string name;
    int32_t currentFrame = 0;
    int32_t previousFrame = -1;
    int32_t frameCount = 0;
    int32_t elapsed = 0;
    int32_t duration = -1;
};

} // namespace Pine
