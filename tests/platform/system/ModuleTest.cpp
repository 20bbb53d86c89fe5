#include "platform/system/Module.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int answer() {
    return 42;
}
int other() {
    return 7;
}

class Modules : public ::testing::Test {
  protected:
    // Registering before each test restores the exports that a replacing test changed, and
    // clearing the variable keeps an inherited list from blocking loads.
    void SetUp() override {
        unsetenv("KELVARA_DISABLE_MODULES");
        platform::registerModule("test_a.dll", {{"Answer", reinterpret_cast<platform::ModuleProc>(answer)}});
        platform::registerModule("test_b.dll", {{"Other", reinterpret_cast<platform::ModuleProc>(other)}});
    }
    void TearDown() override { unsetenv("KELVARA_DISABLE_MODULES"); }
};

int call(platform::Module* module, const char* name) {
    auto proc = reinterpret_cast<int (*)()>(platform::getModuleProc(module, name));
    return proc ? proc() : -1;
}

} // namespace

TEST_F(Modules, LoadsRegisteredStandInsByNameInAnyCase) {
    platform::Module* a = platform::loadModule("TEST_A.DLL");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(call(a, "Answer"), 42);
    EXPECT_EQ(platform::getModuleProc(a, "answer"), nullptr) << "exports keep their case";
    EXPECT_EQ(platform::getModuleProc(a, "Other"), nullptr);
    EXPECT_EQ(platform::getModuleProc(nullptr, "Answer"), nullptr);
    platform::freeModule(a);
    EXPECT_EQ(platform::loadModule("missing.dll"), nullptr);
    EXPECT_EQ(platform::loadModule(nullptr), nullptr);
}

TEST_F(Modules, DisabledListMakesChosenLoadsFail) {
    struct Case {
        const char* list;
        bool aLoads;
        bool bLoads;
    };
    const Case cases[] = {
        {"test_a.dll", false, true},
        {"test_b.dll,test_a.dll", false, false},
        {" Test_B.dll , other.dll", true, false},
        {"test_a", true, true}, // whole names only
        {"", true, true},
    };
    for (const Case& c : cases) {
        // The last argument makes setenv overwrite the previous case's list. Nothing is registered
        // again in between, so each load has to see the current value.
        setenv("KELVARA_DISABLE_MODULES", c.list, 1);
        EXPECT_EQ(platform::loadModule("test_a.dll") != nullptr, c.aLoads) << c.list;
        EXPECT_EQ(platform::loadModule("test_b.dll") != nullptr, c.bLoads) << c.list;
    }
}

TEST_F(Modules, RegisteringAgainReplacesTheExports) {
    platform::Module* before = platform::loadModule("test_a.dll");
    platform::registerModule("Test_A.dll", {{"Answer", reinterpret_cast<platform::ModuleProc>(other)}});
    platform::Module* after = platform::loadModule("test_a.dll");
    // Compares handles from before and after the replacement; the next check shows the same handle
    // now reaching the new function.
    EXPECT_EQ(before, after) << "a loaded module stays valid";
    EXPECT_EQ(call(after, "Answer"), 7);
}
