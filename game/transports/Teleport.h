#pragma once

#include "game/items/ProgressButtonBar.h"
#include "game/transports/ITransfer.h"
#include "game/transports/ITransfererListener.h"
#include "game/items/LevelItem.h"
#include "game/transports/Transferer.h"

#include <string>
#include <utility>

namespace Pine {

// Sends a worker at once to its partner teleport. A locked one blocks its tiles until a worker
// brings it the level's key; then its transfer cell opens toward the partner's.
class Teleport : public LevelItem, public ITransfer, public ITransfererListener {
  public:
    static constexpr int kButtonGroup = 3;
    static constexpr int kButtonLocked = 2;
    static constexpr int kButtonHovered = 1;

    Teleport();
    ~Teleport() override;

    std::pair<int, int> GetDepthCell() const override { return {cellRow, cellColumn}; }
    bool HitTest(int x, int y) const override;
    void DrawTopLayer(Graphics& g) override;
    // Out of reach while no key has come home.
    bool IsAccessible() const override;
    void ResetTransfer() override;
    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void LinkTransferCells() override;
    void Update(int elapsedMs) override;
    bool IsDone() const override { return !locked && done; }
    bool IsChecked() const override { return locked && checked; }
    void FinishAction() override;
    ItemTooltip GetTooltip(bool checkState) override;
    void OccupyCells(const ptr::CountedPointer<LevelItem>& self) override;
    // (row, column).
    virtual std::pair<int, int> GetTransferCellPos() const;
    virtual ptr::CountedPointer<LevelCell> GetTransferCell() const;

    void Transfer(BaseUnit* worker, LevelCell* startCell) override;
    void ReserveTransfer(int, int) override {}
    void OnTransferFinished(BaseUnit* worker) override;

    // Links the two transfer cells both ways.
    static void SetDestination(Teleport& teleport, const ptr::CountedPointer<LevelItem>& partner);

    bool IsLocked() const { return locked; }
    const ptr::CountedPointer<LevelItem>& GetDestination() const { return destination; }
    const ProgressButtonBar& GetButton() const { return button; }
    const Transferer& GetMover() const { return mover; }

  private:
    bool IsKeyDelivered() const;

    ptr::CountedPointer<LevelItem> destination;
    std::string destinationTag;
    bool locked = true;
    // (row offset, column offset) from the item's game values.
    std::pair<int, int> startOffset{0, 0};
    ProgressButtonBar button;
    Point buttonPoint;
    Transferer mover{this};
};

} // namespace Pine
