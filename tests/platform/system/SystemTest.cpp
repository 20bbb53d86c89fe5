/*
 * Exercises the platform layer against the running system: processes, files, clock, threads,
 * memory, message boxes, crash reports and modules. Tests that change something process-wide, such
 * as the working folder, the clock source or an environment variable, put it back so that later
 * tests see the usual state. Affinity and priority are changed on short-lived threads for the same
 * reason. Code that crashes, changes allocator settings or needs its output captured runs through
 * runInChild, and the parent judges the child by its exit code and printed text.
 */
#include "platform/system/Clock.h"
#include "platform/system/Crash.h"
#include "platform/system/Files.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Module.h"
#include "platform/system/Process.h"
#include "platform/system/Thread.h"
#include "platform/system/WindowsVersion.h"
#ifdef _WIN32
#include "platform/system/win32/WideText.h"
#endif
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

// The sanitizers bring allocators of their own, which keep the pages they hand out.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELVARA_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// The __has_feature query sits in an #if of its own because a compiler without that macro could
// not parse the call, even behind a defined() check on the same line.
#define KELVARA_SANITIZED_ALLOCATOR 1
#endif
#endif
#ifndef KELVARA_SANITIZED_ALLOCATOR
// With 0 as the fallback, the memory tests can use the macro in a plain #if.
#define KELVARA_SANITIZED_ALLOCATOR 0
#endif

TEST(PlatformProcess, WorkingFolderAndExecutable) {
    // The working folder belongs to the whole process, so it is saved here and restored once the
    // checks are done.
    std::string start = platform::currentFolder();
    testsupport::TempDir dir;
    // Windows names the drive too (the build folder's path has none).
    auto inDir = [&](const std::string& folder) {
        // The length check comes first because the subtraction is unsigned and would wrap for a
        // shorter folder. With a current folder of C:/t/x and a temporary path of /t/x, the
        // compare starts at 6 - 4 = 2 and finds equal text.
        return folder.size() >= dir.path().size() &&
               folder.compare(folder.size() - dir.path().size(), std::string::npos, dir.path()) == 0;
    };
    ASSERT_TRUE(platform::changeFolder(dir.path()));
    EXPECT_TRUE(inDir(platform::currentFolder())) << platform::currentFolder();
    // A failed change must leave the working folder where it was, which the repeated check
    // confirms.
    EXPECT_FALSE(platform::changeFolder(dir.file("missing")));
    EXPECT_TRUE(inDir(platform::currentFolder())) << platform::currentFolder();
    ASSERT_TRUE(platform::changeFolder(start));

    // Just the file name is compared, since the folder depends on where the build lives. Without a
    // slash, rfind gives npos and adding 1 wraps to 0, so the whole string is compared.
    std::string exe = platform::executablePath();
#ifdef _WIN32
    EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "test_platform_system.exe");
#else
    EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "test_platform_system");
#endif
    EXPECT_FALSE(platform::userName().empty());
}

TEST(PlatformProcess, OsInfoNumbersComeFromTheRelease) {
    platform::OsInfo os = platform::osInfo();
#ifdef _WIN32
    EXPECT_EQ(os.system, "Windows");
    EXPECT_EQ(os.machine, "x86_64");
    EXPECT_GE(os.major, 5);
    // Named by the version table, as a workstation or a server.
    EXPECT_TRUE(os.name == platform::windowsVersionName(os.major, os.minor, true, os.version) ||
                os.name == platform::windowsVersionName(os.major, os.minor, false, os.version))
        << os.name;
#else
    EXPECT_EQ(os.system, "Linux");
    EXPECT_FALSE(os.machine.empty());
#endif
    // The numbers must open the release text: 6 and 8 give 6.8, which matches a release such as
    // 6.8.0.
    std::string numbers = std::to_string(os.major) + "." + std::to_string(os.minor);
    EXPECT_EQ(os.release.substr(0, numbers.size()), numbers);
}

