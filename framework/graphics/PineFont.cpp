/*
 * Loads a font either from an XML description with image pages or from a TrueType file, and
 * measures text with it. LoadFont picks the kind by file extension and creates the engine face. A
 * bitmap face starts out empty: ApplyPages hands it the pages and the glyph table on the first
 * measurement or GetTextFace call after a load. The pages are counted handles from the image
 * cache, shared between duplicates, while the face belongs to one font object. StringWidth and
 * MaxLineWidth strip colour codes and embedded images from the text before they measure what is
 * left.
 */
#include "framework/graphics/PineFont.h"

#include "engine/system/KMiscTools.h"
#include "engine/text/KTrueText.h"
#include "framework/app/PineAppBase.h"
#include "framework/graphics/ImageManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "framework/xml/XMLParser.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace Pine {

namespace {

// Glyph fields are 16 bits; values beyond them are held at the nearest end.
int16_t To16(double value) {
    // NaN alone differs from itself. clamp would let it through, and converting NaN to an integer
    // is undefined.
    if (!(value == value))
        return 0;
    return int16_t(std::clamp(value, -32768.0, 32767.0));
}

bool ReadNumber(const XMLElement& element, const wchar_t* name, double* value) {
    auto found = element.attributes.find(name);
    if (found == element.attributes.end())
        return false;
    return StringToDouble(found->second, *value);
}

// True tells that the attribute is present, not that its text was a number.
bool ReadInt(const XMLElement& element, const wchar_t* name, int* value) {
    auto found = element.attributes.find(name);
    if (found == element.attributes.end())
        return false;
    StringToInt(found->second, *value);
    return true;
}

bool ReadText(const XMLElement& element, const wchar_t* name, std::wstring* value) {
    auto found = element.attributes.find(name);
    if (found == element.attributes.end())
        return false;
    *value = found->second;
    return true;
}

} // namespace

// A code point above 0xFFFF becomes a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose top
// bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00. Values beyond Unicode become
// U+FFFD. Where wchar_t has 16 bits, the units pass through unchanged.
std::u16string PineFont::ToUtf16(const std::wstring& text) {
    std::u16string result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        uint32_t code = uint32_t(c);
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            result.push_back(char16_t(0xD800 + (code >> 10)));
            result.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else if (code < 0x10000) {
            result.push_back(char16_t(code));
        } else {
            result.push_back(u'\xFFFD');
        }
    }
    return result;
}

PineFont::PineFont() = default;

PineFont::PineFont(const std::wstring& fontPath) {
    LoadFont(fontPath);
}

// The metrics and names are copied and a bitmap font's pages are shared, but the face is a new
// one. The glyph table last given to the other face is not copied, because this font builds its
// own in ApplyPages. A source without a face gives a copy without a face.
PineFont::PineFont(const PineFont& other)
    : characterSpacing(other.characterSpacing), path(other.path), name(other.name), style(other.style),
      size(other.size), ascent(other.ascent), descent(other.descent), leading(other.leading),
      height(other.height), lineSpacing(other.lineSpacing) {
    if (other.IsBitmapFont()) {
        for (int i = 0; i < kMaxPages; i++)
            pages[i] = other.pages[i];
        glyphs = other.glyphs;
        face = new KText();
    } else if (other.face) {
        // A new face opened from the same file, asked for the same size as the original.
        LoadFont(other.path);
        SetSize(other.size);
    }
    pagesApplied = false;
}

// The face was handed the pages' pictures and the address of tableCopy, so it must go before them.
PineFont::~PineFont() {
    delete face;
    ReleasePages();
}

// The path, the names, the parsed glyphs and the page handles stay. Without a face the widths are
// -1 until the next LoadFont.
void PineFont::Reset() {
    ascent = descent = leading = height = lineSpacing = 0;
    characterSpacing = 0;
    size = 12;
    delete face;
    face = nullptr;
    tableCopy.clear();
    pagesApplied = false;
}

void PineFont::ReleasePages() {
    for (SharedItemRef<PineImage>& page : pages)
        page.Release();
}

// A font without a face is not a bitmap font either, since dynamic_cast of null gives null.
bool PineFont::IsBitmapFont() const {
    return dynamic_cast<KText*>(face) != nullptr;
}

