// Makes the demo data's images from the resource manifest: for every Image a picture of the
// manifest's cel grid (cel sizes from the lists in tools/resgen/cels).
// Usage: kelvara_resgen --manifest <resources.xml> --root <folder holding res/> [--font <ttf>]
//        [--cels <folder of cel size lists>] [--splash <splash.xml>]
// The splash file's logos are read by path rather than through the manifest; they are made too.

#include "engine/image/KImage.h"
#include "tools/resgen/ArtPainter.h"
#include "tools/resgen/GifWriter.h"

#include <pugixml.hpp>

#include <sstream>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <cmath>

namespace {

struct CelSize {
    int width;
    int height;
};

// Cel sizes by file stem, from every *.txt file of the cels folder ("<stem> <width> <height>" a
// line, '#' comments); everything else gets 64 x 64 cels.
std::map<std::string, CelSize> ReadCelSizes(const std::string& folder) {
    std::map<std::string, CelSize> sizes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".txt")
            continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string stem;
            CelSize cel{0, 0};
            if (!(fields >> stem) || stem[0] == '#')
                continue;
            if (!(fields >> cel.width >> cel.height) || cel.width <= 0 || cel.height <= 0) {
                std::fprintf(stderr, "kelvara_resgen: bad cel size line in %s: %s\n", entry.path().c_str(),
                             line.c_str());
                continue;
            }
            sizes[stem] = cel;
        }
    }
    if (error)
        std::fprintf(stderr, "kelvara_resgen: cannot list %s\n", folder.c_str());
    return sizes;
}

// Pictures that stand on something else: drawn on a transparent background.
bool IsSprite(const std::string& stem) {
    for (const char* part :
         {"pers",    "cursor", "arrow", "sel_",    "float",    "sign",      "cross", "eyes",
          "spot",    "cloud",  "fog",   "volcano", "raindrop", "snowflake", "hat",   "god",
          "clothes", "branch", "bonus", "stones",  "checks",   "round_bar"})
        if (stem.find(part) != std::string::npos)
            return true;
    return false;
}

// Pictures that the game draws words over: plain plates without a label of their own.
bool IsPlate(const std::string& stem) {
    for (const char* plate : {"dlg_button", "main_button", "dlg_popup_bg", "dlg_prompt_bg", "dlg_edit",
                              "dlg_progress", "loading_bar"})
        if (stem == plate)
            return true;
    return false;
}

// Full-screen backdrops: their name goes small into a corner, clear of what is drawn over them.
bool IsBackdrop(const std::string& stem) {
    return stem == "loading_bg" || stem == "main_sky" || stem == "dlg_screen_bg";
}

uint32_t Shade(int red, int green, int blue, int change) {
    return ArtPainter::Rgba(std::clamp(red + change, 0, 255), std::clamp(green + change, 0, 255),
                            std::clamp(blue + change, 0, 255));
}

// Buttons are light with black words, lighter under the pointer (cel 1) and darker pressed
// (cel 2); dialog frames are dark with a light rim for white words; bars have a dark trough
// (cel 0) and a bright fill (cel 1).
void PaintPlate(ArtPainter& painter, const std::string& stem, int rows, int cols, CelSize cel) {
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) {
            int index = r * cols + c;
            int x = c * cel.width, y = r * cel.height;
            int rim = std::max(1, std::min(cel.width, cel.height) / 16);
            if (stem.find("_button") != std::string::npos) {
                int change = index == 1 ? 20 : index == 2 ? -30 : 0;
                painter.Fill(x, y, cel.width, cel.height, Shade(226, 200, 140, change));
                painter.Fill(x, y, cel.width, cel.height / 4, Shade(244, 226, 184, change));
                painter.Outline(x, y, cel.width, cel.height, 2, ArtPainter::Rgba(90, 58, 26));
            } else if (stem.find("_bg") != std::string::npos) {
                painter.Fill(x, y, cel.width, cel.height, ArtPainter::Rgba(58, 74, 100));
                painter.Outline(x, y, cel.width, cel.height, 6, ArtPainter::Rgba(150, 170, 200));
                painter.Outline(x, y, cel.width, cel.height, 2, ArtPainter::Rgba(20, 26, 40));
            } else if (stem.find("edit") != std::string::npos) {
                painter.Fill(x, y, cel.width, cel.height, ArtPainter::Rgba(236, 236, 228));
                painter.Outline(x, y, cel.width, cel.height, 1, ArtPainter::Rgba(60, 60, 60));
            } else {
                bool fill = index % 2 == 1;
                painter.Fill(x, y, cel.width, cel.height,
                             fill ? ArtPainter::Rgba(200, 140, 40) : ArtPainter::Rgba(40, 40, 48));
                painter.Outline(x, y, cel.width, cel.height, rim,
                                fill ? ArtPainter::Rgba(150, 100, 20) : ArtPainter::Rgba(120, 120, 130));
            }
        }
}

