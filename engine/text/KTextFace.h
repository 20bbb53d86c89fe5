#pragma once

#include "engine/system/KObjectBase.h"

#include <cstdint>

class KTextFace;
class KGraphic;

// Text encodings; -1 in a font operation means the font's own encoding.
enum KTextEncoding : int32_t {
    K_ANSI = 0,
    K_UTF8 = 1,
    K_UTF16 = 2, // machine order (little-endian)
    K_UTF16LE = 3,
    K_UTF16BE = 4,
    K_UTF32 = 5,
};

// Layout styles of the multi-line operations.
enum KTextStyle : int32_t {
    K_TEXT_LEFT = 0,
    K_TEXT_RIGHT = 1,
    K_TEXT_CENTER = 2,
    K_TEXT_JUSTIFIED = 3,
    K_TEXT_JUSTIFIED_BREAK_ANYWHERE = 4,
    K_TEXT_JUSTIFIED_KEEP_BLANKS = 5, // as 4, keeping blanks at line breaks
};

// Phases of the cursor callback.
enum KTextCursorPhase : int32_t {
    K_CURSOR_BEFORE_GLYPH = 0,
    K_CURSOR_AFTER_GLYPH = 1,
    K_CURSOR_AFTER_STRING = 2,
};

// Called around the glyph at the cursor index of a clipped draw, and once after the string,
// always with the cursor box (left, top, right, bottom).
typedef void (*KTextCursorCallback)(KTextFace* font, void* user, int32_t phase, float left, float top,
                                    float right, float bottom);

struct KTextMultilineParams {
    const char* text = nullptr;
    int32_t x1 = 0, x2 = 0, y = 0;
    int32_t style = K_TEXT_LEFT;
    float spacing = 0;
    float lineHeight = -1; // negative: the font's height
};

struct KTextClippedParams {
    const char* text = nullptr;
    int32_t x1 = 0, y = 0, x2 = 0, bottom = 0;
    int32_t style = K_TEXT_LEFT;
    int32_t scrollX = 0, scrollY = 0; // added to every line's position
    float spacing = 0;
    int32_t cursorIndex = -1;
    KTextCursorCallback cursorCallback = nullptr;
    void* cursorUser = nullptr;
    float lineHeight = -1;
};

struct KTextCaretParams {
    const char* text = nullptr;
    int32_t x1 = 0, y = 0, x2 = 0, bottom = 0;
    int32_t style = K_TEXT_LEFT;
    int32_t scrollX = 0, scrollY = 0;
    float spacing = 0;
    int32_t charIndex = 0;
    int32_t* leftOut = nullptr;
    int32_t* topOut = nullptr;
    int32_t* rightOut = nullptr;
    int32_t* bottomOut = nullptr;
    float lineHeight = -1;
};

struct KTextHitParams {
    const char* text = nullptr;
    int32_t x1 = 0, y = 0, x2 = 0, bottom = 0;
    int32_t style = K_TEXT_LEFT;
    int32_t scrollX = 0, scrollY = 0;
    float spacing = 0;
    int32_t queryX = 0, queryY = 0;
    float lineHeight = -1;
};

// Modes of the multi-line layout.
enum KTextLayoutMode : int32_t {
    K_LAYOUT_HEIGHT = 0,
    K_LAYOUT_DRAW = 1,
    K_LAYOUT_DRAW_CLIPPED = 2,
    K_LAYOUT_CARET = 3,
    K_LAYOUT_HIT = 4,
    K_LAYOUT_WIDTH = 5,
};

// What a layout mode takes and gives besides the box.
struct KTextLayoutIO {
    // K_LAYOUT_DRAW_CLIPPED
    int32_t cursorIndex = -1;
    KTextCursorCallback cursorCallback = nullptr;
    void* cursorUser = nullptr;
    // K_LAYOUT_CARET: in charIndex; out found and the box (x absolute, y from the box top)
    int32_t charIndex = -1;
    bool found = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    // K_LAYOUT_HIT: in query x (absolute) and y (from the box top); out the index or -1
    int32_t queryX = 0, queryY = 0;
    int32_t hitIndex = -1;
};

