/*
 * Runs KArchiveSettings::readPassword over small settings files written to a temporary folder,
 * checking both the return value and the string it fills in.
 */
#include "engine/resource/KArchiveSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ArchiveSettingsTest, ReadsThePasswordKey) {
    testsupport::TempDir folder;
    struct Case {
        const char* content;
        bool found;
        std::string password;
    };
    // Blanks around key and value are dropped but inner ones kept, CRLF endings are accepted, the
    // first of two password lines wins, and a longer key or a commented line does not match.
    const std::vector<Case> cases = {
        {"password=Abc123xyz!#45\n", true, "Abc123xyz!#45"},
        {"# archive settings\r\n\r\n  password = spaced out \r\n", true, "spaced out"},
        {"other=1\npassword=second\npassword=third\n", true, "second"},
        {"passwords=no\n#password=no\n", false, "untouched"},
        {"", false, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        testsupport::writeFile(folder.file(KArchiveSettings::fileName), c.content);
        // This preset value shows that a failed read leaves the caller's string alone.
        std::string password = "untouched";
        EXPECT_EQ(KArchiveSettings::readPassword(folder.file(KArchiveSettings::fileName).c_str(), password),
                  c.found);
        EXPECT_EQ(password, c.password);
    }
    std::string password = "untouched";
    EXPECT_FALSE(KArchiveSettings::readPassword(folder.file("missing.cfg").c_str(), password));
    EXPECT_EQ(password, "untouched");
}

} // namespace
