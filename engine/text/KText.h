#pragma once

#include "engine/text/KTextFace.h"
#include "engine/text/KTextPageIndex.h"

#include <cstdint>

class KBatch;
class KGraphic;

// One glyph of a bitmap font, 28 bytes; a table of them ends with a record of code point 0.
struct KTextGlyph {
    int32_t codePoint;
    int16_t x1, y1; // top-left on the page
    int16_t x2, y2; // bottom-right, inclusive
    int16_t advance;
    int16_t height; // the first record's value is the font's height
    // Read only once KText::setDefaultEncoding has been called.
    int32_t page;
    int32_t offsetX;
    int32_t offsetY;
};
static_assert(sizeof(KTextGlyph) == 28);

// A font drawn from pre-rendered glyph pages: a glyph table and up to eight page pictures, both
// owned by the caller. All engine text goes through one shared batch.
class KText : public KTextFace {
  public:
    static constexpr int32_t kMaxPages = 8;
    static constexpr int32_t kBatchQuads = 200;

    KText();
    ~KText() override;

    void setFontTable(const KTextGlyph* table);
    void setFontGraphic(KGraphic* picture, int32_t page);
    void setPageSpacing(int32_t page, float spacing);
    static void setDefaultEncoding(int32_t encoding);

    int32_t getEncoding() override;
    int32_t getHeightPix() override;
    void setColor(float r, float g, float b, float a) override;
    void setBlendMode(int32_t mode) override;

    // The batch every font draws through; none until a font made it for a renderer.
    static KBatch* getSharedBatch();
    // Makes the shared batch for the recorded renderer kind when there is none.
    static void makeSharedBatch();
    // The game window deletes it when it is destroyed.
    static void deleteSharedBatch();

  protected:
    bool lookupGlyph(int32_t codePoint, KTextGlyphMetrics* glyph) override;
    KGraphic* getPagePicture(int32_t page) override;
    bool hasGlyphs() override { return table != nullptr; }

  private:
    const KTextGlyph* table = nullptr;
    KTextPageIndex index;
    KGraphic* pages[kMaxPages] = {};
    float pageSpacing[kMaxPages] = {};
    float color[4] = {1, 1, 1, 1};
    int32_t blendMode = 1;
};
