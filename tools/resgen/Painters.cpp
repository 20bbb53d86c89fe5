#include "tools/resgen/Painters.h"

#include <cmath>
#include <cstring>

namespace art {

namespace {

// How much of the stem a painter's pattern names, or -1 when it does not match: a pattern is the
// stem itself, or has one '*' standing for any run of characters.
int MatchLength(const char* pattern, const std::string& stem) {
    const std::string text = pattern;
    const size_t star = text.find('*');
    if (star == std::string::npos)
        return text == stem ? int(text.size()) : -1;
    const std::string head = text.substr(0, star), tail = text.substr(star + 1);
    if (stem.size() < head.size() + tail.size() || stem.compare(0, head.size(), head) != 0 ||
        stem.compare(stem.size() - tail.size(), tail.size(), tail) != 0)
        return -1;
    return int(head.size() + tail.size());
}

std::string& SourceFolder() {
    static std::string folder;
    return folder;
}

} // namespace

const Painter* FindPainter(const std::string& stem) {
    const std::span<const Painter> areas[] = {
        BuildingPainters(),  NaturePainters(),     CreaturePainters(), WorkerPainters(), TransportPainters(),
        InterfacePainters(), BackgroundPainters(), MapPainters(),      ScreenPainters(), LevelPainters()};
    const Painter* best = nullptr;
    int bestLength = -1;
    for (const std::span<const Painter>& area : areas)
        for (const Painter& painter : area) {
            const int length = MatchLength(painter.stem, stem);
            // An exact stem beats any pattern.
            const int weight = length < 0 ? -1 : std::strchr(painter.stem, '*') ? length : 100000;
            if (weight > bestLength) {
                best = &painter;
                bestLength = weight;
            }
        }
    return best;
}

void SetSourceFolder(const std::string& folder) {
    SourceFolder() = folder;
}

std::string SourcePath(const std::string& relative) {
    return SourceFolder() + "/" + relative;
}

void DrawPicture(cairo_t* cr, const std::string& stem, int celWidth, int celHeight, double x, double y,
                 double scale, int cel) {
    const Painter* painter = FindPainter(stem);
    if (!painter)
        return;
    // Painted at the scene's scale, so the shapes stay sharp however large they are shown.
    Picture picture{stem, 1, cel + 1, celWidth, celHeight};
    const int width = int(std::ceil(picture.Width() * scale)),
              height = int(std::ceil(picture.Height() * scale));
    if (width <= 0 || height <= 0)
        return;
    Canvas canvas(width, height);
    cairo_scale(canvas.Context(), scale, scale);
    painter->paint(canvas, picture);
    cairo_surface_flush(canvas.Surface());
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, celWidth * scale, celHeight * scale);
    cairo_clip(cr);
    cairo_set_source_surface(cr, canvas.Surface(), -cel * celWidth * scale, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace art
