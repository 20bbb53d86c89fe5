#pragma once

namespace Pine {

class Graphics;
class PineImage;

// The round bar a level item draws over itself while it works: rings from three images and a
// sector of the progress texture that fills clockwise from 12 o'clock.
class RoundBar {
  public:
    // What each state draws; any other state draws nothing.
    enum State {
        STATE_NONE = 0,
        STATE_RING_B = 1,    // image B
        STATE_RING_A = 2,    // image A
        STATE_RUNNING = 3,   // image A and the progress sector
        STATE_RUNNING_B = 4, // image B and the progress sector
        STATE_COMPLETE = 5   // image A and image C
    };
    static constexpr int kSectors = 64;

    // Takes the game's bar images when they are loaded.
    RoundBar();
    virtual ~RoundBar() = default;

    // Centred on the point.
    void Draw(Graphics* g, int centerX, int centerY);

    PineImage* imageA = nullptr;
    int rowA = 0;
    PineImage* imageB = nullptr;
    int rowB = 0;
    PineImage* imageC = nullptr;
    int rowC = 0;
    PineImage* progressTexture = nullptr;
    int state = STATE_NONE;
    // 0 to 1.
    float progress = 0.0f;

  private:
    void DrawSector(Graphics* g, int centerX, int centerY);
};

} // namespace Pine
