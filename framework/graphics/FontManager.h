#pragma once

#include "framework/graphics/PineFont.h"
#include "framework/graphics/SharedItem.h"

#include <string>

namespace Pine {

// The shared font cache: one font per (path, variant) (the variant is usually the size),
// handed out through counted handles; unreferenced fonts go at the next purge.
class FontManager {
  public:
    FontManager() = default;
    virtual ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // A path beginning with "!" gives an empty font.
    SharedItemRef<PineFont> GetFont(const std::wstring& path, const std::wstring& variant, bool* isNew);
    virtual PineFont* CreateFont(const std::wstring& path);
    void DeleteUnused(bool all);
    size_t GetEntryCount() { return table.Size(); }

  private:
    SharedTable<PineFont> table;
};

} // namespace Pine