void PaintBackdrop(ArtPainter& painter, const std::string& stem, int red, int green, int blue, CelSize cel) {
    for (int y = 0; y < cel.height; y++)
        painter.Fill(0, y, cel.width, 1, Shade(red, green, blue, -y * 80 / std::max(1, cel.height)));
    painter.Label(stem, cel.width - 160, cel.height - 28, 150, 20, ArtPainter::Rgba(255, 255, 255, 160));
    // The loading screen draws only its bar's fill: the trough is part of its background, where
    // the bar lies (261, 700, 502 x 50).
    if (stem == "loading_bg") {
        painter.Fill(261, 700, 502, 50, ArtPainter::Rgba(24, 36, 30));
        painter.Outline(259, 698, 506, 54, 2, ArtPainter::Rgba(200, 210, 190));
    }
}

uint32_t Hash(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

int Attribute(const pugi::xml_node& node, const char* name, int fallback) {
    pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? attribute.as_int(fallback) : fallback;
}

// A thick straight stroke as two triangles.
void Stroke(ArtPainter& painter, float x1, float y1, float x2, float y2, float thickness, uint32_t color) {
    const float length = std::max(1.0f, std::hypot(x2 - x1, y2 - y1));
    const float nx = -(y2 - y1) / length * thickness / 2, ny = (x2 - x1) / length * thickness / 2;
    painter.Triangle(int(x1 + nx), int(y1 + ny), int(x2 + nx), int(y2 + ny), int(x2 - nx), int(y2 - ny),
                     color);
    painter.Triangle(int(x1 + nx), int(y1 + ny), int(x2 - nx), int(y2 - ny), int(x1 - nx), int(y1 - ny),
                     color);
}

// Check boxes: the upper half of the rows ticked, the lower half empty, so a player sees which.
void PaintCheckbox(ArtPainter& painter, int rows, int cols, CelSize cel) {
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) {
            const int x = c * cel.width, y = r * cel.height;
            painter.Fill(x, y, cel.width, cel.height, ArtPainter::Rgba(236, 236, 228));
            painter.Outline(x, y, cel.width, cel.height, std::max(1, cel.width / 12),
                            ArtPainter::Rgba(60, 60, 60));
            if (r >= (rows + 1) / 2)
                continue;
            const float w = float(cel.width), h = float(cel.height), t = std::max(2.0f, w / 7);
            const uint32_t tick = ArtPainter::Rgba(30, 110, 40);
            Stroke(painter, x + w * 0.2f, y + h * 0.5f, x + w * 0.42f, y + h * 0.75f, t, tick);
            Stroke(painter, x + w * 0.42f, y + h * 0.75f, x + w * 0.82f, y + h * 0.22f, t, tick);
        }
}

// A road's height map, grey by height: rows of rounded cobbles, staggered from row to row, that
// rise steeply out of low joints. It repeats seamlessly along the road.
void PaintHeightMap(ArtPainter& painter, CelSize cel) {
    const int cobbleWidth = 10, cobbleHeight = 8;
    for (int y = 0; y < cel.height; y++)
        for (int x = 0; x < cel.width; x++) {
            const int row = y / cobbleHeight;
            const int shift = row % 2 ? cobbleWidth / 2 : 0;
            const float cx = float((x + shift) % cobbleWidth) - (cobbleWidth - 1) / 2.0f;
            const float cy = float(y % cobbleHeight) - (cobbleHeight - 1) / 2.0f;
            const float d = std::sqrt(cx * cx / 20.0f + cy * cy / 12.0f);
            const int height = d < 1 ? 90 + int(100 * std::sqrt(1 - d * d)) : 40;
            painter.Fill(x, y, 1, 1, ArtPainter::Rgba(height, height, height));
        }
}

