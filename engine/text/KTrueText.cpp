/*
 * Turns a font file into pages of glyph pictures and answers the text code's questions about where
 * each glyph lies. One sorted character set, shared by the whole process, decides which glyphs a
 * font renders, so it should be settled before caches are built. loadFontFile opens a FreeType
 * face that reads through readStream and marks the cache dirty. prepare() or a height change then
 * runs buildGlyphCache, which first lays the glyphs out, then draws them page by page. After that
 * lookupGlyph and getPagePicture serve from the finished records without touching the font file.
 */
#include "engine/text/KTrueText.h"

#include "engine/graphics/KGraphic.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/text/KText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kReplacementChar = 0xFFFD;
constexpr int32_t kTrueTextByteOrderMark = 0xFEFF;
constexpr int32_t kLastCodePoint = 0x10FFFF;
// Gap between neighbouring glyphs on a page. lookupGlyph widens each source rectangle by one
// pixel, so a gap of 2 still keeps the next glyph out of it.
constexpr int32_t kPadding = 2;
constexpr unsigned long kReadWindowBytes = 16 * 1024;
constexpr size_t kReadWindows = 4;

// The characters every TrueType font renders, ascending.
int32_t g_characterSet[KTrueText::kMaxCharacters];
// Negative means that no set has been built yet; the constructor and buildGlyphCache then fall
// back to the default one.
int32_t g_characterCount = -1;
int32_t g_characterPages = 0;
int32_t g_trueTypeEncoding = K_ANSI;

// Counts the runs of characters that share a block of 2048 code points, which works only on a
// sorted set. The default set gives 2: 32 to 255 lie in block 0 and 0xFFFD in block 31.
void countPages() {
    g_characterPages = 0;
    for (int32_t i = 0; i < g_characterCount; i++)
        if (i == 0 || (g_characterSet[i] >> 11) != (g_characterSet[i - 1] >> 11))
            g_characterPages++;
}

void buildDefaultCharacterSet() {
    g_characterCount = 0;
    g_characterSet[g_characterCount++] = kReplacementChar;
    for (int32_t c = 32; c <= 255; c++)
        g_characterSet[g_characterCount++] = c;
    // The replacement character was put in first but has the highest value, so the sort moves it
    // to the end.
    std::sort(g_characterSet, g_characterSet + g_characterCount);
    g_trueTypeEncoding = K_ANSI;
    countPages();
}

// The size request in 26.6 units: pixels x 64, at least 64.
FT_F26Dot6 requestSize(int32_t pixels) {
    // The cast comes before the multiplication so that the product is formed in FreeType's wider
    // type where long has 64 bits. Zero and negative sizes become 64; 20 becomes 1280.
    return std::clamp<FT_F26Dot6>(static_cast<FT_F26Dot6>(pixels) * 64, 64, INT32_MAX);
}

} // namespace

// Replaces the set for every font. Fonts whose cache is already built keep their old glyphs until
// buildGlyphCache runs again. With no texts the set is the replacement character and 32 to 127, 97
// characters in all.
bool KTrueText::buildCharacterSet(int32_t count, const char* const* texts, int32_t encoding) {
    // One bit for each Unicode code point, so a repeated character is recognised without searching
    // the set.
    std::vector<bool> present(kLastCodePoint + 1, false);
    g_characterCount = 0;
    g_characterSet[g_characterCount++] = kReplacementChar;
    present[kReplacementChar] = true;
    for (int32_t c = 32; c <= 127; c++) {
        g_characterSet[g_characterCount++] = c;
        present[c] = true;
    }
    g_trueTypeEncoding = encoding;
    bool overflow = false;
    for (int32_t t = 0; texts && t < count; t++) {
        const char* text = texts[t];
        if (!text)
            continue;
        int32_t position = 0;
        // A decoded 0 ends the text; decodeChar moves position forward on each call.
        for (int32_t c = decodeChar(encoding, text, &position, true); c != 0;
             c = decodeChar(encoding, text, &position, true)) {
            // The range tests must stay ahead of present[c], which they keep inside the vector.
            if (c < 32 || c > kLastCodePoint || c == kTrueTextByteOrderMark || present[c])
                continue;
            if (g_characterCount < kMaxCharacters)
                g_characterSet[g_characterCount++] = c;
            else
                overflow = true;
            // Marked even when the set was full, so later repeats of a dropped character are
            // skipped at once.
            present[c] = true;
        }
    }
    std::sort(g_characterSet, g_characterSet + g_characterCount);
    countPages();
    return !overflow;
}

int32_t KTrueText::getCharacterCount() {
    return g_characterCount;
}

