#pragma once

#include "game/transports/TwoEndedTransfer.h"

#include <utility>

namespace Pine {

// The clickable rectangle around a rope's upper end, in board pixels.
struct RopeTopArea {
    int centerX = 0;
    int centerY = 0;
    int halfWidth = 0;
    int halfHeight = 0;
    int halfWidthSquared = 0;
    int halfHeightSquared = 0;
    int left = 0;
    int top = 0;
};

// Like a ladder it joins a start cell and a top cell, but it is put up from whichever end the
// workers reach, its ends stay walkable until it is up, and the climbers draw themselves.
class Rope : public TwoEndedTransfer {
  public:
    Rope();
    ~Rope() override;

    bool HitTest(int x, int y) const override;
    void DrawCheckMark(Graphics& g) override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    // The end the workers have reached: the top cell once the flood has been there.
    std::pair<int, int> GetCellsCenter() const override;
    void FinishAction() override;

    void Transfer(BaseUnit* worker, LevelCell* startCell) override;
    void OnTransferFinished(BaseUnit* worker) override;

    // The end the worker puts the rope up toward: the other end from GetCellsCenter.
    std::pair<int, int> ChooseEndCell() const;
    Point GetTopEndPos(int dx, int dy) const;
    RopeTopArea GetTopHitArea() const;
    bool HitTestTop(int x, int y) const;

  protected:
    // Walkable until it is up.
    void PrepareEndCell(const ptr::CountedPointer<LevelItem>& self, int row, int column) override;

  private:
    bool IsTopReached() const;
};

} // namespace Pine
