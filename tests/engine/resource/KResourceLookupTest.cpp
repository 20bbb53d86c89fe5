#include "engine/resource/KResource.h"
#include "engine/resource/KResourceArchiveDirect.h"
#include "engine/system/KMiscTools.h"
#include "platform/system/Files.h"
#include "tests/engine/resource/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

using fixtures::TarHeader;
using fixtures::tarMember;

namespace {

class LookupTest : public fixtures::ResourceTest {};

std::string tarFile(const std::string& name, const std::string& data) {
    TarHeader header;
    header.name = name;
    header.size = int64_t(data.size());
    return tarMember(header, data) + fixtures::tarZeroBlocks(2);
}

TEST_F(LookupTest, ArchivesComeFirstInMountOrderThenTheFolders) {
    ASSERT_TRUE(fixtures::writeZip("first.zip", {{"res/both.txt", "first archive", true, ""}}));
    testsupport::writeFile(
        file("second.tar"),
        fixtures::tarMember({"res/both.txt", 13, '0', true, "", 0, "", ""}, "second archive") +
            fixtures::tarMember({"res/tar-only.txt", 8, '0', true, "", 0, "", ""}, "tar only"));
    std::filesystem::create_directories(file("res"));
    testsupport::writeFile(file("res/both.txt"), "folder");
    testsupport::writeFile(file("res/tar-only.txt"), "folder");
    testsupport::writeFile(file("res/folder-only.txt"), "folder only");
    ASSERT_EQ(KResource::addArchive("first.zip", 0, nullptr), K_RES_OK);
    ASSERT_EQ(KResource::addArchive("second.tar", 0, nullptr), K_RES_OK);
    EXPECT_EQ(load("res/both.txt"), "first archive");
    EXPECT_EQ(load("res/tar-only.txt"), "tar only");
    EXPECT_EQ(load("res/folder-only.txt"), "folder only");
    EXPECT_EQ(readAll("res\\folder-only.txt"), "folder only");
    EXPECT_EQ(load("res/nowhere.txt"), "<missing>");
}

TEST_F(LookupTest, MissingNamesAreFoundAgainIgnoringCase) {
    std::filesystem::create_directories(file("Res/XML"));
    testsupport::writeFile(file("Res/XML/Globals.xml"), "<globals/>");
    const char* spellings[] = {"Res/XML/Globals.xml", "res/xml/globals.xml", "RES\\Xml\\GLOBALS.XML",
                               "./res/xml/../XML/globals.xml"};
    for (const char* spelling : spellings) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(load(spelling), "<globals/>");
        EXPECT_EQ(readAll(spelling), "<globals/>");
    }
    EXPECT_EQ(load("res/xml/globals.xm"), "<missing>");
    EXPECT_EQ(load("res/xml"), "<missing>"); // a folder is not a file
    std::string found;
    ASSERT_TRUE(KResourceArchiveDirect::resolvePath(file("RES/xml"), found));
#ifdef _WIN32
    // Windows' file system takes the name in any case itself: it is found as asked.
    EXPECT_EQ(strcasecmp(found.c_str(), file("Res/XML").c_str()), 0) << found;
#else
    EXPECT_EQ(found, file("Res/XML"));
#endif
}

// Folders searched ignoring case have their names kept between lookups; a folder that changed
// afterwards is read again, also where its modification time has not moved on since it was read
// (a file system counting whole seconds, a change within the same second).
TEST_F(LookupTest, FoldersSearchedIgnoringCaseAreReadAgainOnceTheyChange) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows finds a name in any letter case itself, so no folder is searched or kept; "
                    "its C++ library cannot set a folder's time either";
#endif
    namespace fs = std::filesystem;
    fs::create_directories(file("Res"));
    testsupport::writeFile(file("Res/Old.txt"), "old");
    // Untouched for a minute: its names may be kept.
    fs::last_write_time(file("Res"), fs::file_time_type::clock::now() - std::chrono::minutes(1));
    EXPECT_EQ(load("res/OLD.txt"), "old");
    EXPECT_EQ(load("res/new.TXT"), "<missing>");
    testsupport::writeFile(file("Res/New.txt"), "new");
    EXPECT_EQ(load("res/new.TXT"), "new");
    fs::remove(file("Res/Old.txt"));
    EXPECT_EQ(load("res/OLD.txt"), "<missing>");

    // Changed just now, and again within what the clock shows as the same time.
    fs::create_directories(file("Fresh"));
    testsupport::writeFile(file("Fresh/A.txt"), "a");
    const fs::file_time_type changed = fs::last_write_time(file("Fresh"));
    EXPECT_EQ(load("fresh/a.TXT"), "a");
    testsupport::writeFile(file("Fresh/B.txt"), "b");
    fs::last_write_time(file("Fresh"), changed);
    EXPECT_EQ(load("fresh/b.TXT"), "b");
}