#ifdef _WIN32
TEST(PlatformFiles, Utf8NamesReachTheWideCalls) {
    testsupport::TempDir dir;
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows, so 9f and e would be read as one escape.
    std::string name = dir.file("gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"); // "grüße €"
    ASSERT_TRUE(platform::makeFolder(name));
    platform::FileStatus status;
    ASSERT_TRUE(platform::statPath(name, &status));
    EXPECT_TRUE(status.isFolder);
    std::vector<std::string> seen;
    EXPECT_TRUE(platform::enumerateFolder(dir.path(), [&](const char* entry, bool) {
        seen.push_back(entry);
        return true;
    }));
    EXPECT_NE(std::find(seen.begin(), seen.end(), "gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"), seen.end());
    // On Windows the parent entry reaches the callback as well, so a caller that descends into
    // folders has to skip it.
    EXPECT_NE(std::find(seen.begin(), seen.end(), ".."), seen.end());
    // The system sees the same name through its own wide calls.
    EXPECT_NE(GetFileAttributesW((platform::widen(dir.path()) + L"\\gr\u00fc\u00dfe \u20ac").c_str()),
              INVALID_FILE_ATTRIBUTES);
}
#endif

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
    // The folder exists by now, so false from makeFolder does not by itself mean that the folder
    // is absent.
    EXPECT_FALSE(platform::makeFolder(dir.file("sub")));
    // The status argument can be left out when only existence matters. An empty path counts as
    // missing, not as the current folder.
    EXPECT_FALSE(platform::statPath(dir.file("none")));
    EXPECT_FALSE(platform::statPath(""));
    // A missing folder is told by the false result, so it can be kept apart from an empty one.
    EXPECT_FALSE(platform::enumerateFolder(dir.file("none"), [](const char*, bool) { return true; }));
}

// Files named in UTF-8 are opened, renamed over another, removed, held by one opener at a time
// and emptied; their resolved path is absolute with '/' between its folders.
TEST(PlatformFiles, OpenRenameRemoveHoldAndResolve) {
    testsupport::TempDir dir;
    // Read through the layer too: the test framework's streams take narrow names in the ANSI
    // code page on Windows.
    auto contents = [](const std::string& path) {
        // A file that cannot be opened gives an empty string, just as an empty file does, so the
        // callers compare with text that is not empty.
        std::string text;
        if (FILE* in = platform::openFile(path, "rb")) {
            for (int c; (c = fgetc(in)) != EOF;)
                text.push_back(char(c));
            fclose(in);
        }
        return text;
    };
    std::string name = dir.file("k\xc3\xa9lvara \xe2\x82\xac.txt"); // "kélvara €.txt"
    FILE* file = platform::openFile(name, "wb");
    ASSERT_NE(file, nullptr);
    fputs("first", file);
    fclose(file);
    EXPECT_EQ(contents(name), "first");
    file = platform::openFile(name, "rb");
    ASSERT_NE(file, nullptr);
    // At the end, tellFile gives the size, 5 for "first"; offset 1 then lands on its second
    // letter.
    EXPECT_TRUE(platform::seekFile(file, 0, SEEK_END));
    EXPECT_EQ(platform::tellFile(file), 5);
    EXPECT_TRUE(platform::seekFile(file, 1, SEEK_SET));
    EXPECT_EQ(fgetc(file), 'i');
    fclose(file);
    EXPECT_EQ(platform::openFile(dir.file("missing"), "rb"), nullptr);

    testsupport::writeFile(dir.file("other"), "second");
    EXPECT_TRUE(platform::renameFile(dir.file("other"), name)) << "an existing file is replaced";
    EXPECT_EQ(contents(name), "second");
    EXPECT_FALSE(platform::statPath(dir.file("other")));
    // The source has already moved, so a second rename fails. The six bytes read further down show
    // that the target kept its content.
    EXPECT_FALSE(platform::renameFile(dir.file("other"), name));

    // Starting from true, the false expected below proves that the call wrote the flag.
    bool busy = true;
    std::string reason;
    FILE* held = platform::openExclusiveFile(name, busy, reason);
    ASSERT_NE(held, nullptr) << reason;
    EXPECT_FALSE(busy);
    // The first handle still holds the file. The flag separates this refusal from other failures,
    // such as the missing folder tried later, where it must be false.
    FILE* again = platform::openExclusiveFile(name, busy, reason);
    EXPECT_EQ(again, nullptr);
    EXPECT_TRUE(busy) << reason;
    if (again)
        fclose(again);
    char text[16] = {};
    // The buffer is larger than the file, so a count of 6, the length of "second", is the whole
    // content.
    EXPECT_EQ(fread(text, 1, sizeof(text), held), 6u) << "opened without emptying it";
    EXPECT_TRUE(platform::truncateFile(held));
    fclose(held);
    platform::FileStatus status;
    ASSERT_TRUE(platform::statPath(name, &status));
    EXPECT_EQ(status.size, 0u);
    held = platform::openExclusiveFile(dir.file("new"), busy, reason);
    ASSERT_NE(held, nullptr) << "a missing file is made: " << reason;
    fclose(held);
    EXPECT_FALSE(platform::openExclusiveFile(dir.file("no-folder/log"), busy, reason));
    EXPECT_FALSE(busy);

    std::string resolved = platform::resolvedPath(name);
    EXPECT_EQ(resolved.find('\\'), std::string::npos) << resolved;
    EXPECT_EQ(resolved.substr(resolved.rfind('/') + 1), "k\xc3\xa9lvara \xe2\x82\xac.txt");
    // The folder has to exist because resolving a path through it can require each part to be
    // there. The detour must then give the same text as the direct path.
    ASSERT_TRUE(platform::makeFolder(dir.file("sub")));
    EXPECT_EQ(platform::resolvedPath(dir.file("sub/../k\xc3\xa9lvara \xe2\x82\xac.txt")), resolved);
    // Failure is reported as an empty string, which a caller has to check before using the path.
    EXPECT_EQ(platform::resolvedPath(dir.file("missing")), std::string());

    EXPECT_TRUE(platform::removeFile(name));
    EXPECT_FALSE(platform::statPath(name));
    EXPECT_FALSE(platform::removeFile(name));
}

