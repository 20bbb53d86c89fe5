/*
 * Shows a wrapped block of text in its own font, colour and alpha, aligned in both directions
 * within its rectangle. The settings come from a style description or from the setters, and
 * SetText converts written line breaks before storing. Draw measures the text when vertical
 * alignment needs its height, then draws it and puts the graphics state back.
 */
#include "framework/controls/NText.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"

#include <cstdlib>

namespace Pine {

namespace {

// A backslash followed by the letter n shrinks from two characters to one, so the source length is
// enough to reserve. A backslash at the very end, or before another letter, is copied unchanged.
std::wstring WithLineBreaks(const std::wstring& source) {
    std::wstring result;
    result.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == L'\\' && i + 1 < source.size() && source[i + 1] == L'n') {
            result += L'\n';
            ++i;
        } else {
            result += source[i];
        }
    }
    return result;
}

} // namespace

NText::NText() {
    disabled = true;
    mouseVisible = false;
}

NText::NText(const DescriptionPtr& controlDescription, IDialog* controlOwner)
    : NControl(controlDescription, controlOwner) {
    disabled = true;
    mouseVisible = false;
    const XmlStyle& style = *description->GetStyle();
    id = description->GetId();
    name = id;
    if (style.HasAttribute("textid"))
        SetText(GetStringByName(style.GetAttributeString("textid")));
    // Testing the string first keeps the ALIGN_START default when the attribute is absent or
    // empty. The numbers are those of Alignment: -1, 0 or 1.
    if (!style.GetAttributeString("halign").empty())
        horizontalAlignment = style.GetAttributeInt("halign");
    if (!style.GetAttributeString("valign").empty())
        verticalAlignment = style.GetAttributeInt("valign");
    const std::string fontName = style.GetFontString("name");
    if (!fontName.empty())
        font = GetFontByName(fontName);
    // Both keys are read as hexadecimal and write colour slot 0, so lines_color wins when both are
    // given. Draw uses textColor instead, which is set separately below.
    for (const char* key : {"header_color", "lines_color"}) {
        const std::string value = style.GetFontString(key);
        if (!value.empty())
            SetColor(0, Color(int(std::strtoul(value.c_str(), nullptr, 16))));
    }
    if (ptr::CountedPointer<XmlAttribute> color = style.GetFontAttribute("text_color"))
        textColor = Color(int(color->AsUInt()));
    horizontalShift = style.GetAttributeInt("hor_text_shift");
    verticalShift = style.GetAttributeInt("ver_text_shift");
    PlaceFromDescription(this, nullptr);
}

void NText::SetText(const std::wstring& newText) {
    text = WithLineBreaks(newText);
    MarkDirty();
}

void NText::MoveBy(int dx, int dy) {
    // Goes through the virtual Move, so a subclass that overrides Move also sees relative moves.
    Move(x + dx, y + dy);
}

void NText::Move(int newX, int newY) {
    Widget::Move(newX, newY);
}

// Font, colour and alpha are saved and restored because the Graphics is shared with whatever draws
// next.
void NText::Draw(Graphics* g) {
    PineFont* savedFont = g->GetFont();
    const Color savedColor = g->GetColor();
    g->SetFont(font);
    g->SetColor(textColor);
    int textY = verticalShift;
    if (font && (verticalAlignment == ALIGN_CENTER || verticalAlignment == ALIGN_END)) {
        // The text is laid out once on a separate Graphics just to learn its wrapped height. In a
        // box 100 high, text 40 high is shifted down by 30 when centred and by 60 at the end. Text
        // taller than the box gets a negative shift, and verticalShift is added in each case.
        Graphics measure(nullptr);
        measure.SetFont(font);
        const int textHeight = measure.DrawStringWordWrapped(Rect(0, 0, width, height), text, -1, -1, false);
        textY += verticalAlignment == ALIGN_CENTER ? (height - textHeight) / 2 : height - textHeight;
    }
    const int savedAlpha = g->GetAlpha();
    g->SetAlpha(alpha);
    // End-aligned text gets a box 3 pixels narrower. An alignment other than the three known
    // values draws nothing.
    if (horizontalAlignment == ALIGN_START || horizontalAlignment == ALIGN_CENTER)
        g->DrawStringWordWrapped(Rect(horizontalShift, textY, width, height), text, -1, horizontalAlignment);
    else if (horizontalAlignment == ALIGN_END)
        g->DrawStringWordWrapped(Rect(horizontalShift, textY, width - 3, height), text, -1, ALIGN_END);
    g->SetAlpha(savedAlpha);
    g->SetFont(savedFont);
    g->SetColor(savedColor);
}

} // namespace Pine
