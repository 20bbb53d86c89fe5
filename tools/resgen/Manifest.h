#pragma once

#include "tools/resgen/kit/Canvas.h"

#include <map>
#include <string>
#include <vector>

// The pictures the generator makes: every Image of the resource manifest (its cel grid) and the
// splash file's logos, with their cel sizes from the per-area lists in tools/resgen/cels.
namespace art {

struct CelSize {
    int width;
    int height;
};

// Cel sizes by file stem, from every *.txt file of the folder ("<stem> <width> <height>" a line,
// '#' comments). Bad lines are reported on stderr and skipped.
std::map<std::string, CelSize> ReadCelSizes(const std::string& folder);

struct PictureFile {
    // Relative to the folder holding res/, with the file's extension (".png" when the manifest
    // gives none).
    std::string path;
    Picture picture;
    // The manifest's id (with its prefix); empty for the splash file's logos.
    std::string id;
};

// Every picture once (the first entry of a path wins); pictures without a cel size get 64 x 64
// cels. False, with the reason, when the manifest or the splash file cannot be read.
bool ReadPictureList(const std::string& manifestPath, const std::string& splashPath,
                     const std::string& celsFolder, std::vector<PictureFile>* pictures, std::string* error);

} // namespace art
