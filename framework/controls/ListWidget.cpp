/*
 * Shows lines of text with a hovered and a selected line, and can be linked through parentList and
 * childList into a chain of lists that act as the columns of one table. A row index means the same
 * record in each column, so inserting, removing, sorting, colouring, hovering and selecting go
 * over the whole Chain, while SetLine, the text lookups and Draw concern one list. Mouse moves set
 * the hovered line, and a press reports that line to the listener. The scroll position is counted
 * in lines and can be fractional.
 */
#include "framework/controls/ListWidget.h"

#include "framework/controls/ControlSupport.h"
#include "framework/dialogs/ListListener.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"

#include <algorithm>

namespace Pine {

ListWidget::ListWidget(const std::string& id, PineFont* listFont, ListListener* listListener)
    : listener(listListener) {
    name = id;
    SetFont(listFont);
    const int table[] = {255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 192, 0, 0, 0, 128, 255, 255, 255};
    SetColorsRGB(table, 6);
}

ListWidget::~ListWidget() = default;

// Climbs to the top list first, so the result is the same whichever list of the chain is asked.
std::vector<ListWidget*> ListWidget::Chain() {
    ListWidget* top = this;
    while (top->parentList)
        top = top->parentList;
    std::vector<ListWidget*> chain;
    for (ListWidget* list = top; list; list = list->childList) {
        // A chain linked into a loop would never end.
        if (std::find(chain.begin(), chain.end(), list) != chain.end())
            break;
        chain.push_back(list);
    }
    return chain;
}

// With a 14-pixel font and a marginY of 1 a line is 16 pixels high. Without a font itemHeight is
// -1, a value that LineHeight and MouseMove check for.
void ListWidget::SetFont(PineFont* newFont) {
    font = newFont;
    itemHeight = font ? font->GetHeight() + 2 * marginY : -1;
}

int ListWidget::LineHeight() {
    if (itemHeight != -1)
        return itemHeight;
    return font ? font->GetHeight() : 0;
}

// pageSize is the number of lines that fit, fractions included, after 4 pixels are taken off at
// top and bottom: a height of 108 with 16-pixel lines gives 6.25. SetFont does not recompute it,
// so a change of font needs a Resize after it.
void ListWidget::Resize(int newX, int newY, int newWidth, int newHeight) {
    Widget::Resize(newX, newY, newWidth, newHeight);
    const int lineHeight = LineHeight();
    if (lineHeight > 0 && height > lineHeight + 8)
        pageSize = static_cast<double>(height - 8) / lineHeight;
    else
        pageSize = 1;
}

// The other lists get a "-" at the same row, which SetLine can replace later. An index past the
// end appends, but is returned as it was passed. It must not be negative.
int ListWidget::InsertLine(int index, const std::wstring& text) {
    for (ListWidget* list : Chain()) {
        const std::wstring& lineText = list == this ? text : std::wstring(L"-");
        const int at = std::min<int>(index, static_cast<int>(list->lines.size()));
        list->lines.insert(list->lines.begin() + at, lineText);
        list->lineColors.insert(list->lineColors.begin() + at, list->GetColor(COLOR_TEXT));
        list->MarkDirty();
    }
    return index;
}

// A sorted line goes before the first greater one, and so after its equals; the lines must already
// be in ascending order. Strings compare by character code, which puts "10" before "9".
int ListWidget::AddLine(const std::wstring& text, bool sorted) {
    if (sorted) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] > text)
                return InsertLine(static_cast<int>(i), text);
        }
    }
    return InsertLine(static_cast<int>(lines.size()), text);
}

void ListWidget::SetLine(int index, const std::wstring& text) {
    if (!ValidIndex(index))
        return;
    lines[static_cast<size_t>(index)] = text;
    MarkDirty();
}

std::wstring ListWidget::GetStringAt(int index) {
    if (!ValidIndex(index))
        return std::wstring();
    return lines[static_cast<size_t>(index)];
}

int ListWidget::GetLineCount() {
    return static_cast<int>(lines.size());
}

int ListWidget::FindLine(const std::wstring& text) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}

void ListWidget::SetColor(const std::wstring& text, const Color& color) {
    SetLineColor(FindLine(text), color);
}

void ListWidget::SetLineColor(int index, const Color& color) {
    if (!ValidIndex(index))
        return;
    for (ListWidget* list : Chain()) {
        if (index < static_cast<int>(list->lineColors.size()))
            list->lineColors[static_cast<size_t>(index)] = color;
        list->MarkDirty();
    }
}

