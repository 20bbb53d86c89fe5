// What one reachability wave costs on a full 64 x 44 board with scattered items and a few links.
// The baseline is a textbook flood over the same board that allocates its queue and marks on
// every run.
#include "framework/effects/IWaveBoard.h"
#include "framework/effects/IWaveItem.h"
#include "framework/effects/WaveChecker.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <utility>
#include <vector>

namespace {

// Times WaveChecker::Run and a plain breadth-first flood on the same fixed board. Board answers
// what both need to know: where to start, which cells are passable, which are linked and where
// items stand. Column 40 is a solid wall, so the cell read after each run, (20, 60), can be
// reached only over the links in rows 10 and 30. The wave is sized once before its loop, while the
// flood builds its marks and queue inside the loop.
constexpr int kRows = 44;
constexpr int kColumns = 64;

class Item : public Pine::IWaveItem {
  public:
    void SetAccessible(bool accessible) override { told += accessible; }
    // One Item stands for all item and link cells, so this adds up over cells and runs.
    int told = 0;
};

class Board : public Pine::IWaveBoard {
  public:
    Board() : kinds(kRows * kColumns, '.') {
        // Puts one item in any 11 neighbouring cells of a row. In row 1, column 2 gives 7 + 26 =
        // 33, an item, while the start cell (1, 1) gives 20 and stays free. No two items touch,
        // even at corners, so they seal off no area.
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                if ((row * 7 + column * 13) % 11 == 0)
                    kinds[row * kColumns + column] = 'T';
        // A wall across the board that only two links cross.
        for (int row = 0; row < kRows; ++row)
            kinds[row * kColumns + 40] = '#';
        kinds[10 * kColumns + 39] = 'L';
        kinds[10 * kColumns + 41] = 'L';
        kinds[30 * kColumns + 39] = 'L';
        kinds[30 * kColumns + 41] = 'L';
    }
    char at(int row, int column) const { return kinds[row * kColumns + column]; }
    void GetStartCell(int& row, int& column) override { row = column = 1; }
    bool IsPassable(int row, int column) override { return at(row, column) == '.'; }
    bool IsBlocked(int row, int column) override { return !IsPassable(row, column); }
    bool IsLinkCell(int row, int column) override { return at(row, column) == 'L'; }
    void GetLinkedCell(int& linkedRow, int& linkedColumn, int row, int column) override {
        linkedRow = row;
        linkedColumn = column == 39 ? 41 : 39;
    }
    Pine::IWaveItem* GetWaveItem(int row, int column) override {
        return at(row, column) == 'T' || at(row, column) == 'L' ? &item : nullptr;
    }
    std::vector<char> kinds;
    Item item;
};

void WaveRun(benchmark::State& state) {
    Board board;
    Pine::WaveChecker wave;
    wave.Resize(kRows, kColumns, &board);
    for (auto _ : state) {
        wave.Run();
        benchmark::DoNotOptimize(wave.IsReached(20, 60));
    }
}
BENCHMARK(WaveRun);

void BaselineAllocatingFlood(benchmark::State& state) {
    Board concrete;
    // Asked through the interface, as the wave asks it.
    Pine::IWaveBoard* view = &concrete;
    // Hides from the compiler that view points to a Board, so it cannot turn the virtual calls
    // below into direct ones.
    benchmark::DoNotOptimize(view);
    Pine::IWaveBoard& board = *view;
    for (auto _ : state) {
        // 0 is untouched, 1 reached and queued, 2 an obstacle already seen. Any mark but 0 stops a
        // second visit, so an item is told once per run.
        std::vector<int> marks(kRows * kColumns, 0);
        std::deque<std::pair<int, int>> queue;
        int row = 0, column = 0;
        board.GetStartCell(row, column);
        marks[row * kColumns + column] = 1;
        queue.emplace_back(row, column);
        while (!queue.empty()) {
            auto [r, c] = queue.front();
            queue.pop_front();
            const std::pair<int, int> next[] = {{r, c - 1}, {r - 1, c}, {r, c + 1}, {r + 1, c}};
            for (auto [nr, nc] : next) {
                if (nr < 0 || nc < 0 || nr >= kRows || nc >= kColumns || marks[nr * kColumns + nc])
                    continue;
                if (board.IsPassable(nr, nc)) {
                    marks[nr * kColumns + nc] = 1;
                    queue.emplace_back(nr, nc);
                } else if (board.IsLinkCell(nr, nc)) {
                    marks[nr * kColumns + nc] = 1;
                    queue.emplace_back(nr, nc);
                    int lr = 0, lc = 0;
                    board.GetLinkedCell(lr, lc, nr, nc);
                    // Both ends are marked together, so meeting the far one later does not send
                    // the flood back.
                    marks[lr * kColumns + lc] = 1;
                    queue.emplace_back(lr, lc);
                } else {
                    marks[nr * kColumns + nc] = 2;
                    if (Pine::IWaveItem* item = board.GetWaveItem(nr, nc))
                        item->SetAccessible(true);
                }
            }
        }
        benchmark::DoNotOptimize(marks[20 * kColumns + 60]);
    }
}
BENCHMARK(BaselineAllocatingFlood);

} // namespace