// A TrueType face object exists even when its file could not be used, so it has to be asked. A
// bitmap face is created only after its description was parsed, so its existence is enough.
bool PineFont::IsLoaded() const {
    if (auto* trueType = dynamic_cast<KTrueText*>(face))
        return trueType->isLoaded();
    return face != nullptr;
}

bool PineFont::LoadFontNarrow(const std::string& narrowPath) {
    return LoadFont(WidenString(narrowPath));
}

// Everything of the previous font that refers to pages or glyphs is dropped first, the face before
// the pages it uses. A failed XML load leaves no face. For a TrueType file the result is true
// whatever the face made of it, so callers ask IsLoaded.
bool PineFont::LoadFont(const std::wstring& fontPath) {
    delete face;
    face = nullptr;
    ReleasePages();
    path = fontPath;
    // A reloaded description replaces the glyphs of the one before.
    glyphs.clear();
    tableCopy.clear();
    size_t dot = fontPath.find_last_of(L'.');
    size_t slash = fontPath.find_last_of(L"/\\");
    std::wstring extension;
    // A dot inside a folder name does not start an extension: "fonts.v2/title" has none and goes
    // to the TrueType face.
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        extension = StringToLower(fontPath.substr(dot + 1));
    if (extension == L"xml") {
        if (!ParseXMLFile(fontPath))
            return false;
        face = new KText();
    } else {
        face = new KTrueText(NarrowString(fontPath).c_str());
    }
    pagesApplied = false;
    return true;
}

bool PineFont::LoadFontFromStrings(const std::string&, const std::string&) {
    return false;
}

// Walks the elements with one level of state: the font's metrics at the top, then the contents of
// ImagePlanes or FontTable. It fills the metrics, pages and glyphs but makes no face; LoadFont
// does that after success.
bool PineFont::ParseXMLFile(const std::wstring& filePath) {
    XMLParser parser;
    if (!parser.OpenFile(filePath))
        return false;
    size_t slash = filePath.find_last_of(L"/\\");
    std::wstring folder = slash == std::wstring::npos ? L"" : filePath.substr(0, slash + 1);
    enum { Top, Planes, Table } level = Top;
    XMLElement element;
    while (parser.NextElement(&element)) {
        if (element.type == XMLElement::End) {
            // Only the end of the open section returns to the top. The ends of Plane and Char
            // elements leave the level alone.
            if ((level == Planes && element.value == L"ImagePlanes") ||
                (level == Table && element.value == L"FontTable"))
                level = Top;
            continue;
        }
        if (element.type != XMLElement::Start)
            continue;
        if (level == Top) {
            if (element.value == L"DezudFont") {
                // The leading is worked out from the raised ascent. With height 20, ascent 12 and
                // descent 4, the ascent becomes 14 and the leading 2.
                if (ReadInt(element, L"ascent", &ascent))
                    ascent += 2;
                ReadInt(element, L"descent", &descent);
                ReadInt(element, L"kerning", &characterSpacing);
                ReadInt(element, L"size", &size);
                ReadText(element, L"style", &style);
                ReadText(element, L"name", &name);
                ReadInt(element, L"height", &height);
                leading = height - descent - ascent;
            } else if (element.value == L"ImagePlanes") {
                level = Planes;
            } else if (element.value == L"FontTable") {
                level = Table;
            }
        } else if (level == Planes && element.value == L"Plane") {
            int id = -1;
            std::wstring pagePath;
            // A plane lacking its id or path, or with an id outside 0 to 7, is skipped without
            // failing the load. The range check also protects the write into pages.
            if (!ReadInt(element, L"id", &id) || !ReadText(element, L"path", &pagePath) || id < 0 ||
                id >= kMaxPages)
                continue;
            ImageManager* images = gApp ? gApp->GetImageManager() : nullptr;
            if (!images)
                continue;
            bool isNew = false;
            // The path is tried as written, then relative to the description's folder: for
            // "fonts/title.xml" the page "title_0" is looked for next as "fonts/title_0".
            SharedItemRef<PineImage> page = images->GetImage(pagePath, L"", false, &isNew, true);
            if (!page)
                page = images->GetImage(folder + pagePath, L"", false, &isNew, true);
            // One page that cannot be loaded fails the whole font, because its glyphs would have
            // nothing to draw from.
            if (!page) {
                KMiscTools::logMessage(
                    "Pine::PineFont::ParseXMLFile :XML Font Loading Error:Could not load Glyph "
                    "Page: %s",
                    NarrowString(pagePath).c_str());
                return false;
            }
            pages[id] = page;
        } else if (level == Table && element.value == L"Char") {
            KTextGlyph glyph{};
            std::wstring code;
            // Just the first character of the attribute counts; the glyph stands for a single
            // code.
            if (ReadText(element, L"code", &code) && !code.empty())
                glyph.codePoint = int32_t(code[0]);
            int page = 0;
            if (ReadInt(element, L"graphic_id", &page))
                glyph.page = page;
            double value = 0;
            // The source rectangle is rounded outwards so that no partly covered pixel is cut off:
            // sx1 10.4 and sx2 17.2 become 10 and 18. The advance and offsets round up as well, so
            // 7.1 becomes 8 and -1.5 becomes -1.
            if (ReadNumber(element, L"sx1", &value))
                glyph.x1 = To16(std::floor(value));
            if (ReadNumber(element, L"sy1", &value))
                glyph.y1 = To16(std::floor(value));
            if (ReadNumber(element, L"sx2", &value))
                glyph.x2 = To16(std::ceil(value));
            if (ReadNumber(element, L"sy2", &value))
                glyph.y2 = To16(std::ceil(value));
            if (ReadNumber(element, L"advance", &value))
                glyph.advance = To16(std::ceil(value));
            if (ReadNumber(element, L"x_offset", &value))
                glyph.offsetX = To16(std::ceil(value));
            if (ReadNumber(element, L"y_offset", &value))
                glyph.offsetY = To16(std::ceil(value));
            glyphs.push_back(glyph);
        }
    }
    // The loop ends both at the end of the file and on a parse error; this tells them apart.
    return !parser.HasFailed();
}

