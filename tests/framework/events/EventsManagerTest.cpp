/*
 * Posts events to a bus and checks who receives them, in what order and with what data. Posting
 * only queues an event; DispatchEvents then takes the events one by one and gives each to the
 * listeners in the order they were added. The recorders append name and event id to a shared log,
 * which makes the sequence visible. Creating a manager also makes it the program-wide instance and
 * releases the one before it.
 */
#include "framework/events/EventsManager.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

class Recorder : public Pine::EventListener {
  public:
    Recorder(std::string name, Log& log) : name(std::move(name)), log(log) {}
    void OnEvent(Pine::Event& event) override {
        log.push_back(name + ":" + std::to_string(event.id));
        // The hook runs after logging, so an event whose hook clears the bus still appears in the
        // log.
        if (onEvent)
            onEvent(event);
    }
    std::string name;
    Log& log;
    std::function<void(Pine::Event&)> onEvent;
};

class EventBus : public ::testing::Test {
  protected:
    void SetUp() override { bus = new Pine::EventsManager(); }
    Pine::EventsManager* bus = nullptr; // owned by the program-wide holder
    Log log;
};

TEST_F(EventBus, DeliversEventByEventInOrder) {
    Recorder l1("L1", log), l2("L2", log), l3("L3", log);
    bus->DispatchEvents(); // empty queue: nobody is called
    bus->AddListener(&l1);
    bus->AddListener(&l2);
    bus->PostEvent(1, nullptr, 0, 0);
    bus->PostEvent(2, nullptr, 0, 0);
    l1.onEvent = [&](Pine::Event& event) {
        if (event.id == 1) {
            bus->PostEvent(3, &l1, 0, 0); // waits for the next pass
            bus->AddListener(&l3);        // joins from the next event on
        }
    };
    bus->DispatchEvents();
    // The listener added during event 1 misses that event but gets event 2 in the same pass; event
    // 3, posted during the pass, stays queued.
    EXPECT_EQ(log, (Log{"L1:1", "L2:1", "L1:2", "L2:2", "L3:2"}));

    log.clear();
    bus->AddListener(&l3); // twice: receives each event twice
    bus->DispatchEvents();
    EXPECT_EQ(log, (Log{"L1:3", "L2:3", "L3:3", "L3:3"}));

    log.clear();
    bus->DispatchEvents();
    EXPECT_TRUE(log.empty());
}

TEST_F(EventBus, TextEventsCarryTheirOwnCopy) {
    Log ignored;
    Recorder listener("L", ignored);
    int sender = 0;
    std::string seen;
    int param1 = -1, param2 = -1;
    void* from = nullptr;
    listener.onEvent = [&](Pine::Event& event) {
        if (auto* complete = dynamic_cast<Pine::CompleteEvent*>(&event))
            seen = "complete:" + complete->text;
        else if (auto* tag = dynamic_cast<Pine::TagEvent*>(&event))
            seen += " tag:" + tag->tag;
        param1 = event.param1;
        param2 = event.param2;
        from = event.sender;
    };
    bus->AddListener(&listener);
    std::string text = "farm";
    bus->PostCompleteEvent(56, &sender, text, 3);
    // Changed between posting and dispatching, so the listener sees "farm" only if the event holds
    // its own copy.
    text = "changed";
    bus->DispatchEvents();
    EXPECT_EQ(seen, "complete:farm");
    EXPECT_EQ(param1, 3);
    EXPECT_EQ(param2, 0);
    EXPECT_EQ(from, &sender);
    bus->PostTagEvent(57, &sender, "gate", 4);
    bus->DispatchEvents();
    EXPECT_EQ(seen, "complete:farm tag:gate");
}

TEST_F(EventBus, ClearFromAListenerEndsThePass) {
    Recorder l1("L1", log), l2("L2", log);
    l1.onEvent = [&](Pine::Event&) { bus->Clear(); };
    bus->AddListener(&l1);
    bus->AddListener(&l2);
    bus->PostEvent(1, nullptr, 0, 0);
    bus->PostEvent(2, nullptr, 0, 0);
    bus->DispatchEvents();
    // L2 does not even receive event 1, which was being delivered when the bus was cleared, and
    // event 2 is dropped.
    EXPECT_EQ(log, (Log{"L1:1"}));
}

// Runs in a child process because the instance is shared by the whole program and other tests
// create one, while the first check needs none to exist. The exit code tells which check failed.
TEST(EventBusInstance, MissingAndReplaced) {
    auto result = testsupport::runInChild([] {
        try {
            Pine::EventsManager::GetInstance()->DispatchEvents();
            return 1;
        } catch (const ptr::NullPointerException&) {
        }
        auto* first = new Pine::EventsManager();
        if (Pine::EventsManager::GetInstance().get() != first)
            return 2;
        auto* second = new Pine::EventsManager(); // releases the first
        if (Pine::EventsManager::GetInstance().get() != second)
            return 3;
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

} // namespace
