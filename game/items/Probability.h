#pragma once

#include "framework/util/RandomGenerator.h"

#include <cstddef>
#include <vector>

namespace Pine {

// A weighted choice among values. A draw r from 0 to the total weight, both included, picks the
// first value whose running weight reaches r, so the first value wins one draw more than its
// weight; nothing to choose from gives the default.
template <typename T> class Probability {
  public:
    virtual ~Probability() = default;

    void Set(const std::vector<int>& newWeights, const std::vector<T>& newValues, const T& newDefault) {
        weights = newWeights;
        values = newValues;
        defaultValue = newDefault;
        total = 0;
        for (int weight : weights)
            total += weight;
    }
    T Get() const { return Pick(RandomInt(0, total)); }
    // The value a draw of r gives.
    T Pick(int r) const {
        int sum = 0;
        // Only pairs: lists of different lengths never read past the shorter.
        const size_t count = weights.size() < values.size() ? weights.size() : values.size();
        for (size_t i = 0; i < count; ++i) {
            sum += weights[i];
            if (sum >= r)
                return values[i];
        }
        return defaultValue;
    }
    int GetTotal() const { return total; }
    const std::vector<T>& GetValues() const { return values; }
    const std::vector<int>& GetWeights() const { return weights; }

  private:
    std::vector<T> values;
    std::vector<int> weights;
    int total = 0;
    T defaultValue{};
};

} // namespace Pine
