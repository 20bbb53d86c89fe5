#pragma once

#include "engine/text/KText.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/SharedItem.h"

#include <cstdint>
#include <string>
#include <vector>

class KTextFace;

namespace Pine {

// The framework's font: a TrueType face, or a bitmap face whose glyphs lie on up to eight glyph
// pages described by an XML file. It adds the metrics the text layout needs and widths that
// understand colour codes ("^RRGGBB^") and embedded images ("|id|").
class PineFont {
  public:
    static constexpr int kMaxPages = 8;

    PineFont();
    explicit PineFont(const std::wstring& path);
    PineFont(const PineFont& other);
    PineFont& operator=(const PineFont&) = delete;

    virtual void Reset();
    virtual bool ParseXMLFile(const std::wstring& path);
    virtual ~PineFont();
    virtual bool LoadFontNarrow(const std::string& path);
    virtual bool LoadFont(const std::wstring& path);
    // Fonts are read from files only.
    virtual bool LoadFontFromStrings(const std::string& first, const std::string& second);
    // TrueType only: the pixel height asked of the face.
    virtual void SetSize(int size);
    virtual int GetAscent() { return ascent; }
    virtual int GetLeading() { return leading; }
    virtual int GetDescent();
    virtual int GetHeight();
    virtual int GetKerning() { return characterSpacing; }
    virtual void SetKerning(int spacing);
    virtual int GetLineSpacing();
    virtual int GetLineHeight();
    virtual int StringWidth(const std::wstring& text);
    virtual int MaxLineWidth(const std::wstring& text);
    virtual int CharWidth(wchar_t character);
    virtual int GetKerningPair(wchar_t first, wchar_t second);
    virtual std::wstring GetName() { return name; }
    virtual std::wstring GetStyle() { return style; }
    virtual int GetSize() { return size; }
    virtual void SetSizeValue(int value) { size = value; }
    virtual void DrawStringStub() {}
    virtual PineFont* Duplicate();
    // Completes a bitmap face on first use after a load; none while the font is not loaded.
    virtual KTextFace* GetTextFace();

    int FaceStringWidth(const std::wstring& text);
    int SumCharWidths(const std::wstring& text);

    const std::wstring& GetPath() const { return path; }
    bool IsBitmapFont() const;
    // False when the file could not be made into a font (its loader logged why).
    bool IsLoaded() const;
    const std::vector<KTextGlyph>& GetGlyphTable() const { return glyphs; }
    const SharedItemRef<PineImage>& GetGlyphPage(int id) const { return pages[id]; }

    // Text in the engine's UTF-16 form, terminated.
    static std::u16string ToUtf16(const std::wstring& text);

  private:
    void ReleasePages();
    void ApplyPages();
    // Width of an embedded image by its resource id (throws when the id is unknown).
    static int EmbeddedImageWidth(const std::wstring& id);

    KTextFace* face = nullptr;
    SharedItemRef<PineImage> pages[kMaxPages];
    bool pagesApplied = false;
    int characterSpacing = 0;
    std::wstring path;
    std::wstring name;
    std::wstring style;
    int size = 12;
    std::vector<KTextGlyph> glyphs;
    std::vector<KTextGlyph> tableCopy;
    int ascent = 0, descent = 0, leading = 0, height = 0, lineSpacing = 0;
};

} // namespace Pine
