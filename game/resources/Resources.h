#pragma once

#include "framework/util/CountedPointer.h"
#include "game/level/LevelGoal.h"

#include <algorithm>

namespace Pine {

// The player's stock of food, wood, gold and stones and the level score. Every change of an
// amount is posted on the event bus (7 food, 8 gold, 9 wood, 10 stones) with the new amount.
// Additions stop at 999; nothing clamps below: spenders check the stock before they pay.
class Resources {
  public:
    static constexpr int kCap = kStockCap;

    Resources() = default;
    virtual ~Resources() = default;
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // The stock in use; throws ptr::NullPointerException when there is none.
    static ptr::CountedPointer<Resources> GetInstance();
    // A new, empty stock replaces the one in use (which goes with its last reference).
    static ptr::CountedPointer<Resources> CreateInstance();
    static void ReleaseInstance();
    // A stock is in use (screens without a level keep none).
    static bool HasInstance();

    // Every non-zero resource goes to 0 with its event; score and counters to 0.
    void Reset();
    // Start values: stored and posted when they differ; no cap.
    void SetFood(int amount);
    void SetWood(int amount);
    void SetGold(int amount);
    void SetStones(int amount);
    // Negative amounts pay; the events go food, wood, gold, stones.
    void Add(int addFood, int addWood, int addGold, int addStones);
    void AddFood(int amount);
    void AddWood(int amount);
    void AddGold(int amount);
    void AddStones(int amount);

    // Food is not looked at: callers compare it themselves.
    bool HasEnough(int needGold, int needWood, int needStones) const;
    // What is missing of each amount, never below 0.
    void GetShortfall(int needFood, int needWood, int needGold, int needStones, int& shortFood,
                      int& shortWood, int& shortGold, int& shortStones) const;
    // The amounts in the order of an item's needs: food, wood, stones, gold.
    bool CanAfford(int needFood, int needWood, int needStones, int needGold) const;

    // A level item's four needs (food, wood, stones, gold, as its needs record lists them).
    template <typename ItemPointer>
    void GetItemShortfall(const ItemPointer& item, int& shortFood, int& shortWood, int& shortGold,
                          int& shortStones) const {
        const auto [needFood, needWood, needStones, needGold] = item->GetNeeds();
        GetShortfall(needFood, needWood, needGold, needStones, shortFood, shortWood, shortGold, shortStones);
    }
    template <typename ItemPointer> bool CanAfford(const ItemPointer& item) const {
        const auto [needFood, needWood, needStones, needGold] = item->GetNeeds();
        return CanAfford(needFood, needWood, needStones, needGold);
    }

    int GetFood() const { return food; }
    int GetStones() const { return stones; }
    int GetGold() const { return gold; }
    int GetWood() const { return wood; }

  private:
    void Change(int& amount, int value, int eventId);
    void AddTo(int& amount, int value, int eventId);

    int food = 0;
    int stones = 0;
    int gold = 0;
    int wood = 0;

  public:
    // Points for deliveries and finished actions, added directly by their owners.
    int score = 0;
    // Sites built and artefacts found this level, raised by the board.
    int builtSites = 0;
    int foundArtefacts = 0;
};

} // namespace Pine
