/*
 * Decodes text in several encodings and walks a pen over it to measure, draw, clip, locate a
 * character or find the one at a point. Glyph metrics and page pictures come from the concrete
 * font through lookupGlyph and getPagePicture, and drawing goes to the batch shared by all fonts.
 * The multi-line calls go through layoutText, which splits the text into lines, converts each to
 * UTF-32 and hands it back to the single-line methods. Justified lines travel through the font's
 * spaceExtra, which layoutText sets for a line and clears before it returns.
 */
#include "engine/text/KTextFace.h"

#include "engine/graphics/KBatch.h"
#include "engine/graphics/KGraphic.h"
#include "engine/text/KText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kByteOrderMark = 0xFEFF;

bool isHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Each half carries ten bits above the 0x10000 base. For 0xD83D and 0xDE00 that is 0x10000 + (0x3D
// << 10 | 0x200) = 0x1F600.
int32_t combineSurrogates(uint32_t high, uint32_t low) {
    return static_cast<int32_t>(0x10000 + (((high - 0xD800) << 10) | (low - 0xDC00)));
}

// One unit of a text; texts need no alignment.
uint32_t unitAt(int32_t encoding, const char* text, int32_t position) {
    // Positions count units, not bytes, and bytes are read as unsigned so that values from 0x80 up
    // do not turn negative.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    switch (encoding) {
    case K_UTF16:
    case K_UTF16LE: {
        const uint8_t* unit = bytes + static_cast<size_t>(position) * 2;
        return unit[0] | (unit[1] << 8);
    }
    case K_UTF16BE: {
        const uint8_t* unit = bytes + static_cast<size_t>(position) * 2;
        return (unit[0] << 8) | unit[1];
    }
    case K_UTF32: {
        uint32_t value;
        // UTF-32 is read in the machine's own byte order, which is what lets layoutText pass an
        // array of int32_t as text.
        memcpy(&value, bytes + static_cast<size_t>(position) * 4, 4);
        return value;
    }
    default:
        return bytes[position];
    }
}

// The writing counterpart of unitAt, with the same unit positions and byte orders. The caller
// provides the room.
void putUnit(int32_t encoding, char* buffer, int32_t position, uint32_t unit) {
    auto* bytes = reinterpret_cast<uint8_t*>(buffer);
    switch (encoding) {
    case K_UTF16:
    case K_UTF16LE:
        bytes[position * 2] = unit & 0xFF;
        bytes[position * 2 + 1] = (unit >> 8) & 0xFF;
        break;
    case K_UTF16BE:
        bytes[position * 2] = (unit >> 8) & 0xFF;
        bytes[position * 2 + 1] = unit & 0xFF;
        break;
    case K_UTF32:
        memcpy(bytes + static_cast<size_t>(position) * 4, &unit, 4);
        break;
    default:
        bytes[position] = unit & 0xFF;
        break;
    }
}

bool isUtf16(int32_t encoding) {
    return encoding == K_UTF16 || encoding == K_UTF16LE || encoding == K_UTF16BE;
}

bool isBlank(int32_t codePoint) {
    return codePoint == ' ' || codePoint == '\t';
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Glyph steps therefore stay even when a text crosses coordinate zero.
float roundHalfUp(float value) {
    return std::floor(value + 0.5f);
}

// Walks the characters of a text forward.
class Reader {
  public:
    Reader(int32_t encoding, const char* text) : encoding(encoding), text(text) {}
    // Null text reads as empty. At the terminator decodeChar does not move the position, so
    // further calls keep returning 0.
    int32_t next() { return text ? KTextFace::decodeChar(encoding, text, &position, true) : 0; }

  private:
    int32_t encoding;
    const char* text;
    int32_t position = 0;
};

} // namespace

// Encodings.

int32_t KTextFace::getUnitSize(int32_t encoding) {
    if (isUtf16(encoding))
        return 2;
    // For UTF-8 this is the size of one byte, not of one character.
    return encoding == K_UTF32 ? 4 : 1;
}

