/*
 * Loads the demo animations as XmlEffects, checks them against a table of the names their owners
 * rely on, and plays them under a recording listener. The table drives two tests: one compares it
 * with the animation directory, the other loads, starts and runs each row and then its extra
 * blocks. The last test follows the arrow and the comics more closely through their notices and
 * the arrow's param1. The tests that play animations create an ImageApp first, which answers image
 * requests and remembers the ids.
 */
#include "tests/framework/effects/XmlEffectSupport.h"

#include "framework/app/PineAppBase.h"
#include "framework/effects/XmlEffect.h"
#include "framework/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

using effecttest::FatalCatcher;
using effecttest::fatalText;
using effecttest::RecordingListener;
using effecttest::run;

// Every image id resolves to a small picture of its own, so "setimage" actions can run.
class AnyImageResources : public Pine::ResourceManager {
  public:
    // No id is refused: each call records the id and builds a new 4 by 4 image, so asking twice
    // for one id gives two separate images.
    Pine::SharedItemRef<Pine::PineImage> GetImageThrow(const std::wstring& id) override {
        asked.insert(id);
        auto* image = new Pine::PineImage();
        image->Create(4, 4);
        return Pine::SharedItemRef<Pine::PineImage>(image, true);
    }
    std::set<std::wstring> asked;
};

class ImageApp : public Pine::PineAppBase {
  public:
    Pine::ResourceManager* GetResourceManager() const override {
        // The override is const but has to return a mutable manager, and GetImageThrow does change
        // it by adding to asked.
        return const_cast<AnyImageResources*>(&resources);
    }
    AnyImageResources resources;
};

// What the items, the board and the screens ask of each animation.
struct Needs {
    // The file name without its extension, since the directory test compares it with path stems.
    const char* name;
    // Blocks needed besides "start", which the load test demands of every row.
    std::vector<const char*> blocks;
    std::vector<const char*> actions;
    // A completion text the program must reach from "start", or "" for animations that loop or wait.
    const char* ends;
};

const std::vector<Needs>& demoAnimations() {
    // An empty last field, as for "arrow", makes the load test expect the effect to be still shown
    // after the long run; otherwise the text must be the completion of the last notice.
    static const std::vector<Needs> all = {
        {"res_in", {}, {}, "stop_no_hide"},
        {"bonus_in", {}, {}, "stop_no_hide"},
        {"animal_in", {}, {}, "stop"},
        {"animal_out", {}, {"rotate_out"}, "stop"},
        {"obstacle_hide", {}, {"fade_out"}, "stop"},
        {"obstacle_res_hide", {}, {"fade_out"}, "stop"},
        {"tree_fall", {}, {"fade_out"}, "stop_no_hide"},
        {"arrow", {"show", "hide"}, {"img", "fade_in", "fade_out"}, ""},
        {"logo", {}, {"wait_logo"}, "stop"},
        {"comics", {"init", "show", "hide"}, {"fade_in", "fade_out"}, "fade_in"},
        {"stamp_effect", {}, {}, "stop_no_hide"},
        {"branch1", {}, {}, ""},
        {"branch2", {}, {}, ""},
        {"clothes_left", {}, {}, ""},
        {"clothes_right", {}, {}, ""},
        {"godness_tree", {}, {}, ""},
        {"hat", {}, {}, ""},
    };
    return all;
}

TEST(DemoAnimations, EveryFileIsNeededAndEveryNeededFileIsThere) {
    std::set<std::string> needed;
    for (const Needs& needs : demoAnimations())
        needed.insert(needs.name);
    std::set<std::string> present;
    // The path is relative, so the test has to run from the directory that holds res.
    for (const auto& entry : std::filesystem::directory_iterator("res/animations"))
        present.insert(entry.path().stem().string());
    // Comparing whole sets fails both ways: for a file without a row and for a row without a file.
    EXPECT_EQ(present, needed);
}

