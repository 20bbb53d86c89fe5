/*
 * Checks the KMiscTools log by what ends up in its file. Most cases run enableLog and logMessage
 * inside a child process and, once it has ended, read the file back in the test process. How the
 * child ends matters: exit(0) runs the at-exit work that writes "End log", while returning from
 * the body or calling _exit leaves that line out. Text logged before the first enableLog waits in
 * a buffer and goes into the first file opened, after its start line.
 */
#include "engine/system/KMiscTools.h"
#include "engine/system/KSysThread.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The log is process-wide, so every case that needs a fresh log runs in a child process.

namespace {

using testsupport::readFile;
using testsupport::runInChild;
using testsupport::TempDir;

// getline drops the newline, and a newline at the very end of the text adds no empty entry, so
// back() is the last line written.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The stamp "12:34:56: " is 10 characters long, which is why the cases cut lines with substr(10)
// before they compare the message.
const std::regex kLine(R"(\d\d:\d\d:\d\d: .*)");

} // namespace

TEST(KMiscToolsLog, LinesAreTimeStampedBetweenStartAndEnd) {
    TempDir dir;
    std::string path = dir.file("log.txt");
    auto child = runInChild([&] {
        KMiscTools::enableLog(path.c_str(), "Kelvara", "1.0", false);
        KMiscTools::logMessage("value %d and %s", 42, "text");
        // The percent signs arrive as an argument and must come out unchanged; formatting the
        // finished message a second time would take them for conversions.
        KMiscTools::logMessage("%s", "%s %n are data here");
        exit(0); // through the at-exit work
        return 0;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.output, "") << "nothing on the console unless asked for";
    std::vector<std::string> lines = linesOf(readFile(path));
    // Stops here on a short file, since size() - 3 on fewer than three lines would wrap round to a
    // huge index.
    ASSERT_GE(lines.size(), 4u);
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, kLine)) << line;
    EXPECT_EQ(lines.front().substr(10), "Start log: Kelvara 1.0");
    // Counted from the end, because the start-up report in between may take more than one line.
    EXPECT_EQ(lines[lines.size() - 3].substr(10), "value 42 and text");
    EXPECT_EQ(lines[lines.size() - 2].substr(10), "%s %n are data here");
    EXPECT_EQ(lines.back().substr(10), "End log") << "closed at exit";
    // The start-up report was held back and follows the first line.
    EXPECT_EQ(lines[1].substr(10, 19), "System: running on ");
}

// Tries both sides of the limit: 3000 characters lose their tail, 2047 pass whole, and the line
// after them shows that a cut message still ends in a newline.
TEST(KMiscToolsLog, LongMessageIsCutTo2047Characters) {
    TempDir dir;
    std::string path = dir.file("log.txt");
    std::string longText(3000, 'x');
    auto child = runInChild([&] {
        KMiscTools::enableLog(path.c_str(), "t", "v", false);
        KMiscTools::logMessage("%s", longText.c_str());
        KMiscTools::logMessage("%s", std::string(2047, 'y').c_str());
        KMiscTools::logMessage("last");
        return 0;
    });
    ASSERT_TRUE(child.exited);
    std::vector<std::string> lines = linesOf(readFile(path));
    ASSERT_GE(lines.size(), 3u);
    // Compared inside EXPECT_TRUE, so a failure prints the length reached and not two strings of
    // 2047 characters.
    EXPECT_TRUE(lines[lines.size() - 3].substr(10) == std::string(2047, 'x'))
        << "cut to " << lines[lines.size() - 3].size() - 10;
    EXPECT_TRUE(lines[lines.size() - 2].substr(10) == std::string(2047, 'y')) << "a full message still fits";
    // The child's body returned instead of calling exit, so no "End log" follows this message.
    EXPECT_EQ(lines.back().substr(10), "last");
}

TEST(KMiscToolsLog, EarlyBufferKeepsExactlyTheFirst8192Bytes) {
    TempDir dir;
    std::string path = dir.file("log.txt");
    auto child = runInChild([&] {
        for (int i = 0; i < 100; ++i)
            KMiscTools::logMessage("early line %03d %s", i, std::string(80, 'e').c_str());
        KMiscTools::enableLog(path.c_str(), "t", "v", false);
        KMiscTools::logMessage("after-open");
        return 0;
    });
    ASSERT_TRUE(child.exited);
    std::string text = readFile(path);
    size_t firstEnd = text.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_EQ(text.substr(10, firstEnd - 10), "Start log: t v");
    // Searched in the whole text and not line by line: when the buffer ends in the middle of a
    // line, this message's stamp follows directly on the cut text.
    size_t after = text.find("after-open");
    ASSERT_NE(after, std::string::npos);
    // Everything between the start line's newline and the stamp of "after-open", which begins 10
    // characters before the match.
    std::string early = text.substr(firstEnd + 1, after - 10 - (firstEnd + 1));
    EXPECT_EQ(early.size(), 8192u);
    EXPECT_EQ(early.substr(10, 19), "System: running on ");
    EXPECT_EQ(early.find("early line 099"), std::string::npos) << "later lines were dropped";
    EXPECT_NE(early.find("early line 000"), std::string::npos);
    // Where the cut falls depends on the length of the data path logged first, so it may end a
    // line or split one; either way nothing after the first 8192 bytes is kept.
}

