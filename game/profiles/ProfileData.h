#pragma once

#include <cstdint>
#include <string>

namespace Pine {

class Buffer;

// The player files are little-endian images of these records. Each record writes and reads
// itself field by field at its fixed offsets, so the layout does not depend on the compiler's
// padding or on the width of wchar_t.

// One level's best result.
struct LevelProgress {
    static constexpr int kSize = 28;
    static constexpr int32_t kNotWon = 0;
    static constexpr int32_t kWon = 1;
    static constexpr int32_t kWonExpert = 2; // won before evening

    int32_t state = kNotWon;
    int32_t score = 0;
    int32_t resources = 0;  // the four resources held at the end
    int32_t builtSites = 0; // the stock's built-sites counter at the end
    int32_t artefacts = 0;  // the stock's found-artefacts counter at the end
    int32_t elapsedMs = 0;  // play time at the end
    int32_t flags = 0;      // low byte only; kept when a better result replaces this one

    bool IsWon() const { return state != kNotWon; }
    void WriteTo(Buffer& buffer) const;
    void ReadFrom(Buffer& buffer);
};

// The results and flags of one play mode.
struct LevelTable {
    static constexpr int kSize = 1208;
    static constexpr int kRecords = 42; // record 0 unused; levels 1 to 41
    static constexpr int kLastLevel = 41;
    static constexpr int kEpisodes = 4; // episodes 0-3 hold levels 1-40

    int32_t reserved = 0;
    LevelProgress levels[kRecords];
    int32_t wonLevelsCount = 0;               // won in a row from level 1, as the map last stored it
    int32_t storedBestCounts[kEpisodes] = {}; // per episode, levels won before evening, ditto
    uint8_t openingComicsShown = 0;
    uint8_t valleyTutorialShown = 0;
    // [e] for e = 1 to 4: the comics after episode e have been shown; [0] is set by the level
    // loading screen's "minigame" signal and read by nothing.
    uint8_t episodeComicsShown[5] = {};
    uint8_t padding = 0;

    void WriteTo(Buffer& buffer) const;
    void ReadFrom(Buffer& buffer);
};

// A player's progress: the body of profile_<name>.dat after its version byte.
struct ProfileData {
    static constexpr int kSize = 6516;
    static constexpr int kReservedSize = 4096;

    uint8_t mode = 1; // nonzero: normal mode; 0: relax mode
    uint8_t padding[3] = {};
    LevelTable normal;
    LevelTable relax;
    uint8_t reserved[kReservedSize] = {};

    void Reset() { *this = ProfileData(); }
    bool IsNormalMode() const { return mode != 0; }
    LevelTable& GetTable() { return mode ? normal : relax; }
    const LevelTable& GetTable() const { return mode ? normal : relax; }
    void WriteTo(Buffer& buffer) const;
    void ReadFrom(Buffer& buffer);
};

// One row of scores.dat.
struct HighscoreEntry {
    static constexpr int kSize = 172;
    static constexpr int kNameUnits = 16; // UTF-16 units including the terminating NUL

    uint16_t name[kNameUnits] = {};
    int32_t score = 0;
    int32_t second = 0; // 40 in the built-in rows; updates keep it
    uint8_t builtIn = 0;
    uint8_t reserved[128] = {};
    uint8_t padding[3] = {};

    // Stops at the first NUL; an unpaired surrogate reads as U+FFFD.
    std::wstring GetName() const;
    // Stores at most 15 UTF-16 units (never half a surrogate pair) and zeroes the rest.
    void SetName(const std::wstring& text);
    void WriteTo(Buffer& buffer) const;
    void ReadFrom(Buffer& buffer);
};

// The name as the highscore table would store it, so names longer than the field still match
// their own row.
std::wstring HighscoreName(const std::wstring& text);

} // namespace Pine
