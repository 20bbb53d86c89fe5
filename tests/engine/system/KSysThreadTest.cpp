/*
 * Runs small routines on KSysThread and checks that each runs once with its arguments, that
 * waiting and destruction both join, and that only the levels -1, 0 and 1 take effect. Gate holds
 * a routine open while a test looks at the live thread, and Record keeps the call count and
 * arguments. Whoever joins a gated thread needs the gate opened first or from another thread, or
 * the join never ends.
 */
#include "engine/system/KSysThread.h"
#include "platform/system/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// Keeps a thread alive until released, so its scheduling can be read.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    void release() {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        changed.notify_all();
    }
};

void waitAtGate(void* user, int32_t) {
    auto* gate = static_cast<Gate*>(user);
    std::unique_lock<std::mutex> guard(gate->lock);
    // The predicate covers a release that comes before this wait, whose notification nobody hears,
    // as well as spurious wake-ups.
    gate->changed.wait(guard, [gate] { return gate->open; });
}

struct Record {
    std::atomic<int> runs{0};
    void* user = nullptr;
    int32_t argument = 0;
};

void recordCall(void* user, int32_t argument) {
    auto* record = static_cast<Record*>(user);
    record->user = user;
    record->argument = argument;
    // Counted last, so a reader that sees runs above 0 also sees the two plain fields written
    // before it.
    record->runs++;
}

// Whether this process may raise a thread above normal.
bool mayRaisePriority() {
    Gate gate;
    KSysThread probe(waitAtGate, &gate, 0);
    probe.setPriority(1);
    // Read before the release, while the routine is held at the gate and there is a live thread to
    // ask.
    bool raised = probe.getPriority() == 1;
    gate.release();
    return raised;
}

} // namespace

TEST(KSysThread, RunsTheRoutineOnceWithItsArguments) {
    Record record;
    {
        KSysThread thread(recordCall, &record, 1234);
        EXPECT_TRUE(thread.hasThread());
        thread.waitForCompletion();
        EXPECT_EQ(record.runs.load(), 1) << "waiting is the join";
        EXPECT_FALSE(thread.hasThread());
        thread.waitForCompletion(); // again: returns at once
        thread.setPriority(1);      // no thread any more: nothing happens
    }
    EXPECT_EQ(record.runs.load(), 1);
    EXPECT_EQ(record.user, &record);
    EXPECT_EQ(record.argument, 1234);
}

TEST(KSysThread, DestroyingJoins) {
    Gate gate;
    std::atomic<bool> destroyed{false};
    auto* thread = new KSysThread(waitAtGate, &gate, 0);
    // A second thread opens the gate because this one is blocked in delete. The 20 ms give a
    // destructor that does not wait time to return and set destroyed, which the check then
    // catches.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(destroyed.load()) << "the destructor must wait for the routine";
        gate.release();
    });
    delete thread;
    destroyed = true;
    releaser.join();

    Record record;
    auto* finished = new KSysThread(recordCall, &record, 0);
    while (record.runs.load() == 0)
        std::this_thread::yield();
    delete finished; // routine already returned: returns at once
    EXPECT_EQ(record.runs.load(), 1);
}

TEST(KSysThread, WithoutARoutineThereIsNoThread) {
    KSysThread thread(nullptr, nullptr, 0);
    EXPECT_FALSE(thread.hasThread());
    thread.setPriority(-1);
    EXPECT_EQ(thread.getPriority(), 0);
    thread.waitForCompletion();
}

TEST(KSysThread, Priorities) {
    struct Case {
        int32_t first;
        int32_t second;
        int32_t expected;
    };
    const Case cases[] = {
        {-1, -1, -1}, // lowest
        {0, 0, 0},    // normal
        {1, 1, 1},    // highest
        {-1, 2, -1},  // 2 changes nothing
        {-1, -2, -1}, // nor does -2
        {0, 7, 0},
    };
    bool canRaise = mayRaisePriority();
    for (const Case& c : cases) {
        if (c.expected == 1 && !canRaise) {
            // Raising a thread needs the right to; without it the level stays normal.
            Gate gate;
            KSysThread thread(waitAtGate, &gate, 0);
            thread.setPriority(1);
            EXPECT_EQ(thread.getPriority(), 0);
            gate.release();
            continue;
        }
        Gate gate;
        // Declared after its gate, so it is destroyed first: the join finishes before the mutex
        // and condition variable go away.
        KSysThread thread(waitAtGate, &gate, 0);
        EXPECT_EQ(thread.getPriority(), 0);
        thread.setPriority(c.first);
        thread.setPriority(c.second);
        EXPECT_EQ(thread.getPriority(), c.expected) << c.first << " then " << c.second;
        gate.release();
    }
}