void ListWidget::RemoveLine(int index) {
    if (!ValidIndex(index))
        return;
    for (ListWidget* list : Chain()) {
        if (index < static_cast<int>(list->lines.size()))
            list->lines.erase(list->lines.begin() + index);
        if (index < static_cast<int>(list->lineColors.size()))
            list->lineColors.erase(list->lineColors.begin() + index);
        list->MarkDirty();
    }
}

void ListWidget::RemoveAll() {
    for (ListWidget* list : Chain()) {
        list->lines.clear();
        list->lineColors.clear();
        list->hiliteIdx = -1;
        list->selectIdx = -1;
        list->MarkDirty();
    }
}

// The index is not checked; one that matches no line, such as -1, simply shows no selection.
void ListWidget::SetSelect(int index) {
    for (ListWidget* list : Chain()) {
        list->selectIdx = index;
        list->MarkDirty();
    }
}

// Pads with zeros to maxNumericPlaces so that whole numbers sort by value: with 4 places, 9 and 42
// become 0009 and 0042. The keys of the lists below are joined on, in front when sortFromChild is
// set, which lets them decide first.
std::wstring ListWidget::GetSortKey(int index) {
    std::wstring key = GetStringAt(index);
    if (static_cast<int>(key.size()) < maxNumericPlaces)
        key.insert(0, static_cast<size_t>(maxNumericPlaces) - key.size(), L'0');
    if (!childList)
        return key;
    const std::wstring childKey = childList->GetSortKey(index);
    return sortFromChild ? childKey + key : key + childKey;
}

// Sorts row numbers by their keys, then rebuilds each list of the chain in that order: keys b, a,
// c give the rows 1, 0, 2.
void ListWidget::Sort(bool ascending) {
    const int count = static_cast<int>(lines.size());
    std::vector<std::wstring> keys;
    std::vector<int> order;
    for (int i = 0; i < count; ++i) {
        keys.push_back(GetSortKey(i));
        order.push_back(i);
    }
    for (int pass = 1; pass < count; ++pass) {
        for (int j = 0; j < count - pass; ++j) {
            const std::wstring& left = keys[static_cast<size_t>(order[static_cast<size_t>(j)])];
            const std::wstring& right = keys[static_cast<size_t>(order[static_cast<size_t>(j) + 1])];
            // Only strict comparisons swap, so rows with equal keys keep their order.
            if ((ascending && left > right) || (!ascending && left < right))
                std::swap(order[static_cast<size_t>(j)], order[static_cast<size_t>(j) + 1]);
        }
    }
    for (ListWidget* list : Chain()) {
        std::vector<std::wstring> newLines;
        std::vector<Color> newColors;
        for (int from : order) {
            if (from < static_cast<int>(list->lines.size()))
                newLines.push_back(list->lines[static_cast<size_t>(from)]);
            if (from < static_cast<int>(list->lineColors.size()))
                newColors.push_back(list->lineColors[static_cast<size_t>(from)]);
        }
        list->lines.swap(newLines);
        list->lineColors.swap(newColors);
        list->MarkDirty();
    }
}

// Passes the position down the chain only, so it takes a call on the top list to scroll every
// column.
void ListWidget::ScrollPosition(const std::string& id, double newPosition) {
    if (childList)
        childList->ScrollPosition(id, newPosition);
    position = newPosition;
    MarkDirty();
}

// Each list tells its own listener, under its own name, and only when its hovered line changes.
void ListWidget::SetHilite(int index) {
    for (ListWidget* list : Chain()) {
        const int old = list->hiliteIdx;
        list->hiliteIdx = index;
        if (old != index && list->listener)
            list->listener->ListHiliteChanged(list->name, old, index);
        list->MarkDirty();
    }
}

void ListWidget::MouseMove(int mouseX, int mouseY) {
    Widget::MouseMove(mouseX, mouseY);
    // Without a font the lines have no height to find one under the mouse.
    if (itemHeight <= 0)
        return;
    int line = static_cast<int>((mouseY - marginY - 4) / itemHeight + position);
    if (line < 0 || line >= GetLineCount())
        line = -1;
    if (line != hiliteIdx) {
        SetHilite(line);
        controls::PlaySound(hoverSoundId);
    }
    controls::SetCursor(hiliteIdx != -1 && doFingerWhenHilited ? controls::CURSOR_HAND
                                                               : controls::CURSOR_POINTER);
}