// The tests that make symbolic links: on Linux they are how packagers lay out the data tree, and
// the lookup follows them before it judges where a file lies. Windows programs meet no links in
// their data (making one takes a privilege players' accounts lack), and the C++ library of the
// Windows build cannot make them.
#ifdef _WIN32
#define SKIP_WITHOUT_SYMBOLIC_LINKS()                                                                          \
    GTEST_SKIP() << "symbolic links in the data folder are a Linux layout; Windows programs make none"
#else
#define SKIP_WITHOUT_SYMBOLIC_LINKS()
#endif

TEST_F(LookupTest, PathsThatLeaveTheDataFolderAreRefused) {
    std::filesystem::create_directories(file("inner"));
    std::filesystem::current_path(file("inner"));
    testsupport::writeFile(file("outside.txt"), "outside");
    testsupport::writeFile(file("inner/inside.txt"), "inside");
    // An archive member that names a place outside is only ever reachable by such a path.
    ASSERT_TRUE(
        fixtures::writeZip("evil.zip", {{"../../x", "zip member", true, ""}, {"ok", "ok", true, ""}}));
    testsupport::writeFile(file("inner/evil.tar"), tarFile("../outside.txt", "tar member"));
    ASSERT_EQ(KResource::addArchive("evil.zip", 0, nullptr), K_RES_OK);
    ASSERT_EQ(KResource::addArchive("evil.tar", 0, nullptr), K_RES_OK);

    struct Case {
        const char* path;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"inside.txt", "inside"},
        {"sub/../inside.txt", "inside"},
        {"ok", "ok"},
        {"../outside.txt", "<missing>"},
        {"..\\outside.txt", "<missing>"},
        {"../../x", "<missing>"},
        {"a/../../outside.txt", "<missing>"},
        {"/etc/passwd", "<missing>"},
        {"\\etc\\passwd", "<missing>"},
        {"//etc/passwd", "<missing>"},
        {"C:\\Windows\\win.ini", "<missing>"},
        {"C:inside.txt", "<missing>"}, // Windows reads it in drive C's own current folder
        {"C:", "<missing>"},
        {"", "<missing>"},
        {"..", "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(load(c.path), c.expected);
        EXPECT_EQ(readAll(c.path), c.expected);
    }
    std::string outsideFull = file("outside.txt");
    EXPECT_EQ(load(outsideFull.c_str()), "<missing>");
    const std::string data = KMiscTools::getDataPath();
    for (const std::string& aboveData : {data + "/../CMakeCache.txt", data + "\\..\\CMakeCache.txt"}) {
        SCOPED_TRACE(aboveData);
        EXPECT_EQ(load(aboveData.c_str()), "<missing>");
    }
}

// Links in the data folder are followed before the check: one that leads out is refused.
TEST_F(LookupTest, LinksThatLeaveTheDataFolderAreRefused) {
    SKIP_WITHOUT_SYMBOLIC_LINKS();
    std::filesystem::create_directories(file("inner"));
    std::filesystem::current_path(file("inner"));
    testsupport::writeFile(file("outside.txt"), "outside");
    testsupport::writeFile(file("inner/inside.txt"), "inside");
    std::filesystem::create_symlink("../outside.txt", file("inner/link-out.txt"));
    std::filesystem::create_symlink("/etc/passwd", file("inner/link-abs.txt"));
    std::filesystem::create_directory_symlink("..", file("inner/up"));
    std::filesystem::create_symlink("inside.txt", file("inner/link-in.txt"));

    struct Case {
        const char* path;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"link-out.txt", "<missing>"},
        {"LINK-OUT.TXT", "<missing>"},
        {"link-abs.txt", "<missing>"},
        {"up/outside.txt", "<missing>"},
        {"up/inner/inside.txt", "inside"}, // where the link ends is what counts
        {"link-in.txt", "inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(load(c.path), c.expected);
        EXPECT_EQ(readAll(c.path), c.expected);
    }
}

