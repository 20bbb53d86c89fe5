/*
 * Drives the signals generator, the generate timer and the state machine with hand-fed time steps
 * instead of a clock, so the expected times and call orders are exact. Small listeners turn
 * callbacks into lists that the tests compare. The signal and timer listeners carry their own
 * scripted time, which has to be advanced before the matching Update, because callbacks arrive
 * during that call and stamp the value they find. The state machine tests check the order of
 * callbacks and the time left instead.
 */
#include "framework/events/NGenerateTimer.h"
#include "framework/events/NSignalsGenerator.h"
#include "framework/events/NStateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SignalLog : Pine::ISignalsGeneratorListener {
    void OnSignal(std::string generator, std::string signal) override {
        fired.push_back(generator + "/" + signal + "@" + std::to_string(now));
    }
    std::vector<std::string> fired;
    int now = 0;
};

// Advances in fixed steps, keeping the scripted time for the listener.
void run(Pine::NSignalsGenerator& generator, SignalLog& log, int until, int step = 100) {
    // Time moves before Update, so a signal fired in the step from 600 to 700 is stamped 700. The
    // loop works in whole steps and may pass until: from 0 to 250 in steps of 100 it ends at 300.
    while (log.now < until) {
        log.now += step;
        generator.Update(step);
    }
}

TEST(SignalsGenerator, ScriptedTimeline) {
    Pine::NSignalsGenerator generator;
    SignalLog log;
    generator.listener = &log;
    generator.Init("dialog_signals", 500, 500);
    generator.AddSignal("A", 200);
    generator.AddSignal("B", 0);
    generator.Start();
    run(generator, log, 1500);
    // The initial 500 and A's own 200 give 700. B's delay of 0 still takes an update of its own,
    // so it comes at 800 and not together with A.
    EXPECT_EQ(log.fired, (std::vector<std::string>{"dialog_signals/A@700", "dialog_signals/B@800"}));
    EXPECT_FALSE(generator.IsRunning());
}

TEST(SignalsGenerator, EmptyQueueThenLateSignals) {
    Pine::NSignalsGenerator generator;
    SignalLog log;
    generator.listener = &log;
    generator.Init("default", 0, 0);
    generator.Start();
    run(generator, log, 300);
    EXPECT_TRUE(log.fired.empty());
    EXPECT_TRUE(generator.IsRunning());
    generator.AddSignal("late", 5000);
    run(generator, log, 400); // the current delay is 0: fires at once
    EXPECT_EQ(log.fired, (std::vector<std::string>{"default/late@400"}));
}

TEST(SignalsGenerator, StopAndStartCountsFromZero) {
    Pine::NSignalsGenerator generator;
    SignalLog log;
    generator.listener = &log;
    generator.Init("g", 300, 300);
    generator.AddSignal("A", 100);
    generator.Start();
    run(generator, log, 200);
    generator.Stop();
    run(generator, log, 1000); // stopped: nothing moves
    generator.Start();
    run(generator, log, 1400);
    // By the stop, 200 of the initial 300 have passed. They are not carried over: 1000 + 300 + 100
    // gives 1400, where a resumed count would have fired at 1200.
    EXPECT_EQ(log.fired, (std::vector<std::string>{"g/A@1400"}));
}

struct Generated : Pine::IGenerateListener {
    void OnGenerate() override { times.push_back(now); }
    std::vector<int> times;
    int now = 0;
};

TEST(GenerateTimer, FiresOnceUntilRestart) {
    Pine::NGenerateTimer timer;
    Generated log;
    timer.listener = &log;
    timer.Init(0, 0, 1000, 1000);
    timer.Start();
    // log.now is the loop counter itself, so OnGenerate records the time of the update that called
    // it.
    for (log.now = 100; log.now <= 3000; log.now += 100)
        timer.Update(100);
    // The first update enters the period phase; the period counts from the next one.
    EXPECT_EQ(log.times, (std::vector<int>{1100}));
    EXPECT_FALSE(timer.IsRunning());
    timer.Restart();
    for (log.now = 3100; log.now <= 4200; log.now += 100)
        timer.Update(100);
    // After Restart the first update already counts: the ten updates from 3100 to 4000 make up the
    // 1000, one fewer than after Start.
    EXPECT_EQ(log.times, (std::vector<int>{1100, 4000}));
}

