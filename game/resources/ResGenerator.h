#pragma once

#include "game/level/ResourceAmounts.h"
#include "game/items/LevelItem.h"
#include "game/items/Probability.h"

#include <string>
#include <vector>

namespace Pine {

// An invisible point that makes items appear on its own cell from time to time: after a start
// latency, every few seconds, by weighted chance, while its cell is free. A bush instead grows
// produce in place and waits for a worker; a bonus generator works only while the bonus manager
// has switched it on.
class ResGenerator : public LevelItem {
  public:
    static constexpr int kImmediateLatencyMs = 100;
    static constexpr float kBushSwayHeight = 32.0f;
    static constexpr float kBushSwayMaximum = 2.5f;

    ResGenerator();
    ~ResGenerator() override;

    void Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) override;
    void Update(int elapsedMs) override;
    // Its visibility is settled by its set-up.
    void SetVisible(bool) override {}
    void FinishAction() override;
    ItemTooltip GetTooltip(bool checkState) override;
    // One production; the timer calls it when the period has run out.
    virtual void Generate(bool forced);

    // The chooser's pick, made on the board.
    ptr::CountedPointer<LevelItem> SpawnItem();

    bool IsBush() const { return bush; }
    bool IsBonusGenerator() const { return bonusGenerator; }
    bool IsHolding() const { return holding; }
    bool IsStarted() const { return started; }
    // Switched on and working toward its next produce, with none ready to collect yet.
    bool IsProducing() const { return started && (!bonusGenerator || bonusActive) && !holding; }
    // Until the next production, counted from the current period.
    int GetTimeToProduce() const { return period - countdown; }
    const std::vector<std::string>& GetResources() const { return resources; }
    const std::vector<int>& GetProbabilities() const { return probabilities; }
    const Probability<std::string>& GetChooser() const { return chooser; }
    int GetStartLatency() const { return startLatency; }
    int GetPeriod() const { return period; }
    int GetCountdown() const { return countdown; }
    int GetIntervalMinimum() const { return intervalMinimum; }
    int GetIntervalMaximum() const { return intervalMaximum; }

    // Subtype "bonusgen"; the bonus manager switches it on and counts it down.
    bool bonusGenerator = false;
    bool bonusActive = false;
    int bonusCount = 0;

  protected:
    // Whether the generator's cell takes an item now: free ground, no worker on it unless forced.
    bool IsOwnCellFree() const;
    bool IsOwnCellFreeOfUnits() const;
    bool IsLevelWon() const;
    // The helping generators' shared start: whether the level is still open and the cell takes a
    // pile (the forced flag is theirs to ignore).
    bool CanHelpNow() const;
    // Drops a pile of the chooser's pick holding this generator's own working gives of one resource.
    void GiveHelp(int ResourceAmounts::*own);

    std::vector<std::string> resources;
    std::vector<int> probabilities;
    int intervalMinimum = 0;
    int intervalMaximum = 0;
    int period = 0;
    int countdown = 0;
    int latencyElapsed = 0;
    int startLatency = 0;
    bool started = false;
    Probability<std::string> chooser;
    bool holding = false;
    bool bush = false;
    bool shownOnce = false;
};

} // namespace Pine
