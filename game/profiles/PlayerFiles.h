#pragma once

#include "game/profiles/ProfileData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Pine {

class Buffer;

constexpr int kHighscoreRows = 14; // rows 0-6 normal mode, 7-13 relax mode
constexpr int kHighscoreRowsPerMode = 7;
using HighscoreTable = std::array<HighscoreEntry, kHighscoreRows>;

// The three player files of the per-user folder: users.dat (the player names), one
// profile_<name>.dat per player and scores.dat. Readers check the whole file before they touch
// their output, so a damaged file changes nothing in memory.
class PlayerFiles {
  public:
    static constexpr uint8_t kVersion = 3;
    static constexpr int kProfileFileSize = 1 + ProfileData::kSize;                    // 6517
    static constexpr int kScoresFileSize = 1 + kHighscoreRows * HighscoreEntry::kSize; // 2409

    enum class Status { Ok, Missing, Unreadable, WrongVersion };

    static std::wstring GetUsersPath();
    static std::wstring GetScoresPath();
    // "" when the name cannot name a file (empty, or holding no valid character code).
    static std::wstring GetProfilePath(const std::wstring& name);
    // The name as it appears between "profile_" and ".dat": '%', '/', '\', control characters and
    // those the system refuses in a file name (on Windows < > : " | ? *) become %XX per UTF-8
    // byte, so no name reaches outside the folder or hides in another's file, and every name the
    // name entry accepts keeps its plain file name. "" when refused.
    static std::wstring EscapeName(const std::wstring& name);

    // A file shorter or longer than its records is Unreadable.
    static Status ParseProfile(const uint8_t* bytes, size_t size, ProfileData& progress);
    static Status ParseScores(const uint8_t* bytes, size_t size, HighscoreTable& table);
    // users.dat has no version: only Ok or Unreadable (a record running past the end).
    static Status ParseUsers(const uint8_t* bytes, size_t size, std::vector<std::string>& names);

    static void BuildProfile(const ProfileData& progress, Buffer& buffer);
    static void BuildScores(const HighscoreTable& table, Buffer& buffer);
    // False when a name is too long for its 16-bit count.
    static bool BuildUsers(const std::vector<std::string>& names, Buffer& buffer);

    // Missing when there is no such file, Unreadable when it cannot be read.
    static Status Load(const std::wstring& path, Buffer& buffer);
    // Temporary file, flush, rename: a crash leaves the old file or the new one.
    static bool Save(const std::wstring& path, const Buffer& buffer);
    // Moves a damaged file to <path>.bad (replacing an older one), so that the next save cannot
    // destroy what may still be recovered from it.
    static bool KeepAside(const std::wstring& path);
};

} // namespace Pine
