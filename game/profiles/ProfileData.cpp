/*
 * Moves the player records to and from a Buffer and converts highscore names between wide strings
 * and fixed UTF-16 fields. ProfileData hands the buffer to its two LevelTables, and each of them
 * to its LevelProgress records. The order of the calls is the file format, so each ReadFrom must
 * mirror its WriteTo step for step. The readers do no length checks of their own and rely on
 * PlayerFiles having checked the size first.
 */
#include "game/profiles/ProfileData.h"

#include "framework/util/Buffer.h"
#include "framework/util/Utils.h"

namespace Pine {

void LevelProgress::WriteTo(Buffer& buffer) const {
    // Seven values of 4 bytes make up kSize, 28. ReadFrom lists the same fields in the same order;
    // changing one list alone would mix up the fields.
    for (int32_t value : {state, score, resources, builtSites, artefacts, elapsedMs, flags})
        buffer.WriteInt32(value);
}

void LevelProgress::ReadFrom(Buffer& buffer) {
    for (int32_t* value : {&state, &score, &resources, &builtSites, &artefacts, &elapsedMs, &flags})
        *value = buffer.ReadInt32();
}

void LevelTable::WriteTo(Buffer& buffer) const {
    // 4 + 42 * 28 + 4 + 4 * 4 + 8 single bytes = 1208, which is kSize.
    buffer.WriteInt32(reserved);
    for (const LevelProgress& level : levels)
        level.WriteTo(buffer);
    buffer.WriteInt32(wonLevelsCount);
    for (int32_t count : storedBestCounts)
        buffer.WriteInt32(count);
    buffer.WriteByte(openingComicsShown);
    buffer.WriteByte(valleyTutorialShown);
    buffer.WriteBytes(episodeComicsShown, int(sizeof(episodeComicsShown)));
    buffer.WriteByte(padding);
}

void LevelTable::ReadFrom(Buffer& buffer) {
    reserved = buffer.ReadInt32();
    for (LevelProgress& level : levels)
        level.ReadFrom(buffer);
    wonLevelsCount = buffer.ReadInt32();
    for (int32_t& count : storedBestCounts)
        count = buffer.ReadInt32();
    openingComicsShown = buffer.ReadByte();
    valleyTutorialShown = buffer.ReadByte();
    buffer.ReadBytes(episodeComicsShown, int(sizeof(episodeComicsShown)));
    padding = buffer.ReadByte();
}

void ProfileData::WriteTo(Buffer& buffer) const {
    buffer.WriteByte(mode);
    // Padding and reserved bytes are written and read back like real fields, so they survive a
    // load and save. The sum is 1 + 3 + 2 * 1208 + 4096 = 6516.
    buffer.WriteBytes(padding, int(sizeof(padding)));
    normal.WriteTo(buffer);
    relax.WriteTo(buffer);
    buffer.WriteBytes(reserved, int(sizeof(reserved)));
}

void ProfileData::ReadFrom(Buffer& buffer) {
    mode = buffer.ReadByte();
    buffer.ReadBytes(padding, int(sizeof(padding)));
    normal.ReadFrom(buffer);
    relax.ReadFrom(buffer);
    buffer.ReadBytes(reserved, int(sizeof(reserved)));
}

std::wstring HighscoreEntry::GetName() const {
    std::wstring text;
    // The bound matters as well as the NUL: a row read from a file may fill all 16 units without
    // one.
    for (int i = 0; i < kNameUnits && name[i] != 0; ++i) {
        uint32_t unit = name[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < kNameUnits && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra step of
            // i skips the low half.
            AppendCodePoint(text, 0x10000 + ((unit - 0xD800) << 10) + (name[i + 1] - 0xDC00u));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            text.push_back(wchar_t(0xFFFD));
        } else {
            text.push_back(wchar_t(unit));
        }
    }
    return text;
}

void HighscoreEntry::SetName(const std::wstring& text) {
    int units = 0;
    // The zeroed copy supplies both the terminating NUL and the cleared tail, so no remains of a
    // longer old name reach the file.
    uint16_t stored[kNameUnits] = {};
    for (size_t i = 0; i < text.size();) {
        uint32_t code = NextCodePoint(text, i);
        if (code == 0)
            break;
        if (code >= 0x10000 && code <= 0x10FFFF) {
            // With 14 units used a pair no longer fits, and the name ends there at 14 rather than
            // with half a character.
            if (units + 2 > kNameUnits - 1)
                break;
            code -= 0x10000;
            // The reverse of GetName: 0x1F600 less 0x10000 is 0xF600, which splits into D83D and
            // DE00.
            stored[units++] = uint16_t(0xD800 + (code >> 10));
            stored[units++] = uint16_t(0xDC00 + (code & 0x3FF));
            continue;
        }
        if (units + 1 > kNameUnits - 1)
            break;
        stored[units++] = code > 0x10FFFF ? uint16_t(0xFFFD) : uint16_t(code);
    }
    for (int i = 0; i < kNameUnits; ++i)
        name[i] = stored[i];
}

void HighscoreEntry::WriteTo(Buffer& buffer) const {
    for (uint16_t unit : name) {
        buffer.WriteByte(uint8_t(unit & 0xFF));
        buffer.WriteByte(uint8_t(unit >> 8));
    }
    buffer.WriteInt32(score);
    buffer.WriteInt32(second);
    buffer.WriteByte(builtIn);
    buffer.WriteBytes(reserved, int(sizeof(reserved)));
    buffer.WriteBytes(padding, int(sizeof(padding)));
}

void HighscoreEntry::ReadFrom(Buffer& buffer) {
    for (uint16_t& unit : name) {
        // The low byte is read in a statement of its own, since two reads within one expression
        // could run in either order.
        uint8_t low = buffer.ReadByte();
        unit = uint16_t(low | (buffer.ReadByte() << 8));
    }
    score = buffer.ReadInt32();
    second = buffer.ReadInt32();
    builtIn = buffer.ReadByte();
    buffer.ReadBytes(reserved, int(sizeof(reserved)));
    buffer.ReadBytes(padding, int(sizeof(padding)));
}

// Sends the text through the field and back: a name of 20 plain letters returns as its first 15.
std::wstring HighscoreName(const std::wstring& text) {
    HighscoreEntry entry;
    entry.SetName(text);
    return entry.GetName();
}

} // namespace Pine
