#pragma once

#include "framework/graphics/SharedItem.h"

#include <string>

namespace Pine {

class PineImage;

// The dialogs the level asks for while it is played; the screens open them.
class IBoardDialogs {
  public:
    virtual ~IBoardDialogs() = default;
    virtual void OpenGameMenu() = 0;
    virtual void OpenTutorial(const std::string& imageId, const std::string& textId) = 0;
    virtual void OpenTimeOut() = 0;
    virtual void OpenStatistics(int level) = 0;
    virtual void OpenItemInfo(const SharedItemRef<PineImage>& picture, const std::wstring& text) = 0;
};

} // namespace Pine
