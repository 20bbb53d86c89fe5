#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct ZipMember {
    std::string name;
    std::string data;
    bool deflate = true;
    std::string password; // empty: not encrypted
};

// Writes a ZIP archive through minizip's zip part; false when minizip fails.
bool writeZip(const std::string& path, const std::vector<ZipMember>& members);

struct TarHeader {
    std::string name;
    int64_t size = 0;
    char type = '0';
    bool ustar = true;
    std::string prefix;
    int64_t modificationTime = 1234567890;
    std::string sizeText; // replaces the octal size field when set
    std::string linkName; // the link target field
};

// One 512-byte header block.
std::string tarHeader(const TarHeader& header);
// A header followed by its data padded to whole blocks.
std::string tarMember(const TarHeader& header, const std::string& data);
// A GNU long-name block pair naming the header that follows.
std::string tarLongName(const std::string& name);
// A pax extended header block pair with "path" and, when not empty, "linkpath" records.
std::string tarPax(const std::string& path, const std::string& linkPath = "");
std::string tarZeroBlocks(int count);

// Offset of the first occurrence of text in the file's bytes (npos when absent).
size_t findInFile(const std::string& path, const std::string& text);

} // namespace fixtures

#include "engine/resource/KResource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fixtures {

// Works in a fresh folder made current (so relative names resolve inside it) and leaves
// nothing mounted behind.
class ResourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    void TearDown() override {
        KResource::removeAllArchives();
        KResource::setUserFolder(nullptr);
        std::filesystem::current_path(previous);
    }
    std::string file(const std::string& name) const { return folder.file(name); }

    // The whole file through KResource::loadFile; "<missing>" when it fails.
    static std::string load(const char* path) {
        unsigned char* data = nullptr;
        uint32_t size = 0;
        if (!KResource::loadFile(path, data, size))
            return "<missing>";
        std::string text(reinterpret_cast<char*>(data), size);
        delete[] data;
        return text;
    }

    // The whole file through a KResource handle; "<missing>" when it cannot be opened.
    static std::string readAll(const char* path) {
        KResource resource;
        if (resource.open(path, K_RES_READ) != K_RES_OK)
            return "<missing>";
        resource.seek(K_RES_SEEK_END, 0);
        int32_t size = 0;
        resource.tell(size);
        resource.seek(K_RES_SEEK_SET, 0);
        std::string text(size_t(size), '\0');
        if (size && resource.read(text.data(), uint32_t(size)) != K_RES_OK)
            return "<read failed>";
        return text;
    }

    testsupport::TempDir folder;
    std::filesystem::path previous;
};

} // namespace fixtures
