/*
 * Drives a Tweener by hand with fixed time steps and checks both the floats it moves and the
 * callbacks it sends. Param builds a tween record, addTween queues it, and each step advances the
 * time, writes through the target pointers and reports start, step and completion to the
 * listeners. RecordingListener logs those reports as text and can change the tweener from inside a
 * callback. Completion arrives one step after the final value has been reached, and most step
 * counts here follow from that.
 */
#include "platform/tween/Tweener.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tween;

namespace {

// Records every callback as "<kind> <name>"; optional hooks act on the tweener from inside them.
class RecordingListener : public TweenerListener {
  public:
    // The event is logged before the hook runs, so whatever the hook sets off appears after it in
    // the list. The hooks are optional, and calling an empty std::function would throw, hence the
    // check.
    void onStart(TweenerParam& param) override {
        events.push_back("start " + param.name);
        if (startHook)
            startHook(param);
    }
    void onStep(TweenerParam& param) override {
        events.push_back("step " + param.name);
        if (stepHook)
            stepHook(param);
    }
    void onComplete(TweenerParam& param) override {
        events.push_back("complete " + param.name);
        if (completeHook)
            completeHook(param);
    }

    // Hands over the events since the last call and leaves the list empty, so each check sees just
    // the steps made in between.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }

    std::vector<std::string> events;
    std::function<void(TweenerParam&)> startHook;
    std::function<void(TweenerParam&)> stepHook;
    std::function<void(TweenerParam&)> completeHook;
};

TweenerParam Param(const std::string& name, float time, float* target, float finalValue, float delay = 0.0f,
                   short transition = LINEAR, short equation = EASE_OUT) {
    // The constructor takes the delay last, while Param takes it before the transition, so the
    // order changes here.
    TweenerParam param(time, transition, equation, delay);
    param.name = name;
    // A null target gives a record without properties, which acts as a pure timer.
    if (target)
        param.addProperty(target, finalValue);
    return param;
}

// The test framework builds a new fixture for each test, so no tween or event carries over between
// tests.
class TweenerTest : public ::testing::Test {
  protected:
    void SetUp() override { tweener.addListener(&listener); }