// Packagers install the data tree as a link to a shared folder: what lies in the linked tree is
// data, but a link inside it still may not lead out of it, nor may ".." or an absolute path.
TEST_F(LookupTest, ADataTreeThatIsALinkIsFollowedButStillConfined) {
    SKIP_WITHOUT_SYMBOLIC_LINKS();
    std::filesystem::create_directories(file("share/game/res/xml"));
    std::filesystem::create_directories(file("bin"));
    std::filesystem::current_path(file("bin"));
    testsupport::writeFile(file("share/game/res/xml/resources.xml"), "manifest");
    testsupport::writeFile(file("share/game/secret.txt"), "beside the tree");
    testsupport::writeFile(file("share/outside.txt"), "outside");
    std::filesystem::create_directory_symlink("../share/game/res", file("bin/res"));
    std::filesystem::create_symlink("resources.xml", file("share/game/res/xml/same.xml"));
    std::filesystem::create_symlink("../../secret.txt", file("share/game/res/xml/secret.xml"));
    std::filesystem::create_symlink(file("share/outside.txt"), file("share/game/res/xml/outside.xml"));
    std::filesystem::create_directory_symlink("../..", file("share/game/res/up"));

    struct Case {
        const char* path;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"res/xml/resources.xml", "manifest"},
        {"RES\\XML\\Resources.XML", "manifest"},
        {"res/xml/same.xml", "manifest"},
        {"res/up/game/res/xml/resources.xml", "manifest"},
        {"res/xml/secret.xml", "<missing>"},
        {"res/xml/outside.xml", "<missing>"},
        {"res/up/outside.txt", "<missing>"},
        {"res/up/game/secret.txt", "<missing>"},
        {"res/../../share/game/secret.txt", "<missing>"},
        {"../share/game/secret.txt", "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(load(c.path), c.expected);
        EXPECT_EQ(readAll(c.path), c.expected);
    }
    std::string secret = file("share/game/secret.txt");
    EXPECT_EQ(load(secret.c_str()), "<missing>");
}

TEST_F(LookupTest, AbsolutePathsInsideTheDataAndUserFoldersAreAdmitted) {
    // The data folder is the test program's own folder: work in a scratch folder below it.
    std::string scratch =
        std::string(KMiscTools::getDataPath()) + "/resource-test-" + std::to_string(getpid());
    std::filesystem::create_directories(scratch);
    testsupport::writeFile(scratch + "/Data.txt", "data folder");
    testsupport::writeFile(file("settings.xml"), "user folder");

    std::string inData = scratch + "/Data.txt";
    std::string inDataOtherCase = scratch + "/data.TXT";
    std::string inUser = file("settings.xml");
    EXPECT_EQ(load(inData.c_str()), "data folder");
    EXPECT_EQ(load(inDataOtherCase.c_str()), "data folder");
    EXPECT_EQ(load(inUser.c_str()), "<missing>");
    KResource::setUserFolder(folder.path().c_str());
    EXPECT_EQ(load(inUser.c_str()), "user folder");
    EXPECT_EQ(readAll(inUser.c_str()), "user folder");
    std::string climbing =
        folder.path() + "/../" + std::filesystem::path(folder.path()).filename().string() + "/settings.xml";
    EXPECT_EQ(load(climbing.c_str()), "user folder");
    std::string leaving = folder.path() + "/../settings.xml";
    EXPECT_EQ(load(leaving.c_str()), "<missing>");
#ifdef _WIN32
    // The per-user folder as Windows names it: on its drive, with either separator, in any case.
    const std::string onDrive = platform::resolvedPath(folder.path());
    ASSERT_EQ(onDrive.compare(1, 2, ":/"), 0) << onDrive;
    std::string windowsStyle = onDrive;
    std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
    KResource::setUserFolder(windowsStyle.c_str());
    std::string upper = windowsStyle + "\\SETTINGS.XML";
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(toupper(c)); });
    EXPECT_EQ(load((onDrive + "/settings.xml").c_str()), "user folder");
    EXPECT_EQ(load(upper.c_str()), "user folder");
    EXPECT_EQ(load((onDrive + "/../settings.xml").c_str()), "<missing>");
    EXPECT_EQ(load((onDrive.substr(0, 2) + "settings.xml").c_str()), "<missing>");
