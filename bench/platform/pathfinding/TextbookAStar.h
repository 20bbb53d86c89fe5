#pragma once

// The baseline the path benchmarks measure our solver against: A* as the textbooks give it.
#include "platform/pathfinding/PathGraph.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

namespace pathbench {

// The textbook form: fresh node and heap vectors per solve, a std::priority_queue with repeated
// entries instead of a decrease-key, and a state reopened when a cheaper way to it turns up.
class TextbookAStar {
  public:
    TextbookAStar(platform::PathGraph& graph, int stateCount) : graph(graph), stateCount(stateCount) {}

    int Solve(platform::PathState start, platform::PathState goal, std::vector<platform::PathState>& path,
              float& cost) {
        path.clear();
        cost = 0.0f;
        if (start == goal)
            return 2;
        struct Node {
            float g = std::numeric_limits<float>::infinity();
            platform::PathState parent = -1;
            bool closed = false;
        };
        std::vector<Node> nodes(static_cast<std::size_t>(stateCount));
        using Entry = std::pair<float, platform::PathState>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        std::vector<platform::PathStep> neighbours;
        nodes[start].g = 0.0f;
        open.push({graph.LeastCostEstimate(start, goal), start});
        while (!open.empty()) {
            const platform::PathState current = open.top().second;
            open.pop();
            if (nodes[current].closed)
                continue;
            if (current == goal) {
                for (platform::PathState state = goal; state != -1; state = nodes[state].parent)
                    path.push_back(state);
                std::reverse(path.begin(), path.end());
                cost = nodes[goal].g;
                return 0;
            }
            nodes[current].closed = true;
            neighbours.clear();
            graph.AdjacentCost(current, neighbours);
            for (const platform::PathStep& step : neighbours) {
                if (step.cost >= platform::PathGraph::kImpassable)
                    continue;
                Node& next = nodes[step.state];
                const float g = nodes[current].g + step.cost;
                if (g < next.g) {
                    next.g = g;
                    next.parent = current;
                    next.closed = false;
                    open.push({g + graph.LeastCostEstimate(step.state, goal), step.state});
                }
            }
        }
        return 1;
    }

  private:
    platform::PathGraph& graph;
    int stateCount;
};

} // namespace pathbench