// What a font knows about one character, for the shared pen walk.
struct KTextGlyphMetrics {
    float srcX1 = 0, srcY1 = 0, srcX2 = 0, srcY2 = 0; // source rectangle on the page, exclusive ends
    float advance = 0;
    float offsetX = 0;     // pen move before every character but the first
    float offsetY = 0;     // from the line top to the glyph's top
    float left = 0;        // from the rounded pen to the glyph's left edge
    float pageSpacing = 0; // extra advance of the glyph's page
    int32_t page = 0;
};

// The engine's font interface: raw texts in one of six encodings, drawn, measured, clipped and
// hit-tested by line or laid out in a box. The bitmap and TrueType fonts supply their glyphs;
// the pen walk they share lives here.
class KTextFace : public KObjectBase {
  public:
    static constexpr int32_t kMaxParagraph = 4094;

    KTextFace() = default;
    ~KTextFace() override = default;
    KTextFace(const KTextFace&) = delete;
    KTextFace& operator=(const KTextFace&) = delete;

    virtual int32_t getEncoding() = 0;
    virtual int32_t getHeightPix() = 0;
    virtual float getStringWidth(const char* text, float spacing = 0, float scale = 1, int32_t encoding = -1);
    virtual float getNCharWidth(const char* text, int32_t count, float spacing = 0, float scale = 1);
    virtual float getCharWidth(int32_t codePoint, float spacing = 0);
    virtual float getCharOffsetX(int32_t codePoint);
    virtual void setColor(float r, float g, float b, float a) = 0;
    virtual void setBlitColor(float r, float g, float b, float a);
    virtual void setBlend(float alpha);
    virtual void setBlendMode(int32_t mode) = 0;
    virtual void drawLong(int32_t value, int32_t x, int32_t y, float spacing = 0);
    virtual void drawString(const char* text, int32_t x, int32_t y, float spacing = 0, int32_t encoding = -1);
    virtual void drawLongFromRight(int32_t value, int32_t xRight, int32_t y, float spacing = 0);
    virtual void drawStringFromRight(const char* text, int32_t xRight, int32_t y, float spacing = 0);
    virtual void drawLongCentered(int32_t value, int32_t x1, int32_t x2, int32_t y, float spacing = 0);
    virtual void drawStringCentered(const char* text, int32_t x1, int32_t x2, int32_t y, float spacing = 0);
    virtual void drawStringClipped(const char* text, int32_t clipX1, int32_t clipY1, int32_t clipX2,
                                   int32_t clipY2, int32_t x, int32_t y, float spacing = 0,
                                   int32_t cursorIndex = -1, KTextCursorCallback callback = nullptr,
                                   void* user = nullptr, int32_t encoding = -1);
    virtual bool getCharPosition(const char* text, int32_t x1, int32_t x2, int32_t x, float spacing,
                                 int32_t index, int32_t* left, int32_t* right, int32_t encoding = -1);
    virtual int32_t getCharIndexAt(const char* text, int32_t x1, int32_t x2, int32_t x, float spacing,
                                   int32_t queryX, bool clamp, int32_t encoding = -1);
    virtual void drawLongF(int32_t value, float x, float y, float spacing = 0, float zoom = 1);
    virtual void drawStringF(const char* text, float x, float y, float spacing = 0, float zoom = 1,
                             int32_t encoding = -1);
    virtual void drawLongFromRightF(int32_t value, float xRight, float y, float spacing = 0);
    virtual void drawStringFromRightF(const char* text, float xRight, float y, float spacing = 0);
    virtual void drawLongCenteredF(int32_t value, float x1, float x2, float y, float spacing = 0);
    virtual void drawStringCenteredF(const char* text, float x1, float x2, float y, float spacing = 0);
    virtual void drawStringClippedF(const char* text, float clipX1, float clipY1, float clipX2, float clipY2,
                                    float x, float y, float spacing = 0, int32_t cursorIndex = -1,
                                    KTextCursorCallback callback = nullptr, void* user = nullptr,
                                    int32_t encoding = -1);
    virtual bool getCharPositionF(const char* text, float x1, float x2, float x, float spacing, int32_t index,
                                  float* left, float* right, int32_t encoding = -1);
    virtual int32_t getCharIndexAtF(const char* text, float x1, float x2, float x, float spacing,
                                    float queryX, bool clamp, int32_t encoding = -1);
    virtual bool hasChar(int32_t codePoint);
    virtual float getLineSpacing();
    virtual void setLineSpacing(float spacing);
    virtual void setJustifySpacing(float spacing);
    virtual void drawMultiline(KTextMultilineParams params);
    virtual int32_t getMultilineWidth(KTextMultilineParams params);
    virtual int32_t getMultilineHeight(KTextMultilineParams params);
    virtual void drawMultilineClipped(KTextClippedParams params);
    virtual bool getMultilineCharPosition(KTextCaretParams params);
    virtual int32_t getMultilineCharIndexAt(KTextHitParams params);

