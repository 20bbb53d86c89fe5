/*
 * Loads animation effects from small XML files and checks parsing, tweening, the chaining of
 * blocks, listener notices and fatal errors. The fixture writes and loads a file and attaches a
 * recording listener; a test then calls Start or RunBlock, advances time in 10 ms updates and
 * reads the values and notices. Values are held twice: actions work on storage such as valueX, and
 * drawn fields such as x are copied from it during updates. Commands must be prepared by Start or
 * Reset before RunBlock can use them.
 */
#include "tests/framework/effects/XmlEffectSupport.h"

#include "framework/effects/XmlEffect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using effecttest::AnimationFolder;
using effecttest::FatalCatcher;
using effecttest::fatalText;
using effecttest::RecordingListener;
using effecttest::run;
using Pine::XmlEffect;
using Pine::XmlEffectAction;

// The order of the members matters: the folder and the fatal handler are in place before the
// effect is built and are removed only after it is gone. A fatal error in a test body therefore
// arrives as a FatalRaised exception.
class XmlEffectTest : public ::testing::Test {
  protected:
    // The file name is also the effect name that the listener is told, as the "chain" test shows.
    void load(const std::string& name, const std::string& xml) {
        folder.write(name, xml);
        effect.Load(name);
        effect.listener = &listener;
    }
    AnimationFolder folder;
    FatalCatcher fatal;
    XmlEffect effect;
    RecordingListener listener;
};