TEST(PlatformClock, SourceCanBeReplacedAndRestored) {
    platform::setClockSource([]() -> int64_t { return 123; });
    EXPECT_EQ(platform::monotonicNanoseconds(), 123);
    // Null brings back the built-in source. With the fixed one still in place, the difference
    // below would be 123 - 123 = 0 and the test would fail.
    platform::setClockSource(nullptr);
    int64_t a = platform::monotonicNanoseconds();
    platform::sleepMilliseconds(2);
    // 2 ms are 2,000,000 ns. There is no upper bound, because a sleep may last longer on a busy
    // machine.
    EXPECT_GE(platform::monotonicNanoseconds() - a, 2000000);
}

TEST(PlatformThread, BindingReturnsThePreviousMaskAndIsInherited) {
    // On a thread of its own, so the test process keeps every processor.
    std::thread([] {
        unsigned long start = platform::currentThreadAffinity();
        ASSERT_NE(start, 0u);
        // This keeps just the lowest set bit: a mask of 12 (binary 1100) gives 4 (binary 0100).
        // Taking the bit from the current mask picks a processor the thread may already use.
        unsigned long lowest = start & (~start + 1);
        EXPECT_EQ(platform::bindCurrentThread(lowest), start);
        EXPECT_EQ(platform::currentThreadAffinity(), lowest);
        unsigned long inherited = 0;
        // The join comes before the value is read, so the two threads do not touch it at the same
        // time.
        std::thread([&] { inherited = platform::currentThreadAffinity(); }).join();
#ifdef _WIN32
        EXPECT_EQ(inherited, start) << "a new thread runs where the process may";
#else
        // On Linux a new thread takes over the mask of the thread that made it.
        EXPECT_EQ(inherited, lowest);
#endif
        // A successful call returns the previous mask, which is not 0, so 0 can stand for failure.
        // The binding made before stays in force.
        EXPECT_EQ(platform::bindCurrentThread(0), 0u) << "no processor at all is refused";
        EXPECT_EQ(platform::currentThreadAffinity(), lowest);
    }).join();
}

