/*
 * Works out which pictures to generate from the XML manifest, an optional splash XML and text
 * lists of cel sizes. ReadPictureList first gathers entries in document order, then drops repeated
 * paths and attaches the size that ReadCelSizes found for each file stem. An unreadable XML file
 * stops the run with a reason, whereas trouble with the size lists is only printed and leaves the
 * default size in place.
 */
#include "tools/resgen/Manifest.h"

#include "engine/image/KImage.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace art {

namespace {

int Attribute(const pugi::xml_node& node, const char* name, int fallback) {
    pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? attribute.as_int(fallback) : fallback;
}

} // namespace

std::map<std::string, CelSize> ReadCelSizes(const std::string& folder) {
    std::map<std::string, CelSize> sizes;
    std::error_code error;
    std::vector<std::filesystem::path> lists;
    // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception, and is reported after the lists are read.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".txt")
            lists.push_back(entry.path());
    // In name order, so a stem listed twice always takes the same size.
    std::sort(lists.begin(), lists.end());
    for (const std::filesystem::path& list : lists) {
        std::ifstream in(list);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string stem;
            CelSize cel{0, 0};
            // A blank line fails the extraction, so stem[0] is read only when there is a stem.
            if (!(fields >> stem) || stem[0] == '#')
                continue;
            if (!(fields >> cel.width >> cel.height) || cel.width <= 0 || cel.height <= 0) {
                std::fprintf(stderr, "kelvara_resgen: bad cel size line in %s: %s\n", list.c_str(),
                             line.c_str());
                continue;
            }
            // A later line replaces an earlier one: if a.txt and b.txt both list a stem, b.txt's
            // size stands.
            sizes[stem] = cel;
        }
    }
    if (error)
        std::fprintf(stderr, "kelvara_resgen: cannot list %s\n", folder.c_str());
    return sizes;
}

// Pictures are appended without clearing the vector, and it is left untouched on failure. The
// error string is written only on failure.
bool ReadPictureList(const std::string& manifestPath, const std::string& splashPath,
                     const std::string& celsFolder, std::vector<PictureFile>* pictures, std::string* error) {
    pugi::xml_document document;
    if (!document.load_file(manifestPath.c_str())) {
        *error = "cannot read " + manifestPath;
        return false;
    }
    struct Entry {
        std::string path;
        int rows;
        int cols;
        std::string id;
    };
    std::vector<Entry> entries;
    // Declared outside the section loop, so defaults carry over into later sections until the next
    // SetDefaults replaces them.
    std::string folder, prefix;
    for (pugi::xml_node section : document.child("ResourceManifest").children("Resources")) {
        for (pugi::xml_node node : section.children()) {
            const std::string kind = node.name();
            if (kind == "SetDefaults") {
                folder = node.attribute("path").value();
                prefix = node.attribute("idprefix").value();
                // Drops one trailing separator before adding a slash, so "res/images" and
                // "res/images/" join to the same path.
                if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
                    folder.pop_back();
                folder += "/";
                continue;
            }
            const std::string path = node.attribute("path").value();
            if (kind != "Image" || path.empty() || path[0] == '!')
                continue;
            // Rows and columns are raised to at least 1, so a zero or negative attribute cannot
            // give an empty grid.
            entries.push_back(Entry{folder + path, std::max(1, Attribute(node, "rows", 1)),
                                    std::max(1, Attribute(node, "cols", 1)),
                                    prefix + node.attribute("id").value()});
        }
    }
    if (!splashPath.empty()) {
        pugi::xml_document splash;
        if (!splash.load_file(splashPath.c_str())) {
            *error = "cannot read " + splashPath;
            return false;
        }
        for (pugi::xml_node frame : splash.child("splash").children("frame")) {
            std::string path = frame.attribute("image_path").value();
            // Forward slashes let the stem lookup and the duplicate check treat these paths like
            // the manifest's.
            std::replace(path.begin(), path.end(), '\\', '/');
            if (!path.empty())
                entries.push_back(Entry{path, 1, 1, ""});
        }
    }
    const std::map<std::string, CelSize> celSizes =
        celsFolder.empty() ? std::map<std::string, CelSize>() : ReadCelSizes(celsFolder);
    std::set<std::string> made;
    for (const Entry& entry : entries) {
        std::filesystem::path file = entry.path;
        const std::string stem = file.stem().string();
        if (KImage::getTypeByExtension(file.string().c_str()) < 0)
            file += ".png";
        // Checked after the extension is added, so "oak" and "oak.png" in one folder count as the
        // same picture.
        if (!made.insert(file.string()).second)
            continue;
        // The lookup uses the stem alone, so files of the same name in different folders share one
        // cel size.
        auto found = celSizes.find(stem);
        const CelSize cel = found == celSizes.end() ? CelSize{64, 64} : found->second;
        pictures->push_back(PictureFile{
            file.string(), Picture{stem, entry.rows, entry.cols, cel.width, cel.height}, entry.id});
    }
    return true;
}

} // namespace art