    Tweener tweener;
    RecordingListener listener;
};

using Strings = std::vector<std::string>;

TEST_F(TweenerTest, TimingOfStartStepsFinalValueAndCompletion) {
    struct Case {
        const char* name;
        float time;
        float delay;
        int stepMs;
        // Values after each step, and the step (1-based) in which start and completion are reported.
        std::vector<float> values;
        int startStep;
        int completeStep;
    };
    // Plain moves 10 * 10 / 40 = 2.5 per step, reaches 10 in step 4 and completes in step 5. With
    // a delay of 15, step 2 uses 5 ms to finish the delay and the other 5 ms to move: 10 * 5 / 20
    // = 2.5. A delay of 30 ends exactly with step 3, so the start is reported there while the
    // value is still 0.
    const Case cases[] = {
        {"plain", 40, 0, 10, {2.5f, 5, 7.5f, 10, 10}, 1, 5},
        {"uneven steps overshoot", 25, 0, 10, {4, 8, 10, 10}, 1, 4},
        {"zero duration", 0, 0, 10, {10, 10}, 1, 2},
        {"delay", 20, 30, 10, {0, 0, 0, 5, 10, 10}, 3, 6},
        {"delay leftover counts", 20, 15, 10, {0, 2.5f, 7.5f, 10, 10}, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = 0.0f;
        tweener.addTween(Param("t", c.time, &value, 10.0f, c.delay));
        // Drops anything reported while adding, so the loop sees events from steps alone.
        listener.Take();
        for (size_t i = 0; i < c.values.size(); ++i) {
            const int stepNumber = static_cast<int>(i) + 1;
            tweener.step(c.stepMs);
            EXPECT_FLOAT_EQ(value, c.values[i]) << "after step " << stepNumber;
            const Strings events = listener.Take();
            const bool started = std::find(events.begin(), events.end(), "start t") != events.end();
            const bool completed = std::find(events.begin(), events.end(), "complete t") != events.end();
            EXPECT_EQ(started, stepNumber == c.startStep) << "step " << stepNumber;
            EXPECT_EQ(completed, stepNumber == c.completeStep) << "step " << stepNumber;
            if (completed) {
                // The completing step still reports a step first, and it does not repeat the
                // start.
                EXPECT_EQ(events, (Strings{"step t", "complete t"}));
            }
        }
        // Completed tweens are gone: nothing moves or reports any more.
        value = -1.0f;
        // The tween would have written 10 over the -1 if it were still active.
        tweener.step(c.stepMs);
        EXPECT_EQ(value, -1.0f);
        EXPECT_TRUE(listener.Take().empty());
    }
}

TEST_F(TweenerTest, StartValuesAreTakenWhenTheTweenIsAddedAndEasedTowardsTheFinal) {
    float value = 100.0f;
    // Quad ease-in at half time gives 0.25, so the value is 100 + 100 * 0.25 = 125.
    tweener.addTween(Param("t", 100, &value, 200.0f, 0, QUAD, EASE_IN));
    value = 0.0f; // a later change is overwritten: the tween runs from 100
    tweener.step(50);
    EXPECT_FLOAT_EQ(value, 125.0f);
    tweener.step(50);
    EXPECT_EQ(value, 200.0f);
}

TEST_F(TweenerTest, ParametersCompareWithoutStartValuesOrDelay) {
    float a = 0.0f;
    float b = 0.0f;
    const TweenerParam base = Param("n", 100, &a, 5.0f);
    TweenerParam started = base;
    // Start value and delay are left out of the comparison, so a caller can find a running tween
    // with a record built from the original arguments.
    started.properties[0].startValue = 42.0f;
    started.delay = 7.0f;
    EXPECT_TRUE(started == base);

    struct Variant {
        const char* what;
        TweenerParam param;
    };
    // Each variant differs from the base in one respect, so a field missing from the comparison
    // shows up by its label.
    const Variant different[] = {
        {"time", Param("n", 101, &a, 5.0f)},
        {"transition", Param("n", 100, &a, 5.0f, 0, SINE)},
        {"equation", Param("n", 100, &a, 5.0f, 0, LINEAR, EASE_IN)},
        {"name", Param("m", 100, &a, 5.0f)},
        {"target", Param("n", 100, &b, 5.0f)},
        {"final value", Param("n", 100, &a, 6.0f)},
        {"property count", Param("n", 100, nullptr, 0.0f)},
    };
    for (const Variant& v : different)
        EXPECT_FALSE(v.param == base) << v.what;
}

TEST_F(TweenerTest, RemoveTweenTakesOnlyTheFirstEqualOneAndMatchesRecordsBuiltAfresh) {
    float value = 0.0f;
    tweener.addTween(Param("t", 100, &value, 10.0f));
    tweener.addTween(Param("t", 100, &value, 10.0f));
    // The record is built anew, so the match rests on equal contents and not on the identity of
    // the object.
    tweener.removeTween(Param("t", 100, &value, 10.0f));
    // 100 ms are reached in step 10 and completion comes in step 11. Two completions would mean
    // that nothing was removed, none that both were.
    for (int i = 0; i < 11; ++i)
        tweener.step(10);
    Strings events = listener.Take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "complete t"), 1);

    tweener.addTween(Param("t", 100, &value, 10.0f));
    // Removed tweens vanish silently: there is no completion callback for them.
    tweener.removeAllTweens();
    tweener.step(10);
    EXPECT_TRUE(listener.Take().empty());
}