TEST(DemoAnimations, LoadAndRunWithTheNamesTheirOwnersUse) {
    FatalCatcher fatal;
    ImageApp app;
    for (const Needs& needs : demoAnimations()) {
        SCOPED_TRACE(needs.name);
        // Each row gets a fresh effect and listener, so the last notice checked below cannot come
        // from an earlier animation.
        Pine::XmlEffect effect;
        RecordingListener listener;
        effect.listener = &listener;
        ASSERT_EQ(fatalText([&] { effect.Load(needs.name); }), "");
        // Preparing resolves every action a command names.
        ASSERT_EQ(fatalText([&] { effect.Reset(); }), "");
        EXPECT_TRUE(effect.blocks.count("start"));
        for (const char* block : needs.blocks)
            EXPECT_TRUE(effect.blocks.count(block)) << block;
        for (const char* action : needs.actions)
            EXPECT_TRUE(effect.actions.count(action)) << action;
        // Chained block names are checked in every block, including those that playback below may
        // never reach.
        for (const auto& [id, block] : effect.blocks)
            for (const auto& command : block->commands)
                if (!command->blockOnComplete.empty()) {
                    EXPECT_TRUE(effect.blocks.count(command->blockOnComplete))
                        << id << " chains to a missing block";
                }

        ASSERT_EQ(fatalText([&] {
                      effect.Start();
                      run(effect, listener, 10000);
                  }),
                  "");
        if (*needs.ends) {
            ASSERT_FALSE(listener.notices.empty());
            EXPECT_EQ(listener.notices.back().completion, needs.ends);
        } else {
            EXPECT_TRUE(effect.shown);
        }
        // Reset before each block makes it run from a prepared state, whatever the previous block
        // left behind. Only the absence of fatal errors is checked here.
        for (const char* block : needs.blocks) {
            ASSERT_EQ(fatalText([&] {
                          effect.Reset();
                          effect.RunBlock(block);
                          run(effect, listener, 3000);
                      }),
                      "")
                << block;
        }
    }
    // The tutorial arrow's default picture, replaced by the tutorial before it shows.
    EXPECT_TRUE(app.resources.asked.count(L"TUT_ARROW_RIGHT"));
}

TEST(DemoAnimations, ArrowAndComicsTellTheirScreensByName) {
    FatalCatcher fatal;
    ImageApp app;
    Pine::XmlEffect arrow;
    RecordingListener listener;
    arrow.listener = &listener;
    arrow.Load("arrow");
    arrow.Reset();
    arrow.RunBlock("show");
    run(arrow, listener, 2000);
    EXPECT_EQ(listener.notices.front().action, "fade_in");
    // Both limits start outside the expected range, so the first sample replaces them.
    float lowest = 1000, highest = -1000;
    // Samples param1 every 10 units over 2000, enough to catch both ends of its swing: below 1 and
    // above 20.
    for (int i = 0; i < 200; ++i) {
        run(arrow, listener, 10);
        lowest = std::min(lowest, arrow.param1);
        highest = std::max(highest, arrow.param1);
    }
    EXPECT_LT(lowest, 1);
    EXPECT_GT(highest, 20);
    arrow.RunBlock("hide");
    run(arrow, listener, 400);
    EXPECT_EQ(listener.notices.back().action, "fade_out");

    Pine::XmlEffect comics;
    // The listener is shared with the arrow, so its notices must go before the exact count below
    // can hold.
    listener.notices.clear();
    comics.listener = &listener;
    comics.Load("comics");
    EXPECT_FLOAT_EQ(comics.GetAction("fade_in")->time, 500);
    comics.Hide();
    comics.Reset();
    comics.RunBlock("hide");
    run(comics, listener, 600);
    // The hide block must report once and only once within the 600 units, with the completion text
    // that the screen waits for.
    ASSERT_EQ(listener.notices.size(), 1u);
    EXPECT_EQ(listener.notices[0].completion, "fade_out");
}

} // namespace
