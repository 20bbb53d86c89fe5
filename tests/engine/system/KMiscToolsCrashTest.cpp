/*
 * Checks crash reports from outside the crashing process, through its exit status and its log
 * file. A child sets up the log and the callback and then faults; the callback writes the report
 * as text lines, and the parent parses them back into a struct to compare. The format strings of
 * the callback and the patterns of the parser must therefore change together, or the fields keep
 * their defaults. Each kind of fault has its own small helper, written so that the optimiser
 * cannot remove it.
 */
#include "engine/system/KMiscTools.h"
#include "engine/system/KSysThread.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <cinttypes>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>

// Each case crashes a child process on purpose. The callback stands in for the framework's
// crash report: it logs what it receives, and the engine then ends the process.

namespace {

using testsupport::readFile;
using testsupport::runInChild;
using testsupport::TempDir;

// The frames and modules arrays run in parallel, with frameCount entries each. A null source file
// is logged as (none), which the parser expects for a crash that is not an assertion.
void logCrash(bool isAssertion, uint32_t code, const char* name, bool isAccessViolation,
              uintptr_t accessAddress, const char* sourceFile, int32_t sourceLine, int32_t frameCount,
              const uintptr_t* frames, const char* const* modules) {
    KMiscTools::logMessage("crash: assert=%d code=0x%X name=%s av=%d address=0x%" PRIxPTR " file=%s line=%d",
                           isAssertion, code, name, isAccessViolation, accessAddress,
                           sourceFile ? sourceFile : "(none)", sourceLine);
    KMiscTools::logMessage("frames: %d", frameCount);
    for (int32_t i = 0; i < frameCount; ++i)
        KMiscTools::logMessage("frame: 0x%" PRIxPTR " %s", frames[i], modules[i]);
}

// An address inside a page that may not be touched; the system places it far above 4 GiB.
uintptr_t guardedAddress() {
#ifdef _WIN32
    // Being static, the page is allocated once per process, so repeated calls return the same
    // address. MEM_TOP_DOWN asks for the highest free range.
    static void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_NOACCESS);
#else
    // PROT_NONE makes any read or write of the page fault.
    static void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
#endif
    // The offset shows that the report carries the exact address touched and not just the start of
    // its page.
    return reinterpret_cast<uintptr_t>(page) + 0x10;
}

// Through volatile copies, so that an optimising compiler can neither see the address nor drop
// the work as unused.
void writeTo(uintptr_t address) {
    volatile uintptr_t where = address;
    *reinterpret_cast<volatile int*>(where) = 1;
}

// A store to a volatile counts as a visible effect, so the division that feeds it has to be
// carried out.
volatile int g_quotient = 0;

// The volatile operands hide the zero from the compiler, and the attribute keeps the sanitizer
// from catching the division before the processor does.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) void divide(int a, int b) {
    volatile int top = a, bottom = b;
    g_quotient = top / bottom;
}

// Puts depth + 1 frames of itself on the stack before faulting at 0x20. Using the result after the
// call prevents a tail call, which would reuse one frame and leave the stack shallow.
__attribute__((noinline)) int recurse(int depth) {
    if (depth == 0) {
        writeTo(0x20);
        return 0;
    }
    volatile int keep = recurse(depth - 1);
    return keep + 1;
}

// Uses an address of its own, 0x30, so that the report can be tied to this thread's fault.
void crashOnThread(void*, int32_t) {
    writeTo(0x30);
}

// Nothing here sets it. As it is volatile, the compiler has to assume that the recursion below can
// end, and cannot treat it as endless.
volatile bool g_neverStop = false;

// Every call takes at least 512 bytes of stack, so 8 MiB would be used up within 16384 calls.
// Reading the block after the inner call keeps it alive and rules out a tail call; the remainder
// keeps the index within the block.
__attribute__((noinline)) int overflow(int depth) {
    if (g_neverStop)
        return 0;
    volatile char block[512];
    memset(const_cast<char*>(block), depth, sizeof(block));
    return overflow(depth + 1) + block[depth % 512];
}

void overflowOnThread(void*, int32_t) {
    overflow(0);
}

// The defaults stand for a log without a report. A frame count of -1 tells a missing count line
// from a logged count of 0.
struct Report {
    std::string name;
    uint32_t code = 0;
    bool accessViolation = false;
    uintptr_t address = 0;
    int frames = -1;
    int frameLines = 0;
    std::string firstModule;
    bool endLog = false;
};

