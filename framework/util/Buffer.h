#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Pine {

// Bytes with bit-granular read and write positions; the serialisation of the program's small
// binary files. Numbers are little-endian; bit p is bit (p mod 8) of byte (p div 8).
class Buffer {
  public:
    Buffer() = default;
    virtual ~Buffer() = default;

    void Clear();
    // Replaces the data; the positions stay where they are.
    void Assign(const uint8_t* bytes, int count);
    // Null when no byte is stored.
    const uint8_t* GetData() const;
    int GetByteCount() const;

    void WriteByte(uint8_t value);
    void WriteBool(bool value);
    void WriteInt32(int32_t value);
    // 16-bit byte count, then the bytes. Texts longer than 32767 bytes are cut there, since
    // longer counts do not read back.
    void WriteString(const std::string& text);
    // Byte-aligned 16-bit count of UTF-16 units, then each unit in UTF-8 (a character above
    // U+FFFF as its two surrogates, three bytes each). At most 32767 units are stored.
    void WriteUtf8String(const std::wstring& text);
    void WriteBytes(const void* bytes, int length);

    // Reads past the stored bytes give 0 and do not move the position.
    uint8_t ReadByte();
    bool ReadBool();
    int32_t ReadInt32();
    std::string ReadString();
    std::wstring ReadUtf8String();
    void ReadBytes(void* bytes, int length);

    void ResetReadPosition() { readPosition = 0; }
    bool AtEnd() const { return readPosition >= dataSize; }

    // Writes a temporary file beside the target and renames it over the target, so the old file
    // stays whole when writing fails; false on any failure.
    static bool WriteToFile(const std::wstring& path, const Buffer& buffer);
    // Loads a whole file through the resource layer; the buffer is unchanged on failure.
    static bool ReadFromFile(const std::wstring& path, Buffer& buffer);
    // Deletes the temporary files that writes into folder left when the process was killed
    // before their rename ("settings.xml.kelvara-save-a1B2c3"), and nothing else; each is logged.
    static void RemoveInterruptedWrites(const std::wstring& folder);

  private:
    std::vector<uint8_t> data;
    int32_t dataSize = 0;
    int32_t readPosition = 0;
    int32_t writePosition = 0;
};

} // namespace Pine

// Decodes one UTF-8 sequence of at most available bytes into a 16-bit character. Returns the
// bytes used, or 0 for an invalid sequence (surrogates, U+FFFE and U+FFFF included), in which
// case neither the cursor nor the output changes.
int DecodeUtf8Char(const uint8_t** cursor, int available, uint16_t* character);
