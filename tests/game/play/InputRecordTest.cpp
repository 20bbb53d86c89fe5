/*
 * Checks how the text of an input record is turned into timed events, error messages and a length.
 * Short in-memory texts go through ReadInputRecord, and Events flattens what comes back into one
 * string per event, so a single vector comparison covers order, tick, kind, payload and source
 * line. Rejected input is checked through the record's error list, which sits beside the events
 * that were kept. Only the last test goes through a file path, using LoadInputRecord.
 */
#include "tools/playback/InputRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using playtest::InputKind;
using playtest::ReadInputRecord;

std::string Describe(const playtest::InputEvent& event) {
    static const char* const kNames[] = {"move", "down",    "up",    "click", "dclick",
                                         "key",  "keydown", "keyup", "text",  "end"};
    // The kind's numeric value is the index, so kNames must follow the order of InputKind; a new
    // kind without an entry here would read the wrong name or run past the array.
    std::string text = std::to_string(event.tick) + " " + kNames[int(event.kind)];
    switch (event.kind) {
    case InputKind::Key:
    case InputKind::KeyDown:
    case InputKind::KeyUp:
    case InputKind::Text:
        return text + " [" + event.name + "]";
    default:
        return text + " " + std::to_string(event.x) + "," + std::to_string(event.y) +
               (event.right ? " right" : "");
    }
}

std::vector<std::string> Events(const playtest::InputRecord& record) {
    std::vector<std::string> events;
    for (const auto& event : record.events)
        events.push_back(Describe(event) + " @" + std::to_string(event.line));
    return events;
}

TEST(InputRecord, ReadsEveryKindWithCommentsBlankLinesAndWindowsLineEnds) {
    // A # starts a comment after a click or a key name but is kept inside typed text, as in "Anna
    // #1". The last line has no line end and must still be read.
    const auto record = ReadInputRecord("# the player's name, then the map\r\n"
                                        "\n"
                                        "0 move 10 20\n"
                                        "  5\tclick 512 384   # the start button\n"
                                        "5 down 1 2 right\n"
                                        "6 up 1 2 right\r\n"
                                        "7 dclick -3 700\n"
                                        "8 key Escape\n"
                                        "8 keydown Left Shift # held\n"
                                        "9 keyup Left Shift\n"
                                        "10 text Anna #1 Ã¤\n"
                                        "10 key Return");
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(record.errors.empty()) << record.errors.front();
    EXPECT_EQ(Events(record),
              (std::vector<std::string>{"0 move 10,20 @3", "5 click 512,384 @4", "5 down 1,2 right @5",
                                        "6 up 1,2 right @6", "7 dclick -3,700 @7", "8 key [Escape] @8",
                                        "8 keydown [Left Shift] @9", "9 keyup [Left Shift] @10",
                                        "10 text [Anna #1 Ã¤] @11", "10 key [Return] @12"}));
    // Without an end line the length is one past the last event's tick: 10 + 1 = 11.
    EXPECT_EQ(record.length, 11);
}

TEST(InputRecord, AnEndLineSetsTheLengthAndEndsTheRecord) {
    // An end line's tick is the length itself, with nothing added: 500, not 501.
    EXPECT_EQ(ReadInputRecord("3 click 1 1\n500 end\n").length, 500);
    EXPECT_EQ(ReadInputRecord("").length, 0);
    EXPECT_EQ(ReadInputRecord("# nothing\n\n").length, 0);
    const auto late = ReadInputRecord("0 end\n1 click 1 1\n");
    // The end line adds no event of its own, and the click after it is dropped although its tick
    // is later.
    EXPECT_TRUE(late.events.empty());
    ASSERT_EQ(late.errors.size(), 1u);
    EXPECT_EQ(late.errors[0], "line 2: nothing comes after the end");
}

struct BadLine {
    const char* line;
    const char* error;
};

// Each bad line is reported with its number and left out; the good lines around it are kept.
const BadLine kBadLines[] = {
    {"click 1 2", "line 2: a tick from 0 to 3600000 comes first"},
    {"-1 click 1 2", "line 2: a tick from 0 to 3600000 comes first"},
    {"99999999999 move 1 2", "line 2: a tick from 0 to 3600000 comes first"},
    {"7x move 1 2", "line 2: a tick from 0 to 3600000 comes first"},
    {"7 jump 1 2", "line 2: unknown kind \"jump\""},
    {"7", "line 2: unknown kind \"\""},
    {"7 click 1", "line 2: click needs x and y"},
    {"7 click 1 y", "line 2: click needs x and y"},
    {"7 move 1 99999", "line 2: move needs x and y"},
    {"7 click 1 2 middle", "line 2: unknown button \"middle\""},
    {"7 move 1 2 right", "line 2: unknown button \"right\""},
    {"7 click 1 2 left 4", "line 2: more than click takes"},
    {"7 end now", "line 2: more than end takes"},
    {"7 key", "line 2: unknown key \"\""},
    {"7 key Escap", "line 2: unknown key \"Escap\""},
    {"7 text", "line 2: text needs 1 to 64 bytes of printable UTF-8"},
    {"7 text \xC3", "line 2: text needs 1 to 64 bytes of printable UTF-8"},
    {"7 text a\x01"
     "b",
     "line 2: text needs 1 to 64 bytes of printable UTF-8"},
    {"3 click 1 2", "line 2: tick 3 comes before the line above's 5"},
};

TEST(InputRecord, ABadLineIsReportedWithItsNumberAndLeftOut) {
    for (const BadLine& bad : kBadLines) {
        SCOPED_TRACE(bad.line);
        // The neighbours at ticks 5 and 8 let a row at tick 7 fail for its own fault alone, while
        // tick 3 breaks the order. A rejected tick such as 99999999999 must not make the following
        // 8 look too early.
        const auto record = ReadInputRecord(std::string("5 move 0 0\n") + bad.line + "\n8 click 4 4\n");
        EXPECT_EQ(record.errors, std::vector<std::string>{bad.error});
        // The last click is still @3: a line left out counts in the numbering.
        EXPECT_EQ(Events(record), (std::vector<std::string>{"5 move 0,0 @1", "8 click 4,4 @3"}));
    }
}

TEST(InputRecord, AFileThatCannotBeOpenedIsAnError) {
    const auto record = playtest::LoadInputRecord("/nonexistent/level.rec");
    ASSERT_EQ(record.errors.size(), 1u);
    // A failure to open has no line to name, so the message carries the path instead.
    EXPECT_EQ(record.errors[0], "cannot open /nonexistent/level.rec");
}

} // namespace