#ifdef _WIN32
TEST(PlatformThread, LevelsAreTheSystemsThreadPriorities) {
    struct Case {
        int level;
        int priority;
    };
    // Normal comes last so that it has to undo a raised priority; in first place it would pass on
    // a fresh thread even if the call did nothing.
    const Case cases[] = {{-1, THREAD_PRIORITY_LOWEST}, {1, THREAD_PRIORITY_HIGHEST}, {0, THREAD_PRIORITY_NORMAL}};
    std::thread([&] {
        pid_t self = platform::currentThreadId();
        EXPECT_EQ(DWORD(self), GetCurrentThreadId());
        for (const Case& c : cases) {
            EXPECT_TRUE(platform::setThreadPriority(self, c.level));
            EXPECT_EQ(GetThreadPriority(GetCurrentThread()), c.priority);
            EXPECT_EQ(platform::getThreadPriority(self), c.level);
        }
        // This level is outside the table and must be refused, not lowered to 1.
        EXPECT_FALSE(platform::setThreadPriority(self, 2));
    }).join();
    EXPECT_EQ(platform::getThreadPriority(platform::currentThreadId()), 0);
}
#else
// The lowest level must not be the idle class, which a busy machine starves: it is the normal
// class at a higher nice value than the process, and only that thread moves.
TEST(PlatformThread, LowestLevelIsANormalThreadWithAHigherNiceValue) {
    // Linux keeps a nice value for each thread: the process id asks for the main thread's value, a
    // thread id for that thread's.
    int processNice = getpriority(PRIO_PROCESS, id_t(getpid()));
    int policy = -1, nice = 0, level = 0;
    bool set = false;
    // The worker just records what it sees. The checks run after the join, when the values are
    // complete and no longer shared.
    std::thread worker([&] {
        pid_t self = platform::currentThreadId();
        set = platform::setThreadPriority(self, -1);
        // 0 means the calling thread, so this has to run on the worker.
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
#endif

TEST(PlatformProcess, AChildHasAnotherProcessId) {
    // On Windows the child runs this test again from its start: the parent's number reaches it
    // through the environment it inherits, which the child leaves as it finds it.
    const std::string own = std::to_string(platform::currentProcessId());
    EXPECT_EQ(std::to_string(platform::currentProcessId()), own);
    // The last argument, 0, keeps a value that is already set. Otherwise the Windows child would
    // replace the parent's number with its own, find the two equal and exit with 4.
    setenv("KELVARA_TEST_PARENT_PROCESS", own.c_str(), 0);
    auto child = testsupport::runInChild([] {
        const char* parent = getenv("KELVARA_TEST_PARENT_PROCESS");
        // 3 means that the numbers differ. 4 covers equal numbers and also a missing or empty
        // variable, so a lost environment cannot pass for success.
        return parent && *parent && std::to_string(platform::currentProcessId()) != parent ? 3 : 4;
    });
    unsetenv("KELVARA_TEST_PARENT_PROCESS");
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 3);
}

// What the process holds in memory now: its working set on Windows.
[[maybe_unused]] static long residentKiB() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    // The call needs the structure's size filled in. If both readings of a test fail, their
    // difference is 0 and the test fails instead of passing by accident.
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0L;
    return long(counters.WorkingSetSize / 1024);
#else
    // The second number in statm is the resident part, counted in pages: 100 pages of 4096 bytes
    // come to 100 * 4 = 400 KiB. A file that cannot be read gives 0.
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
}

// Blocks freed in the middle of the heap, between blocks still held, stay with the process until
// they are handed back.
TEST(PlatformProcess, FreedMemoryGoesBackToTheSystem) {
#if KELVARA_SANITIZED_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps the pages it hands out";
#else
    if (testsupport::runningUnderWine())
        GTEST_SKIP() << "Wine's heap keeps every freed block committed: asked to hand them back (_heapmin), "
                        "it returns none, and the working set stays the same";
    // Below the allocator's threshold for blocks of their own; every eighth is held, so the
    // heap's end cannot shrink past the freed ones.
    constexpr size_t kBlock = 64 * 1024, kCount = 1024;
    std::vector<char*> blocks(kCount);
    for (char*& block : blocks) {
        block = static_cast<char*>(std::malloc(kBlock));
        ASSERT_NE(block, nullptr);
        // Writing makes the pages resident; untouched ones might not be counted, and the drop
        // measured later would mean little.
        std::memset(block, 1, kBlock);
    }
    // Indexes 0, 8, 16 and so on stay allocated. That is 128 blocks or 8 MiB out of 64 MiB, which
    // leaves 896 freed blocks.
    for (size_t i = 0; i < kCount; ++i)
        if (i % 8 != 0) {
            std::free(blocks[i]);
            // free ignores null, so the last loop can run over the whole vector without freeing a
            // block twice.
            blocks[i] = nullptr;
        }
    const long before = residentKiB();
    platform::releaseFreedMemory();
    const long after = residentKiB();
    for (char* block : blocks)
        std::free(block);
    // 56 MiB were freed; most of it leaves.
    EXPECT_GE(before - after, 32 * 1024) << before << " KiB resident before, " << after << " after";
#endif
}

// A large block freed between blocks still held leaves the process at once, also after a larger
// one was freed before it (which by default makes the allocator keep the next ones in the heap).
// In a child, since the setting holds for the whole process.
TEST(PlatformProcess, LargeFreedBlockLeavesAtOnce) {
#if KELVARA_SANITIZED_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps the pages it hands out";
#else
    if (testsupport::runningUnderWine())
        GTEST_SKIP() << "Wine's heap keeps every freed block committed";
    auto child = testsupport::runInChild([] {
        // This has to come before the 16 MiB block is freed, since that is the step that would
        // otherwise change how the 8 MiB block is allocated.
        platform::keepLargeBlocksApart();
        auto filled = [](size_t bytes) {
            char* block = static_cast<char*>(std::malloc(bytes));
            if (block)
                std::memset(block, 1, bytes);
            return block;
        };
        std::free(filled(16 << 20));
        // The order matters: if the large block came from the heap, the one made after it would
        // keep the heap's end from shrinking.
        char* below = filled(64 * 1024);
        char* large = filled(8 << 20);
        char* above = filled(64 * 1024);
        // A failed allocation gets a code of its own, apart from 1 for memory that stayed.
        if (!below || !large || !above)
            return 2;
        const long before = residentKiB();
        std::free(large);
        const long after = residentKiB();
        std::free(below);
        std::free(above);
        std::printf("%ld KiB resident before, %ld after\n", before, after);
        // 8 MiB were freed; nearly all of it leaves.
        return before - after >= 7 * 1024 ? 0 : 1;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0) << child.output;
#endif
}

TEST(PlatformMessageBox, HeadlessBoxGoesToStandardErrorAndReturns) {
    auto child = testsupport::runInChild([] {
        // Set inside the child, so the variable does not reach later tests.
        setenv("KELVARA_HEADLESS", "1", 1);
        bool shown = platform::showWarningBox("Title", "Body text");
        return shown ? 1 : 0;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0) << "reported as not shown";
    EXPECT_EQ(child.output, "Title: Body text\n");
}

#ifndef _WIN32
TEST(PlatformCrash, SignalsMapToExceptionCodes) {
    struct Case {
        int signal;
        int code;
        uint32_t expected;
    };
    // The signal alone is not enough: SIGBUS means misalignment with BUS_ADRALN but an in-page
    // error with BUS_ADRERR, so the lookup needs both values.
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
#endif

TEST(PlatformCrash, ModuleNames) {
    char name[260];
    // The function's own address serves as one known to lie in this executable. The result is the
    // file name without its folders.
    platform::moduleFileName(reinterpret_cast<uintptr_t>(&platform::moduleFileName), name, sizeof(name));
#ifdef _WIN32
    EXPECT_STREQ(name, "test_platform_system.exe");
    platform::moduleFileName(reinterpret_cast<uintptr_t>(&GetTickCount64), name, sizeof(name));
    // Letter case is ignored because the system may report the name in capitals.
    EXPECT_STRCASEEQ(name, "kernel32.dll");
#else
    EXPECT_STREQ(name, "test_platform_system");
#endif
    // Address 0 belongs to no module, and the buffer then receives a placeholder, so it can be
    // printed without a further check.
    platform::moduleFileName(0, name, sizeof(name));
    EXPECT_STREQ(name, "????");
    // Five bytes hold four characters and the terminating zero, so the name is cut short but stays
    // a valid string.
    platform::moduleFileName(reinterpret_cast<uintptr_t>(&platform::moduleFileName), name, 5);
    EXPECT_STREQ(name, "test");
}

TEST(PlatformProcess, WindowsVersionsAreNamedByTheVersionTable) {
    struct Case {
        int major, minor;
        bool workstation;
        const char* servicePack;
        const char* name;
    };
    // The workstation flag decides between names that share a version: 6.0 is Windows Vista with
    // it and Windows Server 2008 without. A service pack follows after a space, and an empty one
    // adds nothing. 10.0 and 3.51 come out as plain Windows.
    const Case cases[] = {
        {4, 0, true, "", "Windows 95"},
        {4, 10, true, "", "Windows 98"},
        {4, 90, true, "", "Windows ME"},
        {5, 0, false, "Service Pack 4", "Windows 2000 Service Pack 4"},
        {5, 1, true, "Service Pack 3", "Windows XP Service Pack 3"},
        {5, 2, false, "", "Windows Server 2003"},
        {6, 0, true, "Service Pack 2", "Windows Vista Service Pack 2"},
        {6, 0, false, "", "Windows Server 2008"},
        {6, 1, true, "Service Pack 1", "Windows 7 Service Pack 1"},
        {6, 1, false, "", "Windows Server 2008 RC2"},
        {6, 2, true, "", "Windows Vista"}, // what every later Windows tells a program without a manifest
        {6, 3, false, "", "Windows Vista"},
        {10, 0, true, "", "Windows"},
        {3, 51, true, "", "Windows"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::windowsVersionName(c.major, c.minor, c.workstation, c.servicePack), c.name)
            << c.major << "." << c.minor;
}

#ifdef _WIN32
TEST(PlatformModules, OtherNamesAreTheSystemsOwnModules) {
    platform::Module* kernel = platform::loadModule("KERNEL32.dll");
    ASSERT_NE(kernel, nullptr);
    // The cast has to repeat the function's exact signature and calling convention, or the call
    // would go wrong at run time.
    auto tickCount = reinterpret_cast<ULONGLONG(WINAPI*)()>(platform::getModuleProc(kernel, "GetTickCount64"));
    ASSERT_NE(tickCount, nullptr);
    EXPECT_GT(tickCount(), 0u);
    EXPECT_EQ(platform::getModuleProc(kernel, "NoSuchFunction"), nullptr);
    // tickCount points into the module, so it is not to be called after this.
    platform::freeModule(kernel);
    EXPECT_EQ(platform::loadModule("no_such_module.dll"), nullptr);
    // Only plain names: a path would let the working folder or an outsider's folder supply it.
    EXPECT_EQ(platform::loadModule("C:\\windows\\system32\\kernel32.dll"), nullptr);
    EXPECT_EQ(platform::loadModule("./kernel32.dll"), nullptr);
    // A name listed in this variable is refused, although the same module could be loaded above.
    setenv("KELVARA_DISABLE_MODULES", "kernel32.dll", 1);
    EXPECT_EQ(platform::loadModule("kernel32.dll"), nullptr);
    unsetenv("KELVARA_DISABLE_MODULES");
}

namespace {
platform::CrashReport g_report;
// Runs inside the crashed child and turns the report into lines that the parent searches. Those
// searches depend on this exact layout, with code and fault address in hex.
void keepReport(const platform::CrashReport& report) {
    g_report = report;
    char module[64];
    platform::moduleFileName(report.frames[0], module, sizeof(module));
    printf("code %08X fault %llx frames %d first %s\n", unsigned(report.code),
           (unsigned long long)report.faultAddress, report.frameCount, module);
    for (int i = 0; i < report.frameCount; ++i) {
        platform::moduleFileName(report.frames[i], module, sizeof(module));
        printf("frame %s\n", module);
    }
    // Output to a pipe or file is buffered, so it is flushed before the process ends. Exit code 7
    // shows that the callback ran, since the children's own functions return 0.
    fflush(stdout);
    ExitProcess(7);
}

// volatile keeps the store from being optimised away, and noinline gives it a stack frame of its
// own.
__attribute__((noinline)) void writeThrough(volatile int* pointer) {
    *pointer = 1;
}
} // namespace

TEST(PlatformCrash, AnAccessViolationIsReportedWithItsStackAndEndsTheProcess) {
    auto child = testsupport::runInChild([] {
        platform::setCrashCallback(keepReport);
        // Windows leaves the lowest 64 KiB unmapped, so the write faults. An address other than 0
        // shows that the report carries the real one.
        writeThrough(reinterpret_cast<volatile int*>(uintptr_t(0x10)));
        return 0;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 7);
    // The trailing space keeps a longer address that begins with 10 from matching.
    EXPECT_NE(child.output.find("code C0000005 fault 10 "), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("first test_platform_system.exe"), std::string::npos) << child.output;
    // The chain goes on past the faulting function, through the test framework, into the system.
    size_t frames = 0;
    // The space in the search text keeps the "frames" count of the first line out of the tally.
    for (size_t at = child.output.find("frame "); at != std::string::npos; at = child.output.find("frame ", at + 1))
        ++frames;
    EXPECT_GE(frames, 4u) << child.output;
    EXPECT_NE(child.output.find("frame kernel32.dll"), std::string::npos) << child.output;
}

TEST(PlatformCrash, AnAbortIsAFatalApplicationExit) {
    auto child = testsupport::runInChild([] {
        platform::setCrashCallback(keepReport);
        abort();
        return 0;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 7);
    // An abort has no faulting address, so 0 is expected here.
    EXPECT_NE(child.output.find("code 40000015 fault 0 "), std::string::npos) << child.output;
}

#endif
