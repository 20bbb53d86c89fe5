#pragma once

#include <string>

namespace Pine {

class PineImage;

// A picture the level lays over the board (over the road or under it), hidden by its tag. The
// loader creates the record; the board's over-images container resolves the image and fades it.
class OverImage {
  public:
    OverImage() = default;
    virtual ~OverImage() = default;

    std::string imageId;
    PineImage* image = nullptr;
    std::string tag;
    int x = 0;
    int y = 0;
    bool overRoad = false;
    int alpha = 255;
    bool fading = false;
};

} // namespace Pine
