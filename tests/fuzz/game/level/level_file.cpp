#include "game/creatures/AnimalsManager.h"
#include "game/level/LevelData.h"
#include "game/items/LevelItem.h"
#include "tests/fuzz/game/level/LevelFuzzTree.h"

#include <cstring>

// The input is a level file, optionally followed by a line "#templates#" and the templates file;
// without that line the templates file is a small fixed one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char kSeparator[] = "\n#templates#\n";
    static const char kTemplates[] =
        "<root><templates><buildings><template name=\"a\"><gamevalues next_level=\"b\"/></template>"
        "<template name=\"b\" image_spnt=\"1;2\"/></buildings><different><template name=\"tree_1\"/>"
        "</different></templates></root>";
    LevelFuzzTree& tree = LevelFuzzTree::Get();
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find(kSeparator);
    if (split == std::string::npos) {
        tree.Write("res/xml/levels/level01.xml", input);
        tree.Write("res/xml/levels/templates.xml", kTemplates);
    } else {
        tree.Write("res/xml/levels/level01.xml", input.substr(0, split));
        tree.Write("res/xml/levels/templates.xml", input.substr(split + std::strlen(kSeparator)));
    }

    LevelData level;
    if (level.LoadLevelFile("level01")) {
        // Everything the board and the item factory ask of a loaded record.
        for (const auto& entry : level.GetTemplates()) {
            level.FindFirstLevelTemplate(entry.first);
            Pine::LevelItem item;
            item.templateName = entry.first;
            level.GetInheritedPoint(item, "image_spnt");
        }
        for (const auto& record : level.GetItems())
            level.GetTemplate(record->GetName());
        for (const auto& [key, setting] : level.GetSettings()) {
            setting->AsInt();
            setting->AsFloat();
            setting->AsBool();
        }
        level.GetTasksText();
        ptr::CountedPointer<Pine::AnimalsManager> animals(new Pine::AnimalsManager());
        level.SetupAnimals(animals);
    }
    // The episode map adds to whatever is there.
    level.LoadMapTemplates();
    for (const auto& entry : level.GetTemplates())
        level.FindFirstLevelTemplate(entry.first);
    return 0;
}