#endif
    std::filesystem::remove_all(scratch);
}

TEST_F(LookupTest, AddArchiveReportsMissingArchivesUnlessAskedNotTo) {
    std::string log = file("log.txt");
    KMiscTools::enableLog(log.c_str(), "test", "1", false);
    EXPECT_EQ(KResource::addArchive("quiet.rfa", 1, "pw"), K_RES_ARCHIVE_MISSING);
    EXPECT_EQ(KResource::addArchive("loud.rfa", 0, "pw"), K_RES_ARCHIVE_MISSING);
    std::filesystem::create_directories(file("folder.rfa"));
    EXPECT_EQ(KResource::addArchive("folder.rfa", 1, nullptr), K_RES_ARCHIVE_MISSING);
    testsupport::writeFile(file("plain.rfa"), "not an archive at all");
    EXPECT_EQ(KResource::addArchive("plain.rfa", 0, nullptr), K_RES_OK); // mounted as an empty tar
    KMiscTools::closeLog();
    std::string text = testsupport::readFile(log);
    EXPECT_EQ(text.find("quiet.rfa"), std::string::npos);
    EXPECT_NE(text.find("Resource: missing archive 'loud.rfa'\n"), std::string::npos);
    EXPECT_NE(text.find("Resource: added archive 'plain.rfa' with 0 entries\n"), std::string::npos);
}

TEST_F(LookupTest, HandleResults) {
    testsupport::writeFile(file("f.txt"), "0123456789");
    KResource resource;
    char buffer[4];
    int32_t position = 0;
    EXPECT_EQ(resource.read(buffer, 4), K_RES_NOT_OPEN);
    EXPECT_EQ(resource.open("missing.txt", K_RES_READ), K_RES_NOT_FOUND);
    EXPECT_EQ(resource.read(buffer, 4), K_RES_NOT_OPEN);
    EXPECT_EQ(resource.seek(K_RES_SEEK_SET, 0), K_RES_NOT_OPEN);
    EXPECT_EQ(resource.tell(position), K_RES_NOT_OPEN);
    EXPECT_EQ(resource.open("f.txt", 1), K_RES_UNSUPPORTED_MODE);
    ASSERT_EQ(resource.open("f.txt", K_RES_READ), K_RES_OK);
    EXPECT_EQ(resource.seek(K_RES_SEEK_END, -3), K_RES_OK);
    EXPECT_EQ(resource.read(buffer, 3), K_RES_OK);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(resource.read(buffer, 1), K_RES_IO_ERROR);
    EXPECT_EQ(resource.close(), K_RES_OK);
    EXPECT_EQ(resource.read(buffer, 1), K_RES_NOT_OPEN);
}

// The loading thread and the main thread read from the same archives at once.
TEST_F(LookupTest, ConcurrentReadsFromOneArchiveStayIntact) {
    std::vector<fixtures::ZipMember> zipMembers;
    std::string tarBytes;
    for (int i = 0; i < 8; ++i) {
        std::string name = "f" + std::to_string(i);
        std::string data(5000 + size_t(i) * 7, char('a' + i));
        zipMembers.push_back({"z" + name, data, true, i % 2 ? "pw" : ""});
        TarHeader header;
        header.name = "t" + name;
        header.size = int64_t(data.size());
        tarBytes += tarMember(header, data);
    }
    ASSERT_TRUE(fixtures::writeZip("c.zip", zipMembers));
    testsupport::writeFile(file("c.tar"), tarBytes + fixtures::tarZeroBlocks(2));
    ASSERT_EQ(KResource::addArchive("c.zip", 0, "pw"), K_RES_OK);
    ASSERT_EQ(KResource::addArchive("c.tar", 0, nullptr), K_RES_OK);
    std::atomic<int> failures{0};
    auto work = [&failures](int seed) {
        for (int round = 0; round < 40; ++round) {
            int i = (round + seed) % 8;
            std::string expected(5000 + size_t(i) * 7, char('a' + i));
            std::string zipName = "zf" + std::to_string(i), tarName = "tf" + std::to_string(i);
            if (load(zipName.c_str()) != expected || readAll(tarName.c_str()) != expected ||
                load(tarName.c_str()) != expected)
                ++failures;
        }
    };
    std::thread loader(work, 3);
    work(0);
    loader.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
