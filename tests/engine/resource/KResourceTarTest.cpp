/*
 * Builds small tar archives in memory with the fixtures, writes them to disk and checks how the
 * tar reader names, lists and reads what is in them. Some tests open a KResourceArchiveTar
 * themselves to look at its entry list, folder listing and stat results. The others register the
 * file with KResource::addArchive and read members by path through load, readAll or an open
 * KResource. The file has to be written before it is opened or added. Tests that check a warning
 * turn the log on before that step and close it before reading the log file.
 */
#include "engine/resource/KResource.h"
#include "engine/resource/KResourceArchiveTar.h"
#include "engine/system/KMiscTools.h"
#include "tests/engine/resource/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <vector>

using fixtures::TarHeader;
using fixtures::tarLongName;
using fixtures::tarMember;
using fixtures::tarPax;
using fixtures::tarZeroBlocks;

namespace {

class TarArchiveTest : public fixtures::ResourceTest {
  protected:
    // Writes the bytes as t.tar, opens it and walks the entry list from its head, so the names
    // come back in list order. Folders get a " [folder]" suffix, which lets one string comparison
    // check name and type together. The open is expected to succeed for whatever bytes are passed:
    // an empty file or one that is no tar gives an empty list, not an error.
    std::vector<std::string> entryNames(const std::string& bytes) {
        testsupport::writeFile(file("t.tar"), bytes);
        KResourceArchiveTar archive;
        EXPECT_EQ(archive.open("t.tar", 0, nullptr), K_RES_OK);
        std::vector<std::string> names;
        for (KTarEntry* entry = archive.getEntries().head(); entry; entry = archive.getEntries().next(entry))
            names.push_back(std::string(entry->name) + (entry->isFolder ? " [folder]" : ""));
        return names;
    }
};

// The defaults describe a regular file in the ustar layout. The size is passed apart from the
// data, so a header can also state a size that no data follows.
TarHeader header(const std::string& name, size_t size, bool ustar = true, const std::string& prefix = "",
                 char type = '0') {
    TarHeader h;
    h.name = name;
    h.size = int64_t(size);
    h.ustar = ustar;
    h.prefix = prefix;
    h.type = type;
    return h;
}

// Takes the size from the data, so header and body agree. Cases that need another type or a size
// of their own call header and tarMember directly.
std::string member(const std::string& name, const std::string& data, bool ustar = true,
                   const std::string& prefix = "") {
    return tarMember(header(name, data.size(), ustar, prefix), data);
}

TEST_F(TarArchiveTest, NamesEntriesFromEveryHeaderLayout) {
    // 4 + 150 + 9 = 163 characters, more than the 100-byte name field of a tar header can hold.
    const std::string longName = "res/" + std::string(150, 'n') + "/file.txt";
    // With a "Z" appended, this fills all 100 bytes of the name field. The reader keeps the last
    // byte as the terminator, so only the 99 characters are expected back.
    const std::string name99 = std::string(99, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
    };
    // Expected names are in archive order. Type '5' is a folder, a NUL type counts as a file like
    // '0', and the symbolic link '2' gives no entry. The folder "./" itself also gives none, while
    // "./" parts and doubled slashes inside a name are folded away: ".//res/./b.txt" becomes
    // "res/b.txt".
    const std::vector<Case> cases = {
        {"old format ignores the prefix field", member("a.txt", "1", false, "ignored"), {"a.txt"}},
        {"ustar joins prefix and name", member("b.txt", "2", true, "res/sub"), {"res/sub/b.txt"}},
        {"ustar without prefix", member("c.txt", "3", true, ""), {"c.txt"}},
        {"long name names the next header only",
         tarLongName(longName) + member("short1", "4") + member("short2", "5"),
         {longName, "short2"}},
        {"folders and other types",
         tarMember(header("dir/", 0, true, "", '5'), "") + tarMember(header("link", 0, true, "", '2'), "") +
             tarMember(header("nul-type", 1, true, "", '\0'), "x"),
         {"dir/ [folder]", "nul-type"}},
        {"byte 99 of the name ends it", member(name99 + "Z", "6"), {name99}},
        {"one zero block then the end", member("a", "1") + tarZeroBlocks(1) + member("b", "2"), {"a", "b"}},
        {"two zero blocks end the walk", member("a", "1") + tarZeroBlocks(2) + member("b", "2"), {"a"}},
        {"trailing zero blocks", member("a", "1") + tarZeroBlocks(2), {"a"}},
        {"packed from the current folder",
         tarMember(header("./", 0, true, "", '5'), "") + tarMember(header("./res/", 0, true, "", '5'), "") +
             member("./res/a.txt", "1") + member(".//res/./b.txt", "2"),
         {"res/ [folder]", "res/a.txt", "res/b.txt"}},
        {"pax path names the member in full, the truncated name is not used",
         tarPax(longName) + member(longName.substr(0, 99), "7") + member("after", "8"),
         {longName, "after"}},
        {"pax path is folded too", tarPax("./res/c.txt") + member("c.txt", "9"), {"res/c.txt"}},
        {"empty file", "", {}},
        {"not a tar", std::string(700, 'q'), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(entryNames(c.bytes), c.names);
    }
}

// What the usual packing tools write: names starting "./", and a second name of a file stored
// as a hard link to the first, the target named in the header or in a pax "linkpath" record.
TEST_F(TarArchiveTest, ReadsArchivesPackedFromTheCurrentFolderWithHardLinks) {
    // 130 characters long, so the header's link field can hold only the first 100. The full target
    // has to come from the pax record before the link.
    const std::string longTarget = "./res/" + std::string(120, 't') + ".txt";
    // The header states 5 bytes, the length of "alpha", yet no data follows it. A reader that
    // skipped a data block here would step over the next header.
    TarHeader link = header("./res/same.txt", 5, true, "", '1');
    link.linkName = "./res/a.txt";
    TarHeader longLink = header("./res/far.txt", 4, true, "", '1');
    longLink.linkName = longTarget.substr(0, 100);
    TarHeader dangling = header("./res/lost.txt", 0, true, "", '1');
    dangling.linkName = "./res/nowhere.txt";
    // The first pax record renames the member "long" to the long target. The second gives both the
    // path and the link target of the header after it. The dangling link stands before z.txt, so
    // that reading z.txt proves the walk went on.
    std::string bytes = tarMember(header("./", 0, true, "", '5'), "") + member("./res/a.txt", "alpha") +
                        tarMember(link, "") + tarPax(longTarget) + member("long", "long") +
                        tarPax("./res/far.txt", longTarget) + tarMember(longLink, "") +
                        tarMember(dangling, "") + member("./res/z.txt", "zulu") + tarZeroBlocks(2);
    testsupport::writeFile(file("dot.tar"), bytes);
    std::string log = file("log.txt");
    // The log covers only addArchive, so the warning checked at the end has to be written while
    // the archive is added, not when the link is loaded.
    KMiscTools::enableLog(log.c_str(), "test", "1", false);
    ASSERT_EQ(KResource::addArchive("dot.tar", 0, nullptr), K_RES_OK);
    KMiscTools::closeLog();
    EXPECT_EQ(load("res/a.txt"), "alpha");
    EXPECT_EQ(readAll("./res/A.txt"), "alpha");
    EXPECT_EQ(load("res/same.txt"), "alpha");
    EXPECT_EQ(readAll("res/same.txt"), "alpha");
    EXPECT_EQ(load(longTarget.c_str()), "long");
    EXPECT_EQ(load("res/far.txt"), "long");
    EXPECT_EQ(load("res/lost.txt"), "<missing>");
    EXPECT_EQ(load("res/z.txt"), "zulu");
    EXPECT_NE(testsupport::readFile(log).find("Resource: archive 'dot.tar': hard link 'res/lost.txt' to "
                                              "'res/nowhere.txt' is not in it, skipped, WARNING"),
              std::string::npos)
        << testsupport::readFile(log);
}

// A header with a negative size gives no usable position for the next one, so the walk ends there.
// The open still succeeds and "good" stays listed, but "later" is not reached.
TEST_F(TarArchiveTest, NegativeSizeKeepsEarlierEntriesAndWarns) {
    TarHeader bad = header("bad", 0);
    bad.sizeText = "-1";
    std::string log = file("log.txt");
    KMiscTools::enableLog(log.c_str(), "test", "1", false);
    EXPECT_EQ(entryNames(member("good", "g") + fixtures::tarHeader(bad) + member("later", "l")),
              std::vector<std::string>{"good"});
    KMiscTools::closeLog();
    EXPECT_NE(testsupport::readFile(log).find("Resource: archive 't.tar' seems to be invalid, WARNING"),
              std::string::npos);
}

TEST_F(TarArchiveTest, ReadsMembersAndFailsOnTruncatedOnes) {
    std::string content(1500, 'c');
    std::string bytes = member("res/a.txt", "alpha") + member("res/big.bin", content);
    // 1500 bytes take three 512-byte blocks, 1536 bytes with padding. Cutting 1024 bytes leaves
    // the header and the first 512 bytes of data.
    testsupport::writeFile(file("cut.tar"), bytes.substr(0, bytes.size() - 1024)); // big.bin loses its tail
    ASSERT_EQ(KResource::addArchive("cut.tar", 0, nullptr), K_RES_OK);
    EXPECT_EQ(load("res/a.txt"), "alpha");
    EXPECT_EQ(readAll("RES\\A.TXT"), "alpha");
    // Opening needs no data, so the truncation shows only in the read: load reports the member as
    // missing, while the explicit open below succeeds and its read fails.
    EXPECT_EQ(load("res/big.bin"), "<missing>");
    KResource resource;
    ASSERT_EQ(resource.open("res/big.bin", K_RES_READ), K_RES_OK); // the header is intact
    std::string buffer(1500, '\0');
    EXPECT_EQ(resource.read(buffer.data(), 1500), K_RES_IO_ERROR);
}

TEST_F(TarArchiveTest, MemberReadsStopAtItsEnd) {
    // A second member follows, so a read running past the first would pick up padding or foreign
    // bytes instead of stopping.
    testsupport::writeFile(file("r.tar"),
                           member("m", "ABCDEFGH") + member("next", "ZZZZ") + tarZeroBlocks(2));
    ASSERT_EQ(KResource::addArchive("r.tar", 0, nullptr), K_RES_OK);
    KResource resource;
    ASSERT_EQ(resource.open("m", K_RES_READ), K_RES_OK);
    struct Case {
        int32_t origin, offset;
        uint32_t count;
        int32_t result;
        std::string bytes;
        int32_t after;
    };
    // The cases share one open resource and run in order, so the last seek starts from position 2
    // left by the case before. Bytes beyond the end leave the buffer's '?' in place, and bytes
    // before the start read as zeros. The position moves by the full count even when the read
    // fails: 6 + 4 = 10.
    const std::vector<Case> cases = {
        {K_RES_SEEK_SET, 0, 4, K_RES_OK, "ABCD????", 4},
        {K_RES_SEEK_SET, 6, 4, K_RES_IO_ERROR, "GH??????", 10},
        {K_RES_SEEK_END, 0, 4, K_RES_OK, "????????", 12},       // starts exactly at the end
        {K_RES_SEEK_END, 2, 4, K_RES_IO_ERROR, "????????", 14}, // beyond: nothing stored
        {K_RES_SEEK_SET, -2, 4, K_RES_OK, std::string("\0\0AB????", 8), 2},
        {K_RES_SEEK_CUR, 1, 0, K_RES_OK, "????????", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seek " + std::to_string(c.origin) + "," + std::to_string(c.offset));
        ASSERT_EQ(resource.seek(c.origin, c.offset), K_RES_OK);
        std::string buffer(8, '?');
        EXPECT_EQ(resource.read(buffer.data(), c.count), c.result);
        EXPECT_EQ(buffer, c.bytes);
        int32_t position = 0;
        resource.tell(position);
        EXPECT_EQ(position, c.after);
    }
}

// The user pointer is the vector that gathers the names. Returning true asks for the next entry.
bool collect(const char* name, bool isFolder, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(std::string(name) +
                                                            (isFolder ? " [folder]" : ""));
    return true;
}

TEST_F(TarArchiveTest, EnumeratesAndStats) {
    // This folder gets its own time, so the stat check below can tell it from the fixture's
    // default time, which res/a.txt keeps.
    TarHeader folderHeader = header("res/sub/", 0, true, "", '5');
    folderHeader.modificationTime = 777;
    testsupport::writeFile(file("e.tar"), member("res/a.txt", "aaa") + tarMember(folderHeader, "") +
                                              member("res/sub/b.txt", "b") + tarZeroBlocks(2));
    KResourceArchiveTar archive;
    ASSERT_EQ(archive.open("e.tar", 0, nullptr), K_RES_OK);
    std::vector<std::string> names;
    // The folder name matches without regard to case. Only direct children are reported, relative
    // to the folder, so "res/sub/b.txt" does not appear.
    EXPECT_TRUE(archive.enumerateFolder("RES", collect, &names));
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub/ [folder]"}));
    KResourceInfo info;
    ASSERT_TRUE(archive.stat("res/A.txt", info));
    EXPECT_EQ(info.size, 3u);
    EXPECT_EQ(info.modificationTime, 1234567890);
    EXPECT_TRUE(info.inArchive);
    ASSERT_TRUE(archive.stat("res/sub/", info));
    EXPECT_TRUE(info.isFolder);
    EXPECT_EQ(info.modificationTime, 777);
    EXPECT_EQ(archive.openFile("res/sub/"), nullptr);
}

} // namespace
