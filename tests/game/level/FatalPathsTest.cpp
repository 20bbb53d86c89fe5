/*
 * Feeds LevelData missing, broken or contradictory XML and checks the one fatal error that must
 * come of it, down to its wording. Each row of a table gives the file contents, the load to call
 * and the expected text. A single parameterized test writes the files, runs the load, then
 * compares the return value, the number of reports, the message and, for level files, that nothing
 * loaded is left behind. CaseName turns each row's description into its test name. To cover
 * another error, add a row; the test body changes only for a new kind of load.
 */
#include "game/level/LevelData.h"
#include "tests/game/level/LevelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// One template without tiles is enough for most rows. An item made from it covers just the cell it
// stands on: at x 4, y 0 that is row 0, column 4.
const char kTemplates[] =
    "<templates><different><template name=\"tree_1\" type=\"tree\"/></different></templates>";

// Picks the load to run and with it the expected result: Level rows must still return true, the
// other two kinds false.
enum class Action { LevelFile, Level, MapTemplates };

struct Case {
    // Serves as failure text and, through CaseName, as the test's name, so it must stay unique
    // once spaces, punctuation and the case of first letters are gone.
    const char* what;
    Action action;
    // Tiles count from the item's cell. In the row with sx 0, sy -1 and pattern 11, an item at x
    // 2, y 1 covers columns 2 and 3 of row 0 and fits a board 4 wide; the one at x 3 covers
    // columns 3 and 4 and is refused.
    const char* templates; // null: no templates file
    // Counts that are left out keep their defaults of 64 columns and 44 rows, which is why a lone
    // columns value of 300 is reported as a grid of 300 x 44. An empty string still writes a file,
    // one with an empty root.
    const char* level;     // null: no level file; else the body of its root
    // Matters to Level rows alone. Only the broken tutorial row sets it.
    const char* tutorial;  // null: no tutorial file
    // Cells in game values are written column first and added to the item's place, while messages
    // name the row first. For the ladder at x 1, y 1 a top_cell of 0;-3 gives row 1 - 3 = -2,
    // column 1. Bad numbers are quoted as the file has them, so 0x7fffffff stays in hex.
    const char* fatal;     // the whole text, or its beginning when it ends in "..."
};

