#pragma once

#include "framework/app/PineAppBase.h"
#include "framework/util/Utils.h"
#include "framework/xml/PineProperties.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace profiletest {

// The per-user folder is fixed for the process once computed, so the whole test program shares
// one, emptied before each test.
inline const std::string& userFolder() {
    static testsupport::TempDir home;
    static const std::string folder = [] {
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        return home.path() + "/Kelvara/";
    }();
    return folder;
}

inline void clearUserFolder() {
    std::error_code ignored;
    std::filesystem::create_directories(userFolder(), ignored);
    for (const auto& entry : std::filesystem::directory_iterator(userFolder()))
        std::filesystem::remove_all(entry.path(), ignored);
}

inline std::string userFile(const std::string& name) {
    return userFolder() + name;
}

inline bool userFileExists(const std::string& name) {
    return std::filesystem::exists(userFile(name));
}

// An application without a window: settings and string table in memory, message boxes recorded
// as "caption: text".
class ProfilesApp : public Pine::PineAppBase {
  public:
    explicit ProfilesApp(const std::wstring& language = L"E") {
        settings = new Pine::PineProperties();
        stringTable = new Pine::PineProperties();
        stringTable->SetString(L"DEFAULT_L", language);
    }
    using PineAppBase::ShowFatalError;
    void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override {
        boxes.push_back(NarrowString(caption) + ": " + NarrowString(text));
    }
    void ShowFatalError(const std::wstring& text) override { ShowMessageBox(text, L"FATAL ERROR"); }

    std::vector<std::string> boxes;
};

// A little-endian 32-bit value as four bytes.
inline std::string le32(int32_t value) {
    uint32_t bits = uint32_t(value);
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((bits >> (8 * i)) & 0xFF));
    return bytes;
}

// Text as UTF-16LE units.
inline std::string utf16(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes.push_back(char(uint32_t(c) & 0xFF));
        bytes.push_back(char((uint32_t(c) >> 8) & 0xFF));
    }
    return bytes;
}

inline void put(std::string& image, size_t offset, const std::string& bytes) {
    image.replace(offset, bytes.size(), bytes);
}

} // namespace profiletest
