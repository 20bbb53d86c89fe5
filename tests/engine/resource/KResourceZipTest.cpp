/*
 * Writes zip archives with the fixtures and checks decompression, passwords, checksums, name
 * matching, seeking, listing and logging. Most tests register an archive with
 * KResource::addArchive and then ask for members by path, while listing and stat go straight to a
 * KResourceArchiveZip. A wrong password does not make addArchive fail: it shows when an encrypted
 * member is read, and the lookup then goes on to other archives and to the folder. Registered
 * archives are shared state, so a test that adds the same file again with another password removes
 * the earlier one first.
 */
#include "engine/resource/KResource.h"
#include "engine/resource/KResourceArchiveZip.h"
#include "engine/resource/KResourceFile.h"
#include "engine/system/KMiscTools.h"
#include "tests/engine/resource/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

using fixtures::ZipMember;

namespace {

class ZipArchiveTest : public fixtures::ResourceTest {};

// 5890 bytes in 200 nearly equal lines, which gives deflate real repetition to work on. The lambda
// runs once at start-up, so the finished text can be const.
const std::string kLongText = [] {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + " of a deflated member\n";
    return text;
}();

TEST_F(ZipArchiveTest, ReadsMembersOfEveryKindWithTheRightPasswordOnly) {
    // Covers stored and deflated data, each plain and encrypted, and a deflated member without
    // content, which must load as an empty text and not as a missing file.
    ASSERT_TRUE(fixtures::writeZip("data.zip", {{"res/stored.txt", "stored bytes", false, ""},
                                                {"res/deflated.txt", kLongText, true, ""},
                                                {"res/secret.txt", kLongText, true, "sesame-opens!"},
                                                {"res/secret-stored.txt", "hidden", false, "sesame-opens!"},
                                                {"res/empty.txt", "", true, ""}}));
    struct Case {
        const char* password;
        const char* path;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"sesame-opens!", "res/stored.txt", "stored bytes"},
        {"sesame-opens!", "res/deflated.txt", kLongText},
        {"sesame-opens!", "res/secret.txt", kLongText},
        {"sesame-opens!", "res/secret-stored.txt", "hidden"},
        {"sesame-opens!", "res/empty.txt", ""},
        {"wrong-password", "res/secret.txt", "<missing>"},
        {"wrong-password", "res/secret-stored.txt", "<missing>"},
        {"wrong-password", "res/deflated.txt", kLongText}, // unencrypted members ignore the password
        {nullptr, "res/secret.txt", "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " with " + (c.password ? c.password : "no password"));
        // Without this, an archive added with the right password by an earlier case could still
        // serve the member and hide a failure of the wrong one.
        KResource::removeAllArchives();
        ASSERT_EQ(KResource::addArchive("data.zip", 0, c.password), K_RES_OK);
        // Compares inside EXPECT_TRUE, so a mismatch does not print thousands of characters. The
        // SCOPED_TRACE names the path and password instead.
        EXPECT_TRUE(load(c.path) == c.expected);
        EXPECT_TRUE(readAll(c.path) == c.expected);
    }
}

// locked.zip holds both names but can deliver neither with this password. "a.txt" must then come
// from the other archive and "b.txt", which no other archive has, from the folder. A member that
// cannot be decrypted therefore counts as not found and does not end the search.
TEST_F(ZipArchiveTest, WrongPasswordFallsThroughToTheNextArchiveAndTheFolder) {
    ASSERT_TRUE(fixtures::writeZip(
        "locked.zip", {{"a.txt", "locked a", true, "right"}, {"b.txt", "locked b", true, "right"}}));
    ASSERT_TRUE(fixtures::writeZip("open.zip", {{"a.txt", "open a", true, ""}}));
    testsupport::writeFile(file("b.txt"), "folder b");
    ASSERT_EQ(KResource::addArchive("locked.zip", 0, "wrong"), K_RES_OK);
    ASSERT_EQ(KResource::addArchive("open.zip", 0, nullptr), K_RES_OK);
    EXPECT_EQ(load("a.txt"), "open a");
    EXPECT_EQ(load("b.txt"), "folder b");
}

// Flips one byte of a stored member's data, leaving its recorded checksum as it was.
void damageStoredMember(const std::string& path, const std::string& content) {
    std::string bytes = testsupport::readFile(path);
    // The content is searched for in the raw file, so this works only for a member that is neither
    // compressed nor encrypted.
    size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    // Changes a single bit, turning the 'o' of "original" into 'O'. The length stays the same, so
    // the offsets recorded in the zip still hold and only the checksum disagrees.
    bytes[at] ^= 0x20;
    testsupport::writeFile(path, bytes);
}

TEST_F(ZipArchiveTest, MemberWithBadChecksumIsAFailedRead) {
    ASSERT_TRUE(fixtures::writeZip(
        "damaged.zip", {{"x.txt", "original content", false, ""}, {"y.txt", "intact content", false, ""}}));
    damageStoredMember("damaged.zip", "original content");
    // A file of the same name in the folder makes the fallback visible: the damaged text must not
    // be returned, and the lookup goes on as if the archive did not have the member. y.txt shows
    // that the rest of the archive stays usable.
    testsupport::writeFile(file("x.txt"), "from the folder");
    ASSERT_EQ(KResource::addArchive("damaged.zip", 0, nullptr), K_RES_OK);
    EXPECT_EQ(load("x.txt"), "from the folder");
    EXPECT_EQ(readAll("x.txt"), "from the folder");
    EXPECT_EQ(load("y.txt"), "intact content");
}

TEST_F(ZipArchiveTest, MatchesWholeNamesIgnoringCaseAndNeverFolders) {
    // "res/ab" is asked for below with one character less and one more, so a match on a mere
    // prefix would show in either direction.
    ASSERT_TRUE(fixtures::writeZip("names.zip", {{"Res/Images/Logo.PNG", "logo", true, ""},
                                                 {"res/folder/", "", false, ""},
                                                 {"res/ab", "two letters", true, ""}}));
    ASSERT_EQ(KResource::addArchive("names.zip", 0, nullptr), K_RES_OK);
    EXPECT_EQ(load("res/images/logo.png"), "logo");
    EXPECT_EQ(load("RES\\IMAGES\\LOGO.png"), "logo");
    EXPECT_EQ(load("res/a"), "<missing>"); // the name is one character longer
    EXPECT_EQ(load("res/abc"), "<missing>");
    EXPECT_EQ(load("res/folder/"), "<missing>");
    // A full path below the data folder must lead to the same member as the relative one, also
    // when written in capitals with backslashes.
    std::string full = std::string(KMiscTools::getDataPath()) + "/res/images/logo.png";
    EXPECT_EQ(load(full.c_str()), "logo");
    std::string upperWindowsStyle;
    // toupper is undefined for negative values, which a plain char can have for bytes outside
    // ASCII, hence the cast.
    for (char c : full)
        upperWindowsStyle += c == '/' ? '\\' : char(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(load(upperWindowsStyle.c_str()), "logo");
}

TEST_F(ZipArchiveTest, MemberReadsPastItsEndAsZeros) {
    ASSERT_TRUE(fixtures::writeZip("r.zip", {{"m.bin", "ABCDEFGH", true, ""}}));
    ASSERT_EQ(KResource::addArchive("r.zip", 0, nullptr), K_RES_OK);
    KResource resource;
    ASSERT_EQ(resource.open("m.bin", K_RES_READ), K_RES_OK);
    struct Case {
        int32_t origin, offset;
        uint32_t count;
        int32_t result;
        std::string bytes;
        int32_t after;
    };
    // The cases depend on their order: the second seeks 2 on from position 4 and reads "GH" at 6.
    // Missing bytes on either side are stored as zeros, where a tar member leaves the buffer alone
    // behind its end. A read that starts at or behind the end fails, unless it asks for 0 bytes.
    // The position moves by the count in every case, so -10 + 3 gives -7.
    const std::vector<Case> cases = {
        {K_RES_SEEK_SET, 0, 4, K_RES_OK, "ABCD", 4},
        {K_RES_SEEK_CUR, 2, 2, K_RES_OK, "GH", 8},
        {K_RES_SEEK_SET, 6, 4, K_RES_OK, std::string("GH\0\0", 4), 10},
        {K_RES_SEEK_END, 0, 3, K_RES_IO_ERROR, std::string(3, '\0'), 11},
        {K_RES_SEEK_END, 5, 2, K_RES_IO_ERROR, std::string(2, '\0'), 15},
        {K_RES_SEEK_SET, -2, 4, K_RES_OK, std::string("\0\0AB", 4), 2},
        {K_RES_SEEK_SET, -10, 3, K_RES_OK, std::string(3, '\0'), -7},
        {K_RES_SEEK_END, 0, 0, K_RES_OK, "", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seek " + std::to_string(c.origin) + "," + std::to_string(c.offset));
        ASSERT_EQ(resource.seek(c.origin, c.offset), K_RES_OK);
        std::string buffer(c.count, '?');
        EXPECT_EQ(resource.read(buffer.data(), c.count), c.result);
        EXPECT_EQ(buffer, c.bytes);
        int32_t position = 0;
        EXPECT_EQ(resource.tell(position), K_RES_OK);
        EXPECT_EQ(position, c.after);
    }
}

bool collectZipEntry(const char* name, bool isFolder, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(std::string(name) +
                                                            (isFolder ? " [folder]" : ""));
    return true;
}

// Returns false after the first name to check that the listing ends early.
bool stopAtFirst(const char* name, bool, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(name);
    return false;
}

TEST_F(ZipArchiveTest, EnumeratesOneLevelAndStats) {
    ASSERT_TRUE(fixtures::writeZip("e.zip", {{"res/", "", false, ""},
                                             {"res/a.txt", "aaa", true, ""},
                                             {"res/sub/", "", false, ""},
                                             {"res/sub/b.txt", "bb", true, ""},
                                             {"RES/c.txt", "c", true, ""},
                                             {"other/d.txt", "d", true, ""}}));
    KResourceArchiveZip archive;
    ASSERT_EQ(archive.open("e.zip", 0, nullptr), K_RES_OK);
    std::vector<std::string> names;
    // "RES/c.txt" counts as part of "res" because case is ignored. The folder's own entry is left
    // out, and so is the file inside "sub/".
    EXPECT_TRUE(archive.enumerateFolder("res", collectZipEntry, &names));
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub/ [folder]", "c.txt"}));
    names.clear();
    // The callback's refusal becomes the result of enumerateFolder, so false here means stopped,
    // not that the folder is missing.
    EXPECT_FALSE(archive.enumerateFolder("res/", stopAtFirst, &names));
    EXPECT_EQ(names, std::vector<std::string>{"a.txt"});

    KResourceInfo info;
    ASSERT_TRUE(archive.stat("RES/A.TXT", info));
    EXPECT_FALSE(info.isFolder);
    EXPECT_TRUE(info.inArchive);
    EXPECT_EQ(info.size, 3u);
    // Zip keeps local time without a zone, so the expected value has to go through mktime to hold
    // in any time zone. tm_mon counts from 0, so 5 is the sixth month, and tm_isdst of -1 lets
    // mktime work out whether daylight saving applied.
    tm local{};
    local.tm_year = 120;
    local.tm_mon = 5;
    local.tm_mday = 15;
    local.tm_hour = 12;
    local.tm_min = 30;
    local.tm_isdst = -1;
    EXPECT_EQ(info.modificationTime, int64_t(mktime(&local)));
    ASSERT_TRUE(archive.stat("res/sub/", info));
    EXPECT_TRUE(info.isFolder);
    EXPECT_FALSE(archive.stat("res/missing", info));
}

TEST_F(ZipArchiveTest, LogsTheEntryCountButNeverThePassword) {
    ASSERT_TRUE(fixtures::writeZip("one.zip", {{"a", "secret data", true, "pass-word-123"}}));
    // One log spans both rounds, the right password and the wrong one, so neither the working nor
    // the failing path may write its password.
    std::string log = file("log.txt");
    KMiscTools::enableLog(log.c_str(), "test", "1", false);
    ASSERT_EQ(KResource::addArchive("one.zip", 0, "pass-word-123"), K_RES_OK);
    EXPECT_EQ(load("a"), "secret data");
    // Takes away the archive with the right password. Otherwise the second load could still be
    // answered by it.
    KResource::removeAllArchives();
    ASSERT_EQ(KResource::addArchive("one.zip", 0, "wrong-word-456"), K_RES_OK);
    EXPECT_EQ(load("a"), "<missing>");
    KMiscTools::closeLog();
    std::string text = testsupport::readFile(log);
    EXPECT_NE(text.find("Resource: added archive 'one.zip' with 1 entry\n"), std::string::npos);
    EXPECT_EQ(text.find("pass-word-123"), std::string::npos);
    EXPECT_EQ(text.find("wrong-word-456"), std::string::npos);
}

} // namespace