const int32_t* KTrueText::getCharacterSet() {
    return g_characterSet;
}

KTrueText::KTrueText(const char* name) {
    KText::makeSharedBatch();
    // The FreeType library is shared by all fonts and made by the first one that finds none. If
    // that fails, the font object still exists, but loadFontFile returns false.
    if (!KMiscTools::getFreeTypeLibrary()) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) == 0)
            KMiscTools::setFreeTypeLibrary(library);
    }
    stream = new FT_StreamRec();
    memset(stream, 0, sizeof(FT_StreamRec));
    if (g_characterCount < 0)
        buildDefaultCharacterSet();
    if (name)
        loadFontFile(name);
}

// The face has to go before the stream record, because FT_Done_Face calls the close routine stored
// in that record. FreeType does not free a stream handed to it by the caller, so it is deleted
// here.
KTrueText::~KTrueText() {
    deletePictures();
    closeFace();
    delete stream;
}

unsigned long KTrueText::readStream(FT_StreamRec_* stream, unsigned long offset, unsigned char* buffer,
                                    unsigned long count) {
    auto* font = static_cast<KTrueText*>(stream->descriptor.pointer);
    // FreeType uses a count of 0 as a plain seek, where a nonzero result means failure. For real
    // reads the result is the number of bytes delivered, and 0 is the failure.
    if (count == 0)
        return offset <= stream->size ? 0 : 1;
    // Comparing count with the bytes left, rather than adding it to offset, cannot overflow.
    if (offset > stream->size || count > stream->size - offset)
        return 0;
    auto readAt = [font](unsigned long at, unsigned char* into, unsigned long bytes) {
        return at <= static_cast<unsigned long>(INT32_MAX) && bytes <= UINT32_MAX &&
               font->resource.seek(K_RES_SEEK_SET, static_cast<int32_t>(at)) == K_RES_OK &&
               font->resource.read(into, static_cast<uint32_t>(bytes)) == K_RES_OK;
    };
    // Without windows, as while a face is being opened, each read goes straight to the file.
    // Requests above 8192 bytes do so too, instead of pushing out a window that serves small
    // reads.
    if (font->readWindows.empty() || count > kReadWindowBytes / 2)
        return readAt(offset, buffer, count) ? count : 0;
    // A glyph's load reads its metrics and its outline, each from a table of its own, and the
    // glyphs come in the order of their characters, which mostly runs forward through both:
    // a few stretches of the file, the least recently used one refilled, serve the many small
    // reads.
    ReadWindow* oldest = &font->readWindows.front();
    for (ReadWindow& window : font->readWindows) {
        // The whole request must lie in one window. An empty window never matches, since count is
        // above 0 here.
        if (offset >= window.start && offset + count <= window.start + window.bytes.size()) {
            window.lastUse = ++font->readWindowUses;
            memcpy(buffer, window.bytes.data() + (offset - window.start), count);
            return count;
        }
        // Unused windows have lastUse 0, so they are filled before any used one is replaced.
        if (window.lastUse < oldest->lastUse)
            oldest = &window;
    }
    // Near the end of the file the window is shorter, but it still holds the request: count is at
    // most 8192 and at most the bytes left. In a file of 50000 bytes, a read at 40000 fills 10000.
    const unsigned long length = std::min<unsigned long>(kReadWindowBytes, stream->size - offset);
    oldest->bytes.resize(length);
    if (!readAt(offset, oldest->bytes.data(), length)) {
        // A failed refill may have overwritten part of the old bytes, so the window is emptied and
        // cannot match a later read.
        oldest->bytes.clear();
        return 0;
    }
    oldest->start = offset;
    oldest->lastUse = ++font->readWindowUses;
    memcpy(buffer, oldest->bytes.data(), count);
    return count;
}

void KTrueText::closeStream(FT_StreamRec_* stream) {
    static_cast<KTrueText*>(stream->descriptor.pointer)->resource.close();
}

void KTrueText::closeFace() {
    if (face) {
        FT_Done_Face(face); // closes the stream
        face = nullptr;
    }
    resource.close();
}

void KTrueText::deletePictures() {
    for (KGraphic*& picture : pictures) {
        delete picture;
        picture = nullptr;
    }
    pictureCount = 0;
}