// Runs once after each load. It is put off until the face is needed because GetKGraphic may upload
// the page's texture, which parsing the description should not force.
void PineFont::ApplyPages() {
    if (pagesApplied)
        return;
    pagesApplied = true;
    KText* bitmap = dynamic_cast<KText*>(face);
    if (!bitmap)
        return;
    for (int i = 0; i < kMaxPages; i++)
        if (PineImage* page = pages[i].GetObject())
            bitmap->setFontGraphic(page->GetKGraphic(), i);
    // The face receives a bare address without a count, so a zeroed glyph closes the table. The
    // copy is a member so that the address outlives this call, and it must not be resized while
    // the face uses it.
    tableCopy = glyphs;
    tableCopy.push_back(KTextGlyph{});
    bitmap->setFontTable(tableCopy.data());
    for (int i = 0; i < kMaxPages; i++)
        bitmap->setPageSpacing(i, float(characterSpacing));
    bitmap->setLineSpacing(float(lineSpacing));
}

KTextFace* PineFont::GetTextFace() {
    ApplyPages();
    return face;
}

// A bitmap font ignores this and keeps the size from its description.
void PineFont::SetSize(int newSize) {
    KTrueText* trueType = dynamic_cast<KTrueText*>(face);
    if (!trueType)
        return;
    size = newSize;
    trueType->setHeightPix(newSize);
}

int PineFont::GetDescent() {
    // The TrueType face draws from the top of a line, so its whole height lies below the pen.
    // Without that, a wrapped one-line TrueType text would measure 0 high and anything placed
    // or centred by that height would sit a line too high or be cut off.
    if (descent == 0 && dynamic_cast<KTrueText*>(face))
        return GetHeight();
    return descent;
}

int PineFont::GetHeight() {
    if (face)
        return std::max(height, int(face->getHeightPix()));
    return height;
}

// Before the pages are applied, storing the value is enough, because ApplyPages passes it on.
// Afterwards the face must be told directly.
void PineFont::SetKerning(int spacing) {
    characterSpacing = spacing;
    if (!pagesApplied)
        return;
    if (KText* bitmap = dynamic_cast<KText*>(face))
        for (int i = 0; i < kMaxPages; i++)
            bitmap->setPageSpacing(i, float(spacing));
}

int PineFont::GetLineSpacing() {
    if (dynamic_cast<KTrueText*>(face))
        return std::max(lineSpacing, int(face->getLineSpacing()));
    return lineSpacing;
}

// Takes the larger of the font's own line and the face's. With height 20, no line spacing of its
// own, and a face of 18 plus 5, the result is 23.
int PineFont::GetLineHeight() {
    int own = GetHeight() + lineSpacing;
    if (!face)
        return own;
    return std::max(own, int(face->getHeightPix()) + int(face->getLineSpacing()));
}