TEST(KMiscToolsLog, SecondEnableEndsTheFirstFile) {
    TempDir dir;
    std::string first = dir.file("first.txt");
    std::string second = dir.file("second.txt");
    auto child = runInChild([&] {
        KMiscTools::logMessage("held back");
        KMiscTools::enableLog(first.c_str(), "one", "1", false);
        KMiscTools::logMessage("into first");
        KMiscTools::enableLog(second.c_str(), "two", "2", false);
        KMiscTools::logMessage("into second");
        exit(0);
        return 0;
    });
    ASSERT_TRUE(child.exited);
    std::vector<std::string> a = linesOf(readFile(first));
    std::vector<std::string> b = linesOf(readFile(second));
    ASSERT_GE(a.size(), 3u);
    // Exactly start, message and end: neither the start-up report nor the held-back text is
    // written a second time.
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(a.front().substr(10), "Start log: one 1");
    EXPECT_EQ(a[a.size() - 2].substr(10), "into first");
    EXPECT_EQ(a.back().substr(10), "End log");
    EXPECT_NE(readFile(first).find("held back"), std::string::npos);
    EXPECT_EQ(b[0].substr(10), "Start log: two 2");
    EXPECT_EQ(b[1].substr(10), "into second");
    EXPECT_EQ(b[2].substr(10), "End log");
}

// Each start keeps the last run's log beside the new one as "log.old.txt", also when that run
// crashed before it could end its log; an empty log leaves the kept one as it is.
TEST(KMiscToolsLog, TheLastRunsLogIsKeptAsTheOldLog) {
    TempDir dir;
    const std::string log = dir.file("log.txt");
    const std::string old = dir.file("log.old.txt");
    // The ASSERT inside leaves only this lambda when it fails; the test itself goes on with the
    // next run.
    auto run = [&](const char* line, bool crash) {
        auto child = runInChild([&] {
            KMiscTools::enableLog(log.c_str(), "run", "1", false);
            KMiscTools::logMessage("%s", line);
            if (crash)
                _exit(3); // no "End log"
            exit(0);
            return 0;
        });
        ASSERT_TRUE(child.exited);
    };
    run("first run", true);
    // There was no log before the first run, so there is nothing to keep yet.
    EXPECT_FALSE(std::filesystem::exists(old));
    const std::string first = readFile(log);
    EXPECT_NE(first.find("first run"), std::string::npos);
    // Proves that the run really ended without closing its log, so the next step tests a crashed
    // run's file.
    EXPECT_EQ(first.find("End log"), std::string::npos);

    run("second run", false);
    // The old log must equal the crashed run's file byte for byte, and the new one must start
    // afresh.
    EXPECT_EQ(readFile(old), first);
    EXPECT_EQ(readFile(log).find("first run"), std::string::npos);
    const std::string second = readFile(log);
    EXPECT_NE(second.find("second run"), std::string::npos);

    run("third run", false);
    EXPECT_EQ(readFile(old), second);
    // No temporary file may stay behind once the old log has been replaced.
    EXPECT_FALSE(std::filesystem::exists(old + ".tmp"));

    // With the log emptied by hand, the fourth start has nothing worth keeping, so the old log
    // still holds the second run and not an empty text.
    testsupport::writeFile(log, "");
    run("fourth run", false);
    EXPECT_EQ(readFile(old), second);
}

TEST(KMiscToolsLog, UnopenablePathWritesNowhereButTheConsoleWhenAsked) {
    struct Case {
        bool console;
        bool linesOnConsole;
    };
    // The warning about the file is expected in both cases; only the logged lines depend on the
    // console flag.
    for (Case c : {Case{false, false}, Case{true, true}}) {
        TempDir dir;
        std::string path = dir.file("missing-folder/log.txt");
        auto child = runInChild([&] {
            KMiscTools::enableLog(path.c_str(), "t", "v", c.console);
            KMiscTools::logMessage("still logged");
            exit(0);
            return 0;
        });
        ASSERT_TRUE(child.exited);
        EXPECT_FALSE(KMiscTools::fileExists(path.c_str()));
        // No file was opened, so there is no log to end, even when lines go to the console.
        EXPECT_EQ(child.output.find("End log"), std::string::npos);
        EXPECT_EQ(child.output.find("still logged") != std::string::npos, c.linesOnConsole)
            << "console " << c.console << ": " << child.output;
        EXPECT_NE(child.output.find("System: cannot write the log file '" + path +
                                    "' (No such file or directory), WARNING"),
                  std::string::npos)
            << child.output;
    }
}

