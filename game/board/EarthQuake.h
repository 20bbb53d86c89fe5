#pragma once

namespace Pine {

class Graphics;

// Stand-in for the earthquake until it is built: it never shakes the board.
class EarthQuake {
  public:
    EarthQuake() = default;
    virtual ~EarthQuake() = default;

    virtual void Reset() {}
    virtual void Update(int elapsedMs) { (void)elapsedMs; }
    virtual bool IsActive() const { return false; }
    virtual void Draw(Graphics* g) { (void)g; }

    int elapsed = 0;
    int duration = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

} // namespace Pine
