#pragma once

#include "framework/controls/ScrollListener.h"
#include "framework/widgets/Widget.h"

#include <string>
#include <vector>

namespace Pine {

class ListListener;
class PineFont;
class PineImage;

// A column of text lines with a colour each, a mouse highlight and a selected line. Lists chained
// as parent and child act as the columns of one table: highlight, selection, additions, removals,
// colours and sorting apply to every list of the chain.
class ListWidget : public Widget, public ScrollListener {
  public:
    enum ColorIndex {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_SELECT = 4,
        COLOR_SELECT_TEXT = 5,
    };

    ListWidget(const std::string& id, PineFont* font, ListListener* listener);
    ~ListWidget() override;

    virtual std::wstring GetSortKey(int index);
    virtual void Sort(bool ascending);
    // A bad index gives an empty text.
    virtual std::wstring GetStringAt(int index);
    virtual int AddLine(const std::wstring& text, bool sorted);
    virtual void SetLine(int index, const std::wstring& text);
    virtual int GetLineCount();
    virtual int FindLine(const std::wstring& text);
    virtual void SetColor(const std::wstring& text, const Color& color);
    virtual void SetLineColor(int index, const Color& color);
    virtual void RemoveLine(int index);
    virtual void RemoveAll();
    virtual int GetOptimalWidth();
    virtual int GetOptimalHeight();
    virtual void SetSelect(int index);
    virtual void SetFont(PineFont* newFont);

    using Widget::SetColor;
    void RemovedFromManager(WidgetManager* widgetManager) override;
    void Draw(Graphics* g) override;
    void ZOrderChanged() override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    void MouseLeave() override;
    void MouseMove(int mouseX, int mouseY) override;
    void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
    void MouseWheel(int delta) override;
    void ScrollPosition(const std::string& id, double position) override;

    ListListener* listener = nullptr;
    PineFont* font = nullptr;
    int itemHeight = -1;
    int justify = 0;
    std::vector<std::wstring> lines;
    std::vector<Color> lineColors;
    double position = 0.0;
    double pageSize = 0.0;
    int hiliteIdx = -1;
    int selectIdx = -1;
    ListWidget* parentList = nullptr;
    ListWidget* childList = nullptr;
    bool sortFromChild = false;
    int maxNumericPlaces = 0;
    bool drawOutline = true;
    bool drawBackground = true;
    bool backgroundAlphaOverride = false;
    int overrideAlpha = 20;
    bool drawSelectWhenHilited = false;
    bool doFingerWhenHilited = true;
    PineImage* selectionImage = nullptr;
    bool useSelectionImage = false;
    int marginX = 0;
    int marginY = 0;
    int hoverSoundId = -1;

  protected:
    // Every list of the chain, from the topmost parent down.
    std::vector<ListWidget*> Chain();
    void SetHilite(int index);
    int LineHeight();

  private:
    bool ValidIndex(int index) const { return index >= 0 && index < static_cast<int>(lines.size()); }
    int InsertLine(int index, const std::wstring& text);
};

} // namespace Pine
