#pragma once

#include "platform/pathfinding/PathGraph.h"

#include <cstdint>
#include <vector>

namespace platform {

// A* over a PathGraph. Nothing is remembered from one solve to the next except memory: the graph's
// costs may change between solves (cells change, the caller's passability rules change per query),
// so every solve asks the graph afresh. After the first few solves on a graph, solving allocates
// nothing.
class PathSolver {
  public:
    enum Result : int {
        Found = 0,       // the path runs from the start to the end, both included
        Unreachable = 1, // no path; the path is left empty
        AlreadyThere = 2 // start and end are the same state; the path is left empty
    };

    // The hints size the first allocations: how many states to expect and how many neighbours a
    // state typically has.
    explicit PathSolver(PathGraph* graph, unsigned stateHint = 64, unsigned typicalNeighbours = 8);
    PathSolver(const PathSolver&) = delete;
    PathSolver& operator=(const PathSolver&) = delete;

    Result Solve(PathState start, PathState end, std::vector<PathState>* path, float* totalCost);

    // Forgets every state record, e.g. after the graph was rebuilt with other indices.
    void Reset();

    // States taken off the open list by the last solve (reopened states count again).
    unsigned LastExpansions() const { return expansions; }

  private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // Between solves every record reads as unmet: cost infinite, estimate not asked (negative).
    struct Node {
        float cost;     // best known cost from the start
        float estimate; // the graph's estimate to the end, asked once per solve
        std::uint32_t parent;
        bool expanded; // since its cost last fell
    };

    class OpenList;

    void Grow(std::uint32_t state);

    PathGraph* graph;
    std::vector<Node> nodes;
    // The open list's storage, kept between solves (see OpenList).
    struct OpenStorage {
        std::vector<std::uint32_t> bucketHeads;
        std::vector<std::uint64_t> filledBuckets;
        std::vector<std::uint64_t> entryKeys;
        std::vector<std::uint32_t> entryNext;
        std::vector<std::uint64_t> run;     // the bucket being taken, in order
        std::vector<std::uint64_t> late;    // a heap of what came at or below it since
        std::vector<std::uint64_t> outside; // a heap of totals above every bucket
    };
    OpenStorage openStorage;
    std::vector<PathStep> neighbours;
    std::vector<std::uint32_t> met; // the records this solve has written, to be cleared after it
    unsigned expansions = 0;
};

} // namespace platform
