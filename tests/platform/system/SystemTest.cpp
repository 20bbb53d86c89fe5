#include "platform/system/Clock.h"
#include "platform/system/Crash.h"
#include "platform/system/Files.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Process.h"
#include "platform/system/Thread.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

TEST(PlatformProcess, WorkingFolderAndExecutable) {
    std::string start = platform::currentFolder();
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::changeFolder(dir.path()));
    EXPECT_EQ(platform::currentFolder(), dir.path());
    EXPECT_FALSE(platform::changeFolder(dir.file("missing")));
    EXPECT_EQ(platform::currentFolder(), dir.path());
    ASSERT_TRUE(platform::changeFolder(start));

    std::string exe = platform::executablePath();
    EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "test_platform_system");
    EXPECT_FALSE(platform::userName().empty());
}

TEST(PlatformProcess, OsInfoNumbersComeFromTheRelease) {
    platform::OsInfo os = platform::osInfo();
    EXPECT_EQ(os.system, "Linux");
    EXPECT_FALSE(os.machine.empty());
    std::string numbers = std::to_string(os.major) + "." + std::to_string(os.minor);
    EXPECT_EQ(os.release.substr(0, numbers.size()), numbers);
}

TEST(PlatformFiles, StatAndMakeFolder) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("five"), "12345");
    platform::FileStatus status;
    ASSERT_TRUE(platform::statPath(dir.file("five"), &status));
    EXPECT_FALSE(status.isFolder);
    EXPECT_EQ(status.size, 5u);
    EXPECT_GT(status.modificationTime, 0);
    EXPECT_TRUE(platform::makeFolder(dir.file("sub"), 0700));
    ASSERT_TRUE(platform::statPath(dir.file("sub"), &status));
    EXPECT_TRUE(status.isFolder);
    EXPECT_FALSE(platform::makeFolder(dir.file("sub")));
    EXPECT_FALSE(platform::statPath(dir.file("none")));
    EXPECT_FALSE(platform::statPath(""));
    EXPECT_FALSE(platform::enumerateFolder(dir.file("none"), [](const char*, bool) { return true; }));
}

TEST(PlatformClock, SourceCanBeReplacedAndRestored) {
    platform::setClockSource([]() -> int64_t { return 123; });
    EXPECT_EQ(platform::monotonicNanoseconds(), 123);
    platform::setClockSource(nullptr);
    int64_t a = platform::monotonicNanoseconds();
    platform::sleepMilliseconds(2);
    EXPECT_GE(platform::monotonicNanoseconds() - a, 2000000);
}

TEST(PlatformThread, BindingReturnsThePreviousMaskAndIsInherited) {
    // On a thread of its own, so the test process keeps every processor.
    std::thread([] {
        unsigned long start = platform::currentThreadAffinity();
        ASSERT_NE(start, 0u);
        unsigned long lowest = start & (~start + 1);
        EXPECT_EQ(platform::bindCurrentThread(lowest), start);
        EXPECT_EQ(platform::currentThreadAffinity(), lowest);
        unsigned long inherited = 0;
        std::thread([&] { inherited = platform::currentThreadAffinity(); }).join();
        EXPECT_EQ(inherited, lowest);
        EXPECT_EQ(platform::bindCurrentThread(0), 0u) << "no processor at all is refused";
        EXPECT_EQ(platform::currentThreadAffinity(), lowest);
    }).join();
}

// The lowest level must not be the idle class, which a busy machine starves: it is the normal
// class at a higher nice value than the process, and only that thread moves.
TEST(PlatformThread, LowestLevelIsANormalThreadWithAHigherNiceValue) {
    int processNice = getpriority(PRIO_PROCESS, id_t(getpid()));
    int policy = -1, nice = 0, level = 0;
    bool set = false;
    std::thread worker([&] {
        pid_t self = platform::currentThreadId();
        set = platform::setThreadPriority(self, -1);
        policy = sched_getscheduler(0);
        nice = getpriority(PRIO_PROCESS, id_t(self));
        level = platform::getThreadPriority(self);
    });
    worker.join();
    EXPECT_TRUE(set);
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_GT(nice, processNice);
    EXPECT_EQ(level, -1);
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(getpid())), processNice);
    EXPECT_EQ(platform::getThreadPriority(platform::currentThreadId()), 0);
}

TEST(PlatformMessageBox, HeadlessBoxGoesToStandardErrorAndReturns) {
    auto child = testsupport::runInChild([] {
        setenv("KELVARA_HEADLESS", "1", 1);
        bool shown = platform::showWarningBox("Title", "Body text");
        return shown ? 1 : 0;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0) << "reported as not shown";
    EXPECT_EQ(child.output, "Title: Body text\n");
}

TEST(PlatformCrash, SignalsMapToExceptionCodes) {
    struct Case {
        int signal;
        int code;
        uint32_t expected;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, platform::crashcode::AccessViolation},
        {SIGBUS, BUS_ADRALN, platform::crashcode::DatatypeMisalignment},
        {SIGBUS, BUS_ADRERR, platform::crashcode::InPageError},
        {SIGILL, ILL_ILLOPN, platform::crashcode::IllegalInstruction},
        {SIGILL, ILL_PRVOPC, platform::crashcode::PrivilegedInstruction},
        {SIGFPE, FPE_INTDIV, platform::crashcode::IntegerDivideByZero},
        {SIGFPE, FPE_FLTDIV, platform::crashcode::FloatDivideByZero},
        {SIGFPE, FPE_FLTINV, platform::crashcode::FloatInvalidOperation},
        {SIGABRT, 0, platform::crashcode::FatalAppExit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::crashCodeFor(c.signal, c.code), c.expected) << c.signal << "/" << c.code;
}

TEST(PlatformCrash, ModuleNames) {
    char name[260];
    platform::moduleFileName(reinterpret_cast<uintptr_t>(&platform::moduleFileName), name, sizeof(name));
    EXPECT_STREQ(name, "test_platform_system");
    platform::moduleFileName(0, name, sizeof(name));
    EXPECT_STREQ(name, "????");
    platform::moduleFileName(reinterpret_cast<uintptr_t>(&platform::moduleFileName), name, 5);
    EXPECT_STREQ(name, "test");
}
