#pragma once

#include "engine/resource/KResource.h"
#include "engine/text/KTextFace.h"
#include "engine/text/KTextPageIndex.h"

#include <cstdint>
#include <vector>

class KGraphic;
struct FT_FaceRec_;
struct FT_StreamRec_;

// A TrueType font. Every font renders the one process-wide character set, once per size, into a
// glyph cache of at most eight pictures, and draws from it through the shared text batch. Font
// files are read through the resource layer.
class KTrueText : public KTextFace {
  public:
    static constexpr int32_t kMaxCharacters = 2048;
    static constexpr int32_t kMaxPictures = 8;
    static constexpr size_t kMaxNameLength = 259;

    explicit KTrueText(const char* fontName = nullptr);
    ~KTrueText() override;
    KTrueText(const KTrueText&) = delete;
    KTrueText& operator=(const KTrueText&) = delete;

    // Collects the characters every font renders from count texts; false when some had to be
    // dropped because the set was full.
    static bool buildCharacterSet(int32_t count, const char* const* texts, int32_t encoding);
    // False, with a log line naming the file, when it is missing, no font, or cut short.
    bool loadFontFile(const char* path);
    bool isLoaded() const { return face != nullptr; }
    void setHeightPix(int32_t pixels);
    void buildGlyphCache();

    int32_t getEncoding() override;
    int32_t getHeightPix() override;
    void setColor(float r, float g, float b, float a) override;
    void setBlendMode(int32_t mode) override;

    // What the cache holds, for tools and tests.
    static int32_t getCharacterCount();
    static const int32_t* getCharacterSet();
    int32_t getGlyphCount() const { return glyphCount; }
    int32_t getPictureCount() const { return pictureCount; }
    int32_t getPageSide() const { return pageSide; }
    int32_t getTextureSide() const { return textureSide; }

  protected:
    bool lookupGlyph(int32_t codePoint, KTextGlyphMetrics* glyph) override;
    KGraphic* getPagePicture(int32_t page) override;
    bool prepare() override;
    bool hasGlyphs() override { return glyphCount > 0; }
    bool cursorSpansAdvance() override { return true; }
    bool widthCountsSpaceExtra() override { return false; }

  private:
    struct Glyph {
        int32_t codePoint = 0;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        float advance = 0;
        int32_t page = 0;
        float left = 0;
        float top = 0;
    };

    static unsigned long readStream(FT_StreamRec_* stream, unsigned long offset, unsigned char* buffer,
                                    unsigned long count);
    static void closeStream(FT_StreamRec_* stream);
    void closeFace();
    void deletePictures();
    // Whether every table the font's directory lists lies inside the file.
    bool tablesInsideFile(uint32_t fileSize);

    FT_StreamRec_* stream = nullptr;
    FT_FaceRec_* face = nullptr;
    KResource resource;
    // Stretches of the file, while the glyph pages are built (none otherwise).
    struct ReadWindow {
        std::vector<unsigned char> bytes;
        unsigned long start = 0;
        unsigned long lastUse = 0;
    };
    std::vector<ReadWindow> readWindows;
    unsigned long readWindowUses = 0;
    float color[4] = {1, 1, 1, 1};
    int32_t blendMode = 1;
    bool sizeSet = false;
    bool cacheDirty = true;
    int32_t extraAscent = 0;
    int32_t pageSide = 0;
    int32_t textureSide = 0;
    int32_t pictureCount = 0;
    KGraphic* pictures[kMaxPictures] = {};
    std::vector<Glyph> glyphs;
    int32_t glyphCount = 0;
    int32_t replacementGlyph = 0;
    KTextPageIndex index;
    char fontName[kMaxNameLength + 1] = {0};
};
