/*
 * Converts pixels to the engine's byte order, encodes them in the format the path's extension
 * selects and writes the result; a failed encode returns false before anything is written.
 */
#include "tests/framework/graphics/FakePicture.h"

#include "tests/support/TestSupport.h"

#include <cstring>

namespace fwtest {

bool WriteImageFile(const std::string& path, int width, int height, const std::vector<uint32_t>& argb) {
    KImage image;
    uint32_t* pixels = new uint32_t[argb.size()];
    for (size_t i = 0; i < argb.size(); i++) {
        uint32_t p = argb[i];
        // Swaps red and blue, keeping alpha and green: 0xFF112233 becomes 0xFF332211.
        pixels[i] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
    image.setPixels(width, height, true, pixels);
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!image.encodeImage(KImage::getTypeByExtension(path.c_str()), &data, &size))
        return false;
    testsupport::writeFile(path, std::string(reinterpret_cast<char*>(data), size));
    delete[] data;
    return true;
}

} // namespace fwtest