// Lines that fit no pattern are ignored, so other log messages do no harm. If several crash lines
// matched, the last would win.
Report parse(const std::string& log) {
    Report report;
    std::istringstream in(log);
    const std::regex crash(
        R"(crash: assert=0 code=0x([0-9A-F]+) name=(\S+) av=(\d) address=0x([0-9a-f]+) file=\(none\) line=0)");
    const std::regex frames(R"(frames: (\d+))");
    const std::regex frame(R"(frame: 0x[0-9a-f]+ (.+))");
    for (std::string line; std::getline(in, line);) {
        // The first ten characters of a log line are a prefix and are cut off before matching;
        // shorter lines hold no message.
        if (line.size() < 10)
            continue;
        std::string text = line.substr(10);
        std::smatch m;
        if (std::regex_match(text, m, crash)) {
            report.code = uint32_t(std::stoul(m[1], nullptr, 16));
            report.name = m[2];
            report.accessViolation = m[3] == "1";
            // Parsed as long long because long has only 32 bits on Windows and would not hold a
            // 64-bit address.
            report.address = uintptr_t(std::stoull(m[4], nullptr, 16));
        } else if (std::regex_match(text, m, frames)) {
            report.frames = std::stoi(m[1]);
        } else if (std::regex_match(text, m, frame)) {
            // The counter is compared before it goes up, so only the first frame line sets the
            // module, while all of them are counted.
            if (report.frameLines++ == 0)
                report.firstModule = m[1];
        } else if (text == "End log") {
            report.endLog = true;
        }
    }
    return report;
}

// The log is opened and the handler set inside the child, before the fault, so the report has
// somewhere to go and the parent's own state is not involved.
testsupport::ChildResult crashChild(const std::string& logPath, void (*crash)()) {
    return runInChild([&] {
        KMiscTools::enableLog(logPath.c_str(), "crash", "test", false);
        KMiscTools::setCrashHandler(logCrash);
        crash();
        return 0; // not reached
    });
}

} // namespace

TEST(KMiscToolsCrash, ReportsTheExceptionAndEndsTheProcessWithFailure) {
    struct Case {
        const char* what;
        void (*crash)();
        const char* name;
        uint32_t code;
        bool accessViolation;
        uintptr_t address;
    };
    // The expected names and codes are the Windows ones on every platform, so a signal elsewhere
    // has to be translated to them. Faults that are not access violations report address 0.
    const Case cases[] = {
        {"write to a bad address", [] { writeTo(0x10); }, "EXCEPTION_ACCESS_VIOLATION", 0xC0000005, true,
         0x10},
        {"write to a guarded page", [] { writeTo(guardedAddress()); }, "EXCEPTION_ACCESS_VIOLATION",
         0xC0000005, true, guardedAddress()},
        {"integer division by zero", [] { divide(1, 0); }, "EXCEPTION_INT_DIVIDE_BY_ZERO", 0xC0000094, false,
         0},
        {"illegal instruction", [] { __builtin_trap(); }, "EXCEPTION_ILLEGAL_INSTRUCTION", 0xC000001D, false,
         0},
        {"abort, which has no exception code of its own", [] { abort(); }, "UNKNOWN", 0x40000015, false, 0},
    };
    // Without this the guarded page case could pass even if the upper half of the address were
    // lost.
    ASSERT_GT(guardedAddress(), uintptr_t(UINT32_MAX))
        << "the address must come through whole, not cut to 32 bits";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.file("log.txt");
        auto child = crashChild(path, c.crash);
        // The process has to exit with the engine's own status; being killed by the signal would
        // mean that the handler did not finish the job.
        EXPECT_TRUE(child.exited) << "ended by signal " << child.signal << "\n" << child.output;
        EXPECT_EQ(child.exitCode, KMiscTools::kCrashExitStatus);
        Report report = parse(readFile(path));
        EXPECT_EQ(report.name, c.name);
        EXPECT_EQ(report.code, c.code);
        EXPECT_EQ(report.accessViolation, c.accessViolation);
        EXPECT_EQ(report.address, c.address);
        EXPECT_GE(report.frames, 2);
        EXPECT_LE(report.frames, 40);
        // The count is logged before the frames, so a report broken off midway shows up as a
        // difference here.
        EXPECT_EQ(report.frameLines, report.frames);
        EXPECT_TRUE(report.endLog) << "the log is closed on the way out";
    }
}