int PineFont::GetKerningPair(wchar_t, wchar_t) {
    return characterSpacing;
}

// A bitmap font searches its parsed glyphs in order, so the first of two with the same code wins,
// and the character spacing is added to the advance. A character not in the table is left to the
// face. Without a face the result is -1.
int PineFont::CharWidth(wchar_t character) {
    ApplyPages();
    if (!face)
        return -1;
    if (IsBitmapFont())
        for (const KTextGlyph& glyph : glyphs)
            if (glyph.codePoint == int32_t(character))
                return glyph.advance + characterSpacing;
    return int(std::ceil(face->getCharWidth(int32_t(character), 0)));
}

// Does not apply the pages itself. For a bitmap font a caller must have gone through ApplyPages
// first, as StringWidth does.
int PineFont::FaceStringWidth(const std::wstring& text) {
    if (!face)
        return -1;
    std::u16string units = ToUtf16(text);
    return int(face->getStringWidth(reinterpret_cast<const char*>(units.c_str()), 0, 1, K_UTF16));
}

// CharWidth gives -1 without a face, which would add up here, so MaxLineWidth checks for the face
// beforehand.
int PineFont::SumCharWidths(const std::wstring& text) {
    int sum = 0;
    for (wchar_t c : text)
        sum += CharWidth(c);
    return sum;
}

int PineFont::EmbeddedImageWidth(const std::wstring& id) {
    ResourceManager* resources = gApp ? gApp->GetResourceManager() : nullptr;
    if (!resources)
        return 0;
    // A typo in a string table must not end the game: the image is left out.
    try {
        SharedItemRef<PineImage> image = resources->GetImageThrow(id);
        return image ? image->GetWidth() : 0;
    } catch (const ResourceManagerException& error) {
        KMiscTools::logMessage("Pine::PineFont::StringWidth: WARNING : %s", error.what());
        return 0;
    }
}

// Text between carets is dropped and an id between bars counts as its image's width. For
// "^FF0000^Hi|coin|" with a coin 16 wide, the face measures "Hi" and 16 is added. Line breaks are
// not treated specially here; MaxLineWidth handles those.
int PineFont::StringWidth(const std::wstring& text) {
    ApplyPages();
    if (!face)
        return -1;
    std::wstring kept;
    int images = 0;
    bool skipping = false;
    for (size_t i = 0; i < text.size(); i++) {
        wchar_t c = text[i];
        if (c == L'^') {
            skipping = !skipping;
        } else if (c == L'|') {
            // Without a closing bar the rest of the text is taken as the id and the scan stops.
            size_t close = text.find(L'|', i + 1);
            std::wstring id =
                text.substr(i + 1, close == std::wstring::npos ? std::wstring::npos : close - i - 1);
            images += EmbeddedImageWidth(id);
            if (close == std::wstring::npos)
                break;
            i = close;
        } else if (!skipping) {
            kept.push_back(c);
        }
    }
    return FaceStringWidth(kept) + images;
}

// Adds up single character widths line by line, where StringWidth asks the face for the whole
// string, so the two can differ for one line. An open colour code carries over a line break.
int PineFont::MaxLineWidth(const std::wstring& text) {
    ApplyPages();
    if (!face)
        return -1;
    int widest = 0, line = 0;
    std::wstring kept;
    bool skipping = false;
    auto endLine = [&] {
        widest = std::max(widest, SumCharWidths(kept) + line);
        kept.clear();
        line = 0;
    };
    for (size_t i = 0; i < text.size(); i++) {
        wchar_t c = text[i];
        // "\r\n" ends two lines, but the second is empty and cannot raise the maximum.
        if (c == L'\n' || c == L'\r') {
            endLine();
        } else if (c == L'^') {
            skipping = !skipping;
        } else if (c == L'|') {
            size_t close = text.find(L'|', i + 1);
            std::wstring id =
                text.substr(i + 1, close == std::wstring::npos ? std::wstring::npos : close - i - 1);
            line += EmbeddedImageWidth(id);
            if (close == std::wstring::npos)
                break;
            i = close;
        } else if (!skipping) {
            kept.push_back(c);
        }
    }
    // The last line has no break after it and still has to be counted.
    endLine();
    return widest;
}

// The caller owns the new font.
PineFont* PineFont::Duplicate() {
    return new PineFont(*this);
}

} // namespace Pine
