/*
 * Names the player files and converts them between bytes and records. A load runs Load to fill a
 * Buffer and then the matching Parse function on its bytes; a save runs the Build function and
 * then Save. Every step reports through its return value, so the caller decides what the player is
 * told and when a damaged file goes to KeepAside. No state is kept between calls.
 */
#include "game/profiles/PlayerFiles.h"

#include "engine/system/KMiscTools.h"
#include "framework/util/Buffer.h"
#include "framework/util/Utils.h"
#include "platform/system/Files.h"

#include <cstdio>

namespace Pine {

namespace {

// '%' has to be escaped too, or two names could share one file: "a/b" becomes "a%2Fb", while a
// player really called "a%2Fb" gets "a%252Fb".
bool needsEscape(uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == '/' || code == '\\' || code == '%' ||
           platform::refusedInFileName(code);
}

// Surrogate halves are no characters of their own and have no UTF-8 form, so a name holding one is
// refused as a whole.
bool isValidCode(uint32_t code) {
    return code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

} // namespace

std::wstring PlayerFiles::GetUsersPath() {
    return GetUserDataFolder() + L"users.dat";
}

std::wstring PlayerFiles::GetScoresPath() {
    return GetUserDataFolder() + L"scores.dat";
}

std::wstring PlayerFiles::EscapeName(const std::wstring& name) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring result;
    // The loop has no step of its own because NextCodePoint moves i past the character it reads.
    for (size_t i = 0; i < name.size();) {
        uint32_t code = NextCodePoint(name, i);
        if (!isValidCode(code))
            return std::wstring();
        std::wstring character;
        AppendCodePoint(character, code);
        if (!needsEscape(code)) {
            result += character;
            continue;
        }
        // One %XX per byte, high digit first: U+007F gives "%7F", and U+0085, which is C2 85 in
        // UTF-8, gives "%C2%85".
        for (unsigned char byte : NarrowString(character)) {
            result.push_back(L'%');
            result.push_back(kHex[byte >> 4]);
            result.push_back(kHex[byte & 0xF]);
        }
    }
    return result;
}

std::wstring PlayerFiles::GetProfilePath(const std::wstring& name) {
    std::wstring escaped = EscapeName(name);
    // An empty name is an ordinary case and stays silent; a name that was refused is logged.
    if (escaped.empty()) {
        if (!name.empty())
            KMiscTools::logMessage("Pine::PlayerFiles::GetProfilePath : WARNING : a player name with "
                                   "invalid characters has no profile file");
        return std::wstring();
    }
    return GetUserDataFolder() + L"profile_" + escaped + L".dat";
}

PlayerFiles::Status PlayerFiles::ParseProfile(const uint8_t* bytes, size_t size, ProfileData& progress) {
    if (!bytes || size == 0)
        return Status::Unreadable;
    // The version is tested before the size, so a file of another version and another length is
    // reported as WrongVersion, not as damaged.
    if (bytes[0] != kVersion)
        return Status::WrongVersion;
    // Our saves write exactly this much; anything else was cut or added to by someone else.
    if (size != size_t(kProfileFileSize))
        return Status::Unreadable;
    Buffer buffer;
    buffer.Assign(bytes + 1, ProfileData::kSize);
    progress.ReadFrom(buffer);
    return Status::Ok;
}

PlayerFiles::Status PlayerFiles::ParseScores(const uint8_t* bytes, size_t size, HighscoreTable& table) {
    if (!bytes || size == 0)
        return Status::Unreadable;
    if (bytes[0] != kVersion)
        return Status::WrongVersion;
    if (size != size_t(kScoresFileSize))
        return Status::Unreadable;
    Buffer buffer;
    buffer.Assign(bytes + 1, kScoresFileSize - 1);
    // The size check above leaves 2408 bytes after the version, exactly 14 records of 172, so no
    // entry reads past the end.
    for (HighscoreEntry& entry : table)
        entry.ReadFrom(buffer);
    return Status::Ok;
}

PlayerFiles::Status PlayerFiles::ParseUsers(const uint8_t* bytes, size_t size,
                                            std::vector<std::string>& names) {
    // Names collect in a local list and are swapped in at the end, so a bad record halfway leaves
    // the caller's list as it was. An empty file is Ok and gives no names.
    std::vector<std::string> read;
    size_t position = 0;
    while (position < size) {
        if (size - position < 2)
            return Status::Unreadable;
        // The length is stored low byte first: 03 00 41 6E 6E is length 3 and the name "Ann",
        // moving position from 0 to 2 to 5. Position never passes size, so the subtractions cannot
        // wrap.
        size_t length = size_t(bytes[position]) | (size_t(bytes[position + 1]) << 8);
        position += 2;
        if (size - position < length)
            return Status::Unreadable;
        read.emplace_back(reinterpret_cast<const char*>(bytes + position), length);
        position += length;
    }
    names.swap(read);
    return Status::Ok;
}

void PlayerFiles::BuildProfile(const ProfileData& progress, Buffer& buffer) {
    buffer.Clear();
    buffer.WriteByte(kVersion);
    progress.WriteTo(buffer);
}

void PlayerFiles::BuildScores(const HighscoreTable& table, Buffer& buffer) {
    buffer.Clear();
    buffer.WriteByte(kVersion);
    for (const HighscoreEntry& entry : table)
        entry.WriteTo(buffer);
}

// On false the buffer already holds the names before the long one, so it must not be saved.
bool PlayerFiles::BuildUsers(const std::vector<std::string>& names, Buffer& buffer) {
    buffer.Clear();
    for (const std::string& name : names) {
        if (name.size() > 0xFFFF)
            return false;
        buffer.WriteByte(uint8_t(name.size() & 0xFF));
        buffer.WriteByte(uint8_t(name.size() >> 8));
        buffer.WriteBytes(name.data(), int(name.size()));
    }
    return true;
}

PlayerFiles::Status PlayerFiles::Load(const std::wstring& path, Buffer& buffer) {
    // An empty path, as GetProfilePath returns for a refused name, counts as Missing.
    if (path.empty() || !FileExists(path))
        return Status::Missing;
    return Buffer::ReadFromFile(path, buffer) ? Status::Ok : Status::Unreadable;
}

bool PlayerFiles::Save(const std::wstring& path, const Buffer& buffer) {
    return !path.empty() && Buffer::WriteToFile(path, buffer);
}

bool PlayerFiles::KeepAside(const std::wstring& path) {
    std::string from = NarrowString(path);
    std::string to = from + ".bad";
    if (from.empty() || !platform::renameFile(from, to)) {
        KMiscTools::logMessage("Pine::PlayerFiles::KeepAside : ERROR : cannot move %s aside", from.c_str());
        return false;
    }
    KMiscTools::logMessage("Pine::PlayerFiles::KeepAside : WARNING : damaged %s kept as %s", from.c_str(),
                           to.c_str());
    return true;
}

} // namespace Pine
