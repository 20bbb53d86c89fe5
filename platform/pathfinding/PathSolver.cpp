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

// Heaps of keys, the smallest on top, each slot with kArity children.
void SiftUp(std::uint64_t* heap, std::size_t slot, std::uint64_t key) {
    while (slot > 0) {
        const std::size_t parent = (slot - 1) / kArity;
        if (heap[parent] <= key)
            break;
        heap[slot] = heap[parent];
        slot = parent;
    }
    heap[slot] = key;
}

// Places the key at the slot or below it, among count keys.
void SiftDown(std::uint64_t* heap, std::size_t count, std::size_t slot, std::uint64_t key) {
    for (;;) {
        const std::size_t child = slot * kArity + 1;
        if (child >= count)
            break;
        std::size_t best = child;
        const std::size_t last = std::min(child + kArity, count);
        for (std::size_t other = child + 1; other < last; ++other)
            best = heap[other] < heap[best] ? other : best;
        if (key <= heap[best])
            break;
        heap[slot] = heap[best];
        slot = best;
    }
    heap[slot] = key;
}

// Doubles a vector the open list writes through a raw pointer.
template <typename T> T* Grown(std::vector<T>& storage, std::size_t& capacity) {
    storage.resize(storage.size() * 2 + 64);
    capacity = storage.size();
    return storage.data();
}
} // namespace

// The open list orders keys, each the total's bits (ordered like the float, as totals are never
// negative) above the state, so equal totals go to the smaller state and equal costs always give
// the same path. An improved state is queued again; its older entry goes stale and is known by a
// total that is no longer the state's cost plus estimate.
//
// Totals are sorted into buckets by their leading bits (1/128 of a step wide for the totals of a
// board's paths), and a bit per bucket lets a cursor skip the empty ones as the search's totals
// creep upward. A bucket ahead of the cursor is an unordered list, so filing a key costs the same
// however many keys share its bucket. When the cursor reaches a bucket, its keys are sorted into
// a run that is used up from the front; keys queued later at or below that bucket (the same
// total, or a total that dips, as the estimate may overshoot) go to a heap beside the run. Many
// states of one total, as an open field with an exact estimate has, thus cost a sort or a heap's
// logarithm each, never a walk along their bucket. Totals far outside the buckets' span go to a
// heap of their own, after everything in the span.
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
        keyCapacity = std::min(storage.entryKeys.size(), storage.entryNext.size());
        run = storage.run.data();
        runCapacity = storage.run.size();
        late = storage.late.data();
        lateCapacity = storage.late.size();
        const std::uint64_t firstBucket = firstKey >> kBucketShift;
        base = firstBucket > kBuckets / 4 ? firstBucket - kBuckets / 4 : 0;
        cursor = firstBucket - base;
        front = firstKey;
    }
    ~OpenList() {
        // Leave every bucket empty for the next solve; those the cursor reached already are.
        for (std::uint64_t word = cursor / 64; filledLists != 0; ++word) {
            for (std::uint64_t bits = filledBits[word]; bits != 0; bits &= bits - 1) {
                heads[word * 64 + std::uint64_t(__builtin_ctzll(bits))] = kEnd;
                --filledLists;
            }
            filledBits[word] = 0;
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
        if (runAt == runEnd && lateCount == 0 && filledLists != 0)
            TakeNextBucket();
        std::uint64_t smallest = runAt != runEnd ? run[runAt] : kNothing;
        const bool fromLate = lateCount != 0 && late[0] < smallest;
        if (fromLate)
            smallest = late[0];
        else if (smallest == kNothing && !storage.outside.empty())
            smallest = storage.outside.front();
        if (hasFront && front <= smallest) {
            hasFront = false;
            return front;
        }
        if (fromLate)
            PopHeap(late, lateCount);
        else if (runAt != runEnd)
            ++runAt;
        else if (smallest != kNothing)
            PopOutside();
        return smallest;
    }

  private:
    static constexpr std::uint32_t kEnd = 0xFFFFFFFFu;
    static constexpr std::uint64_t kBuckets = 16384;
    // A bucket spans 2^11 steps of the float's last bit: 1/128 for totals from 32 to 64. Together
    // they span four doublings of the total; the lowest quarter lies below the first total, for
    // totals that dip under it.
    static constexpr unsigned kBucketShift = 32 + 11;
    // Runs up to this long are sorted by insertion.
    static constexpr std::size_t kShortRun = 16;

    void File(std::uint64_t key) {
        const std::uint64_t bucket = (key >> kBucketShift) - base;
        // Between the cursor and the last bucket the difference lies below the span that is left;
        // at or below the cursor, or below the first bucket, it wraps round above it.
        if (bucket - (cursor + 1) >= kBuckets - (cursor + 1)) {
            if (bucket < kBuckets || (key >> kBucketShift) < base)
                PushLate(key);
            else
                PushOutside(key);
            return;
        }
        const std::uint32_t entry = filed++;
        if (entry == keyCapacity) {
            keys = Grown(storage.entryKeys, keyCapacity);
            next = Grown(storage.entryNext, keyCapacity);
        }
        keys[entry] = key;
        next[entry] = heads[bucket];
        filledLists += heads[bucket] == kEnd;
        heads[bucket] = entry;
        filledBits[bucket / 64] |= std::uint64_t(1) << (bucket % 64);
    }

    void PushLate(std::uint64_t key) {
        if (lateCount == lateCapacity)
            late = Grown(storage.late, lateCapacity);
        SiftUp(late, lateCount++, key);
    }

    static void PopHeap(std::uint64_t* heap, std::size_t& count) {
        --count;
        if (count != 0)
            SiftDown(heap, count, 0, heap[count]);
    }

    // Sorts the lowest filled bucket above the cursor into the run, which is used up.
    void TakeNextBucket() {
        const std::uint64_t from = cursor + 1;
        std::uint64_t word = from / 64;
        std::uint64_t bits = filledBits[word] & (~std::uint64_t(0) << (from % 64));
        while (bits == 0)
            bits = filledBits[++word];
        cursor = word * 64 + std::uint64_t(__builtin_ctzll(bits));
        filledBits[word] &= bits - 1;
        --filledLists;
        std::uint32_t entry = heads[cursor];
        heads[cursor] = kEnd;
        runAt = 0;
        run[0] = keys[entry];
        runEnd = 1;
        for (entry = next[entry]; entry != kEnd; entry = next[entry]) {
            if (runEnd == runCapacity)
                run = Grown(storage.run, runCapacity);
            run[runEnd++] = keys[entry];
        }
        if (runEnd > kShortRun) {
            std::sort(run, run + runEnd);
            return;
        }
        for (std::size_t i = 1; i < runEnd; ++i) {
            const std::uint64_t key = run[i];
            std::size_t slot = i;
            for (; slot > 0 && run[slot - 1] > key; --slot)
                run[slot] = run[slot - 1];
            run[slot] = key;
        }
    }

    void PushOutside(std::uint64_t key) {
        std::vector<std::uint64_t>& outside = storage.outside;
        outside.push_back(key);
        SiftUp(outside.data(), outside.size() - 1, key);
    }

    void PopOutside() {
        std::vector<std::uint64_t>& outside = storage.outside;
        std::size_t count = outside.size();
        PopHeap(outside.data(), count);
        outside.pop_back();
    }

    OpenStorage& storage;
    std::uint32_t* heads;
    std::uint64_t* filledBits;
    std::uint64_t* keys;
    std::uint32_t* next;
    std::uint64_t* run;
    std::uint64_t* late;
    std::size_t keyCapacity;
    std::size_t runCapacity;
    std::size_t lateCapacity;
    std::size_t runAt = 0;
    std::size_t runEnd = 0;
    std::size_t lateCount = 0;
    std::uint64_t base;
    std::uint64_t cursor;          // the bucket the run came from; those above it are lists
    std::uint32_t filed = 0;       // entries used this solve
    std::uint32_t filledLists = 0; // buckets above the cursor with a list
    std::uint64_t front;
    bool hasFront = true;
};

