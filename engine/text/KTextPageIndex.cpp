/*
 * Maps a code point to its record in two steps: a binary search over the sorted page codes picks a
 * table, then the low 11 bits pick the slot.
 */
#include "engine/text/KTextPageIndex.h"

#include <algorithm>

void KTextPageIndex::clear() {
    codes.clear();
    entries.clear();
}

void KTextPageIndex::build(int32_t count, const std::function<int32_t(int32_t)>& codePointAt) {
    clear();
    for (int32_t i = 0; i < count; i++)
        codes.push_back(codePointAt(i) >> 11);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    entries.assign(codes.size(), {});
    // Last to first, so the first record of a code point is the one left standing.
    for (int32_t i = count - 1; i >= 0; i--) {
        int32_t codePoint = codePointAt(i);
        // Always an exact hit, provided codePointAt gives the same answers in both passes; 0x20AC
        // has page code 4 and slot 172.
        auto page = std::lower_bound(codes.begin(), codes.end(), codePoint >> 11) - codes.begin();
        entries[page][codePoint & (kPageSize - 1)] = i + 1;
    }
}

int32_t KTextPageIndex::find(int32_t codePoint) const {
    auto page = std::lower_bound(codes.begin(), codes.end(), codePoint >> 11);
    if (page == codes.end() || *page != (codePoint >> 11))
        return -1;
    // An unfilled slot holds 0, so it also comes out as -1.
    return entries[page - codes.begin()][codePoint & (kPageSize - 1)] - 1;
}
