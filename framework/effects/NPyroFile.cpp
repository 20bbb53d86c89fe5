/*
 * Serves the particle library's file calls from an engine resource and turns the engine's status
 * codes into sizes, 0 or -1. ReadImage works apart from the open file: it loads and decodes
 * another one by its own path.
 */
#include "framework/effects/NPyroFile.h"

#include "engine/image/KImage.h"
#include "engine/resource/KResource.h"

#include <cstring>

namespace Pine {

NPyroFile::NPyroFile(const std::string& path) : resource(new KResource) {
    open = resource->open(path.c_str(), K_RES_READ) == K_RES_OK;
}

NPyroFile::~NPyroFile() {
    delete resource;
}

int NPyroFile::Read(void* buffer, int size) {
    if (!open || size < 0)
        return -1;
    if (size == 0)
        return 0;
    // The result is the full size or -1, with no count for a partial read.
    return resource->read(buffer, uint32_t(size)) == K_RES_OK ? size : -1;
}

int NPyroFile::Write(const void*, int) {
    return -1;
}

int NPyroFile::Seek(int offset, int origin) {
    if (!open)
        return -1;
    // Origins 1 and 2 pass through as they are; any other value counts from the start.
    int32_t from = origin == 1 || origin == 2 ? origin : K_RES_SEEK_SET;
    return resource->seek(from, offset) == K_RES_OK ? 0 : -1;
}

int NPyroFile::Tell() {
    int32_t position = 0;
    // Failure gives 0, which looks the same as the start of the file.
    if (!open || resource->tell(position) != K_RES_OK)
        return 0;
    return position;
}

bool NPyroFile::ReadImage(const char* path, std::vector<uint8_t>& rgba, int& width, int& height) {
    int32_t type = KImage::getTypeByExtension(path);
    unsigned char* data = nullptr;
    uint32_t size = 0;
    if (type < 0 || !KResource::loadFile(path, data, size))
        return false;
    KImage image;
    bool decoded = image.decodeImage(type, data, size, path);
    // Freed before the result is tested, so a failed decode does not leak it.
    delete[] data;
    if (!decoded || !image.getPixels())
        return false;
    width = image.getWidth();
    height = image.getHeight();
    // Engine pixels hold red in the low byte: in memory that is R, G, B, A already.
    rgba.resize(size_t(width) * size_t(height) * 4);
    std::memcpy(rgba.data(), image.getPixels(), rgba.size());
    return true;
}

} // namespace Pine