// Moves the resource's file position, which does not disturb FreeType because readStream seeks
// before each read from the file.
bool KTrueText::tablesInsideFile(uint32_t fileSize) {
    // The sfnt directory: a table count at byte 4, then 16-byte records of tag, checksum, offset
    // and length from byte 12. Collections and other formats are left to FreeType.
    unsigned char header[12];
    if (resource.seek(K_RES_SEEK_SET, 0) != K_RES_OK || resource.read(header, sizeof(header)) != K_RES_OK)
        return false;
    if (memcmp(header, "ttcf", 4) == 0)
        return true;
    auto read32 = [](const unsigned char* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    };
    uint32_t tables = (uint32_t(header[4]) << 8) | header[5];
    for (uint32_t i = 0; i < tables; ++i) {
        unsigned char record[16];
        if (resource.read(record, sizeof(record)) != K_RES_OK)
            return false;
        // Added in 64 bits: in 32 bits an offset of 0xFFFFFFF0 with a length of 0x20 would wrap to
        // 0x10 and pass the test.
        uint64_t end = uint64_t(read32(record + 8)) + read32(record + 12);
        if (end > fileSize)
            return false;
    }
    return true;
}

// The old face is closed first, so after a failed load the font has no face and prepare() returns
// false.
bool KTrueText::loadFontFile(const char* path) {
    closeFace();
    FT_Library library = KMiscTools::getFreeTypeLibrary();
    if (!path || !library)
        return false;
    if (resource.open(path, K_RES_READ) != K_RES_OK) {
        KMiscTools::logMessage("KTrueText: font '%s' not found, ERROR", path);
        return false;
    }
    int32_t size = 0;
    if (resource.seek(K_RES_SEEK_END, 0) != K_RES_OK || resource.tell(size) != K_RES_OK ||
        resource.seek(K_RES_SEEK_SET, 0) != K_RES_OK) {
        KMiscTools::logMessage("KTrueText: font '%s' cannot be read, ERROR", path);
        resource.close();
        return false;
    }
    // The record is reused for each load, so what the last face left in it is cleared. The
    // descriptor is how the static callbacks find their font again.
    memset(stream, 0, sizeof(FT_StreamRec));
    stream->size = static_cast<unsigned long>(size);
    stream->pos = 0;
    stream->descriptor.pointer = this;
    stream->read = readStream;
    stream->close = closeStream;
    FT_Open_Args args = {};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    FT_Error error = FT_Open_Face(library, &args, 0, &face);
    if (error != 0) {
        KMiscTools::logMessage("KTrueText: '%s' is no font FreeType can open (error %d), ERROR", path,
                               int(error));
        face = nullptr;
        resource.close();
        return false;
    }
    // A cut file often still opens; its glyphs would then be missing without a word.
    if (FT_IS_SFNT(face) && !tablesInsideFile(uint32_t(size))) {
        KMiscTools::logMessage("KTrueText: font '%s' is cut short, ERROR", path);
        closeFace();
        return false;
    }
    // strncpy writes no terminator when the path has 259 characters or more; the next line
    // supplies it.
    strncpy(fontName, path, kMaxNameLength);
    fontName[kMaxNameLength] = 0;
    // A new face has no size and none of the old glyphs.
    sizeSet = false;
    cacheDirty = true;
    return true;
}

// Acts only on the loaded face and is not remembered for the next one, so it has to be called
// again after each load. The glyphs are rendered at once if the line height changed; otherwise a
// dirty cache waits for prepare().
void KTrueText::setHeightPix(int32_t pixels) {
    if (!face)
        return;
    int32_t before = getHeightPix();
    FT_F26Dot6 size = requestSize(pixels);
    if (FT_Set_Char_Size(face, size, size, 96, 96) != 0)
        return;
    sizeSet = true;
    if (getHeightPix() != before)
        buildGlyphCache();
}

int32_t KTrueText::getEncoding() {
    return g_trueTypeEncoding;
}

int32_t KTrueText::getHeightPix() {
    if (!face || !face->size)
        return 0;
    // FreeType's height is in 64ths of a pixel. The extra ascent found by the last cache build
    // makes room for glyphs that rise above the font's ascender: 1216 >> 6 is 19, and with 3 extra
    // the line is 22 high.
    return static_cast<int32_t>(face->size->metrics.height >> 6) + extraAscent;
}

// Kept in the object as well as passed on, because pages built later take their colour from there.
void KTrueText::setColor(float r, float g, float b, float a) {
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
    for (KGraphic* picture : pictures)
        if (picture)
            picture->setBlitColor(r, g, b, a);
}

void KTrueText::setBlendMode(int32_t mode) {
    blendMode = mode;
    for (KGraphic* picture : pictures)
        if (picture)
            picture->setBlendMode(mode);
}

bool KTrueText::prepare() {
    if (!face)
        return false;
    if (cacheDirty)
        buildGlyphCache();
    return true;
}

