#pragma once

#include <string>
#include <vector>

namespace Pine {

class PineImage;

// One frame of a comic, read from "res/xml/comics/<frame>.xml": pictures (layers) that slide
// and zoom linearly over the frame's time, a caption and the name of the frame that follows.
class ComicsXml {
  public:
    struct Layer {
        std::string imageId;
        PineImage* image = nullptr;
        // Positions are of the picture's centre, relative to the centre of the comic's window.
        float startX = 0.0f, startY = 0.0f;
        float endX = 0.0f, endY = 0.0f;
        float zoomCenterX = 0.0f, zoomCenterY = 0.0f;
        // Percent.
        float zoomStart = 100.0f, zoomEnd = 100.0f;
        // Where the picture is drawn: the current position moved so that the zoom centre keeps
        // its place while the picture grows or shrinks.
        float drawX = 0.0f, drawY = 0.0f;
        float currentX = 0.0f, currentY = 0.0f;
        float currentZoom = 100.0f;
        // Per millisecond.
        float speedX = 0.0f, speedY = 0.0f;
        float zoomSpeed = 0.0f;

        // Moves by the given milliseconds and places the picture for drawing.
        void Advance(int ms);
    };

    virtual ~ComicsXml() = default;

    // Reads the frame's file. A file that cannot be read or parsed leaves the frame as it is
    // (false). A layer picture the resources lack, a time that is not a whole number of
    // milliseconds or is negative, or a start zoom of 0 is reported as fatal, naming the file;
    // the frame then keeps no layers (false).
    bool Load(const std::string& frameName);

    static std::string PathOf(const std::string& frameName);
    // "x,y": split at the first comma, each side read as a leading decimal integer (0 when it
    // is none); without a comma both come from the whole text.
    static void ReadPair(const char* text, float& first, float& second);

    std::string captionId;
    std::string nextFrame;
    int latencyMs = 0;
    // 0 means the frame is over at once.
    int timeMs = 0;
    std::vector<Layer> layers;
};

} // namespace Pine
