// Loads a TrueType font from bytes through the resource layer and renders every character of a
// set that spans several index pages, at a size the input picks. Inputs that start like a font
// file are used as they stand; any other input is a list of byte patches on a real font, which
// reaches far deeper into the font's tables than random files do.
#include "engine/resource/KResource.h"
#include "engine/text/KTrueText.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> g_baseFont;
std::string g_fontPath;

bool looksLikeFont(const uint8_t* data, size_t size) {
    static const char* const tags[] = {"\x00\x01\x00\x00", "OTTO", "true", "ttcf", "typ1"};
    if (size < 12)
        return false;
    for (const char* tag : tags)
        if (memcmp(data, tag, 4) == 0)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    unsigned char* data = nullptr;
    uint32_t size = 0;
    if (KResource::loadFile("res/fonts/DejaVuSans.ttf", data, size)) {
        g_baseFont.assign(data, data + size);
        delete[] data;
    }
    g_fontPath = "fuzz-font-" + std::to_string(getpid()) + ".ttf";

    std::vector<int32_t> characters;
    for (int32_t c = 32; c < 0x250; c++)
        characters.push_back(c);
    for (int32_t c = 0x391; c < 0x3CA; c++)
        characters.push_back(c);
    for (int32_t c = 0x2190; c < 0x21A0; c++)
        characters.push_back(c);
    characters.push_back(0x4E00);
    characters.push_back(0x1F600);
    characters.push_back(0);
    const char* texts[] = {reinterpret_cast<const char*>(characters.data())};
    KTrueText::buildCharacterSet(1, texts, K_UTF32);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const int32_t sizes[] = {0, 6, 11, 16, 19, 20, 32, 64, 300};
    const int32_t pixels = sizes[data[0] % (sizeof(sizes) / sizeof(sizes[0]))];
    data++;
    size--;

    std::vector<uint8_t> font;
    if (looksLikeFont(data, size) || g_baseFont.empty()) {
        font.assign(data, data + size);
    } else {
        // Patches of five bytes: a 32-bit offset into the font and the byte to put there.
        font = g_baseFont;
        for (size_t i = 0; i + 5 <= size; i += 5) {
            uint32_t offset;
            memcpy(&offset, data + i, 4);
            font[offset % font.size()] = data[i + 4];
        }
    }
    FILE* file = fopen(g_fontPath.c_str(), "wb");
    if (!file)
        return 0;
    fwrite(font.data(), 1, font.size(), file);
    fclose(file);

    KTrueText text;
    if (text.loadFontFile(g_fontPath.c_str())) {
        text.setHeightPix(pixels);
        const int32_t count = KTrueText::getCharacterCount();
        const int32_t* set = KTrueText::getCharacterSet();
        std::vector<int32_t> all(set, set + count);
        all.push_back(0);
        const char* line = reinterpret_cast<const char*>(all.data());
        text.getStringWidth(line, 1, 1, K_UTF32);
        text.drawString(line, 0, 0, 0, K_UTF32);
        text.getCharIndexAt(line, 0, 500, 0, 0, 250, true, K_UTF32);
        KTextMultilineParams params;
        static const char32_t paragraphs[] = U"\u4E00 wrap me \U0001F600\nnext";
        params.text = reinterpret_cast<const char*>(paragraphs);
        params.x2 = 40;
        text.getMultilineHeight(params);
    }
    unlink(g_fontPath.c_str());
    return 0;
}