struct Receiver : Pine::IStatesReceiver {
    void OnStateEnter(Pine::NState& state) override { calls.push_back("enter " + std::to_string(state.id)); }
    void OnStateFinished(Pine::NState& state) override {
        calls.push_back("finish " + std::to_string(state.id));
        if (next && machine) {
            int id = next;
            // Cleared before SetState, so a chained state is requested once; otherwise its own
            // finish would request it again.
            next = 0;
            machine->SetState(id, 1000);
        }
    }
    bool CanChangeState(Pine::NState& current, Pine::NState& pending) override {
        calls.push_back("ask " + std::to_string(current.id) + "->" + std::to_string(pending.id));
        return allow;
    }
    std::vector<std::string> calls;
    bool allow = true;
    int next = 0;
    Pine::NStateMachine* machine = nullptr;
};

TEST(StateMachine, TimedStateLifecycle) {
    Pine::NStateMachine machine;
    Receiver receiver;
    machine.SetReceiver(&receiver);
    machine.SetState(3, 250);
    machine.Update(100); // entered, and this update counts
    EXPECT_EQ(machine.GetState().remaining, 150);
    EXPECT_FLOAT_EQ(machine.GetProgress(), 0.4f);
    machine.Update(100);
    machine.Update(100);
    // Three updates of 100 exceed 250, but the remaining time stops at 0 instead of going to -50,
    // and the finish waits for the next update.
    EXPECT_EQ(machine.GetState().remaining, 0);
    machine.Update(100); // finished, then the empty state is entered
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"enter 3", "finish 3", "enter 0"}));
    EXPECT_EQ(machine.GetState().id, 0);
    EXPECT_FLOAT_EQ(machine.GetProgress(), 0.0f);
}

TEST(StateMachine, ZeroDurationEndlessAndRefused) {
    Pine::NStateMachine machine;
    Receiver receiver;
    machine.SetReceiver(&receiver);
    machine.SetState(2, 0);
    machine.Update(10);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"enter 2", "finish 2", "enter 0"}));

    receiver.calls.clear();
    machine.SetState(5, -1);
    for (int i = 0; i < 100; ++i)
        machine.Update(1000);
    EXPECT_EQ(machine.GetState().id, 5);
    EXPECT_FLOAT_EQ(machine.GetProgress(), 0.0f);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"enter 5"}));

    machine.SetState(7, 500);
    machine.Update(100);
    receiver.allow = false;
    machine.SetState(8, 900);
    EXPECT_EQ(machine.GetState().id, 7);
    // 500 less one update of 100: the refused request leaves the running state and its time
    // untouched.
    EXPECT_EQ(machine.GetState().remaining, 400);

    receiver.allow = true;
    receiver.calls.clear();
    machine.SetState(0, 0); // idle without callbacks beyond the question
    machine.Update(100);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"ask 7->0"}));
    EXPECT_FALSE(machine.GetState().IsActive());
}

TEST(StateMachine, FinishedHandlerChainsANewState) {
    Pine::NStateMachine machine;
    Receiver receiver;
    receiver.machine = &machine;
    receiver.next = 9;
    machine.SetReceiver(&receiver);
    machine.SetState(4, 100);
    machine.Update(100);
    machine.Update(10); // finishes 4; the handler sets 9 for 1000 ms
    EXPECT_EQ(machine.GetState().id, 9);
    machine.Update(10);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"enter 4", "finish 4", "ask 4->9", "enter 9"}));
    // Just one of the last two 10 ms updates counts against the 1000; the one that finishes 4 does
    // not.
    EXPECT_EQ(machine.GetState().remaining, 990);
}

} // namespace