// Fails only without data. Data that has no known mark is reported as K_ANSI, and the result is
// still true.
bool KTextFace::detectEncoding(const void* data, int32_t length, int32_t* encoding) {
    if (!data || length <= 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    int32_t detected = K_ANSI;
    // The length has to exceed the mark itself, so two bytes FF FE alone are taken as K_ANSI. The
    // mark is not removed; a caller that wants it gone has to skip it.
    if (length > 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        detected = K_UTF16LE;
    else if (length > 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        detected = K_UTF16BE;
    else if (length > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        detected = K_UTF8;
    if (encoding)
        *encoding = detected;
    return true;
}

// Reads one character and moves the position, counted in units, past it or back to its start.
// Forward, 0 means the terminator; backward, 0 means the position was already at the start. Going
// backward needs no terminator, but the position must lie on a character boundary.
int32_t KTextFace::decodeChar(int32_t encoding, const char* text, int32_t* position, bool forward) {
    if (!text || !position)
        return 0;
    int32_t& pos = *position;
    if (!forward) {
        if (pos <= 0)
            return 0;
        if (encoding == K_UTF8) {
            // Steps back over continuation bytes (10xxxxxx) to the lead byte. For C3 A9 with the
            // position at 2, byte 1 is a continuation, so the position ends at 0. Decoding then
            // runs forward on a copy, which leaves the caller's position on the lead byte.
            pos--;
            while (pos > 0 && (unitAt(encoding, text, pos) & 0xC0) == 0x80)
                pos--;
            int32_t lead = pos;
            return decodeChar(encoding, text, &lead, true);
        }
        if (isUtf16(encoding)) {
            pos--;
            uint32_t unit = unitAt(encoding, text, pos);
            // Only a low half directly after a high half forms a pair and costs a second step. A
            // half on its own is returned as its own value.
            if (isLowSurrogate(unit) && pos > 0) {
                uint32_t high = unitAt(encoding, text, pos - 1);
                if (isHighSurrogate(high)) {
                    pos--;
                    return combineSurrogates(high, unit);
                }
            }
            return static_cast<int32_t>(unit);
        }
        pos--;
        return static_cast<int32_t>(unitAt(encoding, text, pos));
    }

    uint32_t unit = unitAt(encoding, text, pos);
    if (unit == 0)
        return 0;
    if (encoding == K_UTF8) {
        // The lead byte's top bits tell how many bytes follow, and its low bits start the value.
        // E2 82 AC begins with 2, becomes 0x82 after the second byte and 0x20AC after the third.
        int32_t extra;
        uint32_t codePoint;
        if (unit < 0x80) {
            extra = 0;
            codePoint = unit;
        } else if ((unit & 0xE0) == 0xC0) {
            extra = 1;
            codePoint = unit & 0x1F;
        } else if ((unit & 0xF0) == 0xE0) {
            extra = 2;
            codePoint = unit & 0x0F;
        } else if ((unit & 0xF8) == 0xF0) {
            extra = 3;
            codePoint = unit & 0x07;
        } else {
            // A stray continuation byte or a byte from F8 up stands for itself and takes one step,
            // so the walk still moves on.
            extra = 0;
            codePoint = unit;
        }
        for (int32_t i = 1; i <= extra; i++) {
            uint32_t next = unitAt(encoding, text, pos + i);
            if (next == 0) {
                // The text ends inside a sequence. Moving past the terminator here would let the
                // next call read beyond the text.
                pos += i; // stay on the terminator
                return 0;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        pos += extra + 1;
        return static_cast<int32_t>(codePoint);
    }
    // A high half at the very end is followed by the terminator, which is no low half, so it is
    // returned alone and the terminator is met next.
    if (isUtf16(encoding) && isHighSurrogate(unit)) {
        uint32_t low = unitAt(encoding, text, pos + 1);
        if (isLowSurrogate(low)) {
            pos += 2;
            return combineSurrogates(unit, low);
        }
    }
    pos++;
    return static_cast<int32_t>(unit);
}

// Appends one character at the position and moves it on by the units written, at most four bytes
// in any encoding. The buffer's size is not known here, so the caller must leave room. No
// terminator is added; formatLong writes one by encoding 0.
void KTextFace::encodeChar(int32_t encoding, char* buffer, int32_t* position, int32_t codePoint) {
    if (!buffer || !position)
        return;
    int32_t& pos = *position;
    // As an unsigned number a negative code point becomes huge, so the range checks below turn it
    // into '?'. UTF-32 has no such check and stores it unchanged.
    uint32_t value = static_cast<uint32_t>(codePoint);
    if (encoding == K_UTF8) {
        auto* bytes = reinterpret_cast<uint8_t*>(buffer) + pos;
        if (value < 0x80) {
            bytes[0] = value;
            pos += 1;
        } else if (value < 0x800) {
            // Splits the value into a lead byte and groups of six bits: 0xE9 becomes C3 A9.
            bytes[0] = 0xC0 | (value >> 6);
            bytes[1] = 0x80 | (value & 0x3F);
            pos += 2;
        } else if (value < 0x10000) {
            bytes[0] = 0xE0 | (value >> 12);
            bytes[1] = 0x80 | ((value >> 6) & 0x3F);
            bytes[2] = 0x80 | (value & 0x3F);
            pos += 3;
        } else if (value <= 0x10FFFF) {
            bytes[0] = 0xF0 | (value >> 18);
            bytes[1] = 0x80 | ((value >> 12) & 0x3F);
            bytes[2] = 0x80 | ((value >> 6) & 0x3F);
            bytes[3] = 0x80 | (value & 0x3F);
            pos += 4;
        } else {
            bytes[0] = '?';
            pos += 1;
        }
        return;
    }
    if (isUtf16(encoding)) {
        if (value < 0x10000) {
            putUnit(encoding, buffer, pos++, value);
        } else if (value <= 0x10FFFF) {
            // Undoes combineSurrogates: 0x1F600 leaves 0xF600, whose upper ten bits give 0xD83D
            // and lower ten bits 0xDE00.
            value -= 0x10000;
            putUnit(encoding, buffer, pos++, 0xD800 | (value >> 10));
            putUnit(encoding, buffer, pos++, 0xDC00 | (value & 0x3FF));
        } else {
            putUnit(encoding, buffer, pos++, '?');
        }
        return;
    }
    if (encoding == K_UTF32) {
        putUnit(encoding, buffer, pos++, value);
        return;
    }
    // Single-byte text can hold only values below 256; anything else becomes '?'.
    putUnit(encoding, buffer, pos++, value < 256 ? value : '?');
}

int32_t KTextFace::getTextLength(int32_t encoding, const char* text) {
    if (!text)
        return 0;
    int32_t length = 0;
    for (int32_t pos = 0;; pos++) {
        uint32_t unit = unitAt(encoding, text, pos);
        if (unit == 0)
            break;
        // Continuation bytes are skipped, so C3 A9 counts once, at its lead byte. In UTF-16 the
        // high half is skipped below and the pair is counted at its low half.
        if (encoding == K_UTF8 && unit >= 0x80 && unit <= 0xBF)
            continue;
        if (isUtf16(encoding) && isHighSurrogate(unit))
            continue;
        length++;
    }
    return length;
}

// Shared pen walk.

int32_t KTextFace::resolveEncoding(int32_t encoding) {
    // Any negative encoding means the font's own.
    return encoding < 0 ? getEncoding() : encoding;
}

// Adds up the pen steps of the first count characters, or of the whole text when count is
// negative. With advances 8 and 6, an offset of -1 on the second glyph and spacing 1, the result
// is 9 - 1 + 7 = 15. Spacing after the last glyph is included, and characters without a glyph add
// nothing.
float KTextFace::measure(const char* text, int32_t count, float spacing, int32_t encoding,
                         bool withSpaceExtra) {
    Reader reader(resolveEncoding(encoding), text);
    float pen = 0;
    bool first = true;
    for (int32_t taken = 0; count < 0 || taken < count; taken++) {
        int32_t c = reader.next();
        if (c == 0)
            break;
        KTextGlyphMetrics glyph;
        if (lookupGlyph(c, &glyph)) {
            // The first glyph's offset is left out, as in draw, so measured and drawn positions
            // agree.
            if (!first)
                pen += glyph.offsetX;
            pen += glyph.advance + spacing + glyph.pageSpacing;
            if (c == ' ' && withSpaceExtra)
                pen += spaceExtra;
        }
        // Cleared by a character without a glyph too, so the offset of the glyph after it does
        // count.
        first = false;
    }
    return pen;
}

float KTextFace::getStringWidth(const char* text, float spacing, float scale, int32_t encoding) {
    if (!prepare())
        return 0;
    return measure(text, -1, spacing, encoding, widthCountsSpaceExtra()) * scale;
}

float KTextFace::getNCharWidth(const char* text, int32_t count, float spacing, float scale) {
    // A negative count has to stop here, because measure would take it as the whole text.
    if (count <= 0 || !prepare())
        return 0;
    return measure(text, count, spacing, -1, false) * scale;
}

float KTextFace::getCharWidth(int32_t codePoint, float spacing) {
    KTextGlyphMetrics glyph;
    if (codePoint == 0 || !prepare() || !lookupGlyph(codePoint, &glyph))
        return 0;
    // Includes the glyph's offset, which measure leaves out for the first character. Code that
    // sums these widths over a line has to take the first offset off again, as layoutText does.
    return glyph.offsetX + glyph.advance + spacing + glyph.pageSpacing;
}

float KTextFace::getCharOffsetX(int32_t codePoint) {
    KTextGlyphMetrics glyph;
    if (!prepare() || !lookupGlyph(codePoint, &glyph))
        return 0;
    return glyph.offsetX;
}

bool KTextFace::hasChar(int32_t codePoint) {
    KTextGlyphMetrics glyph;
    return prepare() && lookupGlyph(codePoint, &glyph);
}

void KTextFace::setBlitColor(float r, float g, float b, float a) {
    setColor(r, g, b, a);
}

void KTextFace::setBlend(float value) {
    alpha = value;
}

float KTextFace::getLineSpacing() {
    return lineSpacing;
}

void KTextFace::setLineSpacing(float spacing) {
    lineSpacing = spacing;
}

void KTextFace::setJustifySpacing(float spacing) {
    spaceExtra = spacing;
}

// Draws one line from x to the right. Characters without a glyph take no room, while glyphs whose
// page has no picture still move the pen, so the rest of the line keeps its place.
void KTextFace::draw(const char* text, float x, float y, float spacing, float zoom, bool roundPen,
                     int32_t encoding) {
    if (!prepare())
        return;
    KBatch* batch = KText::getSharedBatch();
    Reader reader(resolveEncoding(encoding), text);
    float pen = x;
    bool first = true;
    // -1 means no batch is open. A batch is bound to one picture, so it is closed and reopened
    // only when the page changes, and neighbouring glyphs of a page share one.
    int32_t batchPage = -1;
    for (int32_t c = reader.next(); c != 0; c = reader.next()) {
        KTextGlyphMetrics glyph;
        if (lookupGlyph(c, &glyph)) {
            if (!first)
                pen += glyph.offsetX * zoom;
            KGraphic* picture = getPagePicture(glyph.page);
            if (batch && picture) {
                if (glyph.page != batchPage) {
                    if (batchPage >= 0)
                        batch->endBatch();
                    batch->beginBatch(picture);
                    batchPage = glyph.page;
                }
                float width = glyph.srcX2 - glyph.srcX1, height = glyph.srcY2 - glyph.srcY1;
                // Rounding affects only where the glyph lands, not the pen, so fractions do not
                // pile up. With steps of 7.5 from 0 the pen stands at 0, 7.5 and 15, and the
                // glyphs land at 0, 8 and 15. This branch draws at scale 1; its caller drawString
                // passes zoom 1 to match.
                if (roundPen)
                    batch->blitAlphaRectZoomed(glyph.srcX1, glyph.srcY1, glyph.srcX2, glyph.srcY2,
                                               roundHalfUp(pen) + glyph.left, y + glyph.offsetY, 1.0f, alpha,
                                               0, 0);
                else
                    batch->blitAlphaRectZoomed(glyph.srcX1, glyph.srcY1, glyph.srcX2, glyph.srcY2,
                                               pen + glyph.left * zoom, y + glyph.offsetY * zoom, zoom, alpha,
                                               -width / 2, -height / 2);
            }
            pen += (glyph.advance + spacing + glyph.pageSpacing) * zoom;
            if (c == ' ')
                pen += spaceExtra * zoom;
        }
        first = false;
    }
    if (batch && batchPage >= 0)
        batch->endBatch();
}

// Draws the line so that it ends at xRight, walking the characters from last to first. No width
// has to be measured beforehand.
void KTextFace::drawFromRight(const char* text, float xRight, float y, float spacing) {
    if (!text || !prepare())
        return;
    KBatch* batch = KText::getSharedBatch();
    int32_t encoding = getEncoding();
    int32_t position = 0;
    // The backward walk needs the end of the text, and this loop leaves the position on the
    // terminator. For an empty text it stays 0 and nothing is drawn.
    while (decodeChar(encoding, text, &position, true) != 0) {
    }
    float pen = xRight;
    int32_t batchPage = -1;
    while (position > 0) {
        int32_t c = decodeChar(encoding, text, &position, false);
        KTextGlyphMetrics glyph;
        // The position has already moved back, so skipping a character without a glyph cannot
        // stall the loop.
        if (!lookupGlyph(c, &glyph))
            continue;
        // The steps of draw in reverse: advance and spacing come off before the glyph is placed,
        // its offset after. With xRight 100, advance 8 and spacing 1 the last glyph lands at 91.
        pen -= glyph.advance + spacing + glyph.pageSpacing;
        KGraphic* picture = getPagePicture(glyph.page);
        if (batch && picture) {
            if (glyph.page != batchPage) {
                if (batchPage >= 0)
                    batch->endBatch();
                batch->beginBatch(picture);
                batchPage = glyph.page;
            }
            batch->blitAlphaRectZoomed(glyph.srcX1, glyph.srcY1, glyph.srcX2, glyph.srcY2,
                                       std::floor(pen) + glyph.left, y + glyph.offsetY, 1.0f, alpha, 0, 0);
        }
        pen -= glyph.offsetX;
    }
    if (batch && batchPage >= 0)
        batch->endBatch();
}

// Draws one line cut to a rectangle, with x and y counted from the rectangle's top-left corner.
// When the character at cursorIndex is reached, the callback runs before and after that glyph, and
// once more after the whole string.
void KTextFace::drawClipped(const char* text, float clipX1, float clipY1, float clipX2, float clipY2, float x,
                            float y, float spacing, int32_t cursorIndex, KTextCursorCallback callback,
                            void* user, bool roundPen, int32_t encoding) {
    if (!prepare())
        return;
    // An inverted rectangle clips everything.
    clipX2 = std::max(clipX2, clipX1);
    clipY2 = std::max(clipY2, clipY1);
    KBatch* batch = KText::getSharedBatch();
    Reader reader(resolveEncoding(encoding), text);
    const float lineTop = clipY1 + y;
    const float height = static_cast<float>(getHeightPix());
    float pen = clipX1 + x;
    bool first = true;
    int32_t batchPage = -1;
    bool cursorSeen = false;
    // The cursor's left, top, right and bottom, kept for the last callback after the loop.
    float box[4] = {0, 0, 0, 0};

    // Runs one step beyond the last character, so a cursorIndex equal to the text's length is
    // still met.
    for (int32_t index = 0;; index++) {
        int32_t c = reader.next();
        bool atEnd = c == 0;
        KTextGlyphMetrics glyph;
        // The position after the last character has the size of a space, so a cursor can stand there.
        bool hasGlyph = lookupGlyph(atEnd ? ' ' : c, &glyph);
        if (hasGlyph && !first)
            pen += glyph.offsetX;
        float penX = roundPen ? roundHalfUp(pen) : pen;
        // The walk ends at the first position on or beyond the right edge. A cursor from there on
        // is not reported at all.
        if (penX >= clipX2)
            break;

        float width = hasGlyph ? glyph.srcX2 - glyph.srcX1 : 0;
        float glyphHeight = hasGlyph ? glyph.srcY2 - glyph.srcY1 : 0;
        float destX = penX + glyph.left, destY = lineTop + glyph.offsetY;
        // The visible part is the overlap of glyph and rectangle. With clipX1 = 100, a glyph at 96
        // and width 10, columns 100 to 106 remain.
        float visibleX1 = std::max(destX, clipX1), visibleX2 = std::min(destX + width, clipX2);
        float visibleY1 = std::max(destY, clipY1), visibleY2 = std::min(destY + glyphHeight, clipY2);
        // At the end the metrics of the space serve only the cursor's size, so no picture is
        // fetched and nothing is drawn.
        KGraphic* picture = hasGlyph && !atEnd ? getPagePicture(glyph.page) : nullptr;
        bool visible = batch && picture && visibleX2 > visibleX1 && visibleY2 > visibleY1;
        auto blit = [&]() {
            if (glyph.page != batchPage) {
                if (batchPage >= 0)
                    batch->endBatch();
                batch->beginBatch(picture);
                batchPage = glyph.page;
            }
            // The source rectangle is cut by the same amounts as the target: a glyph that loses 4
            // columns on the left is read from srcX1 + 4. This holds because the scale is 1.
            batch->blitAlphaRectZoomed(glyph.srcX1 + (visibleX1 - destX), glyph.srcY1 + (visibleY1 - destY),
                                       glyph.srcX1 + (visibleX2 - destX), glyph.srcY1 + (visibleY2 - destY),
                                       visibleX1, visibleY1, 1.0f, alpha, 0, 0);
        };

        if (index == cursorIndex && callback) {
            // A font may ask for a cursor as wide as the advance, which still covers a glyph that
            // is wider than its advance.
            float boxWidth = cursorSpansAdvance() ? std::max(glyph.advance, width) : width;
            box[0] = std::max(destX, clipX1);
            // Keeping right at or beyond left gives a cursor that is scrolled out on the left a
            // box of zero width, not a negative one.
            box[2] = std::max(box[0], std::min(destX + boxWidth, clipX2));
            box[1] = std::max(lineTop, clipY1);
            box[3] = std::max(box[1], std::min(lineTop + height, clipY2));
            cursorSeen = true;
            // The open batch is closed first so that the callback can do its own drawing, and
            // glyphs to its left are submitted before it. The cursor's glyph then gets a batch of
            // its own between the two callbacks, and -1 makes the next glyph open a new one.
            if (batch && batchPage >= 0)
                batch->endBatch();
            batchPage = -1;
            callback(this, user, K_CURSOR_BEFORE_GLYPH, box[0], box[1], box[2], box[3]);
            if (visible) {
                blit();
                batch->endBatch();
                batchPage = -1;
            }
            callback(this, user, K_CURSOR_AFTER_GLYPH, box[0], box[1], box[2], box[3]);
        } else if (visible) {
            blit();
        }
        if (atEnd)
            break;
        if (hasGlyph) {
            pen += glyph.advance + spacing + glyph.pageSpacing;
            if (c == ' ')
                pen += spaceExtra;
        }
        first = false;
    }
    if (batch && batchPage >= 0)
        batch->endBatch();
    // Runs after the last batch is closed, so what it draws comes after the whole string.
    if (cursorSeen)
        callback(this, user, K_CURSOR_AFTER_STRING, box[0], box[1], box[2], box[3]);
}

// Calls visit with position, pen and advance for each character until it returns true, which is
// also the result. The terminator gets a visit too, with the advance of a space, so the place
// behind the text can be found. A character without a glyph is visited with advance 0. The pen
// moves as in draw at zoom 1.
template <typename Visit>
bool KTextFace::walkPen(const char* text, float pen, float spacing, int32_t encoding, Visit visit) {
    Reader reader(resolveEncoding(encoding), text);
    bool first = true;
    for (int32_t position = 0;; position++) {
        int32_t c = reader.next();
        KTextGlyphMetrics glyph;
        bool hasGlyph = lookupGlyph(c == 0 ? ' ' : c, &glyph);
        if (hasGlyph && !first)
            pen += glyph.offsetX;
        if (visit(position, pen, hasGlyph ? glyph.advance : 0.0f))
            return true;
        if (c == 0)
            return false;
        if (hasGlyph) {
            pen += glyph.advance + spacing + glyph.pageSpacing;
            if (c == ' ')
                pen += spaceExtra;
        }
        first = false;
    }
}

// Finds the left and right edge of the character at index. For a text of three characters, index 3
// is the place behind the last one and is found, while 4 is not.
bool KTextFace::charPosition(const char* text, float x1, float x, float spacing, int32_t index, bool roundPen,
                             float* left, float* right, int32_t encoding) {
    float foundLeft = 0, foundAdvance = 0;
    if (prepare() && index >= 0 &&
        walkPen(text, x1 + x, spacing, encoding, [&](int32_t position, float pen, float advance) {
            if (position != index)
                return false;
            foundLeft = pen;
            foundAdvance = advance;
            return true;
        })) {
        // Only the left edge is rounded and the advance is added to it, so rounding does not
        // change the character's width.
        float at = roundPen ? roundHalfUp(foundLeft) : foundLeft;
        if (left)
            *left = at;
        if (right)
            *right = at + foundAdvance;
        return true;
    }
    // Without a match both edges are set to x1, so the outputs are written either way.
    if (left)
        *left = x1;
    if (right)
        *right = x1;
    return false;
}

// Finds the character whose span reaches beyond queryX. A point left of the text gives 0 with
// clamp and -1 without.
int32_t KTextFace::charIndexAt(const char* text, float x1, float x, float spacing, float queryX, bool clamp,
                               int32_t encoding) {
    if (!prepare())
        return -1;
    float start = x1 + x;
    if (queryX < start)
        return clamp ? 0 : -1;
    int32_t last = 0;
    // A point in the gap that spacing leaves goes to the next character.
    if (walkPen(text, start, spacing, encoding, [&](int32_t position, float pen, float advance) {
            last = position;
            return queryX < pen + advance;
        }))
        return last;
    // No span reached the point, so last is the terminator's position: with clamp, a point far to
    // the right of three characters gives 3.
    return clamp ? last : -1;
}

// Line operations.

void KTextFace::formatLong(int32_t value, char* out) {
    // The longest value, -2147483648, takes 11 characters and a terminator. At four bytes each
    // that is 48 bytes, which fits the 64-byte buffers of the callers.
    char digits[16];
    snprintf(digits, sizeof(digits), "%ld", static_cast<long>(value));
    int32_t encoding = getEncoding();
    int32_t position = 0;
    for (const char* p = digits; *p; p++)
        encodeChar(encoding, out, &position, *p);
    encodeChar(encoding, out, &position, 0);
}

void KTextFace::drawString(const char* text, int32_t x, int32_t y, float spacing, int32_t encoding) {
    draw(text, static_cast<float>(x), static_cast<float>(y), spacing, 1.0f, true, encoding);
}

void KTextFace::drawStringF(const char* text, float x, float y, float spacing, float zoom, int32_t encoding) {
    draw(text, x, y, spacing, zoom, false, encoding);
}

void KTextFace::drawStringFromRight(const char* text, int32_t xRight, int32_t y, float spacing) {
    drawFromRight(text, static_cast<float>(xRight), static_cast<float>(y), spacing);
}

void KTextFace::drawStringFromRightF(const char* text, float xRight, float y, float spacing) {
    drawFromRight(text, xRight, y, spacing);
}

void KTextFace::drawStringCentered(const char* text, int32_t x1, int32_t x2, int32_t y, float spacing) {
    // The width loses its fraction here. Between 10 and 110 a text 35.7 wide counts as 35 and
    // starts at 10 + 65 / 2 = 42. A text wider than the span starts left of x1 and sticks out on
    // both sides.
    int32_t width = static_cast<int32_t>(getStringWidth(text, spacing, 1.0f, getEncoding()));
    drawString(text, x1 + (x2 - x1 - width) / 2, y, spacing, getEncoding());
}

void KTextFace::drawStringCenteredF(const char* text, float x1, float x2, float y, float spacing) {
    float width = getStringWidth(text, spacing, 1.0f, getEncoding());
    drawStringF(text, x1 + (x2 - x1 - width) / 2, y, spacing, 1.0f, getEncoding());
}

void KTextFace::drawLong(int32_t value, int32_t x, int32_t y, float spacing) {
    char text[64];
    formatLong(value, text);
    drawString(text, x, y, spacing, getEncoding());
}

void KTextFace::drawLongFromRight(int32_t value, int32_t xRight, int32_t y, float spacing) {
    char text[64];
    formatLong(value, text);
    drawStringFromRight(text, xRight, y, spacing);
}

void KTextFace::drawLongCentered(int32_t value, int32_t x1, int32_t x2, int32_t y, float spacing) {
    char text[64];
    formatLong(value, text);
    drawStringCentered(text, x1, x2, y, spacing);
}

void KTextFace::drawLongF(int32_t value, float x, float y, float spacing, float zoom) {
    char text[64];
    formatLong(value, text);
    drawStringF(text, x, y, spacing, zoom, getEncoding());
}

void KTextFace::drawLongFromRightF(int32_t value, float xRight, float y, float spacing) {
    char text[64];
    formatLong(value, text);
    drawStringFromRightF(text, xRight, y, spacing);
}

void KTextFace::drawLongCenteredF(int32_t value, float x1, float x2, float y, float spacing) {
    char text[64];
    formatLong(value, text);
    drawStringCenteredF(text, x1, x2, y, spacing);
}

void KTextFace::drawStringClipped(const char* text, int32_t clipX1, int32_t clipY1, int32_t clipX2,
                                  int32_t clipY2, int32_t x, int32_t y, float spacing, int32_t cursorIndex,
                                  KTextCursorCallback callback, void* user, int32_t encoding) {
    drawClipped(text, static_cast<float>(clipX1), static_cast<float>(clipY1), static_cast<float>(clipX2),
                static_cast<float>(clipY2), static_cast<float>(x), static_cast<float>(y), spacing,
                cursorIndex, callback, user, true, encoding);
}

void KTextFace::drawStringClippedF(const char* text, float clipX1, float clipY1, float clipX2, float clipY2,
                                   float x, float y, float spacing, int32_t cursorIndex,
                                   KTextCursorCallback callback, void* user, int32_t encoding) {
    drawClipped(text, clipX1, clipY1, clipX2, clipY2, x, y, spacing, cursorIndex, callback, user, false,
                encoding);
}

bool KTextFace::getCharPosition(const char* text, int32_t x1, int32_t x2, int32_t x, float spacing,
                                int32_t index, int32_t* left, int32_t* right, int32_t encoding) {
    (void)x2;
    float l, r;
    // charPosition fills both values even when it fails, so l and r are set in either case and a
    // missing character reports x1.
    bool found = charPosition(text, static_cast<float>(x1), static_cast<float>(x), spacing, index, true, &l,
                              &r, encoding);
    if (left)
        *left = static_cast<int32_t>(l);
    if (right)
        *right = static_cast<int32_t>(r);
    return found;
}

bool KTextFace::getCharPositionF(const char* text, float x1, float x2, float x, float spacing, int32_t index,
                                 float* left, float* right, int32_t encoding) {
    (void)x2;
    return charPosition(text, x1, x, spacing, index, false, left, right, encoding);
}

int32_t KTextFace::getCharIndexAt(const char* text, int32_t x1, int32_t x2, int32_t x, float spacing,
                                  int32_t queryX, bool clamp, int32_t encoding) {
    (void)x2;
    return charIndexAt(text, static_cast<float>(x1), static_cast<float>(x), spacing,
                       static_cast<float>(queryX), clamp, encoding);
}

int32_t KTextFace::getCharIndexAtF(const char* text, float x1, float x2, float x, float spacing, float queryX,
                                   bool clamp, int32_t encoding) {
    (void)x2;
    return charIndexAt(text, x1, x, spacing, queryX, clamp, encoding);
}

// Multi-line operations.

void KTextFace::drawMultiline(KTextMultilineParams params) {
    if (!prepare() || !hasGlyphs())
        return;
    layoutText(this, getEncoding(), params.text, params.x1, params.y, params.x2, 0, params.style, 0, 0,
               params.spacing, params.lineHeight, getLineSpacing(), K_LAYOUT_DRAW, nullptr);
}

int32_t KTextFace::getMultilineWidth(KTextMultilineParams params) {
    if (!prepare() || !hasGlyphs())
        return 0;
    return static_cast<int32_t>(layoutText(this, getEncoding(), params.text, params.x1, params.y, params.x2,
                                           0, params.style, 0, 0, params.spacing, params.lineHeight,
                                           getLineSpacing(), K_LAYOUT_WIDTH, nullptr));
}

int32_t KTextFace::getMultilineHeight(KTextMultilineParams params) {
    if (!prepare() || !hasGlyphs())
        return 0;
    // layoutText returns the bottom edge in the caller's coordinates, so y is taken off. Two lines
    // of height 16 with a gap of 4 from y = 20 end at 56, a height of 36.
    return static_cast<int32_t>(layoutText(this, getEncoding(), params.text, params.x1, params.y, params.x2,
                                           0, params.style, 0, 0, params.spacing, params.lineHeight,
                                           getLineSpacing(), K_LAYOUT_HEIGHT, nullptr)) -
           params.y;
}

void KTextFace::drawMultilineClipped(KTextClippedParams params) {
    if (!prepare() || !hasGlyphs())
        return;
    KTextLayoutIO io;
    io.cursorIndex = params.cursorIndex;
    io.cursorCallback = params.cursorCallback;
    io.cursorUser = params.cursorUser;
    layoutText(this, getEncoding(), params.text, params.x1, params.y, params.x2, params.bottom, params.style,
               params.scrollX, params.scrollY, params.spacing, params.lineHeight, getLineSpacing(),
               K_LAYOUT_DRAW_CLIPPED, &io);
}

bool KTextFace::getMultilineCharPosition(KTextCaretParams params) {
    if (!prepare() || !hasGlyphs())
        return false;
    KTextLayoutIO io;
    io.charIndex = params.charIndex;
    layoutText(this, getEncoding(), params.text, params.x1, params.y, params.x2, params.bottom, params.style,
               params.scrollX, params.scrollY, params.spacing, params.lineHeight, getLineSpacing(),
               K_LAYOUT_CARET, &io);
    // Without a match the caller's variables keep their values, unlike in getCharPosition, which
    // sets them to x1.
    if (io.found) {
        if (params.leftOut)
            *params.leftOut = static_cast<int32_t>(io.left);
        if (params.topOut)
            *params.topOut = static_cast<int32_t>(io.top);
        if (params.rightOut)
            *params.rightOut = static_cast<int32_t>(io.right);
        if (params.bottomOut)
            *params.bottomOut = static_cast<int32_t>(io.bottom);
    }
    return io.found;
}

int32_t KTextFace::getMultilineCharIndexAt(KTextHitParams params) {
    if (!prepare() || !hasGlyphs())
        return -1;
    KTextLayoutIO io;
    io.queryX = params.queryX;
    io.queryY = params.queryY;
    layoutText(this, getEncoding(), params.text, params.x1, params.y, params.x2, params.bottom, params.style,
               params.scrollX, params.scrollY, params.spacing, params.lineHeight, getLineSpacing(),
               K_LAYOUT_HIT, &io);
    // Stays -1 when queryY lies above the first line or below the last.
    return io.hitIndex;
}

// Breaks the text into paragraphs at line feeds and each paragraph into lines, then does per line
// what mode asks: draw, draw clipped, find a caret or find a hit. Width mode returns the widest
// line, a hit returns that line's top, and otherwise the result is the bottom of the last line.
// All modes share the same breaking and placing, so carets and hits match what is drawn.
float KTextFace::layoutText(KTextFace* font, int32_t encoding, const char* text, int32_t x1, int32_t y,
                            int32_t x2, int32_t bottom, int32_t style, int32_t scrollX, int32_t scrollY,
                            float spacing, float lineHeight, float lineGap, int32_t mode, KTextLayoutIO* io) {
    if (!font)
        return 0;
    // Lets the code below use io without checking it when the caller passed none.
    KTextLayoutIO unused;
    if (!io)
        io = &unused;
    if (mode == K_LAYOUT_CARET)
        io->found = false;
    if (mode == K_LAYOUT_HIT)
        io->hitIndex = -1;
    if (lineHeight < 0)
        lineHeight = static_cast<float>(font->getHeightPix());
    const float available = static_cast<float>(x2 - x1);
    const bool justified = style == K_TEXT_JUSTIFIED || style == K_TEXT_JUSTIFIED_BREAK_ANYWHERE ||
                           style == K_TEXT_JUSTIFIED_KEEP_BLANKS;
    float lineTop = static_cast<float>(y);
    float widest = 0;

    std::vector<int32_t> paragraph;
    paragraph.reserve(kMaxParagraph);
    // One unit more than the longest paragraph, for the terminator. The vector keeps its size from
    // here on, which keeps lineText valid for all lines.
    std::vector<int32_t> line(kMaxParagraph + 1);
    const char* lineText = reinterpret_cast<const char*>(line.data());
    Reader reader(encoding, text);
    int32_t decoded = 0;
    bool moreText = true;

    while (moreText) {
        // One paragraph: up to the next line feed or the end.
        paragraph.clear();
        // Position of the paragraph's first character in the whole text. The count includes the
        // line feeds, so positions within a paragraph can be turned into text positions and back.
        const int32_t base = decoded;
        for (;;) {
            int32_t c = reader.next();
            if (c == 0) {
                moreText = false;
                break;
            }
            decoded++;
            if (c == '\n')
                break;
            // Control characters, tabs included, and byte order marks are dropped, as is whatever
            // exceeds kMaxParagraph; reading still goes on to the line feed.
            if (c >= 32 && c != kByteOrderMark && static_cast<int32_t>(paragraph.size()) < kMaxParagraph)
                paragraph.push_back(c);
        }

        bool breakAnywhere =
            style == K_TEXT_JUSTIFIED_BREAK_ANYWHERE || style == K_TEXT_JUSTIFIED_KEEP_BLANKS;
        const int32_t count = static_cast<int32_t>(paragraph.size());
        int32_t start = 0;
        // The body runs once even for an empty paragraph, so a blank line takes its height: "a",
        // two line feeds and "b" make three lines.
        do {
            int32_t lineEnd = 0, nextStart = 0;
            if (count > 0) {
                // getCharWidth counts the offset of each character, but a drawn line ignores that
                // of its first one, so it is taken off in advance.
                float width = -font->getCharOffsetX(paragraph[start]);
                int32_t i = start, breakAt = -1;
                while (width <= available && i < count) {
                    int32_t c = paragraph[i];
                    // Noted before the character's width is added, so the character that overflows
                    // can itself be the break. With 25 available and characters 10 wide that may
                    // break anywhere, the third one overflows and the line ends after two.
                    if (isBlank(c) || breakAnywhere)
                        breakAt = i;
                    width += font->getCharWidth(c, spacing);
                    // A character in this range allows breaks from the next character on, for the
                    // rest of the paragraph. It is set after the check above, so the line can
                    // break behind this character but not, on its account, before it.
                    if (c >= 0x1000 && c <= 0xFFFF && c != kByteOrderMark)
                        breakAnywhere = true;
                    i++;
                }
                // The width is checked as well, because the last character can be the one that
                // overflows, and i has reached count then too.
                bool restFits = i >= count && width <= available;
                if (restFits) {
                    lineEnd = count;
                } else if (breakAt >= 0) {
                    lineEnd = breakAt;
                } else {
                    // A word wider than the box overflows it on a line of its own.
                    lineEnd = i;
                    while (lineEnd < count && !isBlank(paragraph[lineEnd]))
                        lineEnd++;
                }
                // Takes at least one character per line; in a box too narrow for any, start would
                // otherwise not move and the loop would not end.
                lineEnd = std::max(lineEnd, start + 1);
                nextStart = lineEnd;
                // Blanks at a break belong to neither line: the next one starts after them and
                // this one ends before them. For "ab cd" broken at the blank, lineEnd is 2 and
                // nextStart 3. The blank-keeping style leaves them in the text of the lines.
                if (style != K_TEXT_JUSTIFIED_KEEP_BLANKS) {
                    while (nextStart < count && isBlank(paragraph[nextStart]))
                        nextStart++;
                    while (lineEnd > start && isBlank(paragraph[lineEnd - 1]))
                        lineEnd--;
                }
            }
            const bool lastLine = nextStart >= count;
            const int32_t lineLength = lineEnd - start;
            std::copy(paragraph.begin() + start, paragraph.begin() + lineEnd, line.begin());
            line[lineLength] = 0;

            float extraPerChar = 0, extraPerSpace = 0;
            if (justified && !lastLine) {
                // Measured without the previous line's extra.
                font->setJustifySpacing(0);
                float width = font->getStringWidth(lineText, spacing, 1.0f, K_UTF32);
                if (breakAnywhere) {
                    // Spreads the missing width over the gaps between characters: 100 available,
                    // 88 used and 5 characters give 12 / 4 = 3 each. A single character has no
                    // gap, and the check avoids a division by zero.
                    if (lineLength > 1)
                        extraPerChar = (available - width) / static_cast<float>(lineLength - 1);
                } else {
                    int32_t spaces =
                        static_cast<int32_t>(std::count(line.begin(), line.begin() + lineLength, ' '));
                    // Here only the spaces grow, so 12 missing over 3 spaces gives 4 each. A line
                    // without spaces stays as it is.
                    if (spaces > 0)
                        extraPerSpace = (available - width) / static_cast<float>(spaces);
                }
            }
            // The extra reaches the drawing and locating calls below through the font, not as an
            // argument, so it must be set before them.
            if (mode != K_LAYOUT_HEIGHT)
                font->setJustifySpacing(extraPerSpace);
            const float spacingOfLine = spacing + extraPerChar;

            float lineX = static_cast<float>(x1);
            if (style == K_TEXT_RIGHT || style == K_TEXT_CENTER || mode == K_LAYOUT_WIDTH) {
                float width = font->getStringWidth(lineText, spacingOfLine, 1.0f, K_UTF32);
                if (style == K_TEXT_RIGHT)
                    lineX = static_cast<float>(x2) - width;
                else if (style == K_TEXT_CENTER)
                    lineX = static_cast<float>(x1) + (available - width) / 2;
                widest = std::max(widest, width);
            }
            // One whole-pixel start is used for drawing, carets and hits alike; separate rounding
            // could shift them against each other.
            const int32_t x = static_cast<int32_t>(roundHalfUp(lineX));

            // The index of a text position within this line, or -1.
            auto indexInLine = [&](int32_t index) {
                int32_t inLine = index - base - start;
                // The place behind a line's last character counts only on the paragraph's last
                // line. If four characters split two and two, index 2 is refused by the first line
                // and becomes 0 in the second.
                if (index < 0 || inLine < 0 || inLine > lineLength || (inLine == lineLength && !lastLine))
                    return -1;
                return inLine;
            };

            switch (mode) {
            case K_LAYOUT_DRAW:
                font->drawString(lineText, x, static_cast<int32_t>(lineTop), spacingOfLine, K_UTF32);
                break;
            case K_LAYOUT_DRAW_CLIPPED: {
                int32_t rowTop = static_cast<int32_t>(lineTop) + scrollY;
                int32_t rowBottom = rowTop + static_cast<int32_t>(lineHeight);
                // Skips rows wholly outside the box. The clipped call wants offsets from the box's
                // corner, hence the subtraction of x1 and y.
                if (rowBottom >= y && rowTop < bottom)
                    font->drawStringClipped(lineText, x1, y, x2, bottom, x - x1 + scrollX, rowTop - y,
                                            spacingOfLine, indexInLine(io->cursorIndex), io->cursorCallback,
                                            io->cursorUser, K_UTF32);
                break;
            }
            case K_LAYOUT_CARET: {
                int32_t index = indexInLine(io->charIndex);
                float left, right;
                if (index >= 0 &&
                    font->getCharPositionF(lineText, static_cast<float>(x1), static_cast<float>(x2),
                                           static_cast<float>(x - x1 + scrollX), spacingOfLine, index, &left,
                                           &right, K_UTF32)) {
                    io->found = true;
                    io->left = left;
                    io->right = right;
                    // The vertical edges are counted from y, while left and right already include
                    // x1.
                    io->top = lineTop - static_cast<float>(y) + static_cast<float>(scrollY);
                    io->bottom = io->top + lineHeight;
                }
                break;
            }
            case K_LAYOUT_HIT: {
                float top = lineTop - static_cast<float>(y) + static_cast<float>(scrollY);
                float queryY = static_cast<float>(io->queryY);
                // The band includes the gap below the line and ends where the next begins, so a
                // point between two lines belongs to the upper one.
                if (queryY >= top && queryY < top + lineHeight + lineGap) {
                    int32_t index =
                        font->getCharIndexAtF(lineText, static_cast<float>(x1), static_cast<float>(x2),
                                              static_cast<float>(x - x1 + scrollX), spacingOfLine,
                                              static_cast<float>(io->queryX), true, K_UTF32);
                    // Goes from a position in the line back to one in the whole text, the reverse
                    // of indexInLine.
                    io->hitIndex = index < 0 ? -1 : index + base + start;
                    // This return bypasses the reset at the end, so the extra is cleared here;
                    // otherwise the font would go on stretching spaces in later calls.
                    font->setJustifySpacing(0);
                    return lineTop;
                }
                break;
            }
            default:
                break;
            }

            lineTop += lineHeight + lineGap;
            start = nextStart;
        } while (start < count);
    }
    font->setJustifySpacing(0);
    // The loop adds a gap after each line, and the one after the last line is taken off.
    return mode == K_LAYOUT_WIDTH ? widest : lineTop - lineGap;
}