// A second process that opens the same log (a second instance whose lock failed) leaves the
// first one's lines alone and says so on the error stream.
#ifdef _WIN32
// Without fork the first instance is this process and the second one a child.
TEST(KMiscToolsLog, ALogInUseByAnotherProcessIsNotTruncated) {
    TempDir dir;
    std::string path = dir.file("log.txt");
    KMiscTools::enableLog(path.c_str(), "first", "1", false);
    KMiscTools::logMessage("first line");
    auto second = runInChild([&] {
        KMiscTools::enableLog(path.c_str(), "second", "2", false);
        KMiscTools::logMessage("second line");
        exit(0);
        return 0;
    });
    KMiscTools::logMessage("after the second");
    // This process goes on after the test, so the log is ended here and not by the at-exit work.
    KMiscTools::closeLog();
    std::string log = readFile(path);
    EXPECT_NE(log.find("Start log: first 1"), std::string::npos) << log;
    EXPECT_NE(log.find("first line"), std::string::npos) << log;
    EXPECT_NE(log.find("after the second"), std::string::npos) << log;
    EXPECT_EQ(log.find("second line"), std::string::npos) << log;
    EXPECT_EQ(log.find("Start log: second"), std::string::npos) << log;
    EXPECT_NE(second.output.find("another running instance writes it"), std::string::npos) << second.output;
}
#else
TEST(KMiscToolsLog, ALogInUseByAnotherProcessIsNotTruncated) {
    TempDir dir;
    std::string path = dir.file("log.txt");
    // Two pipes fix the order: the first instance opens the log and sends "r", the second runs
    // from start to end, then "g" lets the first write once more. The first waits in read
    // meanwhile, so its log stays open for the second's whole life.
    int toFirst[2], fromFirst[2];
    ASSERT_EQ(pipe(toFirst), 0);
    ASSERT_EQ(pipe(fromFirst), 0);
    pid_t first = fork();
    if (first == 0) {
        KMiscTools::enableLog(path.c_str(), "first", "1", false);
        KMiscTools::logMessage("first line");
        char go = 0;
        if (write(fromFirst[1], "r", 1) != 1 || read(toFirst[0], &go, 1) != 1)
            _exit(2);
        KMiscTools::logMessage("after the second");
        exit(0);
    }
    char ready = 0;
    // Without this wait the second instance could open the log before the first and the roles
    // would be swapped.
    ASSERT_EQ(read(fromFirst[0], &ready, 1), 1);
    auto second = runInChild([&] {
        KMiscTools::enableLog(path.c_str(), "second", "2", false);
        KMiscTools::logMessage("second line");
        exit(0);
        return 0;
    });
    ASSERT_EQ(write(toFirst[1], "g", 1), 1);
    int status = 0;
    // The file is complete only when the first instance has ended, so it is read after this.
    waitpid(first, &status, 0);
    std::string log = readFile(path);
    EXPECT_NE(log.find("Start log: first 1"), std::string::npos) << log;
    EXPECT_NE(log.find("first line"), std::string::npos) << log;
    EXPECT_NE(log.find("after the second"), std::string::npos) << log;
    EXPECT_EQ(log.find("second line"), std::string::npos) << log;
    EXPECT_EQ(log.find("Start log: second"), std::string::npos) << log;
    EXPECT_NE(second.output.find("another running instance writes it"), std::string::npos) << second.output;
    for (int fd : {toFirst[0], toFirst[1], fromFirst[0], fromFirst[1]})
        close(fd);
}
#endif

namespace {
// Runs on several threads at once; they share the filler string behind user and only read it.
void logMany(void* user, int32_t id) {
    const std::string& filler = *static_cast<const std::string*>(user);
    for (int i = 0; i < 300; ++i)
        KMiscTools::logMessage("thread %d line %d %s", id, i, filler.c_str());
}
} // namespace

TEST(KMiscToolsLog, LinesFromSeveralThreadsStayWhole) {
    TempDir dir;
    std::string path = dir.file("log.txt");
    auto child = runInChild([&] {
        KMiscTools::enableLog(path.c_str(), "t", "v", false);
        // Declared outside the inner block, so it outlives the three thread objects that use it.
        // The count below relies on their destructors waiting for the threads to finish.
        std::string filler(200, 'z');
        { KSysThread a(logMany, &filler, 1), b(logMany, &filler, 2), c(logMany, &filler, 3); }
        return 0;
    });
    ASSERT_TRUE(child.exited);
    std::vector<std::string> lines = linesOf(readFile(path));
    // Asks for exactly 200 filler characters and nothing after them, so a line with a piece of
    // another thread's text in it fails.
    const std::regex threadLine(R"(\d\d:\d\d:\d\d: thread [123] line \d+ z{200})");
    int count = 0;
    for (const std::string& line : lines) {
        if (line.find(": thread ") == std::string::npos)
            continue;
        ++count;
        EXPECT_TRUE(std::regex_match(line, threadLine)) << line;
    }
    // Three threads with 300 lines each: none may be lost or joined to another.
    EXPECT_EQ(count, 900);
}
