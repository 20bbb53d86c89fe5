#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Finds a glyph record by code point: one table of 2048 entries per page code (code point >> 11)
// that occurs, each entry 1 + the record's position or 0.
class KTextPageIndex {
  public:
    static constexpr int32_t kPageSize = 2048;

    void clear();
    // Indexes count records; for a code point present twice the first record wins.
    void build(int32_t count, const std::function<int32_t(int32_t)>& codePointAt);
    // The record's position, or -1.
    int32_t find(int32_t codePoint) const;
    int32_t getPageCount() const { return static_cast<int32_t>(codes.size()); }

  private:
    std::vector<int32_t> codes; // ascending
    std::vector<std::array<int32_t, kPageSize>> entries;
};