    // Encodings.

    // False without data; otherwise the encoding its signature shows (ANSI without one). The
    // signature is not skipped: it decodes as U+FEFF, which layout and fonts ignore.
    static bool detectEncoding(const void* data, int32_t length, int32_t* encoding);
    // The next (forward) or previous code point; moves position (in units) over it. 0 at the
    // terminator, and backward at the start of the text.
    static int32_t decodeChar(int32_t encoding, const char* text, int32_t* position, bool forward);
    // Writes one code point at position (in units) and moves it.
    static void encodeChar(int32_t encoding, char* buffer, int32_t* position, int32_t codePoint);
    static int32_t getTextLength(int32_t encoding, const char* text);
    // Bytes per unit of an encoding.
    static int32_t getUnitSize(int32_t encoding);

    // Lays a text out in the box x1..x2 from y down, line by line, and measures, draws, clips or
    // hit-tests it (mode). Returns the widest line (K_LAYOUT_WIDTH) or the bottom of the last
    // line. Not re-entrant per font: it sets the font's justify spacing while it runs.
    static float layoutText(KTextFace* font, int32_t encoding, const char* text, int32_t x1, int32_t y,
                            int32_t x2, int32_t bottom, int32_t style, int32_t scrollX, int32_t scrollY,
                            float spacing, float lineHeight, float lineGap, int32_t mode, KTextLayoutIO* io);

  protected:
    // The glyph a font draws for a code point; false when it has none.
    virtual bool lookupGlyph(int32_t codePoint, KTextGlyphMetrics* glyph) = 0;
    // The picture of a glyph page, or none.
    virtual KGraphic* getPagePicture(int32_t page) = 0;
    // Called before every operation; false when the font can't measure or draw anything.
    virtual bool prepare() { return true; }
    // Whether the multi-line operations have any glyphs to lay out.
    virtual bool hasGlyphs() = 0;
    // Cursor boxes in clipped draws span the larger of the advance and the glyph's width.
    virtual bool cursorSpansAdvance() { return false; }
    // Whether getStringWidth counts the justify spacing after spaces.
    virtual bool widthCountsSpaceExtra() { return true; }
    // The font's alpha for every glyph.
    float alpha = 1.0f;
    float spaceExtra = 0;
    float lineSpacing = 0;

  private:
    float measure(const char* text, int32_t count, float spacing, int32_t encoding, bool withSpaceExtra);
    // Walks the pen along the text from pen on: visit(position, left edge, advance) for every
    // character and then for the text's end, until it returns true; whether it did.
    template <typename Visit>
    bool walkPen(const char* text, float pen, float spacing, int32_t encoding, Visit visit);
    void draw(const char* text, float x, float y, float spacing, float zoom, bool roundPen, int32_t encoding);
    void drawFromRight(const char* text, float xRight, float y, float spacing);
    void drawClipped(const char* text, float clipX1, float clipY1, float clipX2, float clipY2, float x,
                     float y, float spacing, int32_t cursorIndex, KTextCursorCallback callback, void* user,
                     bool roundPen, int32_t encoding);
    bool charPosition(const char* text, float x1, float x, float spacing, int32_t index, bool roundPen,
                      float* left, float* right, int32_t encoding);
    int32_t charIndexAt(const char* text, float x1, float x, float spacing, float queryX, bool clamp,
                        int32_t encoding);
    int32_t resolveEncoding(int32_t encoding);
    void formatLong(int32_t value, char* out);
};
