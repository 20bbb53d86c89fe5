#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A search state is a small non-negative index chosen by the graph (a board uses its cell
// indices). The solver keeps one record per index up to the largest it has seen, so indices must
// be dense rather than arbitrary numbers such as addresses.
using PathState = std::intptr_t;

// A neighbour of a state and what the step to it costs. A cost of PathGraph::kImpassable (the
// largest float) marks a neighbour that must never be entered.
struct PathStep {
    PathState state;
    float cost;
};

// What the solver asks of the graph it searches.
class PathGraph {
  public:
    static constexpr float kImpassable = 3.40282347e+38f;

    virtual ~PathGraph() = default;

    // Estimated cost from one state to another, never negative. It need not be a lower bound: the
    // solver reopens states when a cheaper way to them turns up, so a rough estimate only costs
    // optimality.
    virtual float LeastCostEstimate(PathState from, PathState to) = 0;

    // Appends the neighbours of a state with their step costs. The list arrives empty. A state may
    // appear more than once; the cheapest step counts.
    virtual void AdjacentCost(PathState state, std::vector<PathStep>& neighbours) = 0;

    // Describes a state for debugging; nothing by default.
    virtual void DescribeState(PathState state) { (void)state; }
};

} // namespace platform
