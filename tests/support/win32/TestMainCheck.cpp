// A program on the Windows test programs' main whose one test fails when asked (see
// TestMainCheck.cmake): their end under Wine must keep the tests' result, the static objects'
// destructors and everything printed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Destroyed {
    ~Destroyed() { std::printf("static objects destroyed\n"); }
} destroyed;

} // namespace

TEST(TestMainCheck, FailsOnlyWhenAsked) {
    // No line end: the runtime's buffer is flushed only at the program's end.
    std::printf("output before the end");
    EXPECT_EQ(std::getenv("KELVARA_MAIN_CHECK_FAIL"), nullptr);
}
