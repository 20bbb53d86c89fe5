#include "game/level/LevelData.h"
#include "tests/fuzz/game/level/LevelFuzzTree.h"

// The input is the tutorial file; the steps of a few level numbers are read from it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LevelFuzzTree& tree = LevelFuzzTree::Get();
    static bool written = [&tree] {
        tree.Write("res/xml/levels/templates.xml", "<root/>");
        tree.Write("res/xml/levels/level01.xml", "<root/>");
        return true;
    }();
    (void)written;
    tree.Write("res/xml/tutorial.xml", data, size);
    LevelData level;
    if (!level.LoadLevel(1, "01"))
        return 0;
    for (int index : {0, 2, 3, -1})
        level.LoadTutorial(index);
    return 0;
}