TEST_F(TweenerTest, CompletionCallbacksChainTweensLikeABobbingSign) {
    float y = 5.0f;
    const TweenerParam down = Param("down", 20, &y, -5.0f);
    const TweenerParam up = Param("up", 20, &y, 5.0f);
    // The new leg is added after y has reached its end, so it takes that as its start value: up
    // begins at -5 and is at 0 after 10 of its 20 ms.
    listener.completeHook = [&](TweenerParam& done) {
        if (done == down)
            tweener.addTween(up);
        else if (done == up)
            tweener.addTween(down);
    };
    tweener.addTween(down);
    std::vector<float> ys;
    for (int i = 0; i < 9; ++i) {
        tweener.step(10);
        ys.push_back(y);
    }
    // Each leg: two steps of movement, one step to complete; the next leg starts on the step after.
    EXPECT_EQ(ys, (std::vector<float>{0, -5, -5, 0, 5, 5, 0, -5, -5}));
}

TEST_F(TweenerTest, CallbacksMayChangeTheTweenerWhileItSteps) {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;

    // Completing a removes a itself again, the still-running b, and adds a zero-length tween that
    // must wait for the next step instead of completing in this one.
    listener.completeHook = [&](TweenerParam& done) {
        if (done.name == "a") {
            // The record passed in is the one being completed, so the tweener has to cope with its
            // removal in the middle of the callback.
            tweener.removeTween(done);
            tweener.removeTween(Param("b", 1000, &b, 1.0f));
            tweener.addTween(Param("z", 0, &c, 3.0f));
        }
    };
    tweener.addTween(Param("a", 10, &a, 1.0f));
    tweener.addTween(Param("b", 1000, &b, 1.0f));
    tweener.step(10);
    EXPECT_EQ(listener.Take(), (Strings{"start a", "step a", "start b", "step b"}));
    // Tweens run in the order they were added, so a removes b before b has its turn in this step,
    // and no event for b appears.
    tweener.step(10);
    EXPECT_EQ(listener.Take(), (Strings{"step a", "complete a"}));
    const float bFrozen = b;
    tweener.step(10);
    // The zero-length tween reaches 3 in its first step and still needs another one to complete.
    EXPECT_EQ(listener.Take(), (Strings{"start z", "step z"}));
    EXPECT_EQ(c, 3.0f);
    EXPECT_EQ(b, bFrozen);
    tweener.step(10);
    EXPECT_EQ(listener.Take(), (Strings{"step z", "complete z"}));

    // A step callback that removes everything stops the tween before it moves.
    listener.completeHook = nullptr;
    // The step callback comes before the value is written, which is why a stays at 0, and b is
    // gone before it can start.
    listener.stepHook = [&](TweenerParam&) { tweener.removeAllTweens(); };
    a = 0.0f;
    tweener.addTween(Param("a", 10, &a, 1.0f));
    tweener.addTween(Param("b", 10, &b, 1.0f));
    tweener.step(10);
    EXPECT_EQ(listener.Take(), (Strings{"start a", "step a"}));
    EXPECT_EQ(a, 0.0f);
    tweener.step(10);
    EXPECT_TRUE(listener.Take().empty());
}

TEST_F(TweenerTest, EveryListenerHearsEveryCallbackUntilItLeaves) {
    RecordingListener second;
    tweener.addListener(&second);
    // Listeners are called in the order they were added, so this one can remove the second in the
    // middle of a round of callbacks.
    listener.completeHook = [&](TweenerParam&) { tweener.removeListener(&second); };
    float value = 0.0f;
    tweener.addTween(Param("t", 0, &value, 1.0f));
    tweener.step(10);
    tweener.step(10);
    EXPECT_EQ(listener.Take(), (Strings{"start t", "step t", "step t", "complete t"}));
    // Removed by the first listener's completion callback before its own turn came.
    EXPECT_EQ(second.Take(), (Strings{"start t", "step t", "step t"}));
}

TEST_F(TweenerTest, ATimerWithoutPropertiesOnlyReports) {
    // 30 ms take three steps and a fourth completes, which makes four step events with nothing to
    // move.
    tweener.addTween(Param("wait", 30, nullptr, 0.0f));
    for (int i = 0; i < 4; ++i)
        tweener.step(10);
    EXPECT_EQ(listener.Take(),
              (Strings{"start wait", "step wait", "step wait", "step wait", "step wait", "complete wait"}));
}

} // namespace
