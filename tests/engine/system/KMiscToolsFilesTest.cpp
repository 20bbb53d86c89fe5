/*
 * Checks path building, the system description, folder operations and the message box against the
 * real file system and platform layer. Expected values are built from the same platform calls at
 * run time, so the tests do not depend on where they are installed. Folder listings go through a
 * callback that gathers entries into a struct passed as user data and can stop the listing early.
 */
#include "engine/system/KMiscTools.h"
#include "platform/system/Process.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

using testsupport::TempDir;

TEST(KMiscTools, DataPathIsTheExecutablesFolder) {
    std::string exe = platform::executablePath();
    // The data path has no trailing slash: for /opt/k/test it is /opt/k.
    EXPECT_EQ(std::string(KMiscTools::getDataPath()), exe.substr(0, exe.rfind('/')));
}

TEST(KMiscTools, MakeFilePath) {
    const std::string data = KMiscTools::getDataPath();
    struct Case {
        const char* name;
        std::string expected;
    };
    // One leading slash, backslash or colon is dropped and backslashes become slashes. What then
    // starts with a drive letter stands alone, and the rest goes below the data path; so
    // :C:/games/a.png loses its colon and is left as an absolute path.
    const Case cases[] = {
        {"res/xml/globals.xml", data + "/res/xml/globals.xml"},
        {"/res/xml/globals.xml", data + "/res/xml/globals.xml"},
        {"\\res\\xml\\globals.xml", data + "/res/xml/globals.xml"},
        {":res/a.png", data + "/res/a.png"},
        {"//twice", data + "//twice"}, // only one leading separator is skipped
        {"C:\\games\\k\\a.png", "C:/games/k/a.png"},
        {":C:/games/a.png", "C:/games/a.png"},
        {"", data + "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(KMiscTools::makeFilePath(c.name)), c.expected) << c.name;
    // Too long a result is cut at 259 characters, not refused.
    std::string longName(400, 'n');
    EXPECT_EQ(std::string(KMiscTools::makeFilePath(longName.c_str())).size(), 259u);
}

TEST(KMiscTools, OsDescriptionHasTheReportShape) {
    platform::OsInfo os = platform::osInfo();
    std::string expected = os.system + " " + std::to_string(os.major) + "." + std::to_string(os.minor) +
                           " build " + std::to_string(os.build) + " (" + os.name + ")";
    std::string description = KMiscTools::getOSVersionString();
    // The description is limited to 255 characters, so the expected text is cut the same way.
    EXPECT_EQ(description, expected.substr(0, 255));
}

namespace {
// The default limit is far above the number of entries in the test folder, so by default nothing
// stops the listing.
struct Listing {
    std::vector<std::pair<std::string, bool>> entries;
    size_t stopAfter = 1000;
};

bool collect(const char* name, bool isFolder, void* user) {
    auto* listing = static_cast<Listing*>(user);
    listing->entries.emplace_back(name, isFolder);
    // With stopAfter 2 the first entry returns true (1 < 2) and the second returns false, which
    // ends the listing at two.
    return listing->entries.size() < listing->stopAfter;
}
} // namespace

TEST(KMiscTools, FolderOperations) {
    TempDir dir;
    // Widens the path byte by byte, which is right as long as the temporary folder's path is plain
    // ASCII.
    std::wstring folder(dir.path().begin(), dir.path().end());
    testsupport::writeFile(dir.file("file.txt"), "x");

    struct Step {
        std::wstring path;
        bool created;
    };
    // The order matters: the second step needs the folder that the first one made.
    const Step steps[] = {
        {folder + L"/sub", true},
        {folder + L"/sub", false},                                     // exists already
        {folder + L"/missing/deeper", false},                          // one level at a time
        {folder + L"/file.txt", false},                                // a file is in the way
        {folder + L"/caf\u00e9 \u043f\u0430\u043f\u043a\u0430", true}, // wide names reach the disk as UTF-8
    };
    for (const Step& s : steps)
        EXPECT_EQ(KMiscTools::createDirectory(s.path.c_str()), s.created)
            << std::string(s.path.begin(), s.path.end());
    EXPECT_FALSE(KMiscTools::createDirectory(nullptr));

    EXPECT_TRUE(
        KMiscTools::fileExists(dir.file("caf\xc3\xa9 \xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0").c_str()));
    // Folders count as existing too, not only files.
    EXPECT_TRUE(KMiscTools::fileExists(dir.file("sub").c_str()));
    EXPECT_TRUE(KMiscTools::fileExists(dir.file("file.txt").c_str()));
    EXPECT_FALSE(KMiscTools::fileExists(dir.file("nothing").c_str()));
    EXPECT_FALSE(KMiscTools::fileExists(""));

    Listing all;
    KMiscTools::enumerateFolder(dir.path().c_str(), collect, &all);
    // Compared as a set because the system lists entries in no fixed order. A set would hide
    // duplicates, so the number of entries is checked separately.
    std::set<std::pair<std::string, bool>> seen(all.entries.begin(), all.entries.end());
    std::set<std::pair<std::string, bool>> expected = {
        {".", true},
        {"..", true},
        {"sub", true},
        {"file.txt", false},
        {"caf\xc3\xa9 \xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0", true}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(all.entries.size(), 5u);

    Listing first;
    first.stopAfter = 2;
    KMiscTools::enumerateFolder(dir.path().c_str(), collect, &first);
    EXPECT_EQ(first.entries.size(), 2u) << "stops at the first false";

    Listing none;
    // A missing folder, a null folder and a null callback must each return without reporting an
    // entry.
    KMiscTools::enumerateFolder(dir.file("nothing").c_str(), collect, &none);
    KMiscTools::enumerateFolder(nullptr, collect, &none);
    KMiscTools::enumerateFolder(dir.path().c_str(), nullptr, &none);
    EXPECT_TRUE(none.entries.empty());
}

TEST(KMiscTools, HeadlessMessageBoxReturnsAtOnceAndLogs) {
    TempDir dir;
    std::string path = dir.file("log.txt");
    auto child = testsupport::runInChild([&] {
        // Set in the child, so the variable does not leak into the other tests.
        setenv("KELVARA_HEADLESS", "1", 1);
        KMiscTools::enableLog(path.c_str(), "t", "v", false);
        KMiscTools::messageBox("Caption", "Something went wrong");
        return 0;
    });
    // A box waiting for a click would keep the child from getting here; a normal exit shows that
    // the call returned.
    ASSERT_TRUE(child.exited);
    EXPECT_NE(child.output.find("Caption: Something went wrong"), std::string::npos) << child.output;
    EXPECT_NE(testsupport::readFile(path).find("Caption"), std::string::npos);
    EXPECT_NE(testsupport::readFile(path).find("Something went wrong"), std::string::npos);
}
