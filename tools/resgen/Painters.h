#pragma once

#include "tools/resgen/kit/Canvas.h"

#include <span>
#include <string>

// The painters of the generated pictures, one list per area of the game (in areas/), so that
// one developer can paint the buildings while another paints the interface.
namespace art {

using PaintFunction = void (*)(Canvas& canvas, const Picture& picture);

struct Painter {
    // The file stem it paints; a '*' in it stands for any run of characters (an exact stem wins
    // over a pattern, a longer pattern over a shorter one).
    const char* stem;
    PaintFunction paint;
    // The picture is read as a mask or for its exact colours: transparent pixels stay black.
    bool exact = false;
};

std::span<const Painter> BuildingPainters();
std::span<const Painter> NaturePainters();
std::span<const Painter> CreaturePainters();
std::span<const Painter> WorkerPainters();
std::span<const Painter> TransportPainters();
std::span<const Painter> InterfacePainters();
std::span<const Painter> BackgroundPainters();
std::span<const Painter> MapPainters();
std::span<const Painter> ScreenPainters();
std::span<const Painter> LevelPainters();

// The painter of a stem; null when no area paints it.
const Painter* FindPainter(const std::string& stem);

// The demo data's hand-written sources (data/res), for painters that draw what a data file
// describes (a level's ground from its passable cells).
void SetSourceFolder(const std::string& folder);
std::string SourcePath(const std::string& relative);

// Draws one cel of another area's picture into a scene (the comics, the tutorial's pictures),
// scaled, its top-left corner at (x, y): the scenes show the very buildings and trees the levels
// do.
void DrawPicture(cairo_t* cr, const std::string& stem, int celWidth, int celHeight, double x, double y,
                 double scale, int cel = 0);

} // namespace art
