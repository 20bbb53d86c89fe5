#include "platform/pathfinding/PathSolver.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

namespace {
// Larger indices are refused rather than growing the state table without bound.
constexpr std::uint64_t kStateLimit = std::uint64_t(1) << 28;
constexpr float kUnreached = std::numeric_limits<float>::infinity();
constexpr std::size_t kArity = 4;

std::uint32_t Bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t Key(float total, std::uint32_t state) {
    return (std::uint64_t(Bits(total)) << 32) | state;
}

// A step the solver may take costs from 0 up to, not including, the impassable cost. Negative
// steps could loop for ever, so they are refused like NaN and infinite ones; the bits of every
// such float compare above those of the impassable cost.
bool Takeable(float cost) {
    return Bits(cost) < Bits(PathGraph::kImpassable);
}
} // namespace

// The open list orders keys, each the total's bits (ordered like the float, as totals are never
// negative) above the state, so equal totals go to the smaller state and equal costs always give
// the same path. An improved state is queued again; its older entry goes stale and is known by a
// total that is no longer the state's cost plus estimate.
//
// Totals are sorted into buckets by their leading bits (1/128 of a step wide for the totals of a
// board's paths), each bucket a short list kept in order, so queuing and taking are nearly free;
// the search's totals creep upward, and a bit per bucket lets a cursor skip the empty ones.
// Totals far outside the buckets' span go to a four-way heap beside them.
// The smallest key queued since the last pop waits in front of all: in a search that heads for
// its goal, the next state to expand is usually one just queued, which then is never filed.
// The list lives in locals of one solve so that its fields stay in registers.
class PathSolver::OpenList {
  public:
    // Pop's answer when nothing is left: no key is this large, as no state has these bits.
    static constexpr std::uint64_t kNothing = ~std::uint64_t(0);

    OpenList(OpenStorage& storage, std::uint64_t firstKey) : storage(storage) {
        if (storage.bucketHeads.size() != kBuckets) {
            storage.bucketHeads.assign(kBuckets, kEnd);
            storage.filledBuckets.assign(kBuckets / 64 + 1, 0);
            // A filled-looking bucket past the last stops the cursor's search.
            storage.filledBuckets[kBuckets / 64] = 1;
        }
        heads = storage.bucketHeads.data();
        filledBits = storage.filledBuckets.data();
        keys = storage.entryKeys.data();
        next = storage.entryNext.data();
        const std::uint64_t firstBucket = firstKey >> kBucketShift;
        base = firstBucket > kBuckets / 4 ? firstBucket - kBuckets / 4 : 0;
        front = firstKey;
    }
    ~OpenList() {
        // Leave every bucket empty for the next solve.
        for (std::uint32_t entry = 0; entry < filed; ++entry) {
            const std::uint64_t bucket = (keys[entry] >> kBucketShift) - base;
            heads[bucket] = kEnd;
            filledBits[bucket / 64] = 0;
        }
        storage.outside.clear();
    }

    void Push(std::uint64_t key) {
        if (!hasFront) {
            front = key;
            hasFront = true;
            return;
        }
        if (key < front)
            std::swap(key, front);
        File(key);
    }

    std::uint64_t Pop() {
        // One bit per bucket tells which are filled.
        std::uint64_t word = cursor / 64;
        std::uint64_t bits = filledBits[word] & (~std::uint64_t(0) << (cursor % 64));
        while (bits == 0)
            bits = filledBits[++word];
        cursor = word * 64 + std::uint64_t(__builtin_ctzll(bits));
        // The smallest filed key: the head of the lowest filled bucket, or the heap's top.
        std::uint64_t smallest = cursor < kBuckets ? keys[heads[cursor]] : kNothing;
        std::vector<std::uint64_t>& outside = storage.outside;
        const bool fromOutside = !outside.empty() && outside.front() < smallest;
        if (fromOutside)
            smallest = outside.front();
        if (hasFront && front <= smallest) {
            hasFront = false;
            return front;
        }
        if (fromOutside)
            PopOutside();
        else if (smallest != kNothing && (heads[cursor] = next[heads[cursor]]) == kEnd)
            filledBits[cursor / 64] &= ~(std::uint64_t(1) << (cursor % 64));
        return smallest;
    }

  private:
    static constexpr std::uint32_t kEnd = 0xFFFFFFFFu;
    static constexpr std::uint64_t kBuckets = 16384;
    // A bucket spans 2^11 steps of the float's last bit: 1/128 for totals from 32 to 64. Together
    // they span four doublings of the total; the lowest quarter lies below the first total, for
    // totals that dip under it.
    static constexpr unsigned kBucketShift = 32 + 11;

    void File(std::uint64_t key) {
        const std::uint64_t bucket = (key >> kBucketShift) - base;
        if (bucket >= kBuckets) {
            PushOutside(key);
            return;
        }
        if (filed == storage.entryKeys.size()) {
            storage.entryKeys.resize(storage.entryKeys.size() * 2 + 64);
            storage.entryNext.resize(storage.entryKeys.size());
            keys = storage.entryKeys.data();
            next = storage.entryNext.data();
        }
        const std::uint32_t entry = filed++;
        keys[entry] = key;
        std::uint32_t* link = &heads[bucket];
        while (*link != kEnd && keys[*link] < key)
            link = &next[*link];
        next[entry] = *link;
        *link = entry;
        filledBits[bucket / 64] |= std::uint64_t(1) << (bucket % 64);
        cursor = std::min<std::uint64_t>(cursor, bucket);
    }