PathSolver::PathSolver(PathGraph* graph, unsigned stateHint, unsigned typicalNeighbours) : graph(graph) {
    nodes.reserve(std::max(stateHint, 1u));
    openStorage.entryKeys.resize(std::max(stateHint, 1u));
    openStorage.entryNext.resize(std::max(stateHint, 1u));
    openStorage.run.resize(64);
    openStorage.late.resize(64);
    openStorage.outside.reserve(64);
    neighbours.reserve(std::max(typicalNeighbours, 8u));
}

void PathSolver::Reset() {
    nodes.clear();
    met.clear();
}

void PathSolver::Grow(std::uint32_t state) {
    nodes.resize(std::max<std::size_t>(state + 1, nodes.size() * 2), Node{kUnreached, -1.0f, kNone, false});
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
                solver.nodes[state] = Node{kUnreached, -1.0f, kNone, false};
            solver.met.clear();
        }
    } forget{*this};
    const float firstEstimate = graph->LeastCostEstimate(start, end);
    nodes[first] = Node{0.0f, firstEstimate, kNone, false};
    met.push_back(first);
    OpenList open(openStorage, Key(0.0f + firstEstimate, first));

    Node* table = nodes.data();
    std::size_t tableSize = nodes.size();
    Result result = Unreachable;
    for (;;) {
        // One call of Pop, so that it is compiled into this loop.
        const std::uint64_t key = open.Pop();
        if (key == OpenList::kNothing)
            break;
        const auto current = std::uint32_t(key);
        // An entry is stale once its state has a cheaper way. The cheaper total may round to the
        // float the older one had, and then the two entries are one key: the state, expanded at
        // the first, is not expanded again at the second.
        Node& here = table[current];
        if (Bits(here.cost + here.estimate) != std::uint32_t(key >> 32) || here.expanded)
            continue;
        here.expanded = true;
        const float costHere = here.cost;
        ++expansions;
        if (current == goal) {
            if (path) {
                std::size_t length = 0;
                for (std::uint32_t state = goal; state != kNone; state = table[state].parent)
                    ++length;
                path->resize(length);
                for (std::uint32_t state = goal; state != kNone; state = table[state].parent)
                    (*path)[--length] = PathState(state);
            }
            if (totalCost)
                *totalCost = costHere;
            result = Found;
            break;
        }

        neighbours.clear();
        graph->AdjacentCost(PathState(current), neighbours);
        for (const PathStep *step = neighbours.data(), *last = step + neighbours.size(); step != last;
             ++step) {
            const float stepCost = step->cost;
            if (!Takeable(stepCost))
                continue;
            const auto next = std::uint64_t(step->state);
            if (next >= tableSize) {
                // Met for the first time, or not a state at all.
                if (next >= kStateLimit)
                    continue;
                Grow(std::uint32_t(next));
                table = nodes.data();
                tableSize = nodes.size();
            }
            Node& node = table[next];
            const float cost = costHere + stepCost;
            if (!(cost < node.cost))
                continue;
            if (node.estimate < 0.0f) {
                node.estimate = graph->LeastCostEstimate(PathState(next), PathState(goal));
                met.push_back(std::uint32_t(next));
            }
            // A cheaper way to a state already expanded reopens it: the estimate may overshoot.
            node.cost = cost;
            node.parent = current;
            node.expanded = false;
            open.Push(Key(cost + node.estimate, std::uint32_t(next)));
        }
    }
    return result;
}

} // namespace platform