void ListWidget::MouseLeave() {
    Widget::MouseLeave();
    SetHilite(-1);
    controls::SetCursor(controls::CURSOR_POINTER);
}

void ListWidget::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseDown(mouseX, mouseY, button, clickCount);
    // The click goes to the line set by the last MouseMove, not to one worked out from the
    // coordinates.
    if (hiliteIdx != -1 && listener)
        listener->ListClicked(name, hiliteIdx, clickCount);
}

void ListWidget::MouseWheel(int delta) {
    // The wheel moves attached scroll bars; the framework attaches none.
    Widget::MouseWheel(delta);
}

void ListWidget::RemovedFromManager(WidgetManager* widgetManager) {
    Widget::RemovedFromManager(widgetManager);
    if (listener)
        listener->ListClosed(name);
}

void ListWidget::ZOrderChanged() {
    Widget::ZOrderChanged();
    // Keeps the child list in front when this one moves in the order, which is done only under a
    // shared parent.
    if (childList && parent && childList->parent == parent)
        parent->PutInFront(childList, this);
}

int ListWidget::GetOptimalWidth() {
    int widest = 0;
    if (font) {
        for (const std::wstring& line : lines)
            widest = std::max(widest, font->StringWidth(line));
    }
    return widest + 2 * (8 - marginX);
}

int ListWidget::GetOptimalHeight() {
    // The 8 stands for the 4 pixels Draw leaves free above and below the lines.
    return LineHeight() * GetLineCount() + 8;
}

void ListWidget::Draw(Graphics* g) {
    if (drawBackground) {
        Color background = GetColor(COLOR_BKG);
        if (backgroundAlphaOverride)
            background.alpha = overrideAlpha;
        g->SetColor(background);
        g->FillRect(0, 0, width, height);
    }
    const int lineHeight = LineHeight();
    if (font && lineHeight > 0) {
        g->SetFont(font);
        const int textShift = itemHeight != -1 ? (lineHeight - font->GetHeight()) / 2 : 0;
        const int count = GetLineCount();
        const int first = std::max(0, static_cast<int>(position));
        const int last = std::min(count - 1, static_cast<int>(position) + static_cast<int>(pageSize) + 1);
        for (int i = first; i <= last; ++i) {
            const int lineY = static_cast<int>((i - position) * lineHeight) + marginY + 4;
            const bool hilited = i == hiliteIdx;
            const bool selected = i == selectIdx;
            if (selected || (hilited && drawSelectWhenHilited)) {
                if (useSelectionImage && selectionImage) {
                    g->DrawImage(selectionImage, marginX, lineY);
                } else {
                    g->PushState();
                    g->ClipRect(0, 4, width, height - 8);
                    g->SetColor(GetColor(COLOR_SELECT));
                    g->FillRect(marginX, lineY, width - 2 * marginX, lineHeight);
                    g->PopState();
                }
            }
            const Color lineColor = i < static_cast<int>(lineColors.size())
                                        ? lineColors[static_cast<size_t>(i)]
                                        : GetColor(COLOR_TEXT);
            // The hover colour wins over the selection colour, and with fewer than six colours a
            // selected line keeps its own.
            if (hilited)
                g->SetColor(GetColor(COLOR_HILITE));
            else if (selected)
                g->SetColor(colors.size() >= 6 ? GetColor(COLOR_SELECT_TEXT) : lineColor);
            else
                g->SetColor(lineColor);
            const std::wstring& text = lines[static_cast<size_t>(i)];
            const int textWidth = font->StringWidth(text);
            int textX = marginX + 4;
            // A justify of 0 aligns left, 1 centres, and other values align right.
            if (justify == 1)
                textX = (width - textWidth) / 2;
            else if (justify != 0)
                textX = width - marginX - textWidth - 4;
            g->PushState();
            g->ClipRect(4, 4, width - 8, height - 8);
            g->DrawString(text, textX - 2, lineY + textShift);
            g->PopState();
        }
    }
    if (drawOutline) {
        g->SetColor(GetColor(COLOR_OUTLINE));
        g->DrawRect(0, 0, width - 2 * marginX - 1, height - 2 * marginY - 1);
    }
}

} // namespace Pine
