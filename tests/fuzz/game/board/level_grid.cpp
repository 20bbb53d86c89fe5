#include "game/board/LevelBoard.h"
#include "game/level/LevelData.h"
#include "tests/fuzz/game/level/LevelFuzzTree.h"

#include <memory>

// The input is a level file; its passability and fog rows are laid on a board, which then answers
// the wave and a few paths between cells picked from the input's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char kTemplates[] = "<root><templates/></root>";
    LevelFuzzTree& tree = LevelFuzzTree::Get();
    tree.Write("res/xml/levels/level01.xml", data, size);
    tree.Write("res/xml/levels/templates.xml", kTemplates);

    ptr::CountedPointer<LevelData> level(new LevelData());
    if (!level->LoadLevelFile("level01"))
        return 0;
    auto board = std::make_unique<Pine::LevelBoard>();
    board->InitGrid(level);
    board->ResetWave();
    const ptr::CountedPointer<Pine::LevelItem> none;
    for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        const int columns = board->GetColumnCount();
        const int rows = board->GetRowCount();
        const int fromRow = data[i] % rows, fromColumn = data[i + 1] % columns;
        const int toRow = data[i + 2] % rows, toColumn = data[i + 3] % columns;
        board->FindPath(data[i] & 1, toRow, toColumn, fromRow, fromColumn, none);
        board->IsCellFogged(toRow, toColumn);
    }
    return 0;
}