    void PushOutside(std::uint64_t key) {
        std::vector<std::uint64_t>& heap = storage.outside;
        std::size_t slot = heap.size();
        heap.push_back(key);
        while (slot > 0) {
            const std::size_t parent = (slot - 1) / kArity;
            if (heap[parent] <= key)
                break;
            heap[slot] = heap[parent];
            slot = parent;
        }
        heap[slot] = key;
    }

    void PopOutside() {
        std::vector<std::uint64_t>& heap = storage.outside;
        const std::uint64_t moving = heap.back();
        heap.pop_back();
        const std::size_t count = heap.size();
        if (count == 0)
            return;
        std::size_t slot = 0;
        for (;;) {
            const std::size_t child = slot * kArity + 1;
            if (child >= count)
                break;
            std::size_t best = child;
            const std::size_t last = std::min(child + kArity, count);
            for (std::size_t other = child + 1; other < last; ++other)
                best = heap[other] < heap[best] ? other : best;
            if (moving <= heap[best])
                break;
            heap[slot] = heap[best];
            slot = best;
        }
        heap[slot] = moving;
    }

    OpenStorage& storage;
    std::uint32_t* heads;
    std::uint64_t* filledBits;
    std::uint64_t* keys;
    std::uint32_t* next;
    std::uint64_t base;
    std::uint64_t cursor = kBuckets; // no filled bucket lies below it
    std::uint32_t filed = 0;         // entries used this solve
    std::uint64_t front;
    bool hasFront = true;
};

PathSolver::PathSolver(PathGraph* graph, unsigned stateHint, unsigned typicalNeighbours) : graph(graph) {
    nodes.reserve(std::max(stateHint, 1u));
    openStorage.entryKeys.resize(std::max(stateHint, 1u));
    openStorage.entryNext.resize(std::max(stateHint, 1u));
    openStorage.outside.reserve(64);
    neighbours.reserve(std::max(typicalNeighbours, 8u));
}

void PathSolver::Reset() {
    nodes.clear();
    met.clear();
}

void PathSolver::Grow(std::uint32_t state) {
    nodes.resize(std::max<std::size_t>(state + 1, nodes.size() * 2), Node{kUnreached, -1.0f, kNone});
}

PathSolver::Result PathSolver::Solve(PathState start, PathState end, std::vector<PathState>* path,
                                     float* totalCost) {
    if (path)
        path->clear();
    if (totalCost)
        *totalCost = 0.0f;
    expansions = 0;
    if (start == end)
        return AlreadyThere;
    if (std::uint64_t(start) >= kStateLimit || std::uint64_t(end) >= kStateLimit)
        return Unreachable;

    const auto goal = std::uint32_t(end);
    const auto first = std::uint32_t(start);
    if (first >= nodes.size())
        Grow(first);
    // Every record this solve writes is made unmet again when it ends, however it ends: a graph
    // callback may throw, and the next solve must not see this one's costs.
    struct Forget {
        PathSolver& solver;
        ~Forget() {
            for (std::uint32_t state : solver.met)
                solver.nodes[state] = Node{kUnreached, -1.0f, kNone};
            solver.met.clear();
        }
    } forget{*this};
    const float firstEstimate = graph->LeastCostEstimate(start, end);
    nodes[first] = Node{0.0f, firstEstimate, kNone};
    met.push_back(first);
    OpenList open(openStorage, Key(0.0f + firstEstimate, first));

    Result result = Unreachable;
    for (std::uint64_t key = open.Pop(); key != OpenList::kNothing; key = open.Pop()) {
        const auto current = std::uint32_t(key);
        if (Bits(nodes[current].cost + nodes[current].estimate) != std::uint32_t(key >> 32))
            continue; // stale
        ++expansions;
        if (current == goal) {
            if (path) {
                std::size_t length = 0;
                for (std::uint32_t state = goal; state != kNone; state = nodes[state].parent)
                    ++length;
                path->resize(length);
                for (std::uint32_t state = goal; state != kNone; state = nodes[state].parent)
                    (*path)[--length] = PathState(state);
            }
            if (totalCost)
                *totalCost = nodes[goal].cost;
            result = Found;
            break;
        }

        const float costHere = nodes[current].cost;
        neighbours.clear();
        graph->AdjacentCost(PathState(current), neighbours);
        Node* table = nodes.data();
        std::size_t tableSize = nodes.size();
        for (const PathStep& step : neighbours) {
            if (!Takeable(step.cost))
                continue;
            const auto next = std::uint64_t(step.state);
            if (next >= tableSize) {
                // Met for the first time, or not a state at all.
                if (next >= kStateLimit)
                    continue;
                Grow(std::uint32_t(next));
                table = nodes.data();
                tableSize = nodes.size();
            }
            Node& node = table[next];
            const float cost = costHere + step.cost;
            if (!(cost < node.cost))
                continue;
            if (node.estimate < 0.0f) {
                node.estimate = graph->LeastCostEstimate(PathState(next), PathState(goal));
                met.push_back(std::uint32_t(next));
            }
            // A cheaper way to a state already expanded reopens it: the estimate may overshoot.
            node.cost = cost;
            node.parent = current;
            open.Push(Key(cost + node.estimate, std::uint32_t(next)));
        }
    }
    return result;
}

} // namespace platform