// Pictures drawn over something that shows through a transparent window in them.
struct Window {
    const char* stem;
    int x, y, width, height;
};
const Window kWindows[] = {{"comics_bg", 90, 93, 844, 418}};

// A dark frame with a light rim round its window.
bool PaintFrame(ArtPainter& painter, const std::string& stem, CelSize cel) {
    for (const Window& window : kWindows) {
        if (stem != window.stem)
            continue;
        for (int y = 0; y < cel.height; y++)
            painter.Fill(0, y, cel.width, 1,
                         ArtPainter::Rgba(76 - y * 40 / cel.height, 50 - y * 24 / cel.height, 34));
        painter.Outline(window.x - 12, window.y - 12, window.width + 24, window.height + 24, 6,
                        ArtPainter::Rgba(196, 160, 100));
        painter.Outline(window.x - 6, window.y - 6, window.width + 12, window.height + 12, 6,
                        ArtPainter::Rgba(40, 26, 16));
        painter.Fill(window.x, window.y, window.width, window.height, 0);
        painter.Label(stem, cel.width - 160, cel.height - 28, 150, 20, ArtPainter::Rgba(255, 255, 255, 120));
        return true;
    }
    return false;
}

// The episode map's land: a few overlapping ovals in a sea, in picture pixels. The map's
// background and its water mask both follow it, so the drifting water shows on the sea only.
bool IsMapLand(int x, int y) {
    struct Oval {
        float cx, cy, rx, ry;
    };
    static const Oval kLand[] = {{470, 440, 370, 230},
                                 {200, 560, 170, 140},
                                 {770, 290, 210, 160},
                                 {910, 430, 80, 70},
                                 {130, 250, 80, 56}};
    for (const Oval& oval : kLand) {
        const float dx = (float(x) - oval.cx) / oval.rx, dy = (float(y) - oval.cy) / oval.ry;
        if (dx * dx + dy * dy <= 1.0f)
            return true;
    }
    return false;
}

// Sea and land for the map's background, and white over the sea for its alpha picture.
void PaintMap(ArtPainter& painter, bool alpha) {
    const int w = painter.GetWidth(), h = painter.GetHeight();
    std::vector<uint32_t>& pixels = painter.Pixels();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const bool land = IsMapLand(x, y);
            uint32_t color;
            if (alpha) {
                color = land ? ArtPainter::Rgba(0, 0, 0) : ArtPainter::Rgba(255, 255, 255);
            } else if (!land) {
                color = ArtPainter::Rgba(30, 70 + y / 12, 130 + y / 10);
            } else {
                // A lighter shore where the sea is near, and a faint grid of fields inland.
                bool shore = false;
                for (int d = 6; d <= 12 && !shore; d += 6)
                    shore = !IsMapLand(x + d, y) || !IsMapLand(x - d, y) || !IsMapLand(x, y + d) ||
                            !IsMapLand(x, y - d);
                const bool furrow = (x / 4 + y / 4) % 16 == 0;
                color = shore    ? ArtPainter::Rgba(214, 196, 140)
                        : furrow ? ArtPainter::Rgba(92, 140, 70)
                                 : ArtPainter::Rgba(110, 160, 84);
            }
            pixels[size_t(y) * size_t(w) + size_t(x)] = color;
        }
    if (!alpha)
        painter.Label("map_bg", 8, h - 24, 120, 20, ArtPainter::Rgba(255, 255, 255));
}

