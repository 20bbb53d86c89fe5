/*
 * Packs a small tree of files with ArchivePacker and reads it back through KResource, comparing
 * each file's content with what was written. The fixture works inside a temporary folder made the
 * current directory, because archive and file names are relative. pack() hides the loose tree
 * after writing the archive, so it must come before addArchive() and readBack(). A last test
 * carries a generated password through the settings file.
 */
#include "engine/resource/KArchiveSettings.h"
#include "engine/resource/KResource.h"
#include "tests/support/TestSupport.h"
#include "tools/packer/ArchivePacker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

class ArchivePackerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        // The length is given because the bytes contain zeros, which would otherwise end the
        // string after "PNG".
        std::string binary("\x89PNG\0\0\x01\x02", 8);
        // The long names exceed the 100-byte name field of a tar header: the first, 141 bytes,
        // still splits at a slash into prefix and name, while the second has a 174-byte folder
        // part, too long for the 155-byte prefix.
        files = {{"res/xml/globals.xml", "<globals>" + std::string(3000, 'g') + "</globals>"},
                 {"res/images/Logo.png", binary},
                 {"res/empty.txt", ""},
                 {"res/" + std::string(120, 'd') + "/prefix-split.txt", "split"},
                 {"res/" + std::string(170, 'e') + "/long-name.txt", "long"}};
        for (const auto& [name, content] : files) {
            std::filesystem::create_directories(std::filesystem::path(folder.file(name)).parent_path());
            testsupport::writeFile(folder.file(name), content);
        }
        // A sibling of res that collectFiles must leave out; the count check in pack() would
        // notice it.
        std::filesystem::create_directories(folder.file("other"));
        testsupport::writeFile(folder.file("other/skipped.txt"), "not packed");
    }
    void TearDown() override {
        KResource::removeAllArchives();
        // The old directory is restored before the folder member is destroyed, since Windows
        // refuses to remove a process's current directory.
        std::filesystem::current_path(previous);
    }

    // Every packed file read back through the engine, or "<missing>".
    std::map<std::string, std::string> readBack() {
        std::map<std::string, std::string> result;
        for (const auto& [name, content] : files) {
            unsigned char* data = nullptr;
            uint32_t size = 0;
            if (KResource::loadFile(name.c_str(), data, size)) {
                result[name] = std::string(reinterpret_cast<char*>(data), size);
                delete[] data;
            } else {
                result[name] = "<missing>";
            }
        }
        return result;
    }

    // An ASSERT here only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE. The
    // password is ignored for a tar.
    void pack(bool tar, const std::string& output, const std::string& password) {
        std::vector<std::string> names;
        std::string error;
        ASSERT_TRUE(ArchivePacker::collectFiles(".", {"res"}, names, error)) << error;
        ASSERT_EQ(names.size(), files.size());
        // The folder tree is removed, so reads can only come from the archive.
        bool packed = tar ? ArchivePacker::writeTar(".", names, output, error)
                          : ArchivePacker::writeZip(".", names, output, password, error);
        ASSERT_TRUE(packed) << error;
        EXPECT_FALSE(std::filesystem::exists(output + ".tmp"));
        std::filesystem::rename("res", "res-packed");
    }

    testsupport::TempDir folder;
    std::filesystem::path previous;
    std::map<std::string, std::string> files;
};

TEST_F(ArchivePackerTest, EncryptedZipReadsBackWithItsPasswordOnly) {
    ASSERT_NO_FATAL_FAILURE(pack(false, "game.rfa", "Abcdefghij123"));
    ASSERT_EQ(KResource::addArchive("game.rfa", 1, "Abcdefghij123"), K_RES_OK);
    EXPECT_EQ(readBack(), files);
    KResource::removeAllArchives();
    // Adding the archive succeeds even with a wrong last character; the mismatch shows only when
    // files are loaded.
    ASSERT_EQ(KResource::addArchive("game.rfa", 1, "Abcdefghij124"), K_RES_OK);
    for (const auto& [name, content] : readBack())
        EXPECT_EQ(content, "<missing>") << name;
    EXPECT_EQ(testsupport::readFile("game.rfa").find("<globals>"), std::string::npos);
}

TEST_F(ArchivePackerTest, TarReadsBack) {
    ASSERT_NO_FATAL_FAILURE(pack(true, "game.rfa", ""));
    ASSERT_EQ(KResource::addArchive("game.rfa", 1, nullptr), K_RES_OK);
    EXPECT_EQ(readBack(), files);
}

TEST_F(ArchivePackerTest, SettingsCarryAFreshPassword) {
    std::string password = ArchivePacker::makePassword();
    ASSERT_EQ(password.size(), 13u);
    for (char c : password)
        EXPECT_TRUE(isalnum(static_cast<unsigned char>(c))) << password;
    // Two calls in a row must differ, so a fixed password would fail here.
    EXPECT_NE(password, ArchivePacker::makePassword());
    std::string error, read;
    ASSERT_TRUE(ArchivePacker::writeSettings(folder.file(KArchiveSettings::fileName), password, error))
        << error;
    ASSERT_TRUE(KArchiveSettings::readPassword(folder.file(KArchiveSettings::fileName).c_str(), read));
    EXPECT_EQ(read, password);
}

} // namespace