TEST(KMiscToolsCrash, FirstFrameIsTheFaultingInstructionInItsModule) {
    TempDir dir;
    std::string path = dir.file("log.txt");
    // Only the log matters here, so the child's result is dropped. The faulting write is compiled
    // into the test program, so the first module must be that program and not a system library.
    crashChild(path, [] { writeTo(0x10); });
    std::string log = readFile(path);
    Report report = parse(log);
#ifdef _WIN32
    EXPECT_EQ(report.firstModule, "test_engine_system.exe") << log;
#else
    EXPECT_EQ(report.firstModule, "test_engine_system") << log;
#endif
}

TEST(KMiscToolsCrash, DeepStackGivesExactly40Frames) {
    TempDir dir;
    std::string path = dir.file("log.txt");
    // A depth of 80 gives 81 nested calls, about twice the 40 frames a report holds, so the list
    // must be cut at the limit.
    auto child = crashChild(path, [] { recurse(80); });
    EXPECT_EQ(child.exitCode, KMiscTools::kCrashExitStatus);
    Report report = parse(readFile(path));
    EXPECT_EQ(report.address, 0x20u);
    EXPECT_EQ(report.frames, 40);
    EXPECT_EQ(report.frameLines, 40);
}

TEST(KMiscToolsCrash, CrashOnAnotherThreadIsReportedToo) {
    TempDir dir;
    std::string path = dir.file("log.txt");
    auto child = crashChild(path, [] {
        KSysThread thread(crashOnThread, nullptr, 0);
        // Waiting keeps the child's main thread from returning 0 before the other thread has
        // crashed.
        thread.waitForCompletion();
    });
    EXPECT_EQ(child.exitCode, KMiscTools::kCrashExitStatus);
    Report report = parse(readFile(path));
    EXPECT_EQ(report.name, "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_EQ(report.address, 0x30u);
    EXPECT_TRUE(report.endLog);
}

TEST(KMiscToolsCrash, RemovedHandlerLeavesCrashesToTheSystem) {
    auto child = runInChild([] {
        KMiscTools::setCrashHandler(logCrash);
        // Setting null after a real handler checks removal, not merely the state before any
        // handler was set.
        KMiscTools::setCrashHandler(nullptr);
        // With the default action in place, abort ends the process in the system's own way, which
        // the checks below tell apart by platform.
        signal(SIGABRT, SIG_DFL);
        abort();
        return 0;
    });
#ifdef _WIN32
    // The C runtime's own end of an abort: status 3, no report of ours.
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 3);
#else
    EXPECT_FALSE(child.exited);
    EXPECT_EQ(child.signal, SIGABRT);
#endif
}

TEST(KMiscToolsCrash, StackOverflowIsReportedOnAnyThread) {
    if (testsupport::runningUnderWine())
        GTEST_SKIP() << "Wine keeps none of the stack a thread asks to have left for its handler "
                        "(SetThreadStackGuarantee): it ends the process at the overflow, before any handler runs";
    struct Case {
        const char* what;
        void (*crash)();
    };
    const Case cases[] = {
        {"main thread", [] { overflow(0); }},
        {"engine thread",
         [] {
             // The same overflow on an engine thread, since a handler needs stack to run on and
             // each thread has to have some for it.
             KSysThread thread(overflowOnThread, nullptr, 0);
             thread.waitForCompletion();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.file("log.txt");
        auto child = crashChild(path, c.crash);
        EXPECT_EQ(child.exitCode, KMiscTools::kCrashExitStatus);
        Report report = parse(readFile(path));
#ifdef _WIN32
        // The system's own exception, reported from the stack the thread kept back for it.
        EXPECT_EQ(report.name, "EXCEPTION_STACK_OVERFLOW");
        EXPECT_FALSE(report.accessViolation);
#else
        // Here the overflow shows up as a bad memory access just past the stack. Where that lies
        // varies from run to run, so the address is only checked to be non-zero.
        EXPECT_EQ(report.name, "EXCEPTION_ACCESS_VIOLATION");
        EXPECT_NE(report.address, 0u);
#endif
        // The recursion is far deeper than the limit, so the list is always full.
        EXPECT_EQ(report.frames, 40);
        EXPECT_TRUE(report.endLog);
    }
}
