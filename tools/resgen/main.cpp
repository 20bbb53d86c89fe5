// Makes the demo data's images from the resource manifest: for every Image a picture of the
// manifest's cel grid (cel sizes from the table below).
// Usage: kelvara_resgen --manifest <resources.xml> --root <folder holding res/> [--font <ttf>]

#include "engine/image/KImage.h"
#include "tools/resgen/ArtPainter.h"
#include "tools/resgen/GifWriter.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct CelSize {
    int width;
    int height;
};

// Cel sizes by file name; everything else gets 64 x 64 cels.
const std::map<std::string, CelSize>& CelSizes() {
    static const std::map<std::string, CelSize> sizes = {
        {"cursor", {32, 32}},
        {"cursor_busy", {32, 32}},
        {"loading_bg", {1024, 768}},
        {"loading_logo", {400, 200}},
        {"loading_bar", {502, 50}},
        {"main_sky", {1024, 768}},
        {"main_front", {1024, 256}},
        {"main_gods", {512, 256}},
        {"main_branch_1", {256, 128}},
        {"main_clothes_left", {96, 128}},
        {"main_godness_tree", {256, 384}},
        {"main_hat", {128, 96}},
        {"main_god_stone", {128, 160}},
        {"main_eyes", {64, 32}},
        {"main_god_wind", {128, 160}},
        {"main_god_water", {128, 160}},
        {"main_god_fire", {128, 160}},
        {"main_god_earth", {128, 160}},
        {"main_button", {113, 48}},
        {"main_under_up_double", {1024, 96}},
        {"map_bg", {1024, 768}},
        {"map_arrow", {48, 48}},
        {"map_checks", {32, 32}},
        {"ii_mainbar_bg", {1024, 64}},
        {"ii_mainbar_bonus_cover", {256, 64}},
        {"ii_bar_score", {192, 40}},
        {"ii_progress", {200, 24}},
        {"ii_timebar_relax_cover", {300, 32}},
        {"ii_ribbon_start", {300, 64}},
        {"ii_ribbon_text_left", {48, 64}},
        {"ii_sel_small", {32, 24}},
        {"ii_sel_middle", {64, 40}},
        {"ii_sel_big", {96, 64}},
        {"ii_road_points", {24, 24}},
        {"ii_res_check", {32, 32}},
        {"img_ii_building_buttons", {48, 48}},
        {"img_ii_building_hor_bar", {64, 12}},
        {"img_ii_animal_ver_bar", {12, 48}},
        {"img_ii_worker_face", {48, 48}},
        {"img_ii_tips_bg", {256, 96}},
        {"img_ii_float_wood", {32, 32}},
        {"img_ii_float_stones", {32, 32}},
        {"img_ii_float_gold", {32, 32}},
        {"img_ii_float_food", {32, 32}},
        {"img_ii_cross", {32, 32}},
        {"img_ii_bar_bonus", {160, 32}},
        {"sh_tile16", {16, 16}},
        {"sh_water", {128, 128}},
        {"sh_lava", {128, 128}},
        {"sh_cloud", {128, 64}},
        {"sh_clouds", {128, 64}},
        {"sh_spot", {48, 32}},
        {"sh_bonus", {32, 32}},
        {"sh_raindrop", {8, 16}},
        {"sh_snowflake", {12, 12}},
        {"sh_sand", {16, 16}},
        {"ep01_bg", {1024, 704}},
        {"tutorial_road", {256, 160}},
        {"tutorial_building", {256, 160}},
        {"comics_01", {800, 300}},
        {"comics_02", {800, 300}},
        {"blast_bg", {640, 480}},
        {"blast_stones", {48, 48}},
    };
    return sizes;
}

// Pictures that stand on something else: drawn on a transparent background.
bool IsSprite(const std::string& stem) {
    for (const char* part :
         {"pers", "cursor", "arrow", "sel_", "float", "sign", "cross", "eyes", "spot", "cloud", "raindrop",
          "snowflake", "hat", "god", "clothes", "branch", "bonus", "stones", "checks"})
        if (stem.find(part) != std::string::npos)
            return true;
    return false;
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

void PaintImage(ArtPainter& painter, const std::string& stem, int rows, int cols, CelSize cel) {
    uint32_t hash = Hash(stem);
    int red = 60 + int(hash % 160), green = 60 + int((hash >> 8) % 160), blue = 60 + int((hash >> 16) % 160);
    uint32_t base = ArtPainter::Rgba(red, green, blue);
    uint32_t dark = ArtPainter::Rgba(red / 3, green / 3, blue / 3);
    uint32_t light = ArtPainter::Rgba(255 - red / 2, 255 - green / 2, 255 - blue / 2);
    bool sprite = IsSprite(stem);
    if (stem.rfind("cursor", 0) == 0) {
        for (int c = 0; c < cols; c++) {
            int x = c * cel.width;
            painter.Triangle(x, 0, x + cel.width * 2 / 3, cel.height / 2, x, cel.height * 3 / 4, dark);
            painter.Triangle(x + 2, 4, x + cel.width * 2 / 3 - 5, cel.height / 2 - 1, x + 2,
                             cel.height * 3 / 4 - 5, c % 2 ? light : base);
        }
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
    std::string manifestPath, root, fontPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--manifest"))
            manifestPath = argv[i + 1];
        else if (!std::strcmp(argv[i], "--root"))
            root = argv[i + 1];
        else if (!std::strcmp(argv[i], "--font"))
            fontPath = argv[i + 1];
    }
    if (manifestPath.empty() || root.empty()) {
        std::fprintf(stderr,
                     "usage: kelvara_resgen --manifest <resources.xml> --root <folder> [--font <ttf>]\n");
        return 2;
    }
    if (!fontPath.empty() && !ArtPainter::LoadFont(fontPath))
        std::fprintf(stderr, "kelvara_resgen: no labels, cannot open font %s\n", fontPath.c_str());

    pugi::xml_document document;
    if (!document.load_file(manifestPath.c_str())) {
        std::fprintf(stderr, "kelvara_resgen: cannot read %s\n", manifestPath.c_str());
        return 1;
    }
    std::string folder, written;
    std::set<std::string> made;
    int failures = 0;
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
            std::filesystem::path file = std::filesystem::path(root) / (folder + path);
            std::string stem = file.stem().string();
            if (KImage::getTypeByExtension(file.string().c_str()) < 0)
                file += ".png";
            if (!made.insert(file.string()).second)
                continue;
            int rows = std::max(1, Attribute(node, "rows", 1)),
                cols = std::max(1, Attribute(node, "cols", 1));
            auto found = CelSizes().find(stem);
            CelSize cel = found == CelSizes().end() ? CelSize{64, 64} : found->second;
            ArtPainter painter(cel.width * cols, cel.height * rows);
            PaintImage(painter, stem, rows, cols, cel);
            bool ok = WriteImage(file, painter);
            if (!ok) {
                std::fprintf(stderr, "kelvara_resgen: cannot write %s\n", file.string().c_str());
                failures++;
            }
        }
    }
    return failures ? 1 : 0;
}
