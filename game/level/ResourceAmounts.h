#pragma once

// Four amounts in the order of an item's need_* and gives_* values: food, wood, stones, gold. An
// item's needs and yields, cost projections and sums are kept this way.
struct ResourceAmounts {
    int food = 0;
    int wood = 0;
    int stones = 0;
    int gold = 0;

    // Each of the four amounts is at least the other's.
    bool Covers(const ResourceAmounts& other) const {
        return food >= other.food && wood >= other.wood && stones >= other.stones && gold >= other.gold;
    }
    static bool Covers(const ResourceAmounts& a, const ResourceAmounts& b) { return a.Covers(b); }

    ResourceAmounts& operator+=(const ResourceAmounts& other) {
        food += other.food;
        wood += other.wood;
        stones += other.stones;
        gold += other.gold;
        return *this;
    }
    bool IsZero() const { return food == 0 && wood == 0 && stones == 0 && gold == 0; }
    bool operator==(const ResourceAmounts& other) const = default;
};
