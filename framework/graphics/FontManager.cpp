/*
 * Caches fonts by path and variant: GetFont acquires a table entry and, only when that entry is
 * new, builds its font and hands it over with Finish.
 */
#include "framework/graphics/FontManager.h"

namespace Pine {

FontManager::~FontManager() {
    DeleteUnused(true);
}

SharedItemRef<PineFont> FontManager::GetFont(const std::wstring& path, const std::wstring& variant,
                                             bool* isNew) {
    bool inserted = false;
    SharedItemRef<PineFont> handle = table.Acquire({path, variant}, &inserted);
    if (isNew)
        *isNew = inserted;
    if (inserted) {
        PineFont* font = nullptr;
        try {
            font = !path.empty() && path[0] == L'!' ? new PineFont() : CreateFont(path);
        } catch (...) {
            // A new entry is finished on failure too, with no font, before the exception goes on
            // to the caller.
            table.Finish(handle, nullptr);
            throw;
        }
        table.Finish(handle, font);
    }
    return handle;
}

PineFont* FontManager::CreateFont(const std::wstring& path) {
    return new PineFont(path);
}

void FontManager::DeleteUnused(bool all) {
    table.Purge(all);
}

} // namespace Pine