// A level's point on the map, one cel a state: open (white), finished (green, ticked), expert
// (gold, ticked), finished in the relax mode (blue, ticked), closed (grey, crossed). The mark
// stands right of the cel's middle, where the map's hit box lies.
void PaintMapChecks(ArtPainter& painter, int cols, CelSize cel) {
    const uint32_t fills[] = {ArtPainter::Rgba(245, 245, 235), ArtPainter::Rgba(70, 180, 70),
                              ArtPainter::Rgba(240, 200, 40), ArtPainter::Rgba(80, 140, 230),
                              ArtPainter::Rgba(130, 130, 130)};
    const uint32_t dark = ArtPainter::Rgba(40, 30, 20);
    for (int c = 0; c < cols; c++) {
        const int x = c * cel.width, cx = x + cel.width * 19 / 32, cy = cel.height * 9 / 16;
        const int r = std::min(cel.width, cel.height) / 4;
        painter.Ellipse(cx - r - 2, cy - r - 2, 2 * r + 4, 2 * r + 4, dark);
        painter.Ellipse(cx - r, cy - r, 2 * r, 2 * r, fills[c % 5]);
        const float t = std::max(2.0f, r / 4.0f);
        if (c % 5 == 4) {
            Stroke(painter, cx - r * 0.5f, cy - r * 0.5f, cx + r * 0.5f, cy + r * 0.5f, t, dark);
            Stroke(painter, cx + r * 0.5f, cy - r * 0.5f, cx - r * 0.5f, cy + r * 0.5f, t, dark);
        } else if (c % 5 != 0) {
            Stroke(painter, cx - r * 0.55f, cy, cx - r * 0.1f, cy + r * 0.45f, t, dark);
            Stroke(painter, cx - r * 0.1f, cy + r * 0.45f, cx + r * 0.6f, cy - r * 0.5f, t, dark);
        }
    }
}

// The map's arrow: red, pointing left at the level beside it, a little nearer in every cel.
void PaintMapArrow(ArtPainter& painter, int cols, CelSize cel) {
    const uint32_t red = ArtPainter::Rgba(220, 40, 30), dark = ArtPainter::Rgba(90, 10, 10);
    for (int c = 0; c < cols; c++) {
        const float x = float(c * cel.width) - float(c % 4) * 2.0f, h = float(cel.height);
        const float tip = x + 6, head = x + 24, tail = x + float(cel.width) - 4;
        painter.Triangle(int(tip - 2), int(h / 2), int(head + 2), int(h / 2 - 14), int(head + 2),
                         int(h / 2 + 14), dark);
        painter.Triangle(int(tip), int(h / 2), int(head), int(h / 2 - 11), int(head), int(h / 2 + 11), red);
        Stroke(painter, head, h / 2, tail, h / 2, 10, dark);
        Stroke(painter, head, h / 2, tail - 2, h / 2, 6, red);
    }
}

// The main menu's front layer: leaves along the top edge and down both sides, clear in the
// middle so the menu's picture shows through it.
void PaintFoliage(ArtPainter& painter, const std::string& stem, CelSize cel) {
    const uint32_t leaves[3] = {ArtPainter::Rgba(34, 84, 40), ArtPainter::Rgba(52, 110, 50),
                                ArtPainter::Rgba(76, 136, 60)};
    uint32_t seed = Hash(stem);
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(std::max(1, range)));
    };
    for (int i = 0; i < 90; i++) {
        // One draw a statement: the order of arguments differs between compilers.
        const int size = 24 + next(28);
        const int x = next(cel.width) - size / 2;
        const int y = next(36) - size / 2;
        painter.Ellipse(x, y, size, size * 2 / 3, leaves[i % 3]);
    }
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < 40; i++) {
            const int size = 20 + next(24);
            const int depth = 40 + next(40);
            const int x = side == 0 ? next(depth) - size / 2 : cel.width - next(depth) - size / 2;
            painter.Ellipse(x, next(cel.height) - size / 2, size, size * 2 / 3, leaves[(i + side) % 3]);
        }
    painter.Label(stem, 8, 4, 120, 18, ArtPainter::Rgba(255, 255, 255, 200));
}

