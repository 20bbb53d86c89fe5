#pragma once

#include "framework/widgets/Widget.h"

#include <string>

namespace Pine {

class LevelManager;
class PineFont;

// The panel's goals line: every goal of the level one after the other, with its open or done
// picture. Each goal learns where its part of the line lies, for the comets that fly to it.
class TasksList : public Widget {
  public:
    TasksList();

    void Draw(Graphics* g) override;
    // The line anew from the level manager's goals.
    void Refresh(LevelManager& levelManager);

    std::wstring text;
    PineFont* font = nullptr;
    std::wstring whiteCode = L"^ffffff^";
    std::wstring blackCode = L"^000000^";
    std::wstring openImage = L"|IMG_II_TASK_I|";
    std::wstring doneImage = L"|IMG_II_TASK_C|";
};

} // namespace Pine