void KTrueText::buildGlyphCache() {
    if (!face)
        return;
    // Cleared before the work starts, so a build that yields nothing is not repeated by each
    // prepare().
    cacheDirty = false;
    deletePictures();
    index.clear();
    glyphCount = 0;
    replacementGlyph = 0;
    // Default size: 768 is 12 points in 64ths, which at 96 dpi gives an em of 16 pixels.
    if (!sizeSet)
        FT_Set_Char_Size(face, 768, 768, 96, 96);
    if (g_characterCount < 0)
        buildDefaultCharacterSet();
    // Every glyph is loaded twice below, each a few small reads of the file: read in stretches
    // while the pages are built (system calls are dear, and dearer still under a compatibility
    // layer), and give the stretch back afterwards.
    readWindows.assign(kReadWindows, ReadWindow());
    struct WindowRelease {
        std::vector<ReadWindow>& windows;
        // Swapping with an empty vector gives the memory back, which clear() need not do, and
        // returns readStream to direct reads.
        ~WindowRelease() { std::vector<ReadWindow>().swap(windows); }
    } release{readWindows};

    // Reset before getHeightPix() is used below, or the previous build's value could tip the
    // choice of page size: a height of 19 with a stale 3 would pick 512 instead of 256.
    extraAscent = 0;
    const int32_t ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
    const int32_t side = getHeightPix() >= 20 ? 512 : 256;
    pageSide = side;

    // Layout pass: place every glyph of the set on the pages.
    glyphs.assign(g_characterCount + 1, Glyph());
    int32_t x = kPadding, y = kPadding, rowHeight = 0, page = 0;
    for (int32_t i = 0; i < g_characterCount; i++) {
        int32_t codePoint = g_characterSet[i];
        // A character the font lacks gives index 0, the font's own missing-glyph shape, and still
        // gets a record. The replacement glyph is for characters that have no record at all.
        FT_UInt glyphIndex = FT_Get_Char_Index(face, static_cast<FT_ULong>(codePoint));
        if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const int32_t width = static_cast<int32_t>(slot->bitmap.width);
        const int32_t rows = static_cast<int32_t>(slot->bitmap.rows);
        // On a 256 page, a glyph 15 wide at x = 240 needs 257 and starts a new row. The row height
        // carries over from row to row and starts again only with a new page.
        if (x + width + kPadding > side) {
            x = kPadding;
            y += rowHeight + kPadding;
        }
        if (y + rowHeight > side) {
            if (page + 1 >= kMaxPictures) {
                KMiscTools::logMessage("KTrueText: %s: maximum graphics per font reached, some characters "
                                       "will be missing, WARNING.",
                                       fontName);
                // The set is ascending, so the highest characters are the ones lost. If U+FFFD is
                // among them, replacementGlyph stays at entry 0.
                break;
            }
            page++;
            x = kPadding;
            y = kPadding;
            rowHeight = 0;
        }
        // A glyph larger than the page keeps only what fits on it.
        Glyph& glyph = glyphs[glyphCount++];
        glyph.codePoint = codePoint;
        glyph.x1 = static_cast<float>(x);
        glyph.y1 = static_cast<float>(y);
        glyph.x2 = static_cast<float>(std::min(x + width, side));
        glyph.y2 = static_cast<float>(std::min(y + rows, side));
        glyph.advance = static_cast<float>(slot->advance.x >> 6);
        glyph.page = page;
        glyph.left = static_cast<float>(slot->bitmap_left);
        // Distance from the top of the line down to the bitmap. With an ascender of 15, a bitmap
        // top of 12 gives 3 and one of 18 gives -3. The latter raises extraAscent to 3, and the
        // loop after this one adds that to every glyph, giving 6 and 0.
        glyph.top = static_cast<float>(ascender - slot->bitmap_top);
        if (rows > rowHeight)
            rowHeight = rows + 5;
        x += width + kPadding;
        if (slot->bitmap_top > ascender)
            extraAscent = std::max(extraAscent, slot->bitmap_top - ascender);
    }
    glyphs[glyphCount].codePoint = 0;

    int32_t extent = 4;
    for (int32_t i = 0; i < glyphCount; i++) {
        glyphs[i].top += static_cast<float>(extraAscent);
        extent = std::max({extent, static_cast<int32_t>(glyphs[i].x2), static_cast<int32_t>(glyphs[i].y2)});
    }
    // All pages share one texture size, taken from the area in use. It must not be smaller than
    // extent, because the copy pass writes up to each glyph's x2 and y2 with no other bound.
    textureSide = static_cast<int32_t>(KGraphic::nextPowerOfTwo(static_cast<uint32_t>(extent)));

    // Copy pass: draw the glyphs into one page at a time and make a picture of each page.
    std::vector<uint32_t> pixels(static_cast<size_t>(textureSide) * textureSide, 0);
    for (int32_t i = 0; i < glyphCount; i++) {
        const Glyph& glyph = glyphs[i];
        FT_UInt glyphIndex = FT_Get_Char_Index(face, static_cast<FT_ULong>(glyph.codePoint));
        if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // Clipped to the place the layout pass gave it: hinting may make this one larger.
            const int32_t x1 = static_cast<int32_t>(glyph.x1), y1 = static_cast<int32_t>(glyph.y1);
            const int32_t width =
                std::min(static_cast<int32_t>(bitmap.width), static_cast<int32_t>(glyph.x2) - x1);
            const int32_t rows =
                std::min(static_cast<int32_t>(bitmap.rows), static_cast<int32_t>(glyph.y2) - y1);
            const int32_t pitch = bitmap.pitch;
            // Blank glyphs such as the space may have no buffer; they draw nothing but keep their
            // record and advance.
            for (int32_t row = 0; row < rows && bitmap.buffer; row++) {
                // A negative pitch means the rows are stored bottom up. With 10 rows and a pitch
                // of -8, the top row starts at byte 72.
                const unsigned char* source =
                    pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(row) * pitch
                               : bitmap.buffer + (static_cast<ptrdiff_t>(bitmap.rows) - 1 - row) * -pitch;
                uint32_t* target = pixels.data() + static_cast<size_t>(y1 + row) * textureSide + x1;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    // Coverage becomes the alpha of a white pixel, 0x80 giving 0x80FFFFFF, so the
                    // blit colour alone decides the tint.
                    for (int32_t column = 0; column < width; column++)
                        target[column] = 0x00FFFFFFu + (static_cast<uint32_t>(source[column]) << 24);
                } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                    // Eight pixels to a byte, leftmost in the highest bit: column 10 is bit 0x20
                    // of byte 1.
                    for (int32_t column = 0; column < width; column++)
                        target[column] =
                            (source[column >> 3] & (0x80 >> (column & 7))) ? 0xFFFFFFFFu : 0x00FFFFFFu;
                }
            }
        }
        // Relies on the records being in page order, as the layout pass leaves them: a page is
        // complete when the next glyph lies on another one.
        if (i + 1 == glyphCount || glyphs[i + 1].page != glyph.page) {
            KGraphic* picture = KRendererFactory::createGraphic();
            if (picture && picture->makePictureFromArray(pixels.data(), textureSide, textureSide, true, true,
                                                         false, nullptr)) {
                picture->setTextureFiltering(true);
                picture->setBlitColor(color[0], color[1], color[2], color[3]);
                picture->setBlendMode(blendMode);
                pictures[glyph.page] = picture;
            } else {
                // The page's slot stays null, which setColor, setBlendMode and getPagePicture
                // allow for, yet the page still counts in pictureCount.
                delete picture;
            }
            pictureCount = glyph.page + 1;
            std::fill(pixels.begin(), pixels.end(), 0);
        }
    }

    index.build(glyphCount, [this](int32_t i) { return glyphs[i].codePoint; });
    int32_t replacement = index.find(kReplacementChar);
    replacementGlyph = replacement >= 0 ? replacement : 0;
}

// Returns false, leaving glyph untouched, for an empty cache and for the byte order mark, which
// should leave no trace in the text. Other characters without a record get the replacement glyph.
bool KTrueText::lookupGlyph(int32_t codePoint, KTextGlyphMetrics* glyph) {
    if (glyphCount == 0 || codePoint == kTrueTextByteOrderMark)
        return false;
    int32_t position = index.find(codePoint);
    const Glyph& record = glyphs[position >= 0 ? position : replacementGlyph];
    glyph->srcX1 = record.x1;
    glyph->srcY1 = record.y1;
    // One pixel past the glyph's end, into the padding: a glyph 8 wide at x = 2 has x2 = 10 and a
    // source edge of 11, while its neighbour starts at 12.
    glyph->srcX2 = record.x2 + 1;
    glyph->srcY2 = record.y2 + 1;
    glyph->advance = record.advance;
    glyph->offsetX = 0;
    glyph->offsetY = record.top;
    glyph->left = record.left;
    glyph->pageSpacing = 0;
    glyph->page = record.page;
    return true;
}

// Null for a page number out of range and for a page that has no picture.
KGraphic* KTrueText::getPagePicture(int32_t page) {
    return page >= 0 && page < kMaxPictures ? pictures[page] : nullptr;
}