void PaintImage(ArtPainter& painter, const std::string& stem, int rows, int cols, CelSize cel) {
    if (PaintFrame(painter, stem, cel))
        return;
    if (stem == "main_front") {
        PaintFoliage(painter, stem, cel);
        return;
    }
    uint32_t hash = Hash(stem);
    int red = 60 + int(hash % 160), green = 60 + int((hash >> 8) % 160), blue = 60 + int((hash >> 16) % 160);
    uint32_t base = ArtPainter::Rgba(red, green, blue);
    uint32_t dark = ArtPainter::Rgba(red / 3, green / 3, blue / 3);
    uint32_t light = ArtPainter::Rgba(255 - red / 2, 255 - green / 2, 255 - blue / 2);
    if (IsPlate(stem)) {
        PaintPlate(painter, stem, rows, cols, cel);
        return;
    }
    if (IsBackdrop(stem)) {
        PaintBackdrop(painter, stem, red, green, blue, cel);
        return;
    }
    bool sprite = IsSprite(stem);
    if (stem.size() > 7 && stem.compare(stem.size() - 7, 7, "_height") == 0) {
        PaintHeightMap(painter, cel);
        return;
    }
    if (stem == "map_bg" || stem == "map_alpha") {
        PaintMap(painter, stem == "map_alpha");
        return;
    }
    if (stem.size() > 6 && stem.compare(stem.size() - 6, 6, "_alpha") == 0) {
        // A background's alpha picture: white over the light oval of the background's art (its
        // water), black elsewhere.
        painter.Fill(0, 0, cel.width * cols, cel.height * rows, ArtPainter::Rgba(0, 0, 0));
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < cols; c++) {
                int w = cel.width / 3, h = cel.height / 3;
                painter.Ellipse(c * cel.width + w, r * cel.height + h, w, h, ArtPainter::Rgba(255, 255, 255));
            }
        return;
    }
    if (stem == "map_checks") {
        PaintMapChecks(painter, cols, cel);
        return;
    }
    if (stem == "map_arrow") {
        PaintMapArrow(painter, cols, cel);
        return;
    }
    if (stem.rfind("cursor", 0) == 0) {
        for (int c = 0; c < cols; c++) {
            int x = c * cel.width;
            painter.Triangle(x, 0, x + cel.width * 2 / 3, cel.height / 2, x, cel.height * 3 / 4, dark);
            painter.Triangle(x + 2, 4, x + cel.width * 2 / 3 - 5, cel.height / 2 - 1, x + 2,
                             cel.height * 3 / 4 - 5, c % 2 ? light : base);
            if (stem.find("busy") != std::string::npos) {
                // A small hourglass beside the arrow's tail, so the busy cursor reads as busy.
                const int left = x + cel.width / 2, top = cel.height / 2, w = cel.width / 2 - 2;
                const int h = cel.height / 2 - 2;
                painter.Triangle(left, top, left + w, top, left + w / 2, top + h / 2, dark);
                painter.Triangle(left + w / 2, top + h / 2, left, top + h, left + w, top + h, dark);
                painter.Triangle(left + 3, top + 2, left + w - 3, top + 2, left + w / 2, top + h / 2 - 1,
                                 light);
                painter.Triangle(left + w / 2, top + h / 2 + 1, left + 3, top + h - 2, left + w - 3,
                                 top + h - 2, light);
            }
        }
        return;
    }
    if (stem.find("checkbox") != std::string::npos) {
        PaintCheckbox(painter, rows, cols, cel);
        return;
    }
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) {
            int index = r * cols + c;
            int x = c * cel.width, y = r * cel.height;
            if (sprite) {
                // The shape moves a little from cel to cel, so animations can be seen.
                int inset = std::max(1, std::min(cel.width, cel.height) / 8);
                int shift = (index % 4) * inset / 2;
                painter.Ellipse(x + inset + shift / 2, y + inset, cel.width - 2 * inset,
                                cel.height - 2 * inset - shift, base);
            } else {
                painter.Fill(x, y, cel.width, cel.height, base);
                int w = cel.width / 3, h = cel.height / 3;
                painter.Ellipse(x + w, y + h, w, h, light);
            }
            painter.Outline(x, y, cel.width, cel.height, cel.width >= 32 && cel.height >= 32 ? 2 : 1, dark);
            if (cel.width >= 24 && cel.height >= 12) {
                std::string label = rows * cols > 1 ? stem + " " + std::to_string(index) : stem;
                uint32_t white = ArtPainter::Rgba(255, 255, 255);
                if (!painter.Label(label, x + 2, y + 2, cel.width - 4, cel.height - 4, white))
                    painter.Label(std::to_string(index), x + 2, y + 2, cel.width - 4, cel.height - 4, white);
            }
        }
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