TEST_F(XmlEffectTest, ParsesActionsAndTheirValueLists) {
    load("parse", R"(<animation>
  <commands>
    <!-- comment -->
    <noid type="wait" time="5"/>
    <a id="both" type="cycle" params="x,y" from="0,10" to="100" time=" 250.5ms">
      <easing type="elastic" subtype="inout"/>
    </a>
    <a id="blank" type="MOVE" params="x, y" to="1,2"/>
    <a id="lists" type="set" params="param1,param2,param3" from="1,,2" to="1,2,"/>
    <a id="img" type="setimage" params="x" from="3" to="IMG_A,IMG_B"/>
    <a id="dup" type="wait" time="10"/>
    <a id="dup" type="spline" time="20"><easing type="bogus" subtype="out"/></a>
    <a id="plain"/>
  </commands>
  <program><b id="start"/><b><command action="none"/></b></program>
</animation>)");
    // The action without an id is dropped and the second "dup" replaces the first, which leaves
    // both, blank, lists, img, dup and plain. The block without an id is dropped too.
    EXPECT_EQ(effect.actions.size(), 6u);
    EXPECT_EQ(effect.blocks.size(), 1u);

    const XmlEffectAction& both = *effect.GetAction("both");
    EXPECT_EQ(both.type, XmlEffectAction::CYCLE);
    EXPECT_EQ(both.propertyNames, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(both.fromValues, (std::vector<float>{0, 10}));
    // The value lists are not padded to the number of params: here two names have one end value,
    // so y has none.
    EXPECT_EQ(both.toValues, (std::vector<float>{100}));
    // The leading blank and the trailing "ms" are skipped, because numbers are read as the longest
    // decimal prefix.
    EXPECT_FLOAT_EQ(both.time, 250.5f);
    EXPECT_EQ(both.transition, 6);
    EXPECT_EQ(both.equation, 2);

    const XmlEffectAction& blank = *effect.GetAction("blank");
    EXPECT_EQ(blank.type, XmlEffectAction::MOVE);
    // Lists are split at the commas and blanks are kept, so " y" is a different name from "y".
    EXPECT_EQ(blank.propertyNames, (std::vector<std::string>{"x", " y"}));

    const XmlEffectAction& lists = *effect.GetAction("lists");
    // An empty entry reads as 0 instead of being left out, so later values keep their positions:
    // "1,,2" gives 1, 0, 2.
    EXPECT_EQ(lists.fromValues, (std::vector<float>{1, 0, 2}));
    EXPECT_EQ(lists.toValues, (std::vector<float>{1, 2, 0}));

    const XmlEffectAction& img = *effect.GetAction("img");
    EXPECT_EQ(img.type, XmlEffectAction::SETIMAGE);
    // For setimage the whole "to" text is the image id, comma included, and no numbers are read
    // from it.
    EXPECT_EQ(img.imageId, "IMG_A,IMG_B");
    EXPECT_TRUE(img.toValues.empty());

    const XmlEffectAction& dup = *effect.GetAction("dup");
    EXPECT_EQ(dup.type, XmlEffectAction::SPLINE);
    EXPECT_FLOAT_EQ(dup.time, 20);
    // The unknown easing type falls back to 0, while the subtype beside it is still read.
    EXPECT_EQ(dup.transition, 0);
    EXPECT_EQ(dup.equation, 1);

    const XmlEffectAction& plain = *effect.GetAction("plain");
    EXPECT_EQ(plain.type, XmlEffectAction::MOVE);
    EXPECT_EQ(plain.transition, 0);
    EXPECT_EQ(plain.equation, 0);
    EXPECT_FLOAT_EQ(plain.time, 0);
}

// An exponent counts only if it has a digit: "1e+x" stops at 1, while "1.5e+1x" gives 15. Text
// that does not begin with a number, after leading blanks, gives 0, and so does "0x10", which ends
// at the x.
TEST(EffectNumbers, ReadTheLongestDecimalPrefix) {
    struct Case {
        const char* text;
        float value;
    } cases[] = {{"12", 12},     {" \t12.5abc", 12.5f},
                 {"-3e2", -300}, {"1e", 1},
                 {"1e+x", 1},    {"1.5e+1x", 15},
                 {".5", 0.5f},   {"5.", 5},
                 {"+7", 7},      {"abc", 0},
                 {"", 0},        {"-", 0},
                 {".", 0},       {"0x10", 0},
                 {"inf", 0},     {"1e-400", 0},
                 {" - 1", 0},    {"2,5", 2}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Pine::ParseEffectNumber(c.text), c.value) << '"' << c.text << '"';
    // Too large a number becomes infinity, whereas "1e-400" above falls to 0.
    EXPECT_TRUE(std::isinf(Pine::ParseEffectNumber("1e400")));
    // Empty text gives an empty list, not a list with one empty entry; a leading comma does give
    // an empty first entry.
    EXPECT_EQ(Pine::SplitEffectList(""), std::vector<std::string>{});
    EXPECT_EQ(Pine::SplitEffectList(",a, b"), (std::vector<std::string>{"", "a", " b"}));
}

TEST_F(XmlEffectTest, FromValuesStartAndToValuesTweenOnlyWhereGiven) {
    load("fromto", R"(<animation><commands>
    <a id="move" params="x,y" from="0,10" to="100" time="100"/>
    <a id="blank" params="alpha, scalex" from="0,5" to="200,7" time="100"/>
  </commands><program><b id="start"><command action="move"/><command action="blank"/></b></program></animation>)");
    // Set to something other than the from value, so the 0 after Start can only come from the
    // action.
    effect.valueX = 50;
    effect.Start();
    EXPECT_FLOAT_EQ(effect.valueX, 0);
    EXPECT_FLOAT_EQ(effect.valueY, 10);
    EXPECT_FLOAT_EQ(effect.valueAlpha, 0);
    run(effect, listener, 50);
    // Half of the 100 ms gives half of the way from 0 to 100: without an easing element the tween
    // is linear.
    EXPECT_NEAR(effect.valueX, 50, 0.5);
    // This runs to 150 ms, past the end, so it also shows that values stop at their targets. y has
    // a from value but no end value and stays at 10.
    run(effect, listener, 100);
    EXPECT_FLOAT_EQ(effect.valueX, 100);
    EXPECT_FLOAT_EQ(effect.valueY, 10);
    EXPECT_FLOAT_EQ(effect.valueAlpha, 200);
    // " scalex" is no property name.
    EXPECT_FLOAT_EQ(effect.valueScaleX, 1);
    // The drawn fields follow the storage.
    EXPECT_FLOAT_EQ(effect.x, 100);
    EXPECT_FLOAT_EQ(effect.y, 10);
    EXPECT_FLOAT_EQ(effect.alpha, 200);
}

TEST_F(XmlEffectTest, BlocksChainOnCompletionAndTheListenerHearsEveryTween) {
    load("chain", R"(<animation><commands>
    <a id="slide" params="x" to="100" time="500"/>
    <a id="pause" type="wait" time="1000"/>
    <a id="mark" type="set" params="param1" to="7"/>
    <a id="grow" params="param2" to="1" time="100"/>
  </commands><program>
    <b id="start"><command action="slide"/><command action="pause" block_on_complete="next" on_complete="waited"/></b>
    <b id="next"><command action="mark"/><command action="grow" on_complete="grown" action_on_complete="ignored"/></b>
  </program></animation>)");
    effect.Start();
    // The 1000 ms wait is still running at 990 ms, so the next block must not have set param1 yet.
    run(effect, listener, 990);
    EXPECT_FLOAT_EQ(effect.param1, 0);
    run(effect, listener, 1000);
    // One notice each for slide, pause and grow. slide has no on_complete and reports an empty
    // text; the set action reports nothing.
    ASSERT_EQ(listener.notices.size(), 3u);
    const auto& n = listener.notices;
    EXPECT_EQ(n[0].effect, "chain");
    EXPECT_EQ(n[0].completion, "");
    EXPECT_EQ(n[0].action, "slide");
    // A tween completes on the step after its time is used up: 500 ms end at about 510, the 1000
    // ms wait at about 1010.
    EXPECT_NEAR(n[0].timeMs, 510, 10);
    EXPECT_EQ(n[1].completion, "waited");
    EXPECT_EQ(n[1].action, "pause");
    EXPECT_NEAR(n[1].timeMs, 1010, 10);
    EXPECT_EQ(n[2].completion, "grown");
    EXPECT_EQ(n[2].action, "grow");
    // grow starts when the wait completes, so 1010 plus 100 plus one step gives about 1120.
    EXPECT_NEAR(n[2].timeMs, 1120, 20);
    EXPECT_FLOAT_EQ(effect.param1, 7);
    EXPECT_TRUE(effect.shown);
}

TEST_F(XmlEffectTest, StopHidesAndStopNoHideKeepsTheLastFrame) {
    load("stops", R"(<animation><commands>
    <a id="fade" params="alpha" to="0" time="300"/>
    <a id="after" params="x" to="5" time="10"/>
  </commands><program>
    <b id="start"><command action="fade" on_complete="stop" block_on_complete="more"/></b>
    <b id="keep"><command action="fade" on_complete="stop_no_hide" block_on_complete="more"/></b>
    <b id="more"><command action="after"/></b>
  </program></animation>)");
    effect.Start();
    run(effect, listener, 400);
    // A second notice would come from "after", so one notice and an unchanged valueX show that
    // stop overrides block_on_complete.
    ASSERT_EQ(listener.notices.size(), 1u);
    EXPECT_EQ(listener.notices[0].completion, "stop");
    EXPECT_FALSE(effect.shown);
    EXPECT_FALSE(effect.active);
    EXPECT_FLOAT_EQ(effect.alpha, 0);
    EXPECT_FLOAT_EQ(effect.valueX, 0);

    // Makes the stopped effect active again and prepares its commands, so RunBlock works without
    // Start. Values survive a Reset, hence alpha is put back by hand; otherwise the second fade
    // would run from 0 to 0.
    effect.Reset();
    effect.valueAlpha = 255;
    effect.RunBlock("keep");
    run(effect, listener, 400);
    ASSERT_EQ(listener.notices.size(), 2u);
    EXPECT_EQ(listener.notices[1].completion, "stop_no_hide");
    EXPECT_TRUE(effect.shown);
    EXPECT_TRUE(effect.active);
    EXPECT_FLOAT_EQ(effect.valueX, 0) << "stop_no_hide ran the next block";
}

TEST_F(XmlEffectTest, LoopsRunForEverWithAStableRegistry) {
    load("loop", R"(<animation><commands>
    <a id="out" params="angle" to="10" time="100"/>
    <a id="back" params="angle" to="-10" time="100"/>
  </commands><program>
    <b id="start"><command action="out" block_on_complete="back"/></b>
    <b id="back"><command action="back" block_on_complete="start"/></b>
  </program></animation>)");
    effect.Start();
    // The first half runs from 0 to 10 and later ones between -10 and 10, so both extremes are
    // reached only if the loop really turns round.
    float lowest = 0, highest = 0;
    for (int i = 0; i < 1000; ++i) {
        run(effect, listener, 10);
        lowest = std::min(lowest, effect.angle);
        highest = std::max(highest, effect.angle);
    }
    // Each half lasts its 100 ms plus the step that completes it.
    EXPECT_NEAR(double(listener.notices.size()), 10000.0 / 110, 2);
    EXPECT_FLOAT_EQ(lowest, -10);
    EXPECT_FLOAT_EQ(highest, 10);
    // One entry per command in the file, however many rounds have run.
    EXPECT_EQ(effect.commandRegistry.size(), 2u);
}

TEST_F(XmlEffectTest, ResetDropsRunningTweensAndKeepsValues) {
    load("reset", R"(<animation><commands>
    <a id="slide" params="x" from="0" to="100" time="100"/>
  </commands><program><b id="start"><command action="slide"/></b></program></animation>)");
    effect.Start();
    run(effect, listener, 50);
    float mid = effect.valueX;
    EXPECT_GT(mid, 0);
    effect.Hide();
    effect.Reset();
    EXPECT_TRUE(effect.shown);
    EXPECT_TRUE(effect.active);
    // Long enough for the 100 ms tween to finish if it had survived the Reset; the unchanged value
    // and the missing notice show that it did not.
    run(effect, listener, 200);
    EXPECT_FLOAT_EQ(effect.valueX, mid);
    EXPECT_TRUE(listener.notices.empty());
}

TEST_F(XmlEffectTest, SetBlocksChangeStorageAndTheDrawnFieldsFollowAtTheNextStep) {
    load("set", R"(<animation><commands>
    <a id="place" type="set" params="x,y,alpha,bogus" to="30,40,128,9"/>
    <a id="tick" type="wait" time="50"/>
  </commands><program>
    <b id="start"><command action="place"/></b>
    <b id="tick"><command action="tick"/></b>
  </program></animation>)");
    effect.Start();
    // A set action writes the storage during Start, before any update. The unknown name "bogus" is
    // passed over.
    EXPECT_FLOAT_EQ(effect.valueX, 30);
    EXPECT_FLOAT_EQ(effect.valueAlpha, 128);
    run(effect, listener, 100);
    // With no tween running, 100 ms of updates leave the drawn fields at their defaults, although
    // the storage has changed.
    EXPECT_FLOAT_EQ(effect.x, 0);
    EXPECT_FLOAT_EQ(effect.alpha, 255);
    EXPECT_TRUE(listener.notices.empty());
    // A running wait is enough to make the next update copy the storage to the drawn fields.
    effect.RunBlock("tick");
    run(effect, listener, 10);
    EXPECT_FLOAT_EQ(effect.x, 30);
    EXPECT_FLOAT_EQ(effect.y, 40);
    EXPECT_FLOAT_EQ(effect.alpha, 128);
}

TEST_F(XmlEffectTest, RunTimeEditsApplyAtTheNextRunOrStart) {
    load("edit", R"(<animation><commands>
    <a id="fly" params="x,y" to="10,0" time="100"/>
  </commands><program><b id="start"><command action="fly"/></b></program></animation>)");
    effect.Start();
    // Copied, because the next Start replaces the registry entries.
    std::string firstKey = effect.commandRegistry.begin()->first;
    auto fly = effect.GetAction("fly");
    fly->SetToValue("x", -1224);
    fly->SetFromValue("x", 300);
    fly->SetFromValue("unknown", 1);
    fly->SetToValue("unknown", 1);
    // Setting a value for an unknown name adds no property.
    EXPECT_EQ(fly->propertyNames.size(), 2u);
    // The running tween keeps its end; the new from value applies at the next run.
    run(effect, listener, 200);
    EXPECT_FLOAT_EQ(effect.valueX, 10);
    // From values are read from the action at each run, so x jumps to 300. The end was fixed when
    // the command was prepared, so the tween still goes to 10.
    effect.RunBlock("start");
    EXPECT_FLOAT_EQ(effect.valueX, 300);
    run(effect, listener, 200);
    EXPECT_FLOAT_EQ(effect.valueX, 10);
    effect.Start();
    // Start prepares the commands anew under fresh keys, and only then does the edited end of
    // -1224 take effect.
    EXPECT_NE(effect.commandRegistry.begin()->first, firstKey);
    run(effect, listener, 200);
    EXPECT_FLOAT_EQ(effect.valueX, -1224);
    // The from list grew to reach x only.
    EXPECT_EQ(fly->fromValues.size(), 1u);
}

TEST_F(XmlEffectTest, ListenersMayRestartTheEffectFromTheirCallback) {
    load("again", R"(<animation><commands>
    <a id="blink" params="alpha" from="255" to="0" time="20"/>
  </commands><program><b id="start"><command action="blink" on_complete="stop"/></b></program></animation>)");
    int restarts = 0;
    // The callback runs inside Update, so Start replaces the commands while one of them is
    // completing. If the "stop" of the finished command were applied after the callback, it would
    // undo the restart and the count would stay at 1.
    listener.onNotice = [&](const effecttest::Notice&) {
        // The first 999 notices restart the effect; the thousandth does not, which leaves it
        // hidden at the end.
        if (++restarts < 1000)
            effect.Start();
    };
    effect.Start();
    // A round takes its 20 ms plus the completing step, about 30 ms, so 1000 rounds need some
    // 30000 ms.
    run(effect, listener, 40000);
    EXPECT_EQ(restarts, 1000);
    EXPECT_FALSE(effect.shown);
    EXPECT_EQ(effect.commandRegistry.size(), 1u);
}

TEST_F(XmlEffectTest, RegistryStaysStableOverAThousandStartsAndStops) {
    load("cycle", R"(<animation><commands>
    <a id="in" params="alpha,scalex" from="0,0" to="255,1" time="30"/>
    <a id="hold" type="wait" time="20"/>
    <a id="set" type="set" params="param1" to="1"/>
  </commands><program>
    <b id="start"><command action="in" block_on_complete="hold"/><command action="set"/></b>
    <b id="hold"><command action="hold" on_complete="stop"/></b>
    <b id="unused"><command action="in"/></b>
  </program></animation>)");
    for (int i = 0; i < 1000; ++i) {
        effect.Start();
        // Cycles through 0 to 60 ms, so Hide falls before the first update, inside the 30 ms tween
        // and inside the wait that follows.
        run(effect, listener, (i % 7) * 10);
        effect.Hide();
        // Commands of all blocks are prepared, including the block that never runs: in, set, hold
        // and the second in.
        ASSERT_EQ(effect.commandRegistry.size(), 4u);
    }
    effect.Start();
    // Some rounds above lasted long enough for "in" to complete and report.
    listener.notices.clear();
    run(effect, listener, 200);
    ASSERT_EQ(listener.notices.size(), 2u);
    EXPECT_EQ(listener.notices[1].completion, "stop");
    EXPECT_FALSE(effect.shown);
}

// Load does not prepare the commands. Running a block at this point is a null pointer exception,
// not a fatal error with a text.
TEST_F(XmlEffectTest, ABlockRunBeforeAnyStartHasNoPreparedAction) {
    load("unprepared", R"(<animation><commands><a id="w" type="wait" time="1"/></commands>
    <program><b id="start"><command action="w"/></b></program></animation>)");
    EXPECT_THROW(effect.RunBlock("start"), ptr::NullPointerException);
}

// A well-formed file with another root element is not an error: the load succeeds and the action
// inside it is ignored.
TEST_F(XmlEffectTest, ARootlessFileGivesAnEmptyEffect) {
    load("rootless", "<other><commands><a id='x'/></commands></other>");
    EXPECT_TRUE(effect.actions.empty());
    EXPECT_TRUE(effect.blocks.empty());
}

TEST_F(XmlEffectTest, BrokenFilesAndMissingNamesAreFatal) {
    folder.write("broken", "<animation><commands>");
    // Loads without complaint although it has no start block and chains to a missing one: block
    // names are looked up only when the block is to run.
    folder.write("nostart",
                 "<animation><commands><a id='w' type='wait' time='10'/></commands>"
                 "<program><b id='other'><command action='w' block_on_complete='gone'/></b></program>"
                 "</animation>");
    folder.write("noaction",
                 "<animation><program><b id='start'><command action='ghost'/></b></program></animation>");
    struct Case {
        const char* what;
        std::function<void(XmlEffect&)> call;
        const char* text;
    } cases[] = {
        {"missing file", [](XmlEffect& e) { e.Load("absent"); },
         "animation 'absent' parse error: 'File was not found'"},
        {"unparsable file", [](XmlEffect& e) { e.Load("broken"); },
         "animation 'broken' parse error: 'Start-end tags mismatch'"},
        {"no start block",
         [](XmlEffect& e) {
             e.Load("nostart");
             e.Start();
         },
         "XmlEffect: Block 'start' was not found"},
        {"missing chained block",
         [](XmlEffect& e) {
             e.Load("nostart");
             // Reset instead of Start, because Start would already fail on the missing start
             // block.
             e.Reset();
             e.RunBlock("other");
             // 50 ms is enough for the 10 ms wait to complete and ask for the block "gone".
             for (int i = 0; i < 5; ++i)
                 e.Update(10);
         },
         "XmlEffect: Block 'gone' was not found"},
        {"missing action",
         [](XmlEffect& e) {
             e.Load("noaction");
             // Action names are resolved while commands are prepared, so the missing one is
             // reported here and not by Load.
             e.Reset();
         },
         "EffectCommand: Action 'ghost' was not found"},
        {"missing action asked for",
         [](XmlEffect& e) {
             e.Load("nostart");
             e.GetAction("fade_out");
         },
         "XmlEffect: EffectAction 'fade_out' was not found"},
        {"loaded fine", [](XmlEffect& e) { e.Load("nostart"); }, ""},
    };
    for (const Case& c : cases) {
        // A new effect for each case, so nothing loaded by an earlier one can affect it.
        XmlEffect fresh;
        EXPECT_EQ(fatalText([&] { c.call(fresh); }), c.text) << c.what;
    }
}

} // namespace