// Several rows fix an order or a limit. With both files bad, the templates file is the one named.
// Of the unknown tree_2 and tree_3, only the first is reported. Cell row 29, column 39 is the last
// of a 40 x 30 board, and row 30 is already outside. The count 4294967297 is 2^32 + 1, which would
// turn into a plausible 1 if cut to 32 bits. A tile's sx of 2147483647 fits an int and is refused
// all the same, so the accepted range is narrower than the type.
const Case kCases[] = {
    {"no templates file", Action::LevelFile, nullptr, "", nullptr,
     "LevelData: error in res/xml/levels/templates.xml - File was not found"},
    {"broken templates file", Action::LevelFile, "<templates>", "", nullptr,
     "LevelData: error in res/xml/levels/templates.xml - Start-end tags mismatch at offset ..."},
    {"both broken: the templates file is named", Action::LevelFile, "<templates>", nullptr, nullptr,
     "LevelData: error in res/xml/levels/templates.xml - ..."},
    {"no level file", Action::LevelFile, kTemplates, nullptr, nullptr,
     "LevelData: error in res/xml/levels/level07.xml - File was not found"},
    {"broken level file", Action::LevelFile, kTemplates, "<items><item name=\"tree_1\"></items>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - Start-end tags mismatch at offset ..."},
    {"no templates file for the map", Action::MapTemplates, nullptr, "", nullptr,
     "LevelData: error in res/xml/levels/templates.xml - File was not found"},
    {"no tutorial file", Action::Level, kTemplates, "", nullptr,
     "LevelData: error in res/xml/tutorial.xml - File was not found"},
    {"broken tutorial file", Action::Level, kTemplates, "", "<tutorials><level></tutorials>",
     "LevelData: error in res/xml/tutorial.xml - ..."},
    {"unknown item template", Action::LevelFile, kTemplates,
     "<items><item name=\"tree_1\" x=\"0\" y=\"0\"/><item name=\"tree_2\" x=\"1\" y=\"0\"/>"
     "<item name=\"tree_3\" x=\"2\" y=\"0\"/></items>",
     nullptr,
     "LevelData: error in res/xml/levels/level07.xml - Template 'tree_2' was not found in XML"},
    {"item template of another case", Action::LevelFile, kTemplates,
     "<items><item name=\"Tree_1\" x=\"0\" y=\"0\"/></items>", nullptr, "LevelData: error in res/xml/levels/level07.xml - Template 'Tree_1' was not found in XML"},
    {"item template skipped in the episode", Action::LevelFile,
     "<templates><different><template name=\"tree_1\" skip_episodes=\"EP02\"/></different></templates>",
     "<settings episode_section=\"EP02\"/><items><item name=\"tree_1\" x=\"0\" y=\"0\"/></items>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - Template 'tree_1' was not found in XML"},
    {"unknown animal template", Action::LevelFile, kTemplates, "<animals animal=\"bear_1\"/>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - Template 'bear_1' was not found in XML"},
    {"animal cells without an animal", Action::LevelFile, kTemplates,
     "<animals><cell row=\"1\" column=\"1\"/></animals>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - Template '' was not found in XML"},
    {"animal cell off the board", Action::LevelFile, kTemplates,
     "<passabilities columns=\"40\" rows=\"30\"/><animals animal=\"tree_1\"><cell row=\"29\" column=\"39\"/>"
     "<cell row=\"30\" column=\"4\"/></animals>",
     nullptr,
     "LevelData: error in res/xml/levels/level07.xml - animal cell (row 30, column 4) lies outside the 40 x "
     "30 board"},
    {"negative animal cell", Action::LevelFile, kTemplates,
     "<animals animal=\"tree_1\"><cell row=\"-1\" column=\"4\"/></animals>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - animal cell (row -1, column 4) lies outside the 64 x "
     "44 board"},
    {"no columns", Action::LevelFile, kTemplates, "<passabilities columns=\"0\"/>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - bad number '0' for \"columns\" of \"passabilities\""},
    {"negative columns", Action::LevelFile, kTemplates,
     "<passabilities columns=\"-3\"><row/></passabilities>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - bad number '-3' for \"columns\" of \"passabilities\""},
    {"columns that are no number", Action::LevelFile, kTemplates, "<passabilities columns=\"many\"/>",
     nullptr,
     "LevelData: error in res/xml/levels/level07.xml - bad number 'many' for \"columns\" of "
     "\"passabilities\""},
    {"huge row count", Action::LevelFile, kTemplates, "<passabilities rows=\"99999999999\"/>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - bad number '99999999999' for \"rows\" of "
     "\"passabilities\""},
    {"huge fog columns", Action::LevelFile, kTemplates,
     "<fog_tiles columns=\"0x7fffffff\"><row/></fog_tiles>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - bad number '0x7fffffff' for \"columns\" of "
     "\"fog_tiles\""},
    {"overflowing count", Action::LevelFile, kTemplates,
     "<taskslist><task complete_count=\"4294967297\"/></taskslist>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - bad number '4294967297' for \"complete_count\" of "
     "\"task\""},
    {"grid wider than the largest", Action::LevelFile, kTemplates, "<passabilities columns=\"300\"/>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - the grid of 300 x 44 in \"passabilities\" is larger than "
     "the largest, 256 x 256"},
    {"grid taller than the largest", Action::LevelFile, kTemplates,
     "<passabilities columns=\"4\" rows=\"257\"/>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - the grid of 4 x 257 in \"passabilities\" is larger than "
     "the largest, 256 x 256"},
    {"more items than cells", Action::LevelFile, kTemplates,
     "<passabilities columns=\"2\" rows=\"1\"/><items><item name=\"tree_1\" x=\"0\" y=\"0\"/>"
     "<item name=\"tree_1\" x=\"1\" y=\"0\"/><item name=\"tree_1\" x=\"1\" y=\"0\"/></items>",
     nullptr,
     "LevelData: error in res/xml/levels/level07.xml - 3 items are more than the 2 x 1 board's 2 cells can "
     "hold"},
    {"item past the last column", Action::LevelFile, kTemplates,
     "<passabilities columns=\"4\" rows=\"3\"/><items><item name=\"tree_1\" x=\"3\" y=\"2\"/>"
     "<item name=\"tree_1\" x=\"4\" y=\"0\"/></items>",
     nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'tree_1' (x 4, y 0) covers the cell (row 0, column "
     "4) outside the 4 x 3 board"},
    {"item left of the grid", Action::LevelFile, kTemplates,
     "<passabilities columns=\"4\" rows=\"3\"/><items><item name=\"tree_1\" x=\"-1\" y=\"1\"/></items>",
     nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'tree_1' (x -1, y 1) covers the cell (row 1, column "
     "-1) outside the 4 x 3 board"},
    {"item past the last row", Action::LevelFile, kTemplates,
     "<passabilities columns=\"4\" rows=\"3\"/><items><item name=\"tree_1\" x=\"0\" y=\"3\"/></items>",
     nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'tree_1' (x 0, y 3) covers the cell (row 3, column "
     "0) outside the 4 x 3 board"},
    {"item whose tiles reach past the grid", Action::LevelFile,
     "<templates><different><template name=\"tree_1\"><tiles><tile sx=\"0\" sy=\"-1\" pattern=\"11\"/>"
     "</tiles></template></different></templates>",
     "<passabilities columns=\"4\" rows=\"3\"/><items><item name=\"tree_1\" x=\"2\" y=\"1\"/>"
     "<item name=\"tree_1\" x=\"3\" y=\"1\"/></items>",
     nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'tree_1' (x 3, y 1) covers the cell (row 0, column "
     "4) outside the 4 x 3 board"},
    {"ladder whose top lies above the grid", Action::LevelFile,
     "<templates><different><template name=\"ladder_1\" type=\"ladder\"><gamevalues start_cell=\"0;1\" "
     "top_cell=\"0;-3\"/></template></different></templates>",
     "<passabilities columns=\"4\" rows=\"3\"/><items><item name=\"ladder_1\" x=\"1\" y=\"1\"/></items>",
     nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'ladder_1' (x 1, y 1): its \"top_cell\" '0;-3' "
     "leads to the cell (row -2, column 1) outside the 4 x 3 board"},
    {"rope whose foot lies past the last column", Action::LevelFile,
     "<templates><different><template name=\"rope_1\" type=\"rope\"><gamevalues start_cell=\"2;0\" "
     "top_cell=\"0;-1\"/></template></different></templates>",
     "<passabilities columns=\"4\" rows=\"3\"/><items><item name=\"rope_1\" x=\"2\" y=\"1\"/></items>",
     nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'rope_1' (x 2, y 1): its \"start_cell\" '2;0' "
     "leads to the cell (row 1, column 4) outside the 4 x 3 board"},
    {"ladder without a top", Action::LevelFile,
     "<templates><different><template name=\"ladder_1\" type=\"ladder\"><gamevalues start_cell=\"0;1\"/>"
     "</template></different></templates>",
     "<passabilities columns=\"4\" rows=\"3\"/><items><item name=\"ladder_1\" x=\"1\" y=\"1\"/></items>",
     nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'ladder_1' (x 1, y 1): its template 'ladder_1' has "
     "no \"top_cell\" of two numbers"},
    {"item without x", Action::LevelFile, kTemplates, "<items><item name=\"tree_1\" y=\"2\"/></items>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'tree_1': no \"x\" in \"item\""},
    {"item without y", Action::LevelFile, kTemplates, "<items><item name=\"tree_1\" x=\"2\"/></items>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'tree_1': no \"y\" in \"item\""},
    {"item x beyond an int", Action::LevelFile, kTemplates,
     "<items><item name=\"tree_1\" x=\"99999999999\" y=\"2\"/></items>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'tree_1': bad number '99999999999' for \"x\" of "
     "\"item\""},
    {"item y written with an exponent", Action::LevelFile, kTemplates,
     "<items><item name=\"tree_1\" x=\"2\" y=\"1e300\"/></items>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'tree_1': bad number '1e300' for \"y\" of "
     "\"item\""},
    {"item x that is no number", Action::LevelFile, kTemplates,
     "<items><item name=\"tree_1\" x=\"nan\" y=\"2\"/></items>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'tree_1': bad number 'nan' for \"x\" of \"item\""},
    {"item x with a tail", Action::LevelFile, kTemplates,
     "<items><item name=\"tree_1\" x=\"3,5\" y=\"2\"/></items>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'tree_1': bad number '3,5' for \"x\" of \"item\""},
    {"road point without x", Action::LevelFile, kTemplates, "<road><point y=\"4\"/></road>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - no \"x\" in \"point\""},
    {"road element of another name without y", Action::LevelFile, kTemplates,
     "<road><point x=\"1\" y=\"2\"/><other x=\"3\"/></road>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - no \"y\" in \"other\""},
    {"road point that is no number", Action::LevelFile, kTemplates, "<road><point x=\"nan\" y=\"4\"/></road>",
     nullptr, "LevelData: error in res/xml/levels/level07.xml - bad number 'nan' for \"x\" of \"point\""},
    {"road point written with an exponent", Action::LevelFile, kTemplates,
     "<road><point x=\"1\" y=\"1e300\"/></road>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - bad number '1e300' for \"y\" of \"point\""},
    {"road point beyond the board's reach", Action::LevelFile, kTemplates,
     "<road><point x=\"99999999999\" y=\"4\"/></road>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - bad number '99999999999' for \"x\" of \"point\""},
    {"road point far off", Action::LevelFile, kTemplates,
     "<road><point x=\"1\" y=\"12345678901234567890\"/></road>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - bad number '12345678901234567890' for \"y\" of "
     "\"point\""},
    {"item with a negative width", Action::LevelFile, kTemplates,
     "<items><item name=\"tree_1\"><bounds w=\"-16\"/></item></items>", nullptr,
     "LevelData: error in res/xml/levels/level07.xml - item 'tree_1': bad number '-16' for \"w\" of "
     "\"bounds\""},
    {"template with a far tile", Action::LevelFile,
     "<templates><different><template name=\"tree_1\"><tiles><tile sx=\"2147483647\" pattern=\"11\"/></tiles>"
     "</template></different></templates>",
     "", nullptr,
     "LevelData: error in res/xml/levels/templates.xml - template 'tree_1': bad number '2147483647' for "
     "\"sx\" of \"tile\""},
    {"template with an overflowing need", Action::LevelFile,
     "<templates><different><template name=\"tree_1\"><gamevalues need_wood=\"3000000000\"/></template>"
     "</different></templates>",
     "", nullptr,
     "LevelData: error in res/xml/levels/templates.xml - template 'tree_1': bad number '3000000000' for "
     "\"need_wood\" "
     "of \"gamevalues\""},
    {"upgrade chain in a loop", Action::LevelFile,
     "<templates><buildings><template name=\"a\"><gamevalues next_level=\"b\"/></template>"
     "<template name=\"b\"><gamevalues next_level=\"a\"/></template></buildings></templates>",
     "", nullptr, "LevelData: error in res/xml/levels/templates.xml - upgrade chain of '...' loops"},
    {"template that upgrades to itself", Action::LevelFile,
     "<templates><buildings><template name=\"a\"><gamevalues "
     "next_level=\"a\"/></template></buildings></templates>",
     "", nullptr, "LevelData: error in res/xml/levels/templates.xml - upgrade chain of 'a' loops"},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one that comes with LevelFiles.
class FatalPaths : public LevelFiles, public ::testing::WithParamInterface<Case> {};

// Runs once for each row. Rows about a missing file rely on the fixture starting without one,
// since the test only ever adds files.
TEST_P(FatalPaths, NameTheFile) {
    const Case& c = GetParam();
    // A null pointer means the file must not exist, which differs from an empty string, so the
    // pointer is tested and not the length.
    if (c.templates)
        WriteTemplates(c.templates);
    if (c.level)
        WriteLevel("level07", c.level);
    if (c.tutorial)
        Write("res/xml/tutorial.xml", c.tutorial);
    LevelData level;
    bool loaded = false;
    switch (c.action) {
    case Action::LevelFile:
        // The name goes in without folder or extension; messages show it as
        // res/xml/levels/level07.xml.
        loaded = level.LoadLevelFile("level07");
        break;
    case Action::Level:
        // Uses the same level07 file as the rows above, but reads the tutorial as well, and that
        // is where both Level rows go wrong.
        loaded = level.LoadLevel(7, "07");
        // Neither a missing nor a broken tutorial file may leave steps behind.
        EXPECT_TRUE(level.GetTutorialSteps().empty());
        break;
    case Action::MapTemplates:
        // Needs no level file: the templates file is the one reported here.
        loaded = level.LoadMapTemplates();
        break;
    }
    // A level whose tutorial cannot be read still loads; the report has been made.
    EXPECT_EQ(loaded, c.action == Action::Level) << c.what;
    // Exactly one report is allowed, so a load that goes on after its first error and reports
    // again fails here. It has to be an ASSERT, as fatals[0] is read below.
    ASSERT_EQ(fatals.size(), 1u) << c.what;
    std::string expected = c.fatal;
    std::string text = fatals[0];
    // Three dots stand for a part that is not fixed, such as the parser's offset. Only the first
    // group in the text counts as a gap.
    size_t dots = expected.find("...");
    if (dots == std::string::npos) {
        EXPECT_EQ(text, expected) << c.what;
    } else {
        // Compares everything before the dots. A shorter message is no problem for substr from 0;
        // it just compares unequal.
        EXPECT_EQ(text.substr(0, dots), expected.substr(0, dots)) << c.what;
        // What follows the dots must end the message. For "upgrade chain of '...' loops" the tail
        // is the seven characters from the closing quote on, so either template of the loop may be
        // named. With the dots at the very end the tail is empty and matches anything.
        std::string tail = expected.substr(dots + 3);
        // The smaller of the two sizes is subtracted, because a message shorter than the tail
        // would make the unsigned difference wrap and substr throw.
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), tail.size())), tail) << c.what;
    }
    // A failed load must not keep the part read before the error. In the row with tree_2, the good
    // tree_1 item and its template come first, yet both lists have to be empty.
    if (c.action == Action::LevelFile) {
        EXPECT_TRUE(level.GetItems().empty());
        EXPECT_TRUE(level.GetTemplates().empty());
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each to be
// unique within the suite. Words are joined with capitals: "no templates file" becomes
// NoTemplatesFile.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    // Starts true so that the first word gets its capital too.
    bool upper = true;
    for (const char* c = info.param.what; *c; ++c) {
        // The cast is needed because the character functions are undefined for negative values,
        // which a plain char may hold.
        if (std::isalnum((unsigned char)*c)) {
            // Only a word's first character is raised; the rest keep their case, and a digit
            // passes through unchanged.
            name += upper ? char(std::toupper((unsigned char)*c)) : *c;
            upper = false;
        } else {
            // Nothing is added for a separator, so a run such as a colon and a space still gives a
            // single new word.
            upper = true;
        }
    }
    return name;
}

// ValuesIn copies the rows, whose pointers lead to string literals and so stay valid. The full
// names look like Level/FatalPaths.NameTheFile/NoTemplatesFile, which is the form to use in a test
// filter.
INSTANTIATE_TEST_SUITE_P(Level, FatalPaths, ::testing::ValuesIn(kCases), CaseName);

} // namespace
