/*
 * Supplies glyph metrics and page pictures to the text walking code of KTextFace, from a table and
 * pictures that the caller keeps alive. A code point is looked up through an index built when the
 * table is set, and the record found is converted to metrics. Default encoding, the use of the
 * extended record fields and the batch are shared by all fonts.
 */
#include "engine/text/KText.h"

#include "engine/graphics/KBatch.h"
#include "engine/graphics/KGraphic.h"
#include "engine/system/KRendererFactory.h"

namespace {

int32_t g_defaultEncoding = K_ANSI;
bool g_extendedFields = false;
KBatch* g_sharedBatch = nullptr;

} // namespace

KText::KText() = default;

KText::~KText() = default;

void KText::setDefaultEncoding(int32_t encoding) {
    g_defaultEncoding = encoding;
    g_extendedFields = true;
}

KBatch* KText::getSharedBatch() {
    return g_sharedBatch;
}

void KText::makeSharedBatch() {
    if (g_sharedBatch)
        return;
    // Without a recorded renderer kind this yields null, and the next call tries again.
    g_sharedBatch = KRendererFactory::createBatch();
    if (g_sharedBatch)
        g_sharedBatch->allocateBuffer(kBatchQuads);
}

void KText::deleteSharedBatch() {
    delete g_sharedBatch;
    g_sharedBatch = nullptr;
}

void KText::setFontTable(const KTextGlyph* newTable) {
    // The index holds positions in the old table, so it is emptied before the table changes, also
    // when the new one is null.
    index.clear();
    table = newTable;
    if (!table)
        return;
    int32_t count = 0;
    while (table[count].codePoint != 0)
        count++;
    index.build(count, [this](int32_t i) { return table[i].codePoint; });
}

void KText::setFontGraphic(KGraphic* picture, int32_t page) {
    if (page < 0 || page >= kMaxPages)
        return;
    pages[page] = picture;
    if (picture) {
        // A picture set late takes over the font's current colour and blend mode, so the order of
        // the setters does not matter.
        picture->setBlitColor(color[0], color[1], color[2], color[3]);
        picture->setBlendMode(blendMode);
        makeSharedBatch();
    }
}

void KText::setPageSpacing(int32_t page, float spacing) {
    if (page >= 0 && page < kMaxPages)
        pageSpacing[page] = spacing;
}

int32_t KText::getEncoding() {
    return g_defaultEncoding;
}

int32_t KText::getHeightPix() {
    return table ? table[0].height : 0;
}

void KText::setColor(float r, float g, float b, float a) {
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
    for (KGraphic* page : pages)
        if (page)
            page->setBlitColor(r, g, b, a);
}

void KText::setBlendMode(int32_t mode) {
    blendMode = mode;
    for (KGraphic* page : pages)
        if (page)
            page->setBlendMode(mode);
}

bool KText::lookupGlyph(int32_t codePoint, KTextGlyphMetrics* glyph) {
    if (!table)
        return false;
    int32_t position = index.find(codePoint);
    if (position < 0)
        return false;
    const KTextGlyph& record = table[position];
    glyph->srcX1 = record.x1;
    glyph->srcY1 = record.y1;
    // Record corners are inclusive, metrics exclusive: x1 = 10 and x2 = 17 give 10 to 18, a width
    // of 8.
    glyph->srcX2 = record.x2 + 1.0f;
    glyph->srcY2 = record.y2 + 1.0f;
    glyph->advance = record.advance;
    glyph->left = 0;
    if (g_extendedFields) {
        glyph->page = record.page;
        glyph->offsetX = static_cast<float>(record.offsetX);
        glyph->offsetY = static_cast<float>(record.offsetY);
    } else {
        glyph->page = 0;
        glyph->offsetX = 0;
        glyph->offsetY = 0;
    }
    // A page outside 0 to 7 gets no extra spacing here and no picture from getPagePicture.
    glyph->pageSpacing = glyph->page >= 0 && glyph->page < kMaxPages ? pageSpacing[glyph->page] : 0;
    return true;
}

KGraphic* KText::getPagePicture(int32_t page) {
    return page >= 0 && page < kMaxPages ? pages[page] : nullptr;
}