bool WriteImage(const std::filesystem::path& path, ArtPainter& painter) {
    std::string extension = path.extension().string();
    if (extension == ".gif")
        return WriteFile(path, GifWriter::Encode(painter.Pixels(), painter.GetWidth(), painter.GetHeight()));
    int type = KImage::getTypeByExtension(path.string().c_str());
    if (type < 0)
        return false;
    KImage image;
    auto* pixels = new uint32_t[painter.Pixels().size()];
    std::copy(painter.Pixels().begin(), painter.Pixels().end(), pixels);
    image.setPixels(painter.GetWidth(), painter.GetHeight(), type != KImage::kTypeJpg, pixels);
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!image.encodeImage(type, &data, &size))
        return false;
    std::vector<uint8_t> bytes(data, data + size);
    delete[] data;
    return WriteFile(path, bytes);
}

} // namespace

int main(int argc, char** argv) {
    std::string manifestPath, root, fontPath, celsFolder, splashPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--manifest"))
            manifestPath = argv[i + 1];
        else if (!std::strcmp(argv[i], "--root"))
            root = argv[i + 1];
        else if (!std::strcmp(argv[i], "--font"))
            fontPath = argv[i + 1];
        else if (!std::strcmp(argv[i], "--cels"))
            celsFolder = argv[i + 1];
        else if (!std::strcmp(argv[i], "--splash"))
            splashPath = argv[i + 1];
    }
    if (manifestPath.empty() || root.empty()) {
        std::fprintf(stderr,
                     "usage: kelvara_resgen --manifest <resources.xml> --root <folder> [--font <ttf>] [--cels <folder>]\n");
        return 2;
    }
    if (!fontPath.empty() && !ArtPainter::LoadFont(fontPath))
        std::fprintf(stderr, "kelvara_resgen: no labels, cannot open font %s\n", fontPath.c_str());

    pugi::xml_document document;
    if (!document.load_file(manifestPath.c_str())) {
        std::fprintf(stderr, "kelvara_resgen: cannot read %s\n", manifestPath.c_str());
        return 1;
    }
    const std::map<std::string, CelSize> celSizes =
        celsFolder.empty() ? std::map<std::string, CelSize>() : ReadCelSizes(celsFolder);
    std::string folder, written;
    std::set<std::string> made;
    int failures = 0;
    // (relative path, rows, cols) of every picture to make.
    struct Picture {
        std::string path;
        int rows;
        int cols;
    };
    std::vector<Picture> pictures;
    for (pugi::xml_node section : document.child("ResourceManifest").children("Resources")) {
        for (pugi::xml_node node : section.children()) {
            std::string kind = node.name();
            if (kind == "SetDefaults") {
                folder = node.attribute("path").value();
                if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
                    folder.pop_back();
                folder += "/";
                continue;
            }
            std::string path = node.attribute("path").value();
            if (kind != "Image" || path.empty() || path[0] == '!')
                continue;
            pictures.push_back(Picture{folder + path, std::max(1, Attribute(node, "rows", 1)),
                                       std::max(1, Attribute(node, "cols", 1))});
        }
    }
    if (!splashPath.empty()) {
        pugi::xml_document splash;
        if (!splash.load_file(splashPath.c_str())) {
            std::fprintf(stderr, "kelvara_resgen: cannot read %s\n", splashPath.c_str());
            failures++;
        }
        for (pugi::xml_node frame : splash.child("splash").children("frame")) {
            std::string path = frame.attribute("image_path").value();
            std::replace(path.begin(), path.end(), '\\', '/');
            if (!path.empty())
                pictures.push_back(Picture{path, 1, 1});
        }
    }
    for (const Picture& picture : pictures) {
        std::filesystem::path file = std::filesystem::path(root) / picture.path;
        std::string stem = file.stem().string();
        if (KImage::getTypeByExtension(file.string().c_str()) < 0)
            file += ".png";
        if (!made.insert(file.string()).second)
            continue;
        auto found = celSizes.find(stem);
        CelSize cel = found == celSizes.end() ? CelSize{64, 64} : found->second;
        ArtPainter painter(cel.width * picture.cols, cel.height * picture.rows);
        PaintImage(painter, stem, picture.rows, picture.cols, cel);
        if (!WriteImage(file, painter)) {
            std::fprintf(stderr, "kelvara_resgen: cannot write %s\n", file.string().c_str());
            failures++;
        }
    }
    return failures ? 1 : 0;
}
